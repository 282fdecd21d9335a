#include "platform/script/script_recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>

#include "platform/live/file_error.h"
#include "platform/live/output_failure.h"
#include "platform/live/utf8_path.h"
#include "platform/script/recording_file.h"
#include "platform/script/recording_header.h"

namespace {
constexpr std::uint64_t flush_every_us = 1000000;
constexpr const char* button_names[] = {"left", "right", "middle"};
constexpr const char* what = "the recording";

// The temporary files of recordings not yet in place. A start-up that fails
// ends the program from inside the game (its "requires VGA"), past every
// destructor: they go at the exit.
std::set<std::string>& temporaries() {
    static auto* names = [] {
        std::atexit([] {
            for (const std::string& name : temporaries()) ::unlink(name.c_str());
        });
        return new std::set<std::string>;
    }();
    return *names;
}

// Why a recording cannot begin at all, in the player's words.
std::string cannot_open(const std::string& path, const std::string& target, int error) {
    const std::filesystem::path folder = path_from_utf8(target).parent_path();
    const std::string where = folder.empty() ? std::string(".") : utf8_of(folder);
    switch (error) {
    case ENOENT: return path + ": there is no folder " + where;
    case ENOTDIR: return path + ": " + where + " is not a folder";
    case EACCES:
    case EPERM: return path + ": the folder " + where + " may not be written (" + std::strerror(error) + ")";
    case EROFS: return path + ": the folder " + where + " is on a read-only file system";
    case ENXIO: return path + ": no program is reading from it";
    default: return path + ": " + file_error_words(error);
    }
}
}  // namespace

bool ScriptRecorder::prepare(const std::string& path, std::string& problem) {
    close();
    std::error_code error;
    const std::filesystem::path p = path_from_utf8(path);
    target_ = std::filesystem::is_symlink(p, error) ? utf8_of(std::filesystem::weakly_canonical(p, error)) : path;
    if (target_.empty()) target_ = path;
    if (recording_locked_by_another(target_)) {
        problem = path + ": it is being recorded by another program right now";
        return false;
    }
    path_ = path;
    // Whatever will be written to is opened now, before the window, so a
    // recording that cannot be made is refused before anything is played.
    // The target itself is not touched until the session begins.
    struct stat s {};
    direct_ = ::stat(target_.c_str(), &s) == 0 && !S_ISREG(s.st_mode);
    if (direct_) {
        // A device or a pipe is not replaced by a file: it is written to.
        if (S_ISDIR(s.st_mode)) return refuse(cannot_open(path, target_, EISDIR), problem);
        fd_ = open_recording_device(target_);
        return fd_ >= 0 || refuse(cannot_open(path, target_, errno), problem);
    }
    fd_ = create_temporary();
    if (fd_ >= 0) {
        // Only the folder is tried: the file itself is made when the session
        // begins, so a start-up that fails (no display) leaves nothing behind.
        ::close(fd_);
        fd_ = -1;
        ::unlink(temporary_.c_str());
        temporary_.clear();
        return true;
    }
    const int cause = errno;
    temporary_.clear();
    // A file that may be written in a folder that may not: written in place,
    // emptied once the session has begun.
    if ((cause == EACCES || cause == EPERM || cause == EROFS) && ::access(target_.c_str(), W_OK) == 0) {
        in_place_ = true;
        return true;
    }
    return refuse(cannot_open(path, target_, cause), problem);
}

int ScriptRecorder::create_temporary() {
    // A short name of our own beside the target; one left by an earlier
    // process of the same id is passed over.
    const std::filesystem::path folder = path_from_utf8(target_).parent_path();
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const std::string name = ".veklija-" + std::to_string(::getpid()) + "-" + std::to_string(attempt) + ".rec";
        temporary_ = utf8_of(folder.empty() ? std::filesystem::path(name) : folder / name);
        fd = open_recording_file(temporary_, O_WRONLY | O_CREAT | O_EXCL);
        if (fd < 0 && errno != EEXIST) break;
    }
    return fd;
}

void ScriptRecorder::forget_temporary(bool remove) {
    if (temporary_.empty()) return;
    if (remove) ::unlink(temporary_.c_str());
    temporaries().erase(temporary_);
    temporary_.clear();
}

bool ScriptRecorder::refuse(const std::string& why, std::string& problem) {
    problem = why;
    close();
    path_.clear();
    return false;
}

void ScriptRecorder::start(std::uint64_t wall_start_us, int mouse_buttons, Adapter adapter) {
    if (path_.empty() || started_ || dead_) return;
    if (!direct_ && !in_place_) {
        fd_ = create_temporary();
        if (fd_ < 0) {
            temporary_.clear();
            return failed(file_error_words(errno));
        }
        lock_recording(fd_);
        temporaries().insert(temporary_);
    }
    if (in_place_) {
        in_place_ = false;
        fd_ = open_recording_file(target_, O_WRONLY | O_TRUNC);
        direct_ = fd_ >= 0;
        if (fd_ < 0) return failed(file_error_words(errno));
        lock_recording(fd_);
    }
    if (fd_ < 0) return;
    started_ = true;
    const char* adapter_name = adapter == Adapter::vga ? "vga" : adapter == Adapter::ega ? "ega" : "none";
    line("%s\n", recording_header().c_str());
    line("# a session recorded by veklija --record; play it with veklija-headless or veklija --replay\n");
    line("time %llu.%06llu\n", static_cast<unsigned long long>(wall_start_us / 1000000u),
         static_cast<unsigned long long>(wall_start_us % 1000000u));
    if (mouse_buttons == 0) line("mouse none\n");
    else line("mouse %d\n", mouse_buttons);
    line("adapter %s\n", adapter_name);
    flush();
}

