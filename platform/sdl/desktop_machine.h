#pragma once
// The desktop machine: an SDL2 window, keyboard and mouse, and the speaker
// through the audio device.

#include <memory>

#include "platform/machine.h"
#include "platform/sdl/desktop_options.h"

std::unique_ptr<Machine> make_desktop_machine(const DesktopOptions& options);
