/*
 * Gathers counters and delay samples while the machine runs and writes them out once, in finish;
 * inputs go to a separate trace as they come. The two outputs are independent, and an empty path
 * turns its own off. The counters run either way, but the histograms exist only when statistics
 * are wanted. The destructor closes the trace and writes no statistics, so finish has to be called
 * before it.
 */
#include "platform/sdl/run_log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "platform/live/output_failure.h"

#include "platform/pc/emulated_pc.h"

RunLog::RunLog(const std::string& trace_path, const std::string& stats_path)
    : trace_path_(trace_path), stats_path_(stats_path) {
    // finish uses delays_ without a null check; that holds because it returns early on the same
    // empty path.
    if (!stats_path.empty()) delays_ = std::make_unique<Delays>();
    if (!trace_path.empty()) trace_ = std::fopen(trace_path.c_str(), "wb");  // the same bytes on every system
}

RunLog::~RunLog() {
    if (trace_ != nullptr && std::fclose(trace_) != 0) report_output_failure("the input trace", trace_path_, errno);
}

// Flushing after every line makes a failed write show at once and leaves the earlier lines in the
// file if the process dies. A failure is reported once: trace_ becomes null, so later inputs and
// the destructor pass it by. Callers must have checked that trace_ is not null.
void RunLog::traced() {
    if (std::fflush(trace_) == 0 && !std::ferror(trace_)) return;
    report_output_failure("the input trace", trace_path_, errno);
    std::fclose(trace_);
    trace_ = nullptr;
}

void RunLog::key(std::uint8_t code, bool extended, bool kept) {
    if (trace_ == nullptr) return;
    std::fprintf(trace_, "%s%s %d\n", kept ? "" : "drop ", extended ? "ext" : "key", code);
    traced();
}

void RunLog::pointer(int x, int y) {
    // A repeated position writes no line. The last position starts at -1, -1, so a first pointer
    // at 0, 0 is still written.
    if (trace_ == nullptr || (x == last_x_ && y == last_y_)) return;
    last_x_ = x;
    last_y_ = y;
    std::fprintf(trace_, "pointer %d %d\n", x, y);
    traced();
}

void RunLog::buttons(std::uint16_t buttons) {
    if (trace_ == nullptr) return;
    std::fprintf(trace_, "buttons %d\n", buttons);
    traced();
}

void RunLog::presented(std::uint64_t frame_wall_us, std::uint64_t end_us) {
    // The first picture also waits for the window to come up; it is not counted.
    if (++presents_ == 1) return;
    // A picture up before its frame begins counts as 0 late; without the test the unsigned
    // subtraction would wrap to a huge value.
    const std::uint64_t late = end_us > frame_wall_us ? end_us - frame_wall_us : 0;
    present_late_max_us_ = std::max(present_late_max_us_, late);
    if (late > 1000000 / frame_rate_hz) ++presents_late_;
}

void RunLog::tick(std::int64_t frame, std::uint64_t wall_us) {
    // Several waits can end in one frame; only the first of them counts as its tick and sets its
    // time.
    if (frame == last_tick_frame_) return;
    if (first_tick_frame_ < 0) {
        first_tick_frame_ = frame;
        first_tick_us_ = wall_us;
    }
    last_tick_frame_ = frame;
    last_tick_us_ = wall_us;
    ++ticks_;
}

// Counts every frame after the last tick up to through_frame as ticked: from 10 through 13 adds 3,
// so none of them shows as skipped. Before any tick there is no start to count from, so only the
// one frame is counted.
void RunLog::passed(std::int64_t through_frame, std::uint64_t wall_us) {
    if (first_tick_frame_ < 0) {
        tick(through_frame, wall_us);
        return;
    }
    if (through_frame <= last_tick_frame_) return;
    ticks_ += static_cast<std::uint64_t>(through_frame - last_tick_frame_);
    last_tick_frame_ = through_frame;
    last_tick_us_ = wall_us;
}

void RunLog::lag(std::uint64_t us) {
    if (delays_) delays_->lags.add(us);
}

void RunLog::dropped(std::uint64_t us) {
    dropped_us_ += us;
    ++drops_;
}

void RunLog::input_delay(std::uint64_t us) {
    if (delays_) delays_->input.add(us);
}