void ScriptRecorder::line(const char* format, ...) {
    char text[128];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (n <= 0) return;
    if (pending_.empty() && wall_clock_) held_since_wall_us_ = wall_clock_();
    pending_.append(text, static_cast<std::size_t>(std::min<int>(n, sizeof text - 1)));
}

void ScriptRecorder::failed(const std::string& reason) {
    report_output_failure(what, path_, reason);
    dead_ = true;
    pending_.clear();
    if (fd_ >= 0) {
        // The lines written whole stay; half of one does not.
        static_cast<void>(
            ::ftruncate(fd_, static_cast<off_t>(committed_)));  // a device or pipe refuses: nothing to cut
        ::close(fd_);
        fd_ = -1;
    }
    forget_temporary(true);
    started_ = false;
    in_place_ = false;
}

bool ScriptRecorder::replaced() const { return !still_the_file_at(fd_, target_); }

void ScriptRecorder::flush() {
    if (fd_ < 0) return;
    std::size_t done = 0;
    while (done < pending_.size()) {
        const ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int error = n < 0 ? errno : ENOSPC;
            // What reached the file up to its last whole line stays.
            const std::size_t whole = done == 0 ? 0 : pending_.rfind('\n', done - 1);
            committed_ += whole == std::string::npos ? 0 : (done == 0 ? 0 : whole + 1);
            return failed(file_error_words(error));
        }
        done += static_cast<std::size_t>(n);
    }
    committed_ += pending_.size();
    pending_.clear();
    if (!temporary_.empty()) {
        // The first flush: the file takes the target's place, unless
        // another program has begun recording there meanwhile.
        if (recording_locked_by_another(target_)) return failed("another program has begun recording to it");
        if (!replace_file(temporary_, target_)) return failed(file_error_words(errno));
        forget_temporary(false);
    } else if (!direct_ && replaced()) {
        return failed("another program replaced or removed the file");
    }
}

void ScriptRecorder::at(std::uint64_t us) {
    // Time does not go back: an input at or before the last written time falls under that `at`
    // line. any_at_ lets a first `at 0` through, as at_us_ starts at 0.
    if (any_at_ && us <= at_us_) return;
    any_at_ = true;
    at_us_ = us;
    line("at %llu\n", static_cast<unsigned long long>(us));
}

void ScriptRecorder::input(const TimedInput& e) {
    if (!started_ || fd_ < 0 || finished_) return;
    switch (e.kind) {
    case TimedInput::Kind::key:
        at(e.time_us);
        line("code %d\n", e.a);
        break;
    case TimedInput::Kind::extended:
        at(e.time_us);
        line("scan %d\n", e.a);
        break;
    case TimedInput::Kind::move:
        at(e.time_us);
        line("move %d %d\n", e.a, e.b);
        break;
    case TimedInput::Kind::buttons: {
        const auto mask = static_cast<std::uint16_t>(e.a);
        if (mask == buttons_) break;
        at(e.time_us);
        for (int bit = 0; bit < 3; ++bit) {
            const bool was = (buttons_ >> bit) & 1;
            const bool is = (mask >> bit) & 1;
            if (was != is) line("%s %s\n", is ? "press" : "release", button_names[bit]);
        }
        buttons_ = mask;
        break;
    }
    case TimedInput::Kind::action:
    case TimedInput::Kind::close: break;
    }
    time_passes(e.time_us);
}

std::uint64_t ScriptRecorder::flush_due_wall_us() const {
    if (!started_ || fd_ < 0 || pending_.empty() || !wall_clock_) return 0;
    return held_since_wall_us_ + flush_every_us;
}

void ScriptRecorder::flush_if_due() {
    const std::uint64_t due = flush_due_wall_us();
    if (due != 0 && wall_clock_() >= due) flush();
}

void ScriptRecorder::time_passes(std::uint64_t now_us) {
    flush_if_due();
    if (!started_ || fd_ < 0 || finished_ || now_us < flushed_at_us_ + flush_every_us) return;
    at(now_us);
    flushed_at_us_ = now_us;
    flush();
}

void ScriptRecorder::finish(std::uint64_t end_us) {
    if (!started_ || fd_ < 0 || finished_) return;
    at(end_us);
    finished_ = true;
    flush();
}

void ScriptRecorder::close() {
    if (fd_ >= 0) {
        if (started_) flush();
        if (fd_ >= 0 && ::close(fd_) != 0) report_output_failure(what, path_, errno);
    }
    fd_ = -1;
    forget_temporary(true);
    started_ = false;
    in_place_ = false;
}
