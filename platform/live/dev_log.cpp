#include "platform/live/dev_log.h"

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
        for (int v : {frame.pointer_x, frame.pointer_y}) {
            mix(h, static_cast<std::uint8_t>(v & 0xFF));
            mix(h, static_cast<std::uint8_t>((v >> 8) & 0xFF));
        }
    }
    return h;
}

bool DevLog::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    return file_ != nullptr;
}

void DevLog::open_lines(std::function<void(const char* line)> sink) {
    close();
    sink_ = std::move(sink);
}

void DevLog::close() {
    sink_ = nullptr;
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
}

void DevLog::write(const char* line, std::uint64_t time_us) {
    if (sink_) {
        sink_(line);
        return;
    }
    std::fputs(line, file_);
    std::fputc('\n', file_);
    // At least once a second of play, so that a run killed keeps its log.
    if (time_us < flushed_at_us_ + 1000000) return;
    flushed_at_us_ = time_us;
    std::fflush(file_);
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

