// The speaker's sound, rendered offline from a known timeline and measured:
// pitch, length, level, and the absence of clicks and gaps.

#include "platform/live/tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace {

constexpr double pit_clock_hz = 1193181.0;
double speaker_hz(int asked_hz) { return pit_clock_hz / static_cast<int>(pit_clock_hz / asked_hz); }

struct Note {
    double start_ms;
    double hz;  // 0 = silence from here on
};

std::vector<float> render(const std::vector<Note>& timeline, double total_ms, double rate = 48000,
                          std::size_t block = 480) {
    ToneSynth synth(rate);
    for (const Note& n : timeline)
        synth.schedule(static_cast<std::uint64_t>(std::llround(n.start_ms * rate / 1000)), n.hz);
    std::vector<float> out(static_cast<std::size_t>(total_ms * rate / 1000));
    for (std::size_t at = 0; at < out.size(); at += block)
        synth.render(out.data() + at, std::min(block, out.size() - at));
    return out;
}

// Times (in samples, interpolated) where the signal crosses zero upwards.
std::vector<double> upward_crossings(const std::vector<float>& y, std::size_t from, std::size_t to) {
    std::vector<double> at;
    for (std::size_t i = from + 1; i < to; ++i)
        if (y[i - 1] < 0 && y[i] >= 0) at.push_back(static_cast<double>(i - 1) + y[i - 1] / (y[i - 1] - y[i]));
    return at;
}

std::vector<double> all_crossings(const std::vector<float>& y, std::size_t from, std::size_t to) {
    std::vector<double> at;
    for (std::size_t i = from + 1; i < to; ++i)
        if ((y[i - 1] < 0) != (y[i] < 0)) at.push_back(static_cast<double>(i - 1) + y[i - 1] / (y[i - 1] - y[i]));
    return at;
}

double measured_hz(const std::vector<float>& y, std::size_t from, std::size_t to, double rate) {
    const std::vector<double> up = upward_crossings(y, from, to);
    if (up.size() < 2) return 0;
    return (static_cast<double>(up.size()) - 1) * rate / (up.back() - up.front());
}

double peak(const std::vector<float>& y, std::size_t from, std::size_t to) {
    double p = 0;
    for (std::size_t i = from; i < to; ++i) p = std::max(p, static_cast<double>(std::fabs(y[i])));
    return p;
}

double max_step(const std::vector<float>& y, std::size_t from, std::size_t to) {
    double d = 0;
    for (std::size_t i = std::max<std::size_t>(from, 1); i < to; ++i)
        d = std::max(d, static_cast<double>(std::fabs(y[i] - y[i - 1])));
    return d;
}

// A note's start and end: where the power over one period of the tone rises
// above and falls below half of its steady power.
struct Span {
    double start = -1;
    double end = -1;
};
Span sounding_span(const std::vector<float>& y, double hz, double rate) {
    const auto period = static_cast<std::size_t>(std::lround(rate / hz));
    std::vector<double> sum(y.size() + 1, 0.0);
    for (std::size_t i = 0; i < y.size(); ++i) sum[i + 1] = sum[i] + double{y[i]} * y[i];
    double steady = 0;
    for (std::size_t i = period / 2; i + period / 2 < y.size(); ++i)
        steady = std::max(steady, (sum[i + period / 2] - sum[i - period / 2]) / period);
    Span s;
    for (std::size_t i = period / 2; i + period / 2 < y.size(); ++i) {
        if ((sum[i + period / 2] - sum[i - period / 2]) / period >= 0.5 * steady) {
            if (s.start < 0) s.start = static_cast<double>(i);
            s.end = static_cast<double>(i);
        }
    }
    return s;
}

// Magnitude of one frequency in the signal (Hann-windowed DFT bin).
double magnitude_at(const std::vector<float>& y, std::size_t from, double hz, double rate) {
    const double n = static_cast<double>(y.size() - from);
    double re = 0, im = 0;
    for (std::size_t i = from; i < y.size(); ++i) {
        const double k = static_cast<double>(i - from);
        const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * k / n);
        re += y[i] * w * std::cos(2 * std::numbers::pi * hz * k / rate);
        im += y[i] * w * std::sin(2 * std::numbers::pi * hz * k / rate);
    }
    return std::hypot(re, im);
}

std::size_t at_ms(double ms, double rate = 48000) { return static_cast<std::size_t>(ms * rate / 1000); }

}  // namespace

