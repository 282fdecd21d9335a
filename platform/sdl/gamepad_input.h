#pragma once
// Gamepads through SDL's game-controller layer, as DOS console keys: the
// d-pad and the left stick are the arrows, repeating while held as the
// desktop repeats a held key; A is Enter, B and Back are Esc, Start is Tab,
// X is 'O' and Y is 'I' (the title screen's options and instructions).
// Pads plugged in before or during play are opened as SDL announces them; a
// pad unplugged, or the window losing focus, lets go of what it held.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/sdl/dos_keys.h"

struct KeyRepeat {
    std::uint32_t delay_ms = 500;    // from the press to the first repeat
    std::uint32_t interval_ms = 33;  // between repeats
};

// The key a pad button gives, if any, and whether it repeats while held.
struct PadKey {
    DosKey key;
    bool repeats = false;
};
std::optional<PadKey> pad_key_for_button(int button);  // SDL_GameControllerButton

// The stick is a direction once pushed past press_level, and stays one until
// it falls back under release_level: no chatter at the edge, and a stick
// resting a little off centre does nothing.
constexpr int stick_press_level = 16000;    // of 32767, about half way
constexpr int stick_release_level = 10000;  // about a third

class GamepadInput {
public:
    GamepadInput() = default;
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;
    ~GamepadInput() { stop(); }

    void start();  // pads already plugged in are then announced as added
    void stop();
    void set_repeat(KeyRepeat repeat) { repeat_ = repeat; }

    // Takes a controller event: true when it was one, with the keys it gave
    // appended to keys. now_ms is SDL_GetTicks() time.
    bool handle(const SDL_Event& e, std::uint32_t now_ms, std::vector<DosKey>& keys);
    // The repeats of the held direction that have come due by now_ms.
    void repeat(std::uint32_t now_ms, std::vector<DosKey>& keys);
    // Everything held is let go (the window lost focus).
    void release_all();
    // A pad is open (SDL then has to poll it); when the held direction next
    // repeats, in SDL_GetTicks() time, if one is held.
    bool any_open() const { return !pads_.empty(); }
    std::optional<std::uint32_t> next_repeat_ms() const {
        if (!repeating_) return std::nullopt;
        return repeating_->next_ms;
    }

private:
    // One thing a pad can hold down: a button, or one half of a stick axis.
    struct Source {
        SDL_JoystickID pad = -1;
        int id = 0;
        bool operator<(const Source& o) const { return pad != o.pad ? pad < o.pad : id < o.id; }
        bool operator==(const Source&) const = default;
    };
    struct Repeating {
        Source source;
        DosKey key;
        std::uint32_t next_ms = 0;
    };
    void press(Source source, PadKey key, std::uint32_t now_ms, std::vector<DosKey>& keys);
    void release(Source source);
    void stick(SDL_JoystickID pad, int axis, int value, std::uint32_t now_ms, std::vector<DosKey>& keys);
    void removed(SDL_JoystickID pad);

    bool started_ = false;
    KeyRepeat repeat_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::map<Source, bool> held_;          // what is down now
    std::map<Source, int> stick_side_;     // per pad and axis: -1, 0 or +1
    std::optional<Repeating> repeating_;   // the last direction pressed, while it is held
};
