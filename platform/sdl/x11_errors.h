#pragma once
// Xlib's default error handler ends the whole process with exit code 1. A
// request that fails because a window is already gone (it happens now and
// then as the window closes, or when another client destroyed it) harms
// nothing here: report it and carry on.
//
// Called before SDL opens its X connections as well as after: SDL keeps the
// handler it finds at start-up and puts that one back when it lets go of the
// display, so it must find ours, not Xlib's.
void tolerate_x_errors();

// Whether the X display DISPLAY names answers: SDL gives no reason when it
// cannot start on a display that answers but has no active output.
bool x11_display_answers();
