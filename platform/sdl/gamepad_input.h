#pragma once
// Gamepads through SDL's game-controller layer. This file only reads what
// SDL says of each pad (its buttons and axes); which key each gives, the
// stick's dead zone and the repeat of a held direction are the machines'
// shared mapping (platform/live/pad_keys.h), the very one the page uses. Pads
// plugged in before or during play are opened as SDL announces them; a pad
// unplugged, or the window losing focus, lets go of what it held.

#include <SDL.h>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "platform/live/pad_keys.h"
#include "platform/sdl/dos_keys.h"

// The pad button an SDL controller button is, if the game has a use for it.
std::optional<PadButton> pad_button_for(int sdl_button);  // SDL_GameControllerButton
std::optional<PadAxis> pad_axis_for(int sdl_axis);        // SDL_GameControllerAxis

class GamepadInput {
public:
    GamepadInput() = default;
    GamepadInput(const GamepadInput&) = delete;
    GamepadInput& operator=(const GamepadInput&) = delete;
    ~GamepadInput() { stop(); }

    void start();  // pads already plugged in are then announced as added
    void stop();
    void set_repeat(KeyRepeat repeat) { keys_.set_repeat(repeat); }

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
    // What a wait can sleep in for the open pads (host_watch_pad): the
    // watches there are, and whether some pad has none and must be polled.
    const std::vector<int>& watches() const { return watch_list_; }
    bool any_unwatched() const { return watch_list_.size() < pads_.size(); }
    // Empties the watches after a wait; a pad whose device went stops
    // being watched (SDL tells of its removal at a coming pump).
    void drain_watches();
    std::optional<std::uint32_t> next_repeat_ms() const {
        const std::optional<std::uint64_t> next = keys_.next_repeat_ms();
        if (!next) return std::nullopt;
        return static_cast<std::uint32_t>(*next);
    }

private:
    void changed(SDL_JoystickID pad, std::uint32_t now_ms, std::vector<DosKey>& keys);
    void removed(SDL_JoystickID pad);
    void watch(SDL_JoystickID id, SDL_GameController* pad);
    void unwatch(SDL_JoystickID id);
    void list_watches();

    bool started_ = false;
    PadKeys keys_;
    std::map<SDL_JoystickID, SDL_GameController*> pads_;
    std::map<SDL_JoystickID, int> watches_;      // only pads that have one
    std::vector<int> watch_list_;                // the same, for a wait to take
    std::map<SDL_JoystickID, PadState> states_;  // as SDL's events have told them
    std::vector<PadKeyPress> pressed_;
};
