#pragma once
// The window as the X server sees it. Another client may destroy it outright
// (xdotool windowclose, a plain XDestroyWindow, a session tearing down):
// SDL says nothing of it, so the program would run on with no window. That
// is the player closing the window, and is treated so.

#include <SDL.h>

// Makes the X server's word that the window was destroyed reach the event
// queue as an SDL_SYSWMEVENT; every other window-system event is dropped as
// before. Does nothing where the window is not an X11 one.
void watch_for_destroyed_window(SDL_Window* window);

// Whether e says that window was destroyed.
bool is_destroyed_window_event(const SDL_Event& e, SDL_Window* window);
