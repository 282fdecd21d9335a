#pragma once
// The desktop machine's own options, as an emulator has them: how the window
// opens, how it sounds, recordings and developer logs. They never reach the
// game, which takes nothing from its command line.

#include <optional>
#include <string>
#include <vector>

enum class Scaling { automatic, integer, sharp };

struct DesktopOptions {
    // Picture
    std::optional<bool> fullscreen;  // unset: as the machine decides (a window)
    int scale = 0;                   // the window's starting multiple; 0 = the largest that fits, at most 2
    Scaling scaling = Scaling::automatic;
    // Sound
    int volume = 100;  // percent of the full level (-12 dBFS peaks)
    bool no_sound = false;
    // Time and recordings
    bool keep_running = false;  // do not freeze when the window loses focus
    std::string record_path;
    std::string replay_path;
    // Developer hooks
    std::string trace_input_path;
    std::string stats_path;
    std::string dev_log_path;
    bool sound_check = false;
    // The lasting settings (platform/sdl/desktop_settings.h)
    std::string config_path;  // empty: the usual place
    bool no_config = false;   // neither read nor write a settings file
    // What the command line itself set: it wins over the settings file for
    // the run, and is not saved.
    struct Given {
        bool window_size = false;  // --scale
        bool volume = false;
        bool scaling = false;
    } given;
};

// What the command line asks for: run with these options, or leave at once
// with an exit code after printing (help, version, an error).
struct OptionsOutcome {
    DesktopOptions options;
    std::optional<int> exit_code;
};

// Parses argv[1..]. Usage goes to out, errors to err (one line naming the
// problem, then a hint to --help); neither is written when the program runs.
OptionsOutcome parse_desktop_options(const std::vector<std::string>& args, std::string& out, std::string& err);
