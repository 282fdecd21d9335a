#include "platform/sdl/desktop_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/live/whole_file.h"

namespace {

// The whole file, or what stopped the read (ENOENT: there is none yet).
int read_file(const std::string& path, std::string& text) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return EISDIR;
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (in == nullptr) return errno;
    char chunk[4096];
    std::size_t got = 0;
    // A little past the largest settings file is enough to know it is none.
    while (text.size() <= settings_largest_file_bytes && (got = std::fread(chunk, 1, sizeof chunk, in)) > 0)
        text.append(chunk, got);
    const int error = std::ferror(in) != 0 ? (errno != 0 ? errno : EIO) : 0;
    std::fclose(in);
    return error;
}

}  // namespace

void DesktopSettings::load(const std::string& path) {
    path_ = path;
    settings_ = {};
    writable_ = false;
    if (path_.empty()) return;
    std::string text;
    if (const int error = read_file(path_, text); error != 0) {
        if (error == ENOENT) {
            writable_ = true;  // made at the first change
            return;
        }
        std::fprintf(stderr,
                     "veklija: cannot read the settings %s: %s; the defaults are used and the file is left as it is\n",
                     path_.c_str(), std::strerror(error));
        return;
    }
    writable_ = true;
    const ReadSettings read = parse_settings(text);
    settings_ = read.settings;
    if (read.problems.empty()) return;
    const SettingsProblem& first = read.problems.front();
    const std::string where = first.line > 0 ? path_ + ":" + std::to_string(first.line) : path_;
    const std::string more =
        read.problems.size() > 1 ? " (and " + std::to_string(read.problems.size() - 1) + " more)" : "";
    // Kept aside byte for byte, then a good file in its place.
    const std::string aside = path_ + ".bad";
    std::error_code ec;
    std::filesystem::rename(path_, aside, ec);
    if (ec) {
        std::fprintf(
            stderr,
            "veklija: %s: %s%s; the defaults are used for it, the file is left as it is (cannot move it to %s: %s)\n",
            where.c_str(), first.message.c_str(), more.c_str(), aside.c_str(), ec.message().c_str());
        writable_ = false;
        return;
    }
    std::fprintf(stderr, "veklija: %s: %s%s; the defaults are used for it, the file is kept as %s\n", where.c_str(),
                 first.message.c_str(), more.c_str(), aside.c_str());
    save();
}

void DesktopSettings::change(const std::function<void(PlayerSettings&)>& edit) {
    PlayerSettings changed = settings_;
    edit(changed);
    if (changed == settings_) return;
    settings_ = changed;
    save();
}

bool DesktopSettings::save() {
    if (!writable_ || path_.empty()) return false;
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    if (!folder.empty()) std::filesystem::create_directories(folder, ec);
    const std::string text = format_settings(settings_);
    const std::string problem = write_whole_file(path_, [&text](std::FILE* file) {
        std::fwrite(text.data(), 1, text.size(), file);
        return std::string{};  // a short write leaves the stream's error set
    });
    if (problem.empty()) return true;
    std::fprintf(stderr, "veklija: the settings are not saved: %s\n", problem.c_str());
    return false;
}
