/*
 * Runs the program on virtual time with scripted input. Each pump hands the sink the timeline's
 * events that are due, while wait_until and idle move the clock. The time limit is tested before
 * delivery, so no event arrives once it has passed. Quitting is sticky: after deliver reports the
 * close, every further pump throws QuitRequested again.
 */
#include "platform/headless/headless_machine.h"

#include <algorithm>

#include "platform/headless/state_dump.h"
#include "platform/pc/emulated_pc.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"

HeadlessTimeLimit::HeadlessTimeLimit(std::uint64_t limit, std::uint64_t at)
    : std::runtime_error("the headless PC passed its virtual time limit of " + json_ms(limit) + " ms at " +
                         json_ms(at) + " ms of virtual time: the program was still running"),
      limit_us(limit),
      at_us(at) {}

HeadlessMachine::HeadlessMachine(SessionConfig config) : config_(config) {}

void HeadlessMachine::present(const FrameView&) {
    ++presents_;
    present_times_.push_back(clock_.now_us());
}

void HeadlessMachine::pump(InputSink& sink) {
    if (quitting_) throw QuitRequested{};
    // Zero means no limit. The comparison is strict, so a program standing exactly at the limit
    // goes on.
    if (config_.time_limit_us != 0 && clock_.now_us() > config_.time_limit_us)
        throw HeadlessTimeLimit(config_.time_limit_us, clock_.now_us());
    // Virtual time only moves when the program waits or idles. A loop that
    // polls without ever idling would stop the clock for good; after a
    // million calls at one instant, move it on as an idle poll would.
    const std::uint64_t now = clock_.now_us();
    if (now == last_pump_us_) {
        if (++pumps_at_same_time_ >= 1000000u) {
            ++stalls_;
            pumps_at_same_time_ = 0;
            // Goes through idle, so a stall also counts in idles_.
            idle(frame_origin_us() + next_frame_offset_us(now - frame_origin_us()));
        }
    } else {
        last_pump_us_ = now;
        pumps_at_same_time_ = 0;
    }
    // Reads the clock again, since the stall branch may have moved it past `now`.
    if (timeline_.deliver(clock_.now_us(), sink)) {
        quitting_ = true;
        throw QuitRequested{};
    }
}

void HeadlessMachine::warp_pointer(int x, int y) { warps_.emplace_back(x, y); }

void HeadlessMachine::wait_until(std::uint64_t deadline_us) { clock_.wait_until(deadline_us); }

void HeadlessMachine::idle(std::uint64_t frame_boundary_us) {
    ++idles_;
    clock_.idle(frame_boundary_us, config_.idle_quantum_us);
}

std::uint32_t HeadlessMachine::wall_seconds() {
    if (!config_.wall_clock_runs) return config_.wall_seconds;
    return static_cast<std::uint32_t>((config_.wall_start_us + clock_.now_us()) / 1000000u);
}