TEST(ToneSynth, PitchFollowsTheTimerDivisor) {
    for (int asked : {19, 100, 200, 400, 1000, 2500, 4000, 8000}) {
        for (double rate : {44100.0, 48000.0}) {
            const double hz = speaker_hz(asked);
            const std::vector<float> y = render({{10, hz}}, 2010, rate);
            EXPECT_NEAR(measured_hz(y, at_ms(20, rate), y.size(), rate), hz, hz * 0.005) << asked << " Hz at " << rate;
        }
    }
}

TEST(ToneSynth, HighTonesDoNotAlias) {
    // A naive square at 3.1 kHz folds its 15th and 17th harmonics back to
    // 1.4 and 4.8 kHz, only about 25 dB below the tone: plainly audible.
    const double rate = 48000;
    const double hz = speaker_hz(3107);
    const std::vector<float> y = render({{0, hz}}, 1000, rate);
    const double tone = magnitude_at(y, at_ms(100), hz, rate);
    for (int harmonic : {15, 17}) {
        const double alias = std::fabs(harmonic * hz - rate * std::round(harmonic * hz / rate));
        const double db = 20 * std::log10(magnitude_at(y, at_ms(100), alias, rate) / tone);
        EXPECT_LT(db, -60) << "harmonic " << harmonic << " folded to " << alias << " Hz";
    }
}

TEST(ToneSynth, ANoteLastsAsLongAsItWasAskedFor) {
    for (int asked : {400, 200, 100, 1500}) {
        for (double rate : {44100.0, 48000.0}) {
            const double hz = speaker_hz(asked);
            const std::vector<float> y = render({{50, hz}, {250, 0}}, 400, rate);
            const Span s = sounding_span(y, hz, rate);
            const double ms_per_sample = 1000 / rate;
            EXPECT_NEAR(s.start * ms_per_sample, 50, 2) << asked << " Hz";
            EXPECT_NEAR((s.end - s.start) * ms_per_sample, 200, 2) << asked << " Hz";
            // And after it the speaker is quiet.
            EXPECT_LT(peak(y, at_ms(265, rate), y.size()), 0.002) << asked << " Hz";
        }
    }
}

TEST(ToneSynth, TheBufferSizeChangesNothing) {
    const std::vector<Note> timeline = {
        {5, speaker_hz(400)}, {105, speaker_hz(1200)}, {155, 0}, {170, speaker_hz(90)}, {300, 0}};
    const std::vector<float> whole = render(timeline, 400, 48000, 1 << 20);
    for (std::size_t block : {1u, 37u, 512u}) EXPECT_EQ(render(timeline, 400, 48000, block), whole) << block;
}

TEST(ToneSynth, EveryPitchPeaksNearMinus12dBFS) {
    for (int asked : {100, 200, 400, 1000, 3000}) {
        const std::vector<float> y = render({{10, speaker_hz(asked)}}, 500);
        const double db = 20 * std::log10(peak(y, 0, y.size()));
        EXPECT_NEAR(db, -12, 1) << asked << " Hz";
    }
}

TEST(ToneSynth, StartsAndStopsFadeInsteadOfClicking) {
    // 100 Hz: a half-cycle lasts 5 ms, so no edge of the wave itself falls
    // in the few milliseconds watched here; any step in them would be a click.
    const double hz = speaker_hz(100);
    // The start is at the beginning of a cycle; stop a quarter-cycle into a half.
    const std::vector<float> y = render({{20, hz}, {122.5, 0}}, 200);
    const double edge_step = max_step(y, at_ms(40), at_ms(100));
    ASSERT_GT(edge_step, 0.05);
    EXPECT_LT(max_step(y, at_ms(19), at_ms(24)), 0.1 * edge_step);
    EXPECT_LT(max_step(y, at_ms(121), at_ms(130)), 0.1 * edge_step);
    // A tone that stops mid-fade-in and starts again does not click either.
    const std::vector<float> z = render({{20, hz}, {20.7, 0}, {21.2, hz}}, 40);
    EXPECT_LT(max_step(z, at_ms(19), at_ms(24)), 0.1 * edge_step);
}

