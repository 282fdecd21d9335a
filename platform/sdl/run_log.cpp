#include "platform/sdl/run_log.h"

#include <algorithm>
#include <cstdlib>

#include "platform/emulated_pc.h"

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

void RunLog::presented(std::uint64_t start_us, std::uint64_t end_us) {
    // The first picture also waits for the window to come up; it is not counted.
    if (++presents_ == 1 || !machine_booted()) return;
    // How far into its frame the picture reached the window.
    const std::int64_t frame = frame_at(start_us);
    const std::uint64_t frame_start = frame_start_us(frame);
    if (end_us > frame_start) present_late_max_us_ = std::max(present_late_max_us_, end_us - frame_start);
    if (end_us > frame_start_us(frame + 1)) ++presents_late_;
}

void RunLog::waited(std::uint64_t deadline_us) {
    if (!machine_booted()) return;
    const std::int64_t frame = frame_at(deadline_us);
    if (frame_start_us(frame) != deadline_us || frame == last_tick_frame_) return;
    if (first_tick_frame_ < 0) {
        first_tick_frame_ = frame;
        first_tick_us_ = deadline_us;
    }
    last_tick_frame_ = frame;
    last_tick_us_ = deadline_us;
    ++ticks_;
}

void RunLog::woke(std::uint64_t deadline_us, std::uint64_t now_us) {
    if (now_us < deadline_us) return;  // woken early by input
    const std::uint64_t late = now_us - deadline_us;
    ++wakes_;
    wake_late_sum_us_ += late;
    wake_late_max_us_ = std::max(wake_late_max_us_, late);
}

void RunLog::input_delay(std::uint32_t ms) {
    ++input_events_;
    input_delay_max_ms_ = std::max(input_delay_max_ms_, ms);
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
    const double span_s = static_cast<double>(last_tick_us_ - first_tick_us_) / 1e6;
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
    std::fprintf(f, "input_events %llu\ninput_delay_max_ms %u\n", static_cast<unsigned long long>(input_events_),
                 static_cast<unsigned>(input_delay_max_ms_));
    std::fprintf(f, "wake_late_mean_us %llu\nwake_late_max_us %llu\n",
                 static_cast<unsigned long long>(wakes_ > 0 ? wake_late_sum_us_ / wakes_ : 0),
                 static_cast<unsigned long long>(wake_late_max_us_));
    std::fprintf(f, "renderer %s\n", renderer_.empty() ? "none" : renderer_.c_str());
    std::fclose(f);
}
