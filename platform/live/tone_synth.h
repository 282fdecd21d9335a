#pragma once
// The PC speaker as the player hears it: a square wave from the timer's
// output, band-limited so high tones do not alias, through a small speaker
// (a high-pass near 100 Hz, a low-pass near 5 kHz). A new pitch takes over
// at the next half-cycle, as the timer reloads its count there, so a sweep
// glides without a gap; a start or a stop fades over 1.5 ms so it does not
// click. Plain C++: the audio callback renders it, the tests render it
// offline.

#include <cstddef>
#include <cstdint>
#include <deque>

class ToneSynth {
public:
    static constexpr double peak_level = 0.25;  // -12 dBFS
    static constexpr double ramp_ms = 1.5;
    static constexpr double high_pass_hz = 100.0;
    static constexpr double low_pass_hz = 5000.0;

    explicit ToneSynth(double sample_rate_hz);

    // From the sample with this index on, sound hz (0 = silence). Changes
    // are taken in the order given; an index already rendered means "now".
    void schedule(std::uint64_t sample_index, double hz);
    // Render the next samples, from position() on.
    void render(float* out, std::size_t count);

    std::uint64_t position() const { return position_; }
    double sample_rate_hz() const { return rate_; }
    // Nothing sounding, nothing fading, nothing waiting to start.
    bool silent() const;
    // Silent and the speaker's filters settled too (a stop's tail has faded
    // below -100 dBFS): the output is zero from here on, so the device may
    // stop and later go on from this state without a step.
    bool at_rest() const;

private:
    struct Change {
        std::uint64_t index = 0;
        double hz = 0;
    };
    void apply(double hz);
    double next_sample();
    double level_for(double hz) const;

    double rate_ = 48000;
    std::uint64_t position_ = 0;
    std::deque<Change> changes_;

    // Oscillator: phase in cycles, 0..1; high for the first half.
    double phase_ = 0;
    double step_ = 0;       // cycles per sample now sounding
    double next_step_ = 0;  // taken over at the next half-cycle
    double level_ = 0;      // amplitude now sounding
    double next_level_ = 0;
    bool running_ = false;  // the oscillator turns (sounding or fading out)

    // Gate: fades in and out in ramp_ms.
    double gate_ = 0;
    double gate_target_ = 0;
    double gate_step_ = 0;

    // Speaker: one-pole high-pass then one-pole low-pass.
    double hp_coeff_ = 0;
    double lp_coeff_ = 0;
    double hp_last_in_ = 0;
    double hp_out_ = 0;
    double lp_out_ = 0;
};
