#pragma once
// A game controller as DOS console keys, the same on every machine: the
// desktop reads its pads through SDL, the page through the browser's
// Gamepad API, and both hand each pad's buttons and axes here.
//
// The d-pad and the left stick are the arrows, repeating while held as a
// held key repeats; A is Enter, B and Back are Esc, Start is Tab (pause),
// X is 'O' and Y is 'I' (the title screen's options and instructions); the
// left shoulder is 'S' (sound), the right shoulder 'L' (starting level) and
// either trigger 'D' (destroying falling blocks), the options' own keys, so
// a pad alone reaches every key the game reads.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <vector>

// The buttons a pad has, in the order of PadState's bits.
enum class PadButton : std::uint8_t {
    a,
    b,
    x,
    y,
    back,
    start,
    left_shoulder,
    right_shoulder,
    dpad_up,
    dpad_down,
    dpad_left,
    dpad_right,
    count
};
// Sticks run -32768..32767 (y grows downwards), triggers 0..32767.
enum class PadAxis : std::uint8_t { left_x, left_y, left_trigger, right_trigger, count };

// The names the page's table uses (platform/web), by PadButton.
inline constexpr const char* pad_button_names[] = {
    "a", "b", "x", "y", "back", "start", "leftShoulder", "rightShoulder", "up", "down", "left", "right"};

struct PadState {
    std::uint32_t buttons = 0;  // bit 1 << PadButton for each button down
    std::array<std::int16_t, static_cast<int>(PadAxis::count)> axes{};

    bool held(PadButton b) const { return (buttons >> static_cast<int>(b) & 1u) != 0; }
    void set(PadButton b, bool down) {
        const std::uint32_t bit = 1u << static_cast<int>(b);
        buttons = down ? buttons | bit : buttons & ~bit;
    }
    std::int16_t& axis(PadAxis a) { return axes[static_cast<int>(a)]; }
    bool operator==(const PadState&) const = default;
};

// A key a pad gives, and when (the caller's milliseconds).
struct PadKeyPress {
    std::uint8_t code = 0;
    bool extended = false;  // read as 0 and then code, as an arrow is
    std::uint64_t at_ms = 0;
    bool operator==(const PadKeyPress&) const = default;
};

// The key a button gives, if any, and whether it repeats while held.
struct PadKey {
    std::uint8_t code = 0;
    bool extended = false;
    bool repeats = false;
};
std::optional<PadKey> pad_key_for_button(PadButton button);

// A stick or a trigger is pressed once past press_level, and stays so until
// it falls back under release_level: no chatter at the edge, and a stick
// resting a little off centre does nothing.
constexpr int stick_press_level = 16000;    // of 32767, about half way
constexpr int stick_release_level = 10000;  // about a third

struct KeyRepeat {
    std::uint32_t delay_ms = 500;    // from the press to the first repeat
    std::uint32_t interval_ms = 33;  // between repeats
};

class PadKeys {
public:
    void set_repeat(KeyRepeat repeat) { repeat_ = repeat; }

    // A pad's buttons and axes now (pad is the host's own number for it):
    // the keys of what went down since its last state are appended, stamped
    // now_ms.
    void update(int pad, const PadState& state, std::uint64_t now_ms, std::vector<PadKeyPress>& keys);
    // The repeats of the held direction that have come due by now_ms, each
    // stamped with the moment it came due.
    void repeat(std::uint64_t now_ms, std::vector<PadKeyPress>& keys);
    // The pad is gone: what it held is let go.
    void removed(int pad);
    // Everything held is let go (the window lost focus): a button still
    // down gives its key again when next seen going down.
    void release_all();
    // When the held direction next repeats, if one is held (a host that
    // sleeps until input wakes for it).
    std::optional<std::uint64_t> next_repeat_ms() const {
        if (!repeating_) return std::nullopt;
        return repeating_->next_ms;
    }

private:
    // One thing a pad holds down: a button, or one side of an axis.
    struct Source {
        int pad = 0;
        int id = 0;
        bool operator<(const Source& o) const { return pad != o.pad ? pad < o.pad : id < o.id; }
        bool operator==(const Source&) const = default;
    };
    struct Repeating {
        Source source;
        PadKey key;
        std::uint64_t next_ms = 0;
    };
    struct Pad {
        PadState state;
        std::array<int, static_cast<int>(PadAxis::count)> side{};  // -1, 0 or +1 per axis
    };
    void press(Source source, PadKey key, std::uint64_t now_ms, std::vector<PadKeyPress>& keys);
    void release(Source source);
    void axis(int pad, Pad& p, PadAxis a, int value, std::uint64_t now_ms, std::vector<PadKeyPress>& keys);

    KeyRepeat repeat_;
    std::map<int, Pad> pads_;
    std::optional<Repeating> repeating_;  // the last direction pressed, while it is held
};
