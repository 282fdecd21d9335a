#pragma once
// The developer log every machine writes the same way (--dev-log), so that a
// desktop run and the headless run of its recording can be compared line by
// line: the virtual time of every speaker change and a hash of every
// presented frame, microseconds since the PC was booted.
//   tone T_US HZ        HZ as the speaker sounds it, three decimals; 0 = silence
//   frame T_US HASH     16 hex digits over the pixels, palette and pointer

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

#include "platform/pc/machine.h"
#include "platform/pc/pc_trace.h"

// FNV-1a over what a player sees of a frame.
std::uint64_t frame_hash(const FrameView& frame);

class DevLog final : public PcTrace {
public:
    DevLog() = default;
    DevLog(const DevLog&) = delete;
    DevLog& operator=(const DevLog&) = delete;
    ~DevLog() { close(); }

    bool open(const std::string& path);  // false when the file cannot be created
    // Each line (without its newline) to `sink` instead of a file: the page hands them to its test hook.
    void open_lines(std::function<void(const char* line)> sink);
    void close();
    // A log whose write failed stays open, writing nothing more.
    bool is_open() const { return file_ != nullptr || sink_ != nullptr || !path_.empty(); }

    void tone(std::uint64_t time_us, double hz) override;
    void frame(std::uint64_t time_us, const FrameView& frame) override;

private:
    void write(const char* line, std::uint64_t time_us);
    void failed();  // told once (platform/live/output_failure.h); the log stops
    std::FILE* file_ = nullptr;
    std::string path_;
    std::function<void(const char*)> sink_;
    std::uint64_t flushed_at_us_ = 0;
    bool flushed_any_ = false;
};
