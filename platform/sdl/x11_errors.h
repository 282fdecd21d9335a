#pragma once
// Xlib's default error handler ends the whole process with exit code 1. A
// request that fails because a window is already gone (it happens now and
// then as the window closes) harms nothing here: report it and carry on.

void tolerate_x_errors();
