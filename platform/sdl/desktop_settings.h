#pragma once
// The desktop's lasting settings: read from the settings file at start
// (platform/live/settings_file.h for its text) and written whole (a
// temporary file renamed onto it) whenever the player changes one in the
// window. A damaged or unreadable file never stops the program: one line on
// standard error names the file and the line, what could not be read keeps
// its default, and a damaged file is kept aside as veklija.conf.bad before a
// good one is written in its place. A file that cannot be read is left as it
// is and not written over.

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
    bool save();
    std::string path_;
    PlayerSettings settings_;
    bool writable_ = false;
};
