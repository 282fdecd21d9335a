#pragma once
// The desktop machine: an SDL2 window, keyboard and mouse, and the speaker
// through the audio device.

#include <memory>
#include <string>

#include "platform/pc/machine.h"
#include "platform/sdl/desktop_options.h"

// nullptr, with the reason in `error`, when a file the options name cannot be
// created or read (the recording, the replay, the developer log).
std::unique_ptr<Machine> make_desktop_machine(const DesktopOptions& options, std::string& error);
