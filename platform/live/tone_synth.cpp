#include "platform/live/tone_synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// PolyBLEP: the band-limited correction of a unit step of the square wave,
// x = distance from the step in samples (negative before it), |x| < 1.
double blep_after(double x) { return x + x - x * x - 1.0; }
double blep_before(double x) { return x * x + x + x + 1.0; }

// One sample of the band-limited square at phase t (cycles), step dt.
// Distances are taken from the same comparison that picks the half, so
// rounding can never put a sample on the wrong side of its own edge.
double band_limited_square(double t, double dt) {
    if (t < 0.5) {
        double v = 1.0;
        if (t < dt) v += blep_after(t / dt);                 // rising edge behind
        if (0.5 - t < dt) v -= blep_before((t - 0.5) / dt);  // falling edge ahead
        return v;
    }
    double v = -1.0;
    if (t - 0.5 < dt) v -= blep_after((t - 0.5) / dt);   // falling edge behind
    if (1.0 - t < dt) v += blep_before((t - 1.0) / dt);  // rising edge ahead
    return v;
}

}  // namespace

ToneSynth::ToneSynth(double sample_rate_hz) : rate_(sample_rate_hz) {
    hp_coeff_ = std::exp(-2.0 * std::numbers::pi * high_pass_hz / rate_);
    lp_coeff_ = 1.0 - std::exp(-2.0 * std::numbers::pi * low_pass_hz / rate_);
    gate_step_ = 1.0 / std::max(1.0, ramp_ms * rate_ / 1000.0);
}

double ToneSynth::level_for(double hz) const {
    // The high-pass lets each edge overshoot: a square of amplitude L settles
    // to peaks of 2aL / (1 + a^N), N samples per half-cycle. Choose L so that
    // every pitch peaks at the same level.
    const double half_cycle_samples = rate_ / (2.0 * hz);
    const double decay = std::pow(hp_coeff_, half_cycle_samples);
    // The low-pass then rounds the top of each edge off by about 7 %.
    constexpr double rounding = 0.93;
    return peak_level / rounding * (1.0 + decay) / (2.0 * hp_coeff_);
}

void ToneSynth::schedule(std::uint64_t sample_index, double hz) {
    std::uint64_t index = std::max(sample_index, position_);
    if (!changes_.empty()) index = std::max(index, changes_.back().index);
    changes_.push_back({index, hz});
}

bool ToneSynth::silent() const { return !running_ && changes_.empty(); }

bool ToneSynth::at_rest() const {
    constexpr double settled = 1e-5;
    return silent() && std::fabs(hp_out_) < settled && std::fabs(lp_out_) < settled && std::fabs(hp_last_in_) < settled;
}

void ToneSynth::apply(double hz) {
    if (hz <= 0) {
        gate_target_ = 0;
        return;
    }
    hz = std::min(hz, 0.45 * rate_);  // past that the speaker is inaudible anyway
    next_step_ = hz / rate_;
    next_level_ = level_for(hz);
    if (!running_) {
        // The timer's output starts high, at the beginning of a cycle.
        running_ = true;
        phase_ = 0;
        step_ = next_step_;
        level_ = next_level_;
    }
    gate_target_ = 1;
}

double ToneSynth::next_sample() {
    double square = 0;
    if (running_) {
        const double t = phase_;
        const double dt = step_;
        square = band_limited_square(t, dt) * level_ * gate_;

        double next = t + dt;
        const double edge = t < 0.5 ? 0.5 : 1.0;
        if (next >= edge) {
            if (next_step_ != step_ || next_level_ != level_) {
                // The new count is loaded at this edge: the rest of the
                // sample already runs at the new pitch.
                const double past_edge = (next - edge) / dt;
                step_ = next_step_;
                level_ = next_level_;
                next = edge + past_edge * step_;
            }
            if (next >= 1.0) next -= 1.0;
        }
        phase_ = next;

        if (gate_ < gate_target_) {
            gate_ = std::min(gate_target_, gate_ + gate_step_);
        } else if (gate_ > gate_target_) {
            gate_ = std::max(gate_target_, gate_ - gate_step_);
            if (gate_ <= 0) {
                running_ = false;
                phase_ = 0;
            }
        }
    }
    hp_out_ = hp_coeff_ * (hp_out_ + square - hp_last_in_);
    hp_last_in_ = square;
    lp_out_ += lp_coeff_ * (hp_out_ - lp_out_);
    return lp_out_;
}

void ToneSynth::render(float* out, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        while (!changes_.empty() && changes_.front().index <= position_) {
            apply(changes_.front().hz);
            changes_.pop_front();
        }
        out[i] = static_cast<float>(next_sample());
        ++position_;
    }
}
