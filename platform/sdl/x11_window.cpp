#include "platform/sdl/host_system.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {
// The X window behind the SDL window now: SDL may have made it anew (for an
// OpenGL renderer), so it is never remembered.
bool x_window_of(SDL_Window* window, Window& x_window) {
    if (window == nullptr) return false;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return false;
    x_window = info.info.x11.window;
    return true;
}

bool is_destroy_notify(const SDL_Event& e) {
    return e.type == SDL_SYSWMEVENT && e.syswm.msg != nullptr && e.syswm.msg->subsystem == SDL_SYSWM_X11 &&
           e.syswm.msg->msg.x11.event.type == DestroyNotify;
}

// Runs as SDL queues an event: window-system events other than a window's
// destruction never reach the queue, so they wake no wait.
int SDLCALL keep_only_destroy_notify(void*, SDL_Event* e) { return e->type != SDL_SYSWMEVENT || is_destroy_notify(*e); }
}  // namespace

void watch_for_destroyed_window(SDL_Window* window) {
    Window x_window = 0;
    if (!x_window_of(window, x_window)) return;
    SDL_SetEventFilter(keep_only_destroy_notify, nullptr);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool is_destroyed_window_event(const SDL_Event& e, SDL_Window* window) {
    Window x_window = 0;
    return is_destroy_notify(e) && x_window_of(window, x_window) &&
           e.syswm.msg->msg.x11.event.xdestroywindow.window == x_window;
}
#else
void watch_for_destroyed_window(SDL_Window*) {}
bool is_destroyed_window_event(const SDL_Event&, SDL_Window*) { return false; }
#endif
