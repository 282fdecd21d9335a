/*
 * Scans user-dirs.dirs text line by line and returns the pictures folder it sets as an absolute
 * path, or an empty string; a line that fails a check is skipped and leaves the earlier result
 * standing.
 */
#include "platform/sdl/host_folders.h"

namespace {
constexpr const char* blanks = " \t\r";
}

std::string pictures_dir_from_user_dirs(const std::string& text, const std::string& home) {
    std::string found;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        // Advanced before any continue, or a skipped line would be read forever; after the last
        // line start is size + 1, which ends the loop.
        start = end + 1;
        const std::size_t first = line.find_first_not_of(blanks);
        if (first == std::string::npos || line[first] == '#') continue;
        line.erase(0, first);
        const std::string key = "XDG_PICTURES_DIR=";
        if (line.rfind(key, 0) != 0) continue;
        std::string value = line.substr(key.size());
        // For a blank value npos + 1 wraps to 0, so all of it is erased and the length check
        // rejects it.
        value.erase(value.find_last_not_of(blanks) + 1);
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') continue;
        value = value.substr(1, value.size() - 2);
        std::string path;
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) continue;
            path = home + value.substr(5);
        } else {
            path = value;
        }
        // Backslash-escaped characters stand for themselves.
        std::string unescaped;
        for (std::size_t i = 0; i < path.size(); ++i) {
            if (path[i] == '\\' && i + 1 < path.size()) ++i;
            unescaped += path[i];
        }
        if (unescaped.empty() || unescaped[0] != '/') continue;
        while (unescaped.size() > 1 && unescaped.back() == '/') unescaped.pop_back();
        found = unescaped;  // the last one set wins, as for a shell reading it
    }
    return found;
}
