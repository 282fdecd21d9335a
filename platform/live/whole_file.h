#pragma once
// Writing a file whole or not at all. The bytes go into a temporary file in
// the same folder, which is renamed onto the path only once every byte has
// been written, so a full disk or a file-size limit never leaves a cut-off
// shot or state file behind: the path holds a whole file, the one that was
// there before, or nothing.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// `write` puts the contents into the open file and answers an empty string,
// or what went wrong. Returns an empty string on success, else the problem;
// on a problem the temporary file is removed and the path is left as it was.
std::string write_whole_file(const std::string& path, const std::function<std::string(std::FILE*)>& write);

// A file a stranger's script names (the headless runner's shot and state):
// `folder` is opened as named (the person running the program chose it),
// each of `below` inside it without following a link, and the file is
// created there as a new regular file.
struct FileInFolder {
    std::string folder;
    std::vector<std::string> below;  // folder names, outermost first
    std::string name;
    std::string shown;  // how messages name the file
};

// Which file an existing one is (device and file number): a run replaces
// the files it wrote itself.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t number = 0;
    bool operator==(const FileIdentity&) const = default;
};

// Writes `target` whole, as write_whole_file does. Checked when the bytes
// are written, just before the rename: no folder on the way may be a link;
// an existing entry of that name is replaced only when it is a regular file
// and `may_replace` answers empty for it (else its answer is the problem).
// `written` gets the new file's identity.
std::string write_new_file(const FileInFolder& target,
                           const std::function<std::string(const FileIdentity&)>& may_replace,
                           const std::function<std::string(std::FILE*)>& write, FileIdentity& written);
