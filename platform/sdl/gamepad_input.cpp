/*
 * Turns SDL controller events into DOS key presses and keeps, for the open pads, the list of
 * descriptors a wait can sleep on. An event updates the pad's entry in states_, and changed()
 * hands that whole state to keys_, which decides the keys; repeat() asks keys_ alone. pads_,
 * watches_ and states_ share SDL's instance id as their key, and watch_list_ is rebuilt from
 * watches_ after each change to it. start() must succeed before SDL announces pads here, and
 * stop() undoes it all.
 */
#include "platform/sdl/gamepad_input.h"

#include <iterator>

#include "platform/sdl/host_system.h"

namespace {

struct ButtonRow {
    SDL_GameControllerButton sdl;
    PadButton button;
};
constexpr ButtonRow buttons[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::a},
    {SDL_CONTROLLER_BUTTON_B, PadButton::b},
    {SDL_CONTROLLER_BUTTON_X, PadButton::x},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::y},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::back},
    {SDL_CONTROLLER_BUTTON_START, PadButton::start},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, PadButton::left_shoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, PadButton::right_shoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::dpad_up},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::dpad_down},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::dpad_left},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::dpad_right},
};

struct AxisRow {
    SDL_GameControllerAxis sdl;
    PadAxis axis;
};
constexpr AxisRow axes[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, PadAxis::left_x},
    {SDL_CONTROLLER_AXIS_LEFTY, PadAxis::left_y},
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, PadAxis::left_trigger},
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, PadAxis::right_trigger},
};

}  // namespace

// Takes an int because SDL's events carry the button as a plain byte. A button without a row, such
// as a stick click, gives nullopt, and handle() then swallows the event without touching any
// state.
std::optional<PadButton> pad_button_for(int sdl_button) {
    for (const ButtonRow& row : buttons)
        if (row.sdl == sdl_button) return row.button;
    return std::nullopt;
}

std::optional<PadAxis> pad_axis_for(int sdl_axis) {
    for (const AxisRow& row : axes)
        if (row.sdl == sdl_axis) return row.axis;
    return std::nullopt;
}

// A failed start leaves started_ false, so a later call tries again and stop() does not quit a
// subsystem that was never begun.
void GamepadInput::start() {
    if (started_) return;
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

// Pads are closed while the subsystem still runs, and the list is rebuilt so that watches() no
// longer offers closed descriptors. A second call, as from the destructor, finds nothing left to
// close.
void GamepadInput::stop() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    for (const auto& [id, fd] : watches_) host_stop_pad_watch(fd);
    watches_.clear();
    list_watches();
    release_all();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

bool GamepadInput::handle(const SDL_Event& e, std::uint32_t now_ms, std::vector<DosKey>& keys) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        // For this event which is a device index; in the other controller events it is the
        // instance id, so the id is fetched from the opened pad.
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads_.count(id) != 0) {
                // SDL counts opens of the same device, so this gives back only the second one and
                // the stored pointer stays valid.
                SDL_GameControllerClose(pad);  // announced twice: opened once
            } else {
                pads_[id] = pad;
                watch(id, pad);
            }
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED: removed(e.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const auto button = pad_button_for(e.cbutton.button)) {
            states_[e.cbutton.which].set(*button, e.type == SDL_CONTROLLERBUTTONDOWN);
            changed(e.cbutton.which, now_ms, keys);
        }
        return true;
    case SDL_CONTROLLERAXISMOTION:
        if (const auto axis = pad_axis_for(e.caxis.axis)) {
            states_[e.caxis.which].axis(*axis) = e.caxis.value;
            changed(e.caxis.which, now_ms, keys);
        }
        return true;
    default: return false;
    }
}

void GamepadInput::changed(SDL_JoystickID pad, std::uint32_t now_ms, std::vector<DosKey>& keys) {
    pressed_.clear();
    keys_.update(pad, states_[pad], now_ms, pressed_);
    for (const PadKeyPress& k : pressed_) keys.push_back({k.code, k.extended});
}

void GamepadInput::repeat(std::uint32_t now_ms, std::vector<DosKey>& keys) {
    pressed_.clear();
    keys_.repeat(now_ms, pressed_);
    for (const PadKeyPress& k : pressed_) keys.push_back({k.code, k.extended});
}

void GamepadInput::watch(SDL_JoystickID id, SDL_GameController* pad) {
    const int fd = host_watch_pad(SDL_JoystickPath(SDL_GameControllerGetJoystick(pad)));
    // The pad stays open without a watch. With two pads and one watch, any_unwatched() compares 1
    // < 2 and the wait polls.
    if (fd < 0) return;
    watches_[id] = fd;
    list_watches();
}

void GamepadInput::unwatch(SDL_JoystickID id) {
    if (const auto it = watches_.find(id); it != watches_.end()) {
        host_stop_pad_watch(it->second);
        watches_.erase(it);
        list_watches();
    }
}

void GamepadInput::list_watches() {
    watch_list_.clear();
    for (const auto& [id, fd] : watches_) watch_list_.push_back(fd);
}

void GamepadInput::drain_watches() {
    // Ids are gathered first because unwatch() erases from watches_, which would break the loop
    // walking it.
    std::vector<SDL_JoystickID> gone;
    for (const auto& [id, fd] : watches_)
        if (!host_drain_pad_watch(fd)) gone.push_back(id);
    for (const SDL_JoystickID id : gone) unwatch(id);
}

void GamepadInput::removed(SDL_JoystickID pad) {
    // Does nothing if drain_watches() already dropped this pad's watch.
    unwatch(pad);
    if (const auto it = pads_.find(pad); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
    }
    states_.erase(pad);
    keys_.removed(pad);
}

void GamepadInput::release_all() {
    // SDL may not tell an unfocused window of a release: what the pads hold
    // is taken as let go, and the next press of it gives its key again.
    states_.clear();
    keys_.release_all();
}
