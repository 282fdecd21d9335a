#pragma once
// What the desktop machine can tell about a run, for tests and measurement,
// switched on by developer options (both off by default):
//   --trace-input path        one line per input handed to the PC:
//                             "key C", "ext S", "drop key C" / "drop ext S"
//                             (buffer full), "pointer X Y", "buttons B"
//   --stats path              at exit, one "name value" line each: seconds,
//                             pumps, presents, present_late_max_us (how far
//                             into its frame, on the wall, a picture was up,
//                             the first one aside), presents_late (past their
//                             frame), ticks (frame boundaries the clock was
//                             paced to, by a wait or an idle poll),
//                             tick_rate_hz (on the wall, frozen and dropped
//                             time not counted), ticks_skipped (frames without
//                             a tick between the first and the last), the
//                             speaker's hand-over latency, input_events and
//                             input_delay_median_us / _max_us (host input's
//                             arrival to its delivery to the PC), lag_median_us
//                             / lag_p99_us / lag_max_us (how late the wall was
//                             when virtual time passed a wait's deadline),
//                             lag_dropped_ms and lag_drops, frozen_ms, renderer
// The delays are kept only with --stats, in histograms of a fixed size
// (delay_histogram.h): the median and p99 to within 1.6 % above 1 ms and
// exact below, the maxima exact. A write that fails is told
// (platform/live/output_failure.h).

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/sdl/delay_histogram.h"

class RunLog {
public:
    RunLog(const std::string& trace_path, const std::string& stats_path);
    ~RunLog();
    RunLog(const RunLog&) = delete;
    RunLog& operator=(const RunLog&) = delete;

    void key(std::uint8_t code, bool extended, bool kept);
    void pointer(int x, int y);
    void buttons(std::uint16_t buttons);

    void pumped() { ++pumps_; }
    void input_delay(std::uint64_t us);
    void renderer(const std::string& name) { renderer_ = name; }
    // A picture reached the window at end_us; its frame began at frame_wall_us.
    void presented(std::uint64_t frame_wall_us, std::uint64_t end_us);
    // The clock was paced to the start of `frame` at wall time wall_us.
    void tick(std::int64_t frame, std::uint64_t wall_us);
    void lag(std::uint64_t us);
    void dropped(std::uint64_t us);
    void frozen(std::uint64_t total_us) { frozen_us_ = total_us; }
    void speaker(std::uint64_t changes, double latency_mean_ms, double latency_max_ms);
    void finish(std::uint64_t now_us);

private:
    void traced();
    std::FILE* trace_ = nullptr;
    std::string trace_path_;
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
    struct Delays {
        DelayHistogram input;
        DelayHistogram lags;
    };
    std::unique_ptr<Delays> delays_;  // only with --stats
    std::uint64_t dropped_us_ = 0;
    std::uint64_t drops_ = 0;
    std::uint64_t frozen_us_ = 0;
    std::string renderer_;
    bool finished_ = false;
};
