// The XDG folders of a Linux (or other free) desktop.
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/sdl/host_folders.h"

namespace {

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// $XDG_CONFIG_HOME when it is an absolute path (a relative one is to be
// ignored), else ~/.config; empty without a home.
std::string config_home() {
    const std::string xdg = variable("XDG_CONFIG_HOME");
    if (!xdg.empty() && xdg[0] == '/') return xdg;
    const std::string home = variable("HOME");
    return home.empty() ? std::string{} : home + "/.config";
}

}  // namespace

std::string settings_place_in_words() {
    return "$XDG_CONFIG_HOME/veklija/veklija.conf (~/.config/veklija/veklija.conf)";
}

std::string settings_file_path() {
    const std::string folder = config_home();
    return folder.empty() ? std::string{} : folder + "/veklija/veklija.conf";
}

std::string pictures_folder() {
    const std::string home = variable("HOME");
    std::string pictures;
    if (const std::string config = config_home(); !config.empty()) {
        std::ifstream in(config + "/user-dirs.dirs", std::ios::binary);
        std::ostringstream text;
        if (in) text << in.rdbuf();
        pictures = pictures_dir_from_user_dirs(text.str(), home);
    }
    if (pictures.empty() && !home.empty()) pictures = home + "/Pictures";
    return pictures.empty() ? std::string{} : pictures + "/Veklija";
}
