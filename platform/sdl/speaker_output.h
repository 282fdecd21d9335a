#pragma once
// The PC speaker through the audio device. The game's thread hands over
// timestamped changes; the audio callback places each one at the sample
// that matches the game's clock, a fixed small latency later, and renders
// the tone there. Without an audio device the game plays on in silence,
// after one line on standard error saying so.
//
// A silent speaker keeps no audio thread awake: once a stop's tail has
// faded, the game's thread holds the device's lock, so SDL's audio thread
// sleeps on it instead of mixing silence 100 times a second, and lets go at
// the next tone, which fades in from the same resting state. A capture to a
// file (SDL's disk driver) never rests: it keeps its timeline whole.

#include <SDL.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

#include "platform/live/tone_synth.h"

class SpeakerOutput {
public:
    static constexpr int sample_rate_hz = 48000;
    static constexpr int buffer_frames = 480;  // 10 ms

    SpeakerOutput() = default;
    SpeakerOutput(const SpeakerOutput&) = delete;
    SpeakerOutput& operator=(const SpeakerOutput&) = delete;
    ~SpeakerOutput() { close(); }

    // volume_percent scales the amplitude linearly: 100 is the synth's own
    // -12 dBFS peaks, 50 is -18 dBFS, 0 silence.
    bool open(int volume_percent = 100);
    void close();
    // At the end of the process: our callback is never called again, and the
    // device is left to the process's end rather than closed, which would
    // wait for the sound server to play out what it holds.
    void leave_to_process_exit();

    // Game thread: from clock time at_us on, sound hz (0 = silence).
    void set_tone(std::uint64_t at_us, double hz);
    // The volume changed in the window: from the next buffer on.
    void set_volume(int volume_percent);

    // Game thread: the clock time at which rest_if_quiet wants to look
    // whether the speaker has come to rest; 0 when it is resting already,
    // sounding, or there is no device. A wait should end by then.
    std::uint64_t rest_check_due_us() const { return rest_check_due_us_; }
    // Game thread: once that time has come, rests the device if the audio
    // thread found the speaker at rest, else looks again a little later.
    void rest_if_quiet(std::uint64_t now_us);
    bool resting() const { return resting_; }

    // How long changes took from the game's clock to the device: the time
    // of their sample's hand-over minus the time they were made. Read after
    // close().
    struct Latency {
        std::uint64_t changes = 0;
        double mean_ms = 0;
        double max_ms = 0;
    };
    Latency latency() const;

private:
    struct Change {
        std::uint64_t at_us = 0;
        double hz = 0;
    };
    static void SDLCALL callback(void* self, Uint8* stream, int bytes);
    void fill(float* out, int frames);
    void follow_device_clock(std::uint64_t now_us);
    void wake();

    SDL_AudioDeviceID device_ = 0;
    std::unique_ptr<ToneSynth> synth_;
    double rate_ = sample_rate_hz;
    std::atomic<float> gain_{1.0f};                 // set by the game's thread, read by the audio thread
    double latency_samples_ = 2.0 * buffer_frames;  // the changes' fixed delay: room for a late callback

    // Handed over under the mutex; the callback only try-locks it, so it
    // never waits for the game.
    std::mutex mutex_;
    std::array<Change, 256> pending_{};
    std::size_t pending_count_ = 0;

    // Resting: the game's thread holds the device lock.
    bool rests_ = false;  // this device may rest at all
    bool resting_ = false;
    std::uint64_t rest_check_due_us_ = 0;
    std::atomic<bool> quiet_{false};  // the audio thread's last block ended at rest

    // Audio thread only: which sample index belongs to which clock time.
    bool anchored_ = false;
    std::uint64_t anchor_us_ = 0;
    double anchor_sample_ = 0;
    double drift_samples_ = 0;
    std::uint64_t changes_ = 0;
    double latency_sum_ms_ = 0;
    double latency_max_ms_ = 0;
};
