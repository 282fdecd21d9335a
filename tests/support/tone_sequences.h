#pragma once
// The game's sounds as the PC speaker is given them: for each step the
// frequency asked of tone_on, the PIT channel 2 count it loads (the timer's
// 1193181 Hz input clock divided by it, as an integer) and when it comes
// after the sound was started: in retraces for the sweeps, which the display
// paces, in milliseconds for the jingles. The counts are written out, not
// computed, so that a slip in the speaker's arithmetic shows up.
//
// tone_sequence_at holds the emulated PC's tone timeline against one of them.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <sstream>
#include <vector>

#include "platform/pc/emulated_pc.h"

inline constexpr double speaker_input_clock_hz = 1193181.0;

struct ToneStep {
    int frames;              // retraces waited since the start; 0 = at the start itself
    int ms;                  // then this many milliseconds
    std::uint16_t asked_hz;  // what the game asked for; 0 = tone_off
    std::uint16_t divisor;   // the count the speaker then runs on; 0 = silence
};

struct ToneSequence {
    const char* name;
    std::vector<ToneStep> steps;  // every sequence ends in silence
};

// Destroying a block: 1900 Hz falling by 100 Hz a step, two steps a frame,
// the 0 Hz of the last step leaving 100 Hz sounding; silence after ten frames.
inline const ToneSequence destroy_sweep{
    "destroy sweep", {{0, 0, 1900, 627}, {1, 0, 1800, 662}, {1, 0, 1700, 701}, {2, 0, 1600, 745},  {2, 0, 1500, 795},
                      {3, 0, 1400, 852}, {3, 0, 1300, 917}, {4, 0, 1200, 994}, {4, 0, 1100, 1084}, {5, 0, 1000, 1193},
                      {5, 0, 900, 1325}, {6, 0, 800, 1491}, {6, 0, 700, 1704}, {7, 0, 600, 1988},  {7, 0, 500, 2386},
                      {8, 0, 400, 2982}, {8, 0, 300, 3977}, {9, 0, 200, 5965}, {9, 0, 100, 11931}, {10, 0, 0, 0}}};

// Wiping a row: the 0 Hz of the first step leaves the speaker silent, then
// 50 Hz rising by 50 Hz a frame to 950 Hz; silence after twenty frames.
inline const ToneSequence row_wipe_sweep{
    "row wipe sweep",
    {{1, 0, 50, 23863},  {2, 0, 100, 11931}, {3, 0, 150, 7954},  {4, 0, 200, 5965},  {5, 0, 250, 4772},
     {6, 0, 300, 3977},  {7, 0, 350, 3409},  {8, 0, 400, 2982},  {9, 0, 450, 2651},  {10, 0, 500, 2386},
     {11, 0, 550, 2169}, {12, 0, 600, 1988}, {13, 0, 650, 1835}, {14, 0, 700, 1704}, {15, 0, 750, 1590},
     {16, 0, 800, 1491}, {17, 0, 850, 1403}, {18, 0, 900, 1325}, {19, 0, 950, 1255}, {20, 0, 0, 0}}};

// A new level: 200, 400, 800 Hz, 100 ms each.
inline const ToneSequence level_up_jingle{
    "level-up jingle", {{0, 0, 200, 5965}, {0, 100, 400, 2982}, {0, 200, 800, 1491}, {0, 300, 0, 0}}};

// Game over: 400 Hz 200 ms, 200 Hz 200 ms, 100 Hz 300 ms.
inline const ToneSequence game_over_jingle_tones{
    "game-over jingle", {{0, 0, 400, 2982}, {0, 200, 200, 5965}, {0, 400, 100, 11931}, {0, 700, 0, 0}}};

// When a step falls for a sound started at `start_us`.
inline std::uint64_t tone_step_time(std::uint64_t start_us, const ToneStep& step) {
    const std::uint64_t base = step.frames == 0 ? start_us : frame_start_us(frame_at(start_us) + step.frames);
    return base + std::uint64_t(step.ms) * 1000u;
}

// Whether the tone changes from `at` on are exactly `sequence`, started at
// `start_us`; on success `at` moves past them and `end_us` is the time of the
// closing silence.
inline ::testing::AssertionResult tone_sequence_at(const std::vector<ToneChange>& tones, std::size_t& at,
                                                   const ToneSequence& sequence, std::uint64_t start_us,
                                                   std::uint64_t& end_us) {
    for (std::size_t i = 0; i < sequence.steps.size(); ++i) {
        const ToneStep& step = sequence.steps[i];
        std::ostringstream where;
        where << sequence.name << " started at " << start_us << " us, step " << i << " (" << step.asked_hz
              << " Hz, count " << step.divisor << "): ";
        if (at + i >= tones.size()) {
            return ::testing::AssertionFailure()
                   << where.str() << "the timeline ends after " << tones.size() << " changes";
        }
        const ToneChange& t = tones[at + i];
        const std::uint64_t when = tone_step_time(start_us, step);
        if (t.time_us != when) {
            return ::testing::AssertionFailure() << where.str() << "came at " << t.time_us << " us, "
                                                 << static_cast<std::int64_t>(t.time_us - when) << " us off";
        }
        if (t.asked_hz != step.asked_hz) {
            return ::testing::AssertionFailure() << where.str() << "the game asked for " << t.asked_hz << " Hz";
        }
        const double hz = step.divisor == 0 ? 0.0 : speaker_input_clock_hz / step.divisor;
        if (std::abs(t.hz - hz) > 1e-9 * hz) {
            return ::testing::AssertionFailure() << where.str() << "the speaker sounded " << t.hz << " Hz, not " << hz
                                                 << " Hz (1193181 / " << step.divisor << ")";
        }
    }
    at += sequence.steps.size();
    end_us = tones[at - 1].time_us;
    return ::testing::AssertionSuccess();
}
