#pragma once
// File names are UTF-8 everywhere in this program (on Windows its manifest
// makes UTF-8 the code page). std::filesystem reads a plain string in the C
// library's locale on Windows, which turns "Ä" into two other letters, so
// paths cross into and out of std::filesystem as UTF-8 explicitly.

#include <filesystem>
#include <string>

inline std::filesystem::path path_from_utf8(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}
