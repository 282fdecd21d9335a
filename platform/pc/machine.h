#pragma once
// The seam between the emulated PC and the outside world. Everything the
// game relies on (video memory, keyboard buffer, mouse driver, speaker,
// retrace) is ordinary code in platform/; a Machine only carries pictures,
// input, sound and time across to a real desktop or to a test harness.

#include <array>
#include <cstdint>

class KeyboardBuffer;
class MouseDriver;

// What detection finds in the slot where the display adapter would sit.
enum class Adapter { none, ega, vga };

// One picture as the player should see it. The pointer is composited by the
// machine on top of the pixels; it is never part of video memory.
struct FrameView {
    const std::uint8_t* pixels = nullptr;                   // 640 x 480 colour numbers 0..15
    const std::array<std::uint8_t, 16>* palette = nullptr;  // 6-bit EGA values
    int pointer_x = 0;
    int pointer_y = 0;
    bool pointer_visible = false;
};

// Where a machine delivers host input.
struct InputSink {
    KeyboardBuffer& keys;
    MouseDriver& mouse;
};

// Thrown out of the next platform call once the player has closed the window
// (or a signal asked us to stop). main catches it, closes graphics, exits 0.
struct QuitRequested {};

// Thrown out of the next platform call by a live machine playing a
// recording that is to run again from its start (a jump back, Home, a new
// recording dropped on the window): it has set its own clock and input back
// to the start; main boots the PC again and runs the program anew.
struct RestartRequested {};

class Machine {
public:
    virtual ~Machine() = default;

    // Hardware detection: what kind of adapter is there at all. A desktop with
    // no display answers Adapter::none.
    virtual Adapter detect_adapter() = 0;
    // Mouse driver presence: number of buttons, 0 when there is no mouse.
    virtual int mouse_button_count() = 0;

    // initgraph / closegraph: bring the picture up and take it down.
    virtual void open_display() = 0;
    virtual void close_display() = 0;

    // Show a frame. Called at frame boundaries when something visible changed.
    virtual void present(const FrameView& frame) = 0;

    // Move pending host input into the keyboard buffer and mouse driver.
    // Throws QuitRequested when the program should end.
    virtual void pump(InputSink& sink) = 0;

    // The driver moved its pointer; ask the host to move its own to match.
    virtual void warp_pointer(int x, int y) = 0;

    // The speaker changed at the given clock time: hz > 0 sounds a square wave
    // of that frequency, 0 is silence.
    virtual void set_tone(std::uint64_t at_us, double hz) = 0;

    // Monotonic clock in microseconds since the machine started.
    virtual std::uint64_t now_us() = 0;
    // Wait until the deadline; may return early when host input arrives.
    virtual void wait_until(std::uint64_t deadline_us) = 0;
    // A poll found nothing new: wait a little, never past the frame boundary.
    virtual void idle(std::uint64_t frame_boundary_us) = 0;

    // Wall-clock seconds since 1970, for time_seconds().
    virtual std::uint32_t wall_seconds() = 0;
    // Bytes of free heap that alloc_bytes may hand out.
    virtual std::uint32_t heap_bytes() { return 640u * 1024u; }

    // Called at every platform call, after pump. The headless machine takes
    // its scripted shots and state dumps here; the desktop does nothing.
    virtual void checkpoint() {}
};
