#pragma once
// One precise wait for the next event or a deadline, whichever comes first.
// Where the system has a display connection to sleep in (X11: ppoll on its
// socket, to the microsecond; host_system.h) an event arriving a moment
// before the deadline still ends the wait. The open game controllers are
// slept in too, through a watch on each one's device node; one that has
// none is polled every 4 ms (SDL's own wait would poll it every
// millisecond: nearly a thousand wake-ups a second on the title screen).
// Where there is no display connection, SDL's own wait to a millisecond
// before the deadline and a plain sleep for the rest.

#include <SDL.h>

#include <cstdint>

#include "platform/sdl/gamepad_input.h"

class DisplayWait {
public:
    // The window whose display connection to sleep in; nullptr: none yet.
    void watch(SDL_Window* window);
    // Sleeps until SDL has an event queued (answers true, the event still
    // queued) or the clock (desktop_clock_us) reaches deadline_us (false).
    // pads: the controllers open, their watches emptied after each sleep.
    bool wait(std::uint64_t deadline_us, GamepadInput& pads);

private:
    int display_fd_ = -1;
};
