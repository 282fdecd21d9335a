#pragma once
// Screen shots, as the headless runner's `shot` and the desktop's F12 take
// them: video memory as an 8-bit paletted 640 x 480 PNG. A pixel's palette
// index is its colour number and the PNG's palette holds the EGA palette's
// current colours, so a shot shows what the player saw (without the pointer)
// and still tells colour numbers apart. The library veklija_png of its own:
// the machines with files link it, the page does not.

#include <cstdio>
#include <string>

#include "platform/pc/emulated_pc.h"

// Written whole or not at all (platform/live/whole_file.h). Returns an
// empty string on success, else what went wrong.
std::string write_screen_png(const std::string& path, const VideoMemory& video);
// The PNG into an open file; `path` names it in messages.
std::string put_screen_png(std::FILE* file, const std::string& path, const VideoMemory& video);
