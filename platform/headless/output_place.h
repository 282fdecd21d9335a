#pragma once
// Where a script's `shot` and `state` files may go. A script is a file a
// stranger may hand over with a bug report, so its outputs never replace
// what a player owns:
// - a relative path lands in the output folder (the current one, or
//   veklija-headless --output-dir DIR); an absolute one must lie inside it
//   or the script's own folder, unless --allow-any-path;
// - a shot's name ends in .png, a state file's in .json, and no part of the
//   path starts with a dot (.bashrc, .ssh, ..);
// - no folder below the allowed one is a link, nor the file itself: each is
//   opened without following one, when the file is written;
// - a file is written as a new one: an existing file is replaced only when
//   this run wrote it (a script shooting the same name twice), or with
//   --overwrite.
// The checks run when the script is read, to refuse it before it starts,
// and again at the moment each file is written, which is what holds.

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "platform/live/whole_file.h"

struct OutputPlace {
    std::string folder = ".";          // where relative paths land
    std::vector<std::string> allowed;  // more folders a path may be inside
    bool any_path = false;
    bool overwrite = false;
};

// Whether `text` is UTF-8 (file names are; Windows cannot take another).
bool valid_utf8(const std::string& text);

// Empty when the script may write `path` (a .png or a .json), else the
// message that refuses it.
std::string output_path_problem(const OutputPlace& place, const std::string& path);

// Writes a run's outputs, remembering which files it wrote.
class OutputWriter {
public:
    explicit OutputWriter(const OutputPlace& place) : place_(place) {}
    // `extension` is ".png" or ".json". Empty on success, else the problem.
    std::string write(const std::string& path, const char* extension,
                      const std::function<std::string(std::FILE*)>& write);

private:
    const OutputPlace& place_;
    std::vector<FileIdentity> written_;
};
