#pragma once
// What the desktop machine can tell about a run, for tests and measurement,
// switched on by developer options (both off by default):
//   --trace-input path        one line per input handed to the PC:
//                             "key C", "ext S", "drop key C" / "drop ext S"
//                             (buffer full), "pointer X Y", "buttons B"
//   --stats path              at exit, one "name value" line each: seconds,
//                             pumps, presents, present_late_max_us (how far
//                             into its frame a picture was up, the first one
//                             aside), presents_late (past their frame), ticks
//                             (frame boundaries waited for), tick_rate_hz,
//                             ticks_skipped (frames without a tick between
//                             the first tick and the last)

#include <cstdint>
#include <cstdio>
#include <string>

class RunLog {
public:
    RunLog(const std::string& trace_path, const std::string& stats_path);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    void key(std::uint8_t code, bool extended, bool kept);
    void pointer(int x, int y);
    void buttons(std::uint16_t buttons);

    void pumped(std::uint64_t) { ++pumps_; }
    void input_delay(std::uint32_t ms);
    void renderer(const std::string& name) { renderer_ = name; }
    void presented(std::uint64_t start_us, std::uint64_t end_us);
    void waited(std::uint64_t deadline_us);
    void woke(std::uint64_t deadline_us, std::uint64_t now_us);
    void speaker(std::uint64_t changes, double latency_mean_ms, double latency_max_ms);
    void finish(std::uint64_t now_us);

private:
    std::FILE* trace_ = nullptr;
    std::string stats_path_;
    std::uint64_t pumps_ = 0;
    std::uint64_t presents_ = 0;
    std::uint64_t present_late_max_us_ = 0;
    std::uint64_t presents_late_ = 0;
    std::uint64_t ticks_ = 0;
    std::int64_t first_tick_frame_ = -1;
    std::int64_t last_tick_frame_ = -1;
    std::uint64_t first_tick_us_ = 0;
    std::uint64_t last_tick_us_ = 0;
    int last_x_ = -1;
    int last_y_ = -1;
    std::uint64_t speaker_changes_ = 0;
    double speaker_latency_mean_ms_ = 0;
    double speaker_latency_max_ms_ = 0;
    std::uint64_t input_events_ = 0;
    std::uint32_t input_delay_max_ms_ = 0;
    std::uint64_t wakes_ = 0;
    std::uint64_t wake_late_sum_us_ = 0;
    std::uint64_t wake_late_max_us_ = 0;
    std::string renderer_;
    bool finished_ = false;
};
