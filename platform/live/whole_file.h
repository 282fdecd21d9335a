#pragma once
// Writing a file whole or not at all. The bytes go into a temporary file in
// the same folder, which is renamed onto the path only once every byte has
// been written, so a full disk or a file-size limit never leaves a cut-off
// shot or state file behind: the path holds a whole file, the one that was
// there before, or nothing.

#include <cstdio>
#include <functional>
#include <string>

// `write` puts the contents into the open file and answers an empty string,
// or what went wrong. Returns an empty string on success, else the problem;
// on a problem the temporary file is removed and the path is left as it was.
std::string write_whole_file(const std::string& path, const std::function<std::string(std::FILE*)>& write);
