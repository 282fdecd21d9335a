#pragma once
// One precise wait for the next event or a deadline, whichever comes first.
// Where the system has a display connection to sleep in (X11: ppoll on its
// socket, to the microsecond; host_system.h) an event arriving a moment
// before the deadline still ends the wait; elsewhere, and while a game controller needs SDL to
// poll it, SDL's own wait to a millisecond before the deadline and a plain
// sleep for the rest.

#include <SDL.h>

#include <cstdint>

class DisplayWait {
public:
    // The window whose display connection to sleep in; nullptr: none yet.
    void watch(SDL_Window* window);
    // Sleeps until SDL has an event queued (answers true, the event still
    // queued) or the clock (desktop_clock_us) reaches deadline_us (false).
    // must_poll: something SDL polls (a controller) is open.
    bool wait(std::uint64_t deadline_us, bool must_poll);

private:
    int display_fd_ = -1;
};
