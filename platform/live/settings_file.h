#pragma once
// The machine's lasting settings as a plain text file a player may edit:
// one `name = value` a line, `#` to the end of a line a comment, blank lines
// free. Reading never fails: a line it cannot use is reported with its
// number and its setting keeps the default; writing gives the whole file.
// Plain C++ with no host in it, so the page can keep the same settings.

#include <cstdint>
#include <string>
#include <vector>

enum class SettingsScaling { automatic, integer, sharp };

struct PlayerSettings {
    bool fullscreen = false;
    int window_width = 0;  // 0: the window's own starting size
    int window_height = 0;
    int volume = 100;  // percent
    SettingsScaling scaling = SettingsScaling::automatic;

    bool operator==(const PlayerSettings&) const = default;
};

// The bounds a saved window size is read within.
inline constexpr int settings_smallest_window_width = 640;
inline constexpr int settings_smallest_window_height = 480;
inline constexpr int settings_largest_window_side = 8192;
// A settings file is a few lines; anything far longer is not one.
inline constexpr std::size_t settings_largest_file_bytes = 64 * 1024;

struct SettingsProblem {
    int line = 0;  // 1-based; 0 for the file as a whole
    std::string message;
};

struct ReadSettings {
    PlayerSettings settings;                // every value read, the defaults for the rest
    std::vector<SettingsProblem> problems;  // empty when the file is good
    int settings_named = 0;                 // lines naming one of the settings, with a good value or not

    // A damaged settings file still names a setting; a file that names none
    // and cannot be read (a recording, another program's file) is no
    // settings file at all, and nothing of it is ours to move or replace.
    bool is_settings_file() const { return problems.empty() || settings_named > 0; }
};

ReadSettings parse_settings(const std::string& text);

// The file for these settings, with a comment saying what each line does.
std::string format_settings(const PlayerSettings& settings);
