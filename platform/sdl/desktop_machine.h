#pragma once
// The desktop machine: an SDL2 window, keyboard and mouse, and the speaker
// through the audio device.

#include <memory>
#include <string>
#include <vector>

#include "platform/script/script.h"

#include "platform/pc/machine.h"
#include "platform/sdl/desktop_options.h"

// nullptr, with the reason in `error`, when a file the options name cannot be
// created or read (the recording, the replay, the developer log).
std::unique_ptr<Machine> make_desktop_machine(const DesktopOptions& options, std::string& error);
// The tables a --replay's recording damages (its `damage` lines), for main
// to hand to the graphics start-up as the runner does.
std::vector<DamagedTable> desktop_replay_damage(const Machine& machine);
// The program's exit code, or 2 when it ended well but a file it wrote as
// it went (the recording, the developer log, the statistics) failed; call
// once the machine is gone, as it writes their ends.
int desktop_exit_code(int code);