void RunLog::speaker(std::uint64_t changes, double latency_mean_ms, double latency_max_ms) {
    speaker_changes_ = changes;
    speaker_latency_mean_ms_ = latency_mean_ms;
    speaker_latency_max_ms_ = latency_max_ms;
}

void RunLog::finish(std::uint64_t now_us) {
    if (finished_ || stats_path_.empty()) return;
    // Set before the file is opened, so a failed open is not tried again by a later call.
    finished_ = true;
    std::FILE* f = std::fopen(stats_path_.c_str(), "wb");
    if (f == nullptr) return report_output_failure("the statistics", stats_path_, errno);
    const double seconds = static_cast<double>(now_us) / 1e6;
    // Wall time the clock stood still (frozen) or skipped (a dropped lag)
    // is no time the game could tick in.
    const std::uint64_t still_us = frozen_us_ + dropped_us_;
    const std::uint64_t span_us = last_tick_us_ - first_tick_us_;
    // Still time may exceed the span between the first and last tick, so the difference stops at
    // zero instead of wrapping.
    const double span_s = static_cast<double>(span_us > still_us ? span_us - still_us : 0) / 1e6;
    // The rate counts intervals, one fewer than the ticks: 701 ticks over 10 s give 70 Hz. A
    // single tick or an empty span gives 0.
    const double rate = ticks_ > 1 && span_s > 0 ? static_cast<double>(ticks_ - 1) / span_s : 0.0;
    // Both ends count: first 10 and last 20 make 11 frames, so 9 ticks mean 2 skipped. Without a
    // tick this comes to 1, which is why ticks_ is tested before it is used.
    const std::int64_t frames = last_tick_frame_ - first_tick_frame_ + 1;
    std::fprintf(f, "seconds %.3f\npumps %llu\npresents %llu\npresent_late_max_us %llu\npresents_late %llu\n", seconds,
                 static_cast<unsigned long long>(pumps_), static_cast<unsigned long long>(presents_),
                 static_cast<unsigned long long>(present_late_max_us_),
                 static_cast<unsigned long long>(presents_late_));
    std::fprintf(f, "ticks %llu\ntick_rate_hz %.3f\nticks_skipped %lld\n", static_cast<unsigned long long>(ticks_),
                 rate, static_cast<long long>(ticks_ > 0 ? frames - static_cast<std::int64_t>(ticks_) : 0));
    std::fprintf(f, "speaker_changes %llu\nspeaker_latency_mean_ms %.2f\nspeaker_latency_max_ms %.2f\n",
                 static_cast<unsigned long long>(speaker_changes_), speaker_latency_mean_ms_, speaker_latency_max_ms_);
    auto quantile = [](const DelayHistogram& h, double q) { return static_cast<unsigned long long>(h.quantile(q)); };
    const DelayHistogram& input = delays_->input;
    const DelayHistogram& lags = delays_->lags;
    std::fprintf(f, "input_events %llu\ninput_delay_median_us %llu\ninput_delay_max_us %llu\n",
                 static_cast<unsigned long long>(input.count()), quantile(input, 0.5), quantile(input, 1.0));
    std::fprintf(
        f,
        "lag_median_us %llu\nlag_p99_us %llu\nlag_max_us %llu\nlag_drops %llu\nlag_dropped_ms %.1f\nfrozen_ms %.1f\n",
        quantile(lags, 0.5), quantile(lags, 0.99), quantile(lags, 1.0), static_cast<unsigned long long>(drops_),
        static_cast<double>(dropped_us_) / 1000.0, static_cast<double>(frozen_us_) / 1000.0);
    std::fprintf(f, "present_cpu_median_us %llu\npresent_cpu_max_us %llu\n", quantile(delays_->present_cpu, 0.5),
                 quantile(delays_->present_cpu, 1.0));
    std::fprintf(f, "renderer %s\n", renderer_.empty() ? "none" : renderer_.c_str());
    const bool written = std::fflush(f) == 0 && !std::ferror(f);
    // Kept now because fclose may change errno; the report then names the write's own error, or
    // fclose's if only that failed.
    const int error = errno;
    if (std::fclose(f) != 0 || !written) report_output_failure("the statistics", stats_path_, written ? errno : error);
}
