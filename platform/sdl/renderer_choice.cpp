#include "platform/sdl/renderer_choice.h"

#include <SDL.h>

#include <cstring>

#include "platform/sdl/host_system.h"

void use_software_renderer() {
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    // The user's word on the framebuffer stands; unasked, it is a plain one.
    if (SDL_GetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION) == nullptr) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

void choose_renderer() {
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (asked != nullptr) {
        if (std::strcmp(asked, "software") == 0) use_software_renderer();
        return;
    }
    if (host_renders_on_cpu()) use_software_renderer();
}
