/*
 * Writes tones and presented frames as text lines, to a sink when one is set and otherwise to a
 * file. tone and frame format a line and pass it to write, which picks the target and decides when
 * to flush. After a failed write the file is closed but its path stays, so the log still counts as
 * open while further lines are dropped.
 */
#include "platform/live/dev_log.h"

#include <cerrno>

#include "platform/live/output_failure.h"
#include "platform/pc/emulated_pc.h"

namespace {
void mix(std::uint64_t& h, std::uint8_t byte) {
    h ^= byte;
    h *= 0x100000001b3ull;
}
}  // namespace

std::uint64_t frame_hash(const FrameView& frame) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    if (frame.pixels != nullptr) {
        for (int i = 0; i < screen_width * screen_height; ++i) mix(h, frame.pixels[i]);
    }
    if (frame.palette != nullptr) {
        for (std::uint8_t v : *frame.palette) mix(h, v);
    }
    mix(h, frame.pointer_visible ? 1 : 0);
    if (frame.pointer_visible) {
        // The position counts only while the pointer shows, so moving a hidden one leaves the hash
        // alone. Two bytes go in, low one first, whatever the machine's byte order: 300 gives
        // 0x2C, then 0x01.
        for (int v : {frame.pointer_x, frame.pointer_y}) {
            mix(h, static_cast<std::uint8_t>(v & 0xFF));
            mix(h, static_cast<std::uint8_t>((v >> 8) & 0xFF));
        }
    }
    return h;
}

bool DevLog::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "wb");  // the same bytes on every system
    // An empty path after a failed open makes is_open answer false.
    path_ = file_ != nullptr ? path : std::string{};
    return file_ != nullptr;
}

void DevLog::failed() {
    // Reported before fclose, which may change errno.
    report_output_failure("the developer log", path_, errno);
    std::fclose(file_);
    file_ = nullptr;
}

void DevLog::open_lines(std::function<void(const char* line)> sink) {
    close();
    sink_ = std::move(sink);
}

void DevLog::close() {
    sink_ = nullptr;
    if (file_ == nullptr) return;
    // Flushed apart from fclose so that the error of buffered lines is known; errno is saved
    // because a later fclose may overwrite it.
    const bool flushed = std::fflush(file_) == 0 && !std::ferror(file_);
    const int error = errno;
    if (std::fclose(file_) != 0 || !flushed) report_output_failure("the developer log", path_, flushed ? errno : error);
    file_ = nullptr;
}

void DevLog::write(const char* line, std::uint64_t time_us) {
    if (sink_) {
        sink_(line);
        return;
    }
    if (file_ == nullptr) return;  // a write failed: told, and the log stops
    std::fputs(line, file_);
    std::fputc('\n', file_);
    if (std::ferror(file_)) return failed();
    // The first line at once, so that a file that cannot be written is told
    // at the start; then at least once a second of play, so that a run
    // killed keeps its log.
    if (flushed_any_ && time_us < flushed_at_us_ + 1000000) return;
    flushed_any_ = true;
    flushed_at_us_ = time_us;
    if (std::fflush(file_) != 0) failed();
}

void DevLog::tone(std::uint64_t time_us, double hz) {
    if (!is_open()) return;
    char line[64];
    std::snprintf(line, sizeof line, "tone %llu %.3f", static_cast<unsigned long long>(time_us), hz);
    write(line, time_us);
}

void DevLog::frame(std::uint64_t time_us, const FrameView& frame) {
    if (!is_open()) return;
    char line[64];
    std::snprintf(line, sizeof line, "frame %llu %016llx", static_cast<unsigned long long>(time_us),
                  static_cast<unsigned long long>(frame_hash(frame)));
    write(line, time_us);
}
