#pragma once
// The desktop's own key repeat (delay and rate), so that a held pad
// direction repeats as a held arrow key does. Where the host does not say
// (not X11), a common default.

#include <SDL.h>

#include "platform/sdl/gamepad_input.h"

KeyRepeat host_key_repeat(SDL_Window* window);
