#include "platform/sdl/speaker_output.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/sdl/desktop_clock.h"
#include "platform/sdl/host_system.h"

namespace {

// A stop reaches the device two buffers later and its tail fades within
// some 25 ms more; the first look comes after that, then one every buffer.
constexpr std::uint64_t rest_look_after_us = 60000;
constexpr std::uint64_t rest_look_again_us = 20000;

bool no_audio_device() {
    std::fputs("veklija: no audio device: playing silently\n", stderr);
    return false;
}

}  // namespace

bool SpeakerOutput::open(int volume_percent) {
    if (device_ != 0) return true;
    set_volume(volume_percent);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return no_audio_device();
    quiet_host_audio();
    SDL_AudioSpec want{};
    want.freq = sample_rate_hz;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = buffer_frames;
    want.callback = &SpeakerOutput::callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // SDL converts to whatever the device wants; the synth keeps 48 kHz mono.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device_ == 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return no_audio_device();
    }
    rate_ = have.freq;
    latency_samples_ = 2.0 * have.samples;
    synth_ = std::make_unique<ToneSynth>(rate_);
    const char* driver = SDL_GetCurrentAudioDriver();
    rests_ = driver == nullptr || std::strcmp(driver, "disk") != 0;
    SDL_PauseAudioDevice(device_, 0);
    if (rests_) rest_check_due_us_ = desktop_clock_us() + rest_look_after_us;
    return true;
}

void SpeakerOutput::close() {
    if (device_ == 0) return;
    wake();  // closing waits for the audio thread, which must not be held
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void SpeakerOutput::leave_to_process_exit() {
    if (device_ == 0) return;
    SDL_PauseAudioDevice(device_, 1);  // returns once no callback runs
    device_ = 0;
}

void SpeakerOutput::set_volume(int volume_percent) {
    gain_.store(static_cast<float>(std::clamp(volume_percent, 0, 100)) / 100.0f);
}

void SpeakerOutput::set_tone(std::uint64_t at_us, double hz) {
    if (device_ == 0) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (pending_count_ < pending_.size()) pending_[pending_count_++] = {at_us, hz};
    }
    quiet_.store(false);
    if (hz > 0) {
        wake();
        rest_check_due_us_ = 0;
    } else if (rests_ && !resting_) {
        // A silence while the device rests (a freeze on losing the focus)
        // changes nothing: no look is due, or every wait would end at once.
        rest_check_due_us_ = std::max(at_us, desktop_clock_us()) + rest_look_after_us;
    }
}

void SpeakerOutput::wake() {
    if (!resting_) return;
    resting_ = false;
    SDL_UnlockAudioDevice(device_);
}

void SpeakerOutput::rest_if_quiet(std::uint64_t now_us) {
    if (device_ == 0 || resting_ || rest_check_due_us_ == 0 || now_us < rest_check_due_us_) return;
    bool nothing_pending = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        nothing_pending = pending_count_ == 0;
    }
    if (!nothing_pending || !quiet_.load()) {
        rest_check_due_us_ = now_us + rest_look_again_us;
        return;
    }
    // Waits for a callback under way to end; the next one waits for wake().
    SDL_LockAudioDevice(device_);
    resting_ = true;
    rest_check_due_us_ = 0;
}

void SDLCALL SpeakerOutput::callback(void* self, Uint8* stream, int bytes) {
    static_cast<SpeakerOutput*>(self)->fill(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float)));
}

void SpeakerOutput::follow_device_clock(std::uint64_t now_us) {
    const double position = static_cast<double>(synth_->position());
    if (!anchored_) {
        anchored_ = true;
        anchor_us_ = now_us;
        anchor_sample_ = position;
        return;
    }
    // Where the clock says the device should be, against where it is. The
    // two drift apart slowly (the device's crystal is not ours), and a late
    // callback puts the device behind at once. Moving the mapping while a
    // tone sounds would shorten or stretch it, so it moves in silence only;
    // while sounding, a device behind the clock only adds latency, but one
    // ahead of it would make changes land in the past, and that cannot wait.
    const double expected = anchor_sample_ + static_cast<double>(now_us - anchor_us_) * rate_ / 1e6;
    const double error = expected - position;
    drift_samples_ += (error - drift_samples_) * 0.05;
    const bool must_move = error < -0.75 * latency_samples_ || error > 0.25 * rate_;
    const bool worth_moving = std::fabs(drift_samples_) > rate_ * 0.0015 || std::fabs(error) > latency_samples_;
    if (must_move || (worth_moving && synth_->silent())) {
        anchor_sample_ -= error;
        drift_samples_ = 0;
    }
}

SpeakerOutput::Latency SpeakerOutput::latency() const {
    Latency l;
    l.changes = changes_;
    l.mean_ms = changes_ > 0 ? latency_sum_ms_ / static_cast<double>(changes_) : 0.0;
    l.max_ms = latency_max_ms_;
    return l;
}

void SpeakerOutput::fill(float* out, int frames) {
    const std::uint64_t now = desktop_clock_us();
    follow_device_clock(now);
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    const bool took_changes = lock.owns_lock();
    if (took_changes) {
        for (std::size_t i = 0; i < pending_count_; ++i) {
            const Change& c = pending_[i];
            const double offset_us = static_cast<double>(c.at_us) - static_cast<double>(anchor_us_);
            const double index = anchor_sample_ + offset_us * rate_ / 1e6 + latency_samples_;
            const double position = static_cast<double>(synth_->position());
            const double placed = std::max(position, std::round(index));
            synth_->schedule(static_cast<std::uint64_t>(placed), c.hz);
            const double handed_over_us = static_cast<double>(now) + (placed - position) * 1e6 / rate_;
            const double latency_ms = (handed_over_us - static_cast<double>(c.at_us)) / 1000.0;
            ++changes_;
            latency_sum_ms_ += latency_ms;
            latency_max_ms_ = std::max(latency_max_ms_, latency_ms);
        }
        pending_count_ = 0;
        lock.unlock();
    }
    synth_->render(out, static_cast<std::size_t>(frames));
    // Not having looked at the changes, it cannot say it is at rest.
    quiet_.store(took_changes && synth_->at_rest());
    if (const float gain = gain_.load(); gain != 1.0f)
        for (int i = 0; i < frames; ++i) out[i] *= gain;
}
