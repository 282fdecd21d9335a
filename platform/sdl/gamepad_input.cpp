#include "platform/sdl/gamepad_input.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

namespace {

constexpr std::uint8_t scan_up = 72, scan_down = 80, scan_left = 75, scan_right = 77;

struct ButtonRow {
    SDL_GameControllerButton button;
    PadKey key;
};
constexpr ButtonRow button_keys[] = {
    {SDL_CONTROLLER_BUTTON_DPAD_UP, {{scan_up, true}, true}},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, {{scan_down, true}, true}},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, {{scan_left, true}, true}},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, {{scan_right, true}, true}},
    {SDL_CONTROLLER_BUTTON_A, {{13, false}, false}},
    {SDL_CONTROLLER_BUTTON_B, {{27, false}, false}},
    {SDL_CONTROLLER_BUTTON_START, {{9, false}, false}},
    {SDL_CONTROLLER_BUTTON_BACK, {{27, false}, false}},
    {SDL_CONTROLLER_BUTTON_X, {{'O', false}, false}},
    {SDL_CONTROLLER_BUTTON_Y, {{'I', false}, false}},
};

// The left stick: the key for each way along each axis (SDL's y grows downwards).
struct StickRow {
    SDL_GameControllerAxis axis;
    PadKey negative;
    PadKey positive;
};
constexpr StickRow stick_keys[] = {
    {SDL_CONTROLLER_AXIS_LEFTX, {{scan_left, true}, true}, {{scan_right, true}, true}},
    {SDL_CONTROLLER_AXIS_LEFTY, {{scan_up, true}, true}, {{scan_down, true}, true}},
};

// Stick halves are sources after every button id.
int stick_source(int axis, int side) { return SDL_CONTROLLER_BUTTON_MAX + axis * 2 + (side > 0 ? 1 : 0); }

}  // namespace

std::optional<PadKey> pad_key_for_button(int button) {
    for (const ButtonRow& row : button_keys)
        if (row.button == button) return row.key;
    return std::nullopt;
}

void GamepadInput::start() {
    if (started_) return;
    started_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void GamepadInput::stop() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad);
    pads_.clear();
    release_all();
    if (started_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    started_ = false;
}

bool GamepadInput::handle(const SDL_Event& e, std::uint32_t now_ms, std::vector<DosKey>& keys) {
    switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED:
        if (SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads_.count(id) != 0) SDL_GameControllerClose(pad);  // announced twice: opened once
            else pads_[id] = pad;
        }
        return true;
    case SDL_CONTROLLERDEVICEREMOVED: removed(e.cdevice.which); return true;
    case SDL_CONTROLLERBUTTONDOWN:
        if (const auto key = pad_key_for_button(e.cbutton.button))
            press({e.cbutton.which, e.cbutton.button}, *key, now_ms, keys);
        return true;
    case SDL_CONTROLLERBUTTONUP: release({e.cbutton.which, e.cbutton.button}); return true;
    case SDL_CONTROLLERAXISMOTION: stick(e.caxis.which, e.caxis.axis, e.caxis.value, now_ms, keys); return true;
    default: return false;
    }
}

void GamepadInput::press(Source source, PadKey key, std::uint32_t now_ms, std::vector<DosKey>& keys) {
    if (held_.count(source) != 0) return;
    held_[source] = true;
    keys.push_back(key.key);
    // As on a keyboard, the newest key pressed is the one that repeats.
    if (key.repeats) repeating_ = Repeating{source, key.key, now_ms + repeat_.delay_ms};
    else repeating_.reset();
}

void GamepadInput::release(Source source) {
    held_.erase(source);
    if (repeating_ && repeating_->source == source) repeating_.reset();
}

void GamepadInput::stick(SDL_JoystickID pad, int axis, int value, std::uint32_t now_ms, std::vector<DosKey>& keys) {
    const StickRow* row = nullptr;
    for (const StickRow& r : stick_keys)
        if (r.axis == axis) row = &r;
    if (row == nullptr) return;
    int& side = stick_side_[{pad, axis}];
    int now_side = side;
    if (side == 0 || (side < 0) != (value < 0)) now_side = std::abs(value) >= stick_press_level ? (value < 0 ? -1 : 1) : 0;
    else if (std::abs(value) < stick_release_level) now_side = 0;
    if (now_side == side) return;
    if (side != 0) release({pad, stick_source(axis, side)});
    side = now_side;
    if (side != 0) press({pad, stick_source(axis, side)}, side < 0 ? row->negative : row->positive, now_ms, keys);
}

void GamepadInput::repeat(std::uint32_t now_ms, std::vector<DosKey>& keys) {
    if (!repeating_) return;
    // A late caller gets every repeat that came due, as the host's own key
    // repeat would have queued them; a long stall gives a few, not a flood.
    int given = 0;
    while (static_cast<std::int32_t>(now_ms - repeating_->next_ms) >= 0) {
        if (given++ < 4) keys.push_back(repeating_->key);
        repeating_->next_ms += std::max<std::uint32_t>(1, repeat_.interval_ms);
    }
}

void GamepadInput::removed(SDL_JoystickID pad) {
    if (const auto it = pads_.find(pad); it != pads_.end()) {
        SDL_GameControllerClose(it->second);
        pads_.erase(it);
    }
    for (auto it = held_.begin(); it != held_.end();) it = it->first.pad == pad ? held_.erase(it) : std::next(it);
    for (auto it = stick_side_.begin(); it != stick_side_.end();)
        it = it->first.pad == pad ? stick_side_.erase(it) : std::next(it);
    if (repeating_ && repeating_->source.pad == pad) repeating_.reset();
}

void GamepadInput::release_all() {
    held_.clear();
    stick_side_.clear();
    repeating_.reset();
}
