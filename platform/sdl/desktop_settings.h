#pragma once
// The desktop's lasting settings: read from the settings file at start
// (platform/live/settings_file.h for its text) and written whole (a
// temporary file renamed onto it) whenever the player changes one in the
// window. A damaged or unreadable file never stops the program: one line on
// standard error names the file and the line, and what could not be read
// keeps its default.
//
// The file is the player's: a link to it (a dotfiles set-up) is followed and
// the file it leads to is written, never the link replaced. Each write reads
// the file again and changes only the settings this run changed, so two
// programs running at once keep each other's changes. A damaged settings
// file is kept aside as veklija.conf.bad (or .bad.2, .bad.3: one never
// overwrites another) before a good one is written in its place. A file
// that is no settings file at all (a recording named by mistake), one that
// is not a regular file (a device, a folder, a pipe) and one that cannot be
// read are left as they are and never written.

#include <functional>
#include <string>

#include "platform/live/settings_file.h"

class DesktopSettings {
public:
    // path empty: no file at all (--no-config, or no home to keep one in).
    void load(const std::string& path);
    const PlayerSettings& settings() const { return settings_; }
    const std::string& path() const { return path_; }
    // The player changed a setting: saved at once when it differs.
    void change(const std::function<void(PlayerSettings&)>& edit);

private:
    enum Changed : unsigned { fullscreen = 1, window_size = 2, volume = 4, scaling = 8 };
    bool save();
    std::string path_;       // as the player named it
    std::string real_path_;  // where it leads, links followed
    PlayerSettings settings_;
    unsigned changed_ = 0;  // what this run changed, merged into the file at each write
    bool writable_ = false;
};
