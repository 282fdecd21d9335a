#pragma once
// Where the desktop keeps what lasts: the settings file's folder and the
// folder pictures go into. The host's own rules, chosen by the build
// (host_folders_posix.cpp: the XDG folders; host_folders_windows.cpp:
// SDL's preferences folder and the Pictures folder).

#include <string>

// The settings file: $XDG_CONFIG_HOME/veklija/veklija.conf, else
// ~/.config/veklija/veklija.conf; %APPDATA%\Veklija\veklija.conf on
// Windows. Empty when the host gives no home to keep it in.
std::string settings_file_path();

// Where the settings file is, in words for --help: the rule, not one
// player's path (this system's own: the XDG folders, or %APPDATA%).
std::string settings_place_in_words();

// The folder F12's pictures go into: $XDG_PICTURES_DIR/Veklija (from
// user-dirs.dirs), else ~/Pictures/Veklija; the Pictures folder's Veklija on
// Windows. Empty when there is no home.
std::string pictures_folder();

// XDG_PICTURES_DIR as user-dirs.dirs gives it (`XDG_PICTURES_DIR="$HOME/x"`,
// `$HOME` the only variable it may use), or empty when the text sets none
// or sets it to no absolute path. Plain text work, unit-tested.
std::string pictures_dir_from_user_dirs(const std::string& text, const std::string& home);
