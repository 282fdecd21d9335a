#include "platform/sdl/run_log.h"

#include <algorithm>
#include <cstdlib>

#include "platform/pc/emulated_pc.h"

RunLog::RunLog(const std::string& trace_path, const std::string& stats_path) : stats_path_(stats_path) {
    if (!trace_path.empty()) trace_ = std::fopen(trace_path.c_str(), "w");
}

RunLog::~RunLog() {
    if (trace_ != nullptr) std::fclose(trace_);
}

void RunLog::key(std::uint8_t code, bool extended, bool kept) {
    if (trace_ == nullptr) return;
    std::fprintf(trace_, "%s%s %d\n", kept ? "" : "drop ", extended ? "ext" : "key", code);
    std::fflush(trace_);
}

void RunLog::pointer(int x, int y) {
    if (trace_ == nullptr || (x == last_x_ && y == last_y_)) return;
    last_x_ = x;
    last_y_ = y;
    std::fprintf(trace_, "pointer %d %d\n", x, y);
    std::fflush(trace_);
}

void RunLog::buttons(std::uint16_t buttons) {
    if (trace_ == nullptr) return;
    std::fprintf(trace_, "buttons %d\n", buttons);
    std::fflush(trace_);
}

void RunLog::presented(std::uint64_t frame_wall_us, std::uint64_t end_us) {
    // The first picture also waits for the window to come up; it is not counted.
    if (++presents_ == 1) return;
    const std::uint64_t late = end_us > frame_wall_us ? end_us - frame_wall_us : 0;
    present_late_max_us_ = std::max(present_late_max_us_, late);
    if (late > 1000000 / frame_rate_hz) ++presents_late_;
}

void RunLog::tick(std::int64_t frame, std::uint64_t wall_us) {
    if (frame == last_tick_frame_) return;
    if (first_tick_frame_ < 0) {
        first_tick_frame_ = frame;
        first_tick_us_ = wall_us;
    }
    last_tick_frame_ = frame;
    last_tick_us_ = wall_us;
    ++ticks_;
}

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
    if (lags_us_.size() < 10'000'000) lags_us_.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(us, UINT32_MAX)));
}

void RunLog::dropped(std::uint64_t us) {
    dropped_us_ += us;
    ++drops_;
}

void RunLog::input_delay(std::uint64_t us) {
    if (input_delays_us_.size() < 10'000'000)
        input_delays_us_.push_back(static_cast<std::uint32_t>(std::min<std::uint64_t>(us, UINT32_MAX)));
}

void RunLog::speaker(std::uint64_t changes, double latency_mean_ms, double latency_max_ms) {
    speaker_changes_ = changes;
    speaker_latency_mean_ms_ = latency_mean_ms;
    speaker_latency_max_ms_ = latency_max_ms;
}

void RunLog::finish(std::uint64_t now_us) {
    if (finished_ || stats_path_.empty()) return;
    finished_ = true;
    std::FILE* f = std::fopen(stats_path_.c_str(), "w");
    if (f == nullptr) return;
    const double seconds = static_cast<double>(now_us) / 1e6;
    // Wall time the clock stood still (frozen) or skipped (a dropped lag)
    // is no time the game could tick in.
    const std::uint64_t still_us = frozen_us_ + dropped_us_;
    const std::uint64_t span_us = last_tick_us_ - first_tick_us_;
    const double span_s = static_cast<double>(span_us > still_us ? span_us - still_us : 0) / 1e6;
    const double rate = ticks_ > 1 && span_s > 0 ? static_cast<double>(ticks_ - 1) / span_s : 0.0;
    const std::int64_t frames = last_tick_frame_ - first_tick_frame_ + 1;
    std::fprintf(f, "seconds %.3f\npumps %llu\npresents %llu\npresent_late_max_us %llu\npresents_late %llu\n",
                 seconds, static_cast<unsigned long long>(pumps_), static_cast<unsigned long long>(presents_),
                 static_cast<unsigned long long>(present_late_max_us_),
                 static_cast<unsigned long long>(presents_late_));
    std::fprintf(f, "ticks %llu\ntick_rate_hz %.3f\nticks_skipped %lld\n", static_cast<unsigned long long>(ticks_),
                 rate, static_cast<long long>(ticks_ > 0 ? frames - static_cast<std::int64_t>(ticks_) : 0));
    std::fprintf(f, "speaker_changes %llu\nspeaker_latency_mean_ms %.2f\nspeaker_latency_max_ms %.2f\n",
                 static_cast<unsigned long long>(speaker_changes_), speaker_latency_mean_ms_, speaker_latency_max_ms_);
    auto quantile = [](std::vector<std::uint32_t> v, double q) -> unsigned long long {
        if (v.empty()) return 0;
        const auto k = static_cast<std::size_t>(q * static_cast<double>(v.size() - 1));
        std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(k), v.end());
        return v[k];
    };
    std::fprintf(f, "input_events %llu\ninput_delay_median_us %llu\ninput_delay_max_us %llu\n",
                 static_cast<unsigned long long>(input_delays_us_.size()), quantile(input_delays_us_, 0.5),
                 quantile(input_delays_us_, 1.0));
    std::fprintf(f, "lag_median_us %llu\nlag_p99_us %llu\nlag_max_us %llu\nlag_drops %llu\nlag_dropped_ms %.1f\nfrozen_ms %.1f\n",
                 quantile(lags_us_, 0.5), quantile(lags_us_, 0.99), quantile(lags_us_, 1.0),
                 static_cast<unsigned long long>(drops_), static_cast<double>(dropped_us_) / 1000.0,
                 static_cast<double>(frozen_us_) / 1000.0);
    std::fprintf(f, "present_cpu_median_us %llu\npresent_cpu_max_us %llu\n", quantile(present_cpu_us_, 0.5),
                 quantile(present_cpu_us_, 1.0));
    std::fprintf(f, "renderer %s\n", renderer_.empty() ? "none" : renderer_.c_str());
    std::fclose(f);
}
