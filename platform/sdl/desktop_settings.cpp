#include "platform/sdl/desktop_settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "platform/live/utf8_path.h"
#include "platform/live/whole_file.h"

namespace {

namespace fs = std::filesystem;

// Where a path leads once every link on its end is followed, a link that
// leads nowhere yet included: the file to write is the one it names.
std::string followed(const std::string& path) {
    fs::path p = path_from_utf8(path);
    std::error_code ec;
    for (int hops = 0; hops < 40 && fs::is_symlink(p, ec); ++hops) {
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) break;
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
    return utf8_of(p);
}

enum class Found { regular, none, other };

Found what_is_at(const std::string& path) {
    std::error_code ec;
    const fs::file_status status = fs::status(path_from_utf8(path), ec);
    if (status.type() == fs::file_type::not_found) return Found::none;
    return fs::is_regular_file(status) ? Found::regular : Found::other;
}

// The whole file, or what stopped the read (ENOENT: there is none yet).
int read_file(const std::string& path, std::string& text) {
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

// Moves the damaged file to the first free name of FILE.bad, FILE.bad.2, ...
// A hard link takes a name only when it is free, so no copy kept aside ever
// replaces another; where links cannot be made, a free name is looked for.
std::string move_aside(const std::string& path, std::error_code& ec) {
    for (int n = 1; n <= 99; ++n) {
        const std::string aside = path + ".bad" + (n == 1 ? "" : "." + std::to_string(n));
        const fs::path from = path_from_utf8(path), to = path_from_utf8(aside);
        ec.clear();
        fs::create_hard_link(from, to, ec);
        if (!ec) {
            fs::remove(from, ec);
            return aside;
        }
        if (ec == std::errc::file_exists) continue;
        if (fs::exists(to)) continue;
        ec.clear();
        fs::rename(from, to, ec);
        return ec ? std::string{} : aside;
    }
    ec = std::make_error_code(std::errc::file_exists);
    return {};
}

// The settings as the file holds them now, if it is a settings file.
bool read_settings_now(const std::string& path, PlayerSettings& settings) {
    if (what_is_at(path) != Found::regular) return false;
    std::string text;
    if (read_file(path, text) != 0) return false;
    const ReadSettings read = parse_settings(text);
    if (!read.is_settings_file()) return false;
    settings = read.settings;
    return true;
}

}  // namespace

void DesktopSettings::load(const std::string& path) {
    path_ = path;
    real_path_ = path.empty() ? std::string{} : followed(path);
    settings_ = {};
    changed_ = 0;
    writable_ = false;
    if (path_.empty()) return;
    const Found found = what_is_at(real_path_);
    if (found == Found::none) {
        writable_ = true;  // made at the first change
        return;
    }
    if (found == Found::other) {
        std::fprintf(stderr,
                     "veklija: the settings %s are not a regular file; the defaults are used and it is left as it is\n",
                     path_.c_str());
        return;
    }
    std::string text;
    if (const int error = read_file(real_path_, text); error != 0) {
        std::fprintf(stderr,
                     "veklija: cannot read the settings %s: %s; the defaults are used and the file is left as it is\n",
                     path_.c_str(), std::strerror(error));
        return;
    }
    const ReadSettings read = parse_settings(text);
    if (!read.is_settings_file()) {
        std::fprintf(stderr,
                     "veklija: %s is not a settings file (%s); the defaults are used and the file is left as it is\n",
                     path_.c_str(), read.problems.front().message.c_str());
        return;
    }
    writable_ = true;
    settings_ = read.settings;
    if (read.problems.empty()) return;
    const SettingsProblem& first = read.problems.front();
    const std::string where = first.line > 0 ? path_ + ":" + std::to_string(first.line) : path_;
    const std::string more =
        read.problems.size() > 1 ? " (and " + std::to_string(read.problems.size() - 1) + " more)" : "";
    // Kept aside byte for byte, then a good file in its place.
    std::error_code ec;
    const std::string aside = move_aside(real_path_, ec);
    if (aside.empty()) {
        std::fprintf(stderr,
                     "veklija: %s: %s%s; the defaults are used for it, the file is left as it is (cannot move it to "
                     "%s.bad: %s)\n",
                     where.c_str(), first.message.c_str(), more.c_str(), real_path_.c_str(), ec.message().c_str());
        writable_ = false;
        return;
    }
    std::fprintf(stderr, "veklija: %s: %s%s; the defaults are used for it, the file is kept as %s\n", where.c_str(),
                 first.message.c_str(), more.c_str(), aside.c_str());
    changed_ = fullscreen | window_size | volume | scaling;  // all of it, as read
    save();
}

void DesktopSettings::change(const std::function<void(PlayerSettings&)>& edit) {
    PlayerSettings changed = settings_;
    edit(changed);
    if (changed == settings_) return;
    if (changed.fullscreen != settings_.fullscreen) changed_ |= fullscreen;
    if (changed.window_width != settings_.window_width || changed.window_height != settings_.window_height)
        changed_ |= window_size;
    if (changed.volume != settings_.volume) changed_ |= volume;
    if (changed.scaling != settings_.scaling) changed_ |= scaling;
    settings_ = changed;
    save();
}

bool DesktopSettings::save() {
    if (!writable_ || real_path_.empty()) return false;
    // What another program (or the player) wrote since is kept: only what
    // this run changed goes over it.
    PlayerSettings merged = settings_;
    const Found found = what_is_at(real_path_);
    if (found == Found::other || (found == Found::regular && !read_settings_now(real_path_, merged))) {
        std::fprintf(stderr,
                     "veklija: the settings are not saved: %s is no longer a settings file, and it is left as it is\n",
                     path_.c_str());
        writable_ = false;
        return false;
    }
    if (changed_ & fullscreen) merged.fullscreen = settings_.fullscreen;
    if (changed_ & window_size) {
        merged.window_width = settings_.window_width;
        merged.window_height = settings_.window_height;
    }
    if (changed_ & volume) merged.volume = settings_.volume;
    if (changed_ & scaling) merged.scaling = settings_.scaling;
    std::error_code ec;
    const fs::path folder = path_from_utf8(real_path_).parent_path();
    if (!folder.empty()) fs::create_directories(folder, ec);
    const std::string text = format_settings(merged);
    const std::string problem = write_whole_file(real_path_, [&text](std::FILE* file) {
        std::fwrite(text.data(), 1, text.size(), file);
        return std::string{};  // a short write leaves the stream's error set
    });
    if (problem.empty()) return true;
    std::fprintf(stderr, "veklija: the settings are not saved: %s\n", problem.c_str());
    return false;
}
