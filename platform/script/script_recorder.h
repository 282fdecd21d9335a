#pragma once
// Writes a session as it is played, as a script for veklija-headless: the
// set-up, then every input exactly as the PC received it (key codes into
// the buffer, pointer positions in 640 x 480, button masks), each at its
// virtual microsecond (`at US`). The file is flushed at least once a second
// of play, so a crash or a kill loses only the last moment; it ends with the
// time of the close, so that the headless run closes at the same moment.

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/live/input_timeline.h"
#include "platform/live/live_session.h"
#include "platform/pc/machine.h"

class ScriptRecorder final : public InputRecorder {
public:
    ScriptRecorder() = default;
    ScriptRecorder(const ScriptRecorder&) = delete;
    ScriptRecorder& operator=(const ScriptRecorder&) = delete;
    ~ScriptRecorder() override { close(); }

    // false when the file cannot be created.
    bool open(const std::string& path);
    bool is_open() const { return file_ != nullptr; }
    // wall_start_us: the PC's time of day at virtual time 0, microseconds
    // since 1970 (it runs with the clock).
    void setup(std::uint64_t wall_start_us, int mouse_buttons, Adapter adapter);
    void input(const TimedInput& e) override;
    // Called as the clock moves: marks each second of play and flushes.
    void time_passes(std::uint64_t now_us) override;
    // The window closed (or the program ended) at end_us: the last line.
    void finish(std::uint64_t end_us) override;
    void close();

private:
    void at(std::uint64_t us);
    std::FILE* file_ = nullptr;
    std::uint64_t at_us_ = 0;
    bool any_at_ = false;
    std::uint64_t flushed_at_us_ = 0;
    std::uint16_t buttons_ = 0;
    bool finished_ = false;
};
