#include "platform/pc/services.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/pc/emulated_pc.h"
#include "platform/pc/pc_trace.h"

namespace {

constexpr std::uint32_t pit_clock_hz = 1193181;

void wait_for(std::uint64_t deadline_us) {
    Machine& m = machine();
    note_wait();
    note_time_passed();
    for (;;) {
        platform_call();
        const std::uint64_t now = m.now_us();
        if (now >= deadline_us) return;
        const std::uint64_t boundary = frame_start_us(frame_at(now) + 1);
        about_to_wait();
        m.wait_until(std::min(deadline_us, boundary));
    }
}

void record_tone(double hz, std::uint16_t asked_hz) {
    const std::uint64_t now = machine().now_us();
    note_time_observed();
    pc().tones.push_back({now, hz, asked_hz});
    if (PcTrace* trace = pc_trace()) trace->tone(now - frame_origin_us(), hz);
    machine().set_tone(now, hz);
}

}  // namespace

// --- mouse driver calls -----------------------------------------------------

std::int16_t mouse_reset() {
    ++pc().mouse_driver_calls;
    platform_call();
    return static_cast<std::int16_t>(pc().mouse.reset());
}

void mouse_show() {
    ++pc().mouse_driver_calls;
    pc().mouse.show();
    platform_call();
}

void mouse_hide() {
    ++pc().mouse_driver_calls;
    pc().mouse.hide();
    platform_call();
}

std::int16_t mouse_state(MouseState& state) {
    EmulatedPc& p = pc();
    ++p.mouse_driver_calls;
    platform_call();
    MouseDriver& mouse = p.mouse;
    const std::uint16_t buttons = mouse.read_buttons();
    state.x = static_cast<std::int16_t>(mouse.x());
    state.y = static_cast<std::int16_t>(mouse.y());
    state.buttons = buttons;
    // Nothing new since the last call is an empty poll, whatever the caller's
    // local held before (callers often pass a fresh one each pass).
    const bool same =
        mouse.x() == p.reported_mouse_x && mouse.y() == p.reported_mouse_y && buttons == p.reported_mouse_buttons;
    p.reported_mouse_x = mouse.x();
    p.reported_mouse_y = mouse.y();
    p.reported_mouse_buttons = buttons;
    if (same) {
        note_empty_poll();
    } else {
        note_wait();
    }
    return 0;
}

std::int16_t mouse_move_to(std::int16_t x, std::int16_t y) {
    ++pc().mouse_driver_calls;
    MouseDriver& mouse = pc().mouse;
    mouse.move_to(x, y);
    machine().warp_pointer(mouse.x(), mouse.y());
    platform_call();
    return 0;
}

// --- waits ------------------------------------------------------------------

void wait_retrace() {
    // Let a retrace under way run out, then wait for the next one to begin:
    // the start of the next frame, never twice in one frame.
    const std::uint64_t now = machine().now_us();
    wait_for(frame_start_us(frame_at(now) + 1));
}

void wait_key_or_click() {
    for (;;) {
        if (key_waiting()) {
            read_key();
            return;
        }
        if (mouse_buttons != 0) {
            MouseState state;
            mouse_state(state);
            if (state.buttons != 0) {
                while (state.buttons != 0) mouse_state(state);
                return;
            }
        }
    }
}

void delay_ms(std::uint16_t ms) {
    if (ms == 0) {
        platform_call();
        return;
    }
    wait_for(machine().now_us() + std::uint64_t{ms} * 1000u);
}

// --- keyboard -----------------------------------------------------------------

std::int16_t key_waiting() {
    platform_call();
    if (pc().keys.waiting()) {
        note_wait();
        return -1;
    }
    note_empty_poll();
    return 0;
}

int read_key() {
    for (;;) {
        platform_call();
        if (pc().keys.waiting()) {
            note_wait();
            return pc().keys.take();
        }
        platform_idle();
    }
}

int to_upper(int code) {
    if (code >= 'a' && code <= 'z') return code - ('a' - 'A');
    return code;
}

// --- speaker ------------------------------------------------------------------

// The speaker routines take their platform call first and change the tone
// last: a frame presented inside the call (a few milliseconds on a machine
// without a GPU) then falls before the tone's timestamp, not between it and
// the pause that times the note, so a 200 ms note stays 200 ms long.

void tone_on(std::uint16_t hz) {
    if (hz <= 18) return;  // the divisor would not fit; nothing is touched
    platform_call();
    SpeakerPorts& speaker = pc().speaker;
    const auto divisor = static_cast<std::uint16_t>(pit_clock_hz / hz);
    const bool was_sounding = speaker.sounding();
    const std::uint16_t old_divisor = speaker.divisor;
    // Speaker off: open the timer 2 gate and the speaker data bit and set the
    // channel to a square wave. A tone already sounding only gets its new
    // count, so a sweep glides without a gap.
    if ((speaker.port61 & 3) == 0) speaker.port61 |= 3;
    speaker.divisor = divisor;
    if (speaker.sounding() && (!was_sounding || old_divisor != divisor)) {
        record_tone(static_cast<double>(pit_clock_hz) / divisor, hz);
    }
}

void tone_off() {
    platform_call();
    SpeakerPorts& speaker = pc().speaker;
    const bool was_sounding = speaker.sounding();
    speaker.port61 &= static_cast<std::uint8_t>(~3u);
    if (was_sounding) record_tone(0, 0);
}

// --- clock, random, memory, console ------------------------------------------------

std::int32_t time_seconds() {
    platform_call();
    note_time_observed();
    return static_cast<std::int32_t>(machine().wall_seconds());
}

void seed_random(std::uint16_t seed) { pc().random_state = seed; }

int next_random() {
    std::uint32_t& state = pc().random_state;
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) & 0x7FFF);
}

void* alloc_bytes(std::size_t n) {
    EmulatedPc& p = pc();
    const std::uint64_t limit = machine().heap_bytes();
    if (std::uint64_t{p.heap_in_use} + n > limit) return nullptr;
    const std::size_t units = std::max<std::size_t>(1, (n + sizeof(std::max_align_t) - 1) / sizeof(std::max_align_t));
    EmulatedPc::HeapBlock block{std::make_unique<std::max_align_t[]>(units), n};
    void* address = block.storage.get();
    p.heap_blocks.emplace(address, std::move(block));
    p.heap_in_use += static_cast<std::uint32_t>(n);
    return address;
}

void free_bytes(void* block) {
    // A pointer the heap never handed out (or already took back) is ignored
    // rather than corrupting the heap.
    EmulatedPc& p = pc();
    const auto found = p.heap_blocks.find(block);
    if (found == p.heap_blocks.end()) return;
    p.heap_in_use -= static_cast<std::uint32_t>(found->second.size);
    p.heap_blocks.erase(found);
}

void console_line(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

void exit_program(int code) {
    std::fflush(stdout);
    std::exit(code);
}
