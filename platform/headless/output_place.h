#pragma once
// Where a script's `shot` and `state` files may go. A script is a file a
// stranger may hand over with a bug report, so by default it writes only
// inside the current folder or the script's own folder, a relative path
// taken from the current one; veklija-headless --output-dir DIR puts
// relative paths in DIR and allows DIR instead of the current folder, and
// --allow-any-path lifts the rule. Links and ".." count where they lead.

#include <string>
#include <vector>

struct OutputPlace {
    std::string folder = ".";          // where relative paths land
    std::vector<std::string> allowed;  // more folders a path may be inside
    bool any_path = false;
};

// Empty when the script may write `path`, else why not.
std::string output_path_problem(const OutputPlace& place, const std::string& path);
// The file `path` names: a relative one inside the folder.
std::string output_file(const OutputPlace& place, const std::string& path);
