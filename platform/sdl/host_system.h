#pragma once
// What the desktop machine needs of the system beneath SDL. Each system has
// its own files, chosen by the build (CMakeLists.txt), never by #ifdef here:
//   Linux (X11)  x11_errors.cpp, x11_window.cpp, x11_key_repeat.cpp, x11_display_wait.cpp,
//                linux_renderer_probe.cpp, alsa_quiet.cpp, posix_process.cpp
//   Windows      windows_host.cpp, windows_process.cpp

#include <SDL.h>

#include <cstddef>
#include <cstdint>

#include "platform/sdl/gamepad_input.h"

// Around SDL's video start-up: called before SDL_InitSubSystem(VIDEO) and
// after, with the driver SDL chose. On X11, Xlib's default error handler
// ends the whole process with exit code 1; a request that fails because a
// window is already gone (now and then as the window closes, or when
// another client destroyed it) harms nothing here, so X errors are reported
// and passed over. SDL keeps the handler it finds at start-up and puts that
// one back when it lets go of the display, so it must find ours.
void prepare_host_video();
void host_video_started(const char* driver);

// What is missing, in the system's terms, when SDL's video finds no display.
const char* host_display_missing();

// Whether a window can be made once SDL's video has started: on Windows it
// starts where there is no desktop to show a window on (a service, Wine
// with no X display) and says so only when a window is asked for.
bool host_window_can_open();

// Whether the display the program was pointed at answers (the X display
// DISPLAY names): SDL gives no reason when it cannot start on a display that
// answers but has no active output. False where there is no such display.
bool host_display_answers();

// A window the system destroys outright (on X11 another client can:
// xdotool windowclose, a session tearing down) is the player closing it.
// watch_for_destroyed_window makes that news reach the event queue, once the
// window (and its renderer) is made; is_destroyed_window_event tells it.
void watch_for_destroyed_window(SDL_Window* window);
bool is_destroyed_window_event(const SDL_Event& e, SDL_Window* window);

// The display connection a wait can sleep in to the microsecond (the X
// connection's socket), or -1 where there is none and SDL's own wait serves;
// host_sleep_on_display sleeps in it, and in the pads' watches, until
// something comes, a signal, or left_us have passed.
int host_display_connection(SDL_Window* window);
void host_sleep_on_display(int connection, const int* pad_watches, std::size_t pad_count, std::uint64_t left_us);

// A pad's device as a wait can watch it: a descriptor of our own on the
// device node SDL reads the pad from (SDL_JoystickPath), readable when the
// pad has sent something, so a wait need not poll it. -1 where there is no
// such node (a virtual pad, a system that has none); the pad is then polled.
int host_watch_pad(const char* device_path);
// Empties what the watch has been sent (SDL reads the pad from its own
// descriptor); false once the device is gone.
bool host_drain_pad_watch(int watch);
void host_stop_pad_watch(int watch);

// The desktop's own key repeat (delay and rate), so that a held pad
// direction repeats as a held arrow key does; a common default where the
// system does not say.
KeyRepeat host_key_repeat(SDL_Window* window);

// SDL turns SIGINT and SIGTERM (on Windows, Ctrl+C) into a quit event. The
// end of the session the program was started in means the same and gets the
// same orderly end, exit code 0: a hang-up on POSIX (not one that was
// ignored at start, as under nohup), on Windows the console's closing, a
// log-off or a shut-down.
void quit_on_session_end();

// Whether OpenGL here would draw on the CPU (llvmpipe and friends, as under
// Xvfb or in a virtual machine); then SDL's own software renderer costs a
// fraction of it (platform/sdl/renderer_choice.h). Where a system has no
// cheap, sure answer, false leaves SDL its own choice.
bool host_renders_on_cpu();

// Called once SDL's audio has started: the sound system's own chatter on
// standard error silenced where it has some (ALSA without a device).
void quiet_host_audio();

// A file-size limit (POSIX's SIGXFSZ) then fails a write, which is told,
// instead of killing the game in the middle of the player's session.
// Windows has no such limit.
void tell_file_size_limits();
