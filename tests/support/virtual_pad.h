#pragma once
// A virtual game controller of SDL's, with every button and axis a real
// one has, for tests of the desktop's gamepad input: no device needed.

#include <SDL.h>

// Attaches one; answers its device index, or -1 (SDL_GetError says why).
inline int attach_virtual_pad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Veklija test pad";
    return SDL_JoystickAttachVirtualEx(&desc);
}
