// Windows: the settings in SDL's preferences folder (%APPDATA%\Veklija\),
// pictures in the user's Pictures folder.
#include <SDL.h>

#include <cstdlib>

#include "platform/sdl/host_folders.h"

std::string settings_place_in_words() { return "%APPDATA%\\Veklija\\veklija.conf"; }

std::string settings_file_path() {
    char* folder = SDL_GetPrefPath("", "Veklija");  // ends with a backslash
    if (folder == nullptr) return {};
    std::string path = std::string(folder) + "veklija.conf";
    SDL_free(folder);
    return path;
}

std::string pictures_folder() {
    const char* profile = std::getenv("USERPROFILE");
    if (profile == nullptr || *profile == '\0') return {};
    return std::string(profile) + "\\Pictures\\Veklija";
}