TEST(ToneSynth, ANewPitchWaitsForTheNextHalfCycle) {
    const double low = speaker_hz(200);   // half-cycle 2.5 ms
    const double high = speaker_hz(400);  // half-cycle 1.25 ms
    // Asked in the middle of a half-cycle: that half-cycle still ends on time.
    const std::vector<float> y = render({{0, low}, {51.1, high}}, 100);
    const std::vector<double> edges = all_crossings(y, at_ms(20), y.size());
    const double low_half = 48000 / low / 2;
    const double high_half = 48000 / high / 2;
    bool switched = false;
    for (std::size_t i = 1; i < edges.size(); ++i) {
        const double half = edges[i] - edges[i - 1];
        const bool is_low = std::fabs(half - low_half) < 1.5;
        const bool is_high = std::fabs(half - high_half) < 1.5;
        EXPECT_TRUE(is_low || is_high) << "a broken half-cycle of " << half << " samples";
        if (switched) {
            EXPECT_TRUE(is_high) << "the old pitch came back";
        }
        if (is_high) switched = true;
    }
    EXPECT_TRUE(switched);
}

TEST(ToneSynth, ASweepGlidesWithoutGapsOrClicks) {
    // Like a row wipe: a new pitch every 10 ms, rising then falling.
    std::vector<Note> sweep;
    for (int i = 0; i < 30; ++i)
        sweep.push_back({10.0 + 10 * i, speaker_hz(i < 15 ? 200 + 150 * i : 2450 - 150 * (i - 15))});
    sweep.push_back({310, 0});
    const std::vector<float> y = render(sweep, 340);
    // No gap: the wave never rests longer than the longest half-cycle.
    const std::vector<double> edges = all_crossings(y, at_ms(11), at_ms(309));
    double longest = 0;
    for (std::size_t i = 1; i < edges.size(); ++i) longest = std::max(longest, edges[i] - edges[i - 1]);
    EXPECT_LT(longest, 48000 / speaker_hz(200) / 2 + 2);
    // No click: no step larger than the steady tones' own edges.
    double steady_edges = 0;
    for (int hz : {200, 2300}) {
        const std::vector<float> t = render({{0, speaker_hz(hz)}}, 100);
        steady_edges = std::max(steady_edges, max_step(t, at_ms(20), t.size()));
    }
    EXPECT_LT(max_step(y, 0, y.size()), 1.1 * steady_edges);
    // And the level holds through it.
    EXPECT_GT(peak(y, at_ms(150), at_ms(160)), 0.2);
}

TEST(ToneSynth, SilenceIsSilent) {
    ToneSynth synth(48000);
    EXPECT_TRUE(synth.silent());
    synth.schedule(0, 0);
    std::vector<float> y(4800);
    synth.render(y.data(), y.size());
    EXPECT_EQ(peak(y, 0, y.size()), 0.0);
    synth.schedule(synth.position(), 440);
    EXPECT_FALSE(synth.silent());
    synth.render(y.data(), y.size());
    synth.schedule(synth.position(), 0);
    synth.render(y.data(), y.size());
    EXPECT_TRUE(synth.silent());
}

TEST(ToneSynth, RestsOnlyOnceTheTailHasFaded) {
    // A stopped tone is silent at once but its filters still ring out; the
    // device may stop only once the output is zero, so that the stream it
    // later goes on with starts where it stopped.
    ToneSynth synth(48000);
    EXPECT_TRUE(synth.at_rest());
    std::vector<float> y(48);  // a millisecond at a time, to see the tail
    synth.schedule(0, speaker_hz(1000));
    synth.render(y.data(), y.size());
    EXPECT_FALSE(synth.at_rest());
    synth.schedule(synth.position(), 0);
    std::size_t rendered = 0;
    float last = 0;
    bool silent_before_rest = false;
    while (!synth.at_rest() && rendered < 48000) {
        synth.render(y.data(), y.size());
        rendered += y.size();
        last = y.back();
        if (synth.silent() && !synth.at_rest()) silent_before_rest = true;
    }
    EXPECT_TRUE(silent_before_rest) << "the tail was not waited for";
    EXPECT_LT(rendered, 48000u / 10) << "resting took more than 100 ms";
    EXPECT_LT(std::fabs(last), 1e-4);
    // Going on from rest: the next tone fades in from zero.
    synth.schedule(synth.position(), speaker_hz(100));
    synth.render(y.data(), y.size());
    EXPECT_LT(std::fabs(y[0]), 1e-3);
    EXPECT_LT(max_step(y, 0, y.size()), 0.05);
}
