// veklija-pad-player: the real program on the desktop machine, with a
// virtual game controller that a test drives through a command file (a FIFO):
//
//   veklija-pad-player [DESKTOP OPTION]... COMMANDS
//
// One command a line: "plug", "unplug", "down BUTTON", "up BUTTON",
// "press BUTTON" (down, 80 ms, up), "axis AXIS VALUE", with SDL's names
// for buttons and axes (a, b, x, y, back, start, dpup, leftx, ...).
// The pad lives in this process only: the game itself has no such hook.
#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/pc/emulated_pc.h"
#include "platform/sdl/desktop_machine.h"
#include "shell/program.h"
#include "tests/support/virtual_pad.h"

namespace {

// Pushed after every command: SDL wakes for joystick changes only when its
// events are pumped, and a pushed event wakes the game's wait at once.
void wake_game() {
    SDL_Event wake{};
    wake.type = SDL_USEREVENT;
    SDL_PushEvent(&wake);
}

SDL_Joystick* wait_for_open(int device) {
    // The machine opens the pad when SDL announces it, on the game's thread:
    // polled for up to 30 s (a busy machine is slow to get to it).
    for (int i = 0; i < 3000; ++i) {
        SDL_LockJoysticks();
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
        SDL_Joystick* j = id >= 0 ? SDL_JoystickFromInstanceID(id) : nullptr;
        SDL_UnlockJoysticks();
        if (j != nullptr) return j;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

void drive(const std::string& commands_path) {
    std::ifstream commands(commands_path);
    int device = -1;
    SDL_Joystick* pad = nullptr;
    std::string line;
    while (std::getline(commands, line)) {
        std::istringstream words(line);
        std::string verb, name;
        int value = 0;
        words >> verb >> name >> value;
        if (verb == "plug") {
            device = attach_virtual_pad();
            pad = device >= 0 ? wait_for_open(device) : nullptr;
            std::fprintf(stderr, "pad-player: %s\n", pad != nullptr ? "plugged in" : SDL_GetError());
        } else if (verb == "unplug" && device >= 0) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
            SDL_JoystickDetachVirtual(device);
            device = -1;
            pad = nullptr;
            // Said once the machine has closed it, on seeing it go: what it
            // held is let go by then. Polled for up to 30 s.
            bool closed = false;
            for (int i = 0; i < 3000 && !closed; ++i) {
                wake_game();
                SDL_LockJoysticks();
                closed = SDL_JoystickFromInstanceID(id) == nullptr;
                SDL_UnlockJoysticks();
                if (!closed) std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            std::fprintf(stderr, "pad-player: %s\n", closed ? "unplugged" : "the pad is still open");
        } else if (pad != nullptr && (verb == "down" || verb == "up" || verb == "press")) {
            const SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name.c_str());
            if (verb != "up") SDL_JoystickSetVirtualButton(pad, b, SDL_PRESSED);
            // A press as a hand makes it: the button held 80 ms.
            if (verb == "press") std::this_thread::sleep_for(std::chrono::milliseconds(80));
            if (verb != "down") SDL_JoystickSetVirtualButton(pad, b, SDL_RELEASED);
        } else if (pad != nullptr && verb == "axis") {
            SDL_JoystickSetVirtualAxis(pad, SDL_GameControllerGetAxisFromString(name.c_str()),
                                       static_cast<Sint16>(value));
        } else if (!verb.empty()) {
            std::fprintf(stderr, "pad-player: cannot do '%s'\n", line.c_str());
        }
        wake_game();
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: veklija-pad-player [OPTION]... COMMANDS\n");
        return 2;
    }
    std::string out, err;
    const OptionsOutcome parsed = parse_desktop_options(std::vector<std::string>(argv + 1, argv + argc - 1), out, err);
    if (parsed.exit_code) {
        std::fputs(err.c_str(), stderr);
        return *parsed.exit_code;
    }
    std::string problem;
    auto desktop = make_desktop_machine(parsed.options, problem);
    if (!desktop) {
        std::fprintf(stderr, "%s\n", problem.c_str());
        return 2;
    }
    boot_pc(*desktop);
    std::thread driver(drive, std::string(argv[argc - 1]));
    driver.detach();  // it ends with the command file; the program may end first
    return veklija_main();
}
