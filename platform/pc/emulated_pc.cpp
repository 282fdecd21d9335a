#include "platform/pc/emulated_pc.h"

#include <stdexcept>

#include "platform/pc/pc_trace.h"
#include "platform/pc/services.h"
#include "platform/pc/virtual_clock.h"

namespace {
EmulatedPc the_pc;
Machine* current_machine = nullptr;
PcTrace* current_trace = nullptr;
// The frame clock's origin is the PC's; this name keeps the clock arithmetic short.
std::uint64_t& origin_us = the_pc.clock_origin_us;
}  // namespace

PcTrace* pc_trace() { return current_trace; }
void set_pc_trace(PcTrace* trace) { current_trace = trace; }

// The program's variable is held by the PC, so that a fresh boot clears it.
constinit std::int16_t& mouse_buttons = the_pc.mouse_buttons;

std::uint32_t ega_to_rgb(std::uint8_t v) {
    auto channel = [v](int strong_bit, int weak_bit) -> std::uint32_t {
        return ((v >> strong_bit) & 1 ? 0xAAu : 0u) + ((v >> weak_bit) & 1 ? 0x55u : 0u);
    };
    // bit 0/3 blue, bit 1/4 green, bit 2/5 red
    return (channel(2, 5) << 16) | (channel(1, 4) << 8) | channel(0, 3);
}

void boot_pc(Machine& m) {
    current_machine = &m;
    the_pc = EmulatedPc{};
    the_pc.mouse.install(m.mouse_button_count());
    origin_us = m.now_us();
}

void detach_machine() { current_machine = nullptr; }

EmulatedPc& pc() { return the_pc; }

Machine& machine() {
    if (current_machine == nullptr) throw std::logic_error("no machine booted");
    return *current_machine;
}

bool machine_booted() { return current_machine != nullptr; }

std::uint64_t frame_origin_us() { return origin_us; }

std::int64_t frame_at(std::uint64_t time_us) {
    if (time_us < origin_us) return 0;
    return static_cast<std::int64_t>(frame_index(time_us - origin_us));
}

std::uint64_t frame_start_us(std::int64_t frame) {
    return origin_us + frame_offset_us(static_cast<std::uint64_t>(frame));
}

namespace {
bool something_to_present() {
    const EmulatedPc& p = the_pc;
    const bool visible = p.mouse.pointer_visible();
    const bool pointer_changed =
        visible != p.presented_pointer_visible ||
        (visible && (p.mouse.x() != p.presented_pointer_x || p.mouse.y() != p.presented_pointer_y));
    return p.graphics_mode && (p.video.changed || pointer_changed);
}
}  // namespace

bool present_if_changed() {
    EmulatedPc& p = the_pc;
    if (!something_to_present()) return false;
    const bool visible = p.mouse.pointer_visible();
    FrameView frame;
    frame.pixels = p.video.pixels.data();
    frame.palette = &p.video.palette;
    frame.pointer_x = p.mouse.x();
    frame.pointer_y = p.mouse.y();
    frame.pointer_visible = visible;
    p.video.changed = false;
    p.presented_pointer_visible = visible;
    p.presented_pointer_x = p.mouse.x();
    p.presented_pointer_y = p.mouse.y();
    if (PcTrace* trace = pc_trace()) trace->frame(current_machine->now_us() - origin_us, frame);
    current_machine->present(frame);
    return true;
}

void platform_call() {
    Machine& m = machine();
    InputSink sink{the_pc.keys, the_pc.mouse};
    m.pump(sink);
    m.checkpoint();
}

void about_to_wait() {
    // What the game drew is shown when it next waits, as a PC's screen shows
    // video memory at its next scan: at most once a frame, and only when
    // something a player could see has changed.
    const std::int64_t frame = frame_at(machine().now_us());
    if (frame <= the_pc.presented_frame) return;
    if (present_if_changed()) the_pc.presented_frame = frame;
}

void platform_idle() {
    Machine& m = machine();
    about_to_wait();
    const std::int64_t next = frame_at(m.now_us()) + 1;
    m.idle(frame_start_us(next));
}

void note_empty_poll() {
    // A tick polls the keyboard and the mouse a few times and then waits for
    // the retrace, taking no time, as on the PC; only a loop that keeps
    // finding nothing lets the clock move (and the machine idle).
    if (++the_pc.empty_polls >= empty_polls_before_idle) platform_idle();
}

void note_wait() { the_pc.empty_polls = 0; }

void note_time_passed() { the_pc.time_observed = false; }

void note_time_observed() { the_pc.time_observed = true; }

namespace {
// Input delivered that the program has not looked at yet: a key in the
// buffer, or a pointer or buttons unlike what mouse_state last reported (a
// program that never calls the mouse routines never looks at them).
bool input_unread() {
    const EmulatedPc& p = the_pc;
    if (p.keys.waiting()) return true;
    if (p.mouse_buttons == 0 || !p.mouse.installed()) return false;
    return p.mouse.x() != p.reported_mouse_x || p.mouse.y() != p.reported_mouse_y ||
           p.mouse.buttons() != p.reported_mouse_buttons;
}
}  // namespace

bool only_polling() {
    // Without a machine no program runs: whoever drives the clock can see it.
    return current_machine != nullptr && !the_pc.time_observed && !something_to_present() && !input_unread();
}
