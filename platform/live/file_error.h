#pragma once
// What went wrong with a file, in the same words on every machine: the C
// library's, but for a folder given where a file is wanted and a name too
// long, which Windows would call "Permission denied" and "error 206".

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/live/utf8_path.h"

inline std::string file_error_words(int error) {
    switch (error) {
    case EISDIR: return "it is a folder";
    case ENAMETOOLONG: return "the name is too long";
    default: return std::strerror(error);
    }
}

// Whether a part of `path` is longer than a name may be (255 characters).
inline bool has_a_name_too_long(const std::string& path) {
    std::size_t characters = 0;
    for (const char c : path) {
        if (c == '/' || c == '\\') characters = 0;
        else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++characters > 255) return true;
    }
    return false;
}

// The error a failed open or rename of `path` gave, made exact: a folder
// refused as "permission denied" (as Windows refuses it) is a folder, and a
// name too long that was "not found" (as Wine's MoveFileEx says) too long.
inline int file_error_at(const std::string& path, int error) {
    std::error_code ignored;
    if ((error == EACCES || error == EPERM) && std::filesystem::is_directory(path_from_utf8(path), ignored))
        return EISDIR;
    if (error == ENOENT && has_a_name_too_long(path)) return ENAMETOOLONG;
    return error;
}
