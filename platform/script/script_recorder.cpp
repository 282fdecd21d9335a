#include "platform/script/script_recorder.h"

#include "platform/script/recording_header.h"

namespace {
constexpr std::uint64_t flush_every_us = 1000000;
constexpr const char* button_names[] = {"left", "right", "middle"};
}  // namespace

bool ScriptRecorder::open(const std::string& path) {
    close();
    file_ = std::fopen(path.c_str(), "w");
    finished_ = false;
    return file_ != nullptr;
}

void ScriptRecorder::setup(std::uint64_t wall_start_us, int mouse_buttons, Adapter adapter) {
    if (file_ == nullptr) return;
    const char* adapter_name = adapter == Adapter::vga ? "vga" : adapter == Adapter::ega ? "ega" : "none";
    std::fprintf(file_, "%s\n", recording_header().c_str());
    std::fprintf(file_, "# a session recorded by veklija --record; play it with veklija-headless or veklija --replay\n");
    std::fprintf(file_, "time %llu.%06llu\n", static_cast<unsigned long long>(wall_start_us / 1000000u),
                 static_cast<unsigned long long>(wall_start_us % 1000000u));
    if (mouse_buttons == 0) std::fprintf(file_, "mouse none\n");
    else std::fprintf(file_, "mouse %d\n", mouse_buttons);
    std::fprintf(file_, "adapter %s\n", adapter_name);
    std::fflush(file_);
}

void ScriptRecorder::at(std::uint64_t us) {
    if (any_at_ && us <= at_us_) return;
    any_at_ = true;
    at_us_ = us;
    std::fprintf(file_, "at %llu\n", static_cast<unsigned long long>(us));
}

void ScriptRecorder::input(const TimedInput& e) {
    if (file_ == nullptr || finished_) return;
    switch (e.kind) {
    case TimedInput::Kind::key: at(e.time_us); std::fprintf(file_, "code %d\n", e.a); break;
    case TimedInput::Kind::extended: at(e.time_us); std::fprintf(file_, "scan %d\n", e.a); break;
    case TimedInput::Kind::move: at(e.time_us); std::fprintf(file_, "move %d %d\n", e.a, e.b); break;
    case TimedInput::Kind::buttons: {
        const auto mask = static_cast<std::uint16_t>(e.a);
        if (mask == buttons_) break;
        at(e.time_us);
        for (int bit = 0; bit < 3; ++bit) {
            const bool was = (buttons_ >> bit) & 1;
            const bool is = (mask >> bit) & 1;
            if (was != is) std::fprintf(file_, "%s %s\n", is ? "press" : "release", button_names[bit]);
        }
        buttons_ = mask;
        break;
    }
    case TimedInput::Kind::action:
    case TimedInput::Kind::close: break;
    }
    time_passes(e.time_us);
}

void ScriptRecorder::time_passes(std::uint64_t now_us) {
    if (file_ == nullptr || finished_ || now_us < flushed_at_us_ + flush_every_us) return;
    at(now_us);
    flushed_at_us_ = now_us;
    std::fflush(file_);
}

void ScriptRecorder::finish(std::uint64_t end_us) {
    if (file_ == nullptr || finished_) return;
    at(end_us);
    finished_ = true;
    std::fflush(file_);
}

void ScriptRecorder::close() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
}
