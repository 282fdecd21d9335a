#pragma once
// F12: the game's picture saved as the headless runner's `shot` saves it
// (platform/live/png_shot.h: 640 x 480, the palette's colours, no pointer)
// into the pictures folder (platform/sdl/host_folders.h), named by the date
// and time. Where it went, or why it did not, is said on standard error;
// a failure changes nothing else.

#include <ctime>
#include <string>

#include "platform/pc/emulated_pc.h"

// The file name for a picture taken at `when` (local time), with a number
// after it when one of that name is there: veklija-2026-12-25-14-03-07.png,
// veklija-2026-12-25-14-03-07-2.png.
std::string picture_file_name(const std::tm& when, int number);

// Saves it and says so; answers the path, empty when it was not saved.
std::string save_picture(const VideoMemory& video);
