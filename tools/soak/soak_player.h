#pragma once
// A random, careless player: once a frame it may hit any key, move the
// pointer anywhere (far off the screen too) or press and release buttons in
// any order. What it favours depends on the screen it sees, so every screen
// gets played, but anything can happen anywhere.

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/pc/machine.h"

// SplitMix64: small, fast, and the same sequence everywhere.
class SoakRandom {
public:
    explicit SoakRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next();
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }

private:
    std::uint64_t state_;
};

// What the player believes is on the screen.
enum class Scene { title, instructions, options, play, box };

struct PlayerCounts {
    std::int64_t keys = 0;
    std::int64_t extended_keys = 0;
    std::int64_t moves = 0;
    std::int64_t presses = 0;
    std::int64_t releases = 0;
    std::bitset<256> ordinary_codes;
    std::bitset<256> extended_codes;
};

class SoakPlayer {
public:
    explicit SoakPlayer(std::uint64_t seed) : random_(seed) {}

    // Act for one displayed frame: perhaps one action, and any release that
    // a click scheduled for this frame.
    void frame(std::int64_t frame_number, Scene scene, InputSink& sink);

    // A title screen has just come up: now and then the player looks round
    // every screen before it plays.
    void title_appeared();

    const PlayerCounts& counts() const { return counts_; }

private:
    enum class Action {
        arrow,
        destroy_key,
        tab,
        esc,
        letter,
        any_key,
        any_extended,
        move_well,
        move_screen,
        move_far,
        move_hotspot,
        press,
        release,
        click_hotspot,
        click_well,
        aim,
        count
    };
    using Weights = std::array<double, static_cast<int>(Action::count)>;
    static const Weights& weights_for(Scene scene);

    Action pick(Scene scene);
    void act(Action action, std::int64_t frame_number, InputSink& sink);
    void key(InputSink& sink, std::uint8_t code);
    void extended(InputSink& sink, std::uint8_t scan_code);
    void move(InputSink& sink, int x, int y);
    void buttons(InputSink& sink, std::uint16_t buttons);
    void hotspot(int& x, int& y);
    void well_point(int& x, int& y);
    void aim(std::int64_t frame_number, InputSink& sink);

    SoakRandom random_;
    PlayerCounts counts_;
    double rate_ = 0.2;  // chance of an action in a frame
    Scene scene_ = Scene::title;
    double skill_ = 0;  // how often it plays to complete rows
    std::int64_t rate_until_frame_ = 0;
    int ordinary_sweep_ = 0;  // walks every code in turn
    int extended_sweep_ = 0;
    std::vector<std::int64_t> releases_at_;  // frames at which a click lets go
    std::vector<std::uint8_t> tour_;         // keys still to type, last first
};
