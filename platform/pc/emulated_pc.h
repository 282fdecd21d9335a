#pragma once
// The one emulated PC the program runs on: video memory and palette, the
// keyboard buffer, the mouse driver, the speaker, the clock, the heap, the
// graphics library's and the random generator's state. The services and the
// graphics operations read and write it; the current Machine carries it to
// the outside world. Booting assigns a fresh one, so nothing survives a boot.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/pc/graphics_state.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/machine.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/text_state.h"
#include "platform/pc/virtual_clock.h"

inline constexpr int screen_width = 640;
inline constexpr int screen_height = 480;
inline constexpr std::uint64_t frame_rate_hz = frames_per_second;

// EGA values of the 16 palette entries after initgraph.
inline constexpr std::array<std::uint8_t, 16> default_palette = {0,  1,  2,  3,  4,  5,  20, 7,
                                                                 56, 57, 58, 59, 60, 61, 62, 63};

// 0xRRGGBB of a 6-bit EGA colour value: bits 0..2 add blue, green, red at
// 0xAA, bits 3..5 add them at 0x55.
std::uint32_t ega_to_rgb(std::uint8_t ega_value);

struct VideoMemory {
    std::array<std::uint8_t, screen_width * screen_height> pixels{};
    std::array<std::uint8_t, 16> palette = default_palette;
    bool changed = true;  // something visible changed since the last present

    std::uint8_t at(int x, int y) const { return pixels[y * screen_width + x]; }
};

// The speaker as the ports hold it: gate bits of port 0x61, PIT channel 2.
struct SpeakerPorts {
    std::uint8_t port61 = 0;
    std::uint16_t divisor = 0;
    bool sounding() const { return (port61 & 3) == 3; }
};

// One speaker change, for the timeline the tests and the state dump read.
struct ToneChange {
    std::uint64_t time_us = 0;
    double hz = 0;               // what the speaker sounds: 1193181 / divisor; 0 = silence
    std::uint16_t asked_hz = 0;  // what tone_on asked for; 0 = silence
};

struct EmulatedPc {
    VideoMemory video;
    KeyboardBuffer keys;
    MouseDriver mouse;
    SpeakerPorts speaker;
    std::vector<ToneChange> tones;
    GraphicsState graphics;
    TextState text;

    std::uint64_t clock_origin_us = 0;  // frame n begins at this + n / 60 s
    bool graphics_mode = false;         // between initgraph and closegraph
    std::int64_t presented_frame = -1;
    int presented_pointer_x = -1;
    int presented_pointer_y = -1;
    bool presented_pointer_visible = false;
    // The program's heap: alloc_bytes blocks by address. They belong to this
    // PC, so a block never freed goes when the PC is booted again.
    struct HeapBlock {
        std::unique_ptr<std::max_align_t[]> storage;
        std::size_t size = 0;
    };
    std::unordered_map<const void*, HeapBlock> heap_blocks;
    std::uint32_t heap_in_use = 0;
    int mouse_driver_calls = 0;  // int 0x33 calls made by the mouse routines
    int empty_polls = 0;         // polls that found nothing since the last wait
    bool time_observed = false;  // since the last wait: a timer read or a tone change
    // What mouse_state last handed out, so that a poll can tell "nothing new".
    int reported_mouse_x = -1;
    int reported_mouse_y = -1;
    std::uint16_t reported_mouse_buttons = 0;
    // What main stored from mouse_reset; the services' `mouse_buttons`.
    std::int16_t mouse_buttons = 0;
    std::uint32_t random_state = 1;  // seed_random / next_random
};

// Boot a fresh PC on the given machine: clears all of the PC's state and
// starts the frame clock at the machine's current time. The machine is not
// part of the PC: it is the outside world the PC is plugged into.
void boot_pc(Machine& machine);
// The machine is going away: platform calls are no longer possible (the PC's
// state stays readable).
void detach_machine();
EmulatedPc& pc();
Machine& machine();
bool machine_booted();

// Frame n of the display begins at origin + n / 60 s.
std::uint64_t frame_origin_us();
std::int64_t frame_at(std::uint64_t time_us);
std::uint64_t frame_start_us(std::int64_t frame);

// Every platform call goes through here: pending host input is taken in and
// the machine gets its checkpoint.
void platform_call();
// The program is about to wait (or idle): a frame is presented if none was
// this frame yet and something a player could see has changed.
void about_to_wait();
// A poll found nothing: let the machine wait up to the next frame boundary.
void platform_idle();
// Present now if anything visible changed; answers whether it did.
bool present_if_changed();
// Polling loops: a poll that found nothing new calls note_empty_poll; once
// empty_polls_before_idle of them came without any wait, the loop is
// spinning and each further empty poll lets the clock move by the idle
// quantum (the machine idles), so that busy polling does not burn a core.
// A tick polls a few times and then waits for the retrace: it never idles.
inline constexpr int empty_polls_before_idle = 9;
void note_empty_poll();
void note_wait();
// The program waited (for a retrace or a delay): what it observed of time
// before no longer matters to a loop after it.
void note_time_passed();
// The program read the time of day or changed the tone: a loop that does so
// can tell how long it ran, however little it polls.
void note_time_observed();
// Whether, since the last wait, the game has only polled input: it read no
// timer, changed no tone, nothing it drew (or the pointer) is waiting to be
// shown, and no input delivered is waiting to be read. Such a loop cannot tell how long it polled, so a live machine's
// idle may sleep until the next input (or window event) comes and then take
// the clock to it in one step (idle_skip_target); the program sees exactly
// what it would have seen polling all the way there.
bool only_polling();
