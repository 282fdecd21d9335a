#pragma once
// The soak: the whole program played by a random, careless player on the
// headless machine, checked between every two game ticks and at every poll
// of the title screens. A seed fixes everything, so a failure replays.

#include <cstdint>
#include <functional>
#include <string>

struct SoakOptions {
    std::uint64_t seed = 1;
    std::int64_t ticks = 100000;  // game ticks to play, across as many runs as it takes
    // Called now and then with the figures so far (for a progress line).
    std::function<void(const struct SoakFigures&)> progress;
};

struct SoakFigures {
    std::int64_t ticks = 0;   // game_tick calls
    std::int64_t frames = 0;  // displayed frames of virtual time, every screen
    std::int64_t runs = 0;    // program runs, each from start-up to Esc on the title
    std::int64_t title_screens = 0;
    std::int64_t instructions = 0;  // times the pages were opened
    std::int64_t options = 0;       // times the dialog was opened
    std::int64_t games = 0;
    std::int64_t game_overs = 0;
    std::int64_t pauses = 0;  // pauses with their box
    std::int64_t rows_wiped = 0;
    std::int64_t level_ups = 0;
    std::int64_t highest_level = 0;
    std::int64_t keys = 0;  // ordinary key strokes sent
    std::int64_t extended_keys = 0;
    std::int64_t moves = 0;
    std::int64_t presses = 0;
    std::int64_t releases = 0;
    int ordinary_codes_sent = 0;  // distinct codes 0..255 sent as ordinary keys
    int extended_codes_sent = 0;  // distinct scan codes 0..255 sent as extended keys
    std::int64_t checks = 0;      // invariant checks made

    bool failed = false;
    std::string failure;  // what broke, where, and how to replay it
};

SoakFigures run_soak(const SoakOptions& options);
