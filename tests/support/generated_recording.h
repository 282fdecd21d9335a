#pragma once
// A long recording made up as it is read, never held: pointer moves,
// `moves_per_moment` of them at each moment, the moments `step_us` apart
// from 1 ms on (one every millisecond by default: a million are 32 MB of
// text). Each event is one 32-byte piece of text, "at T\nmove X Y\n".

#include <cstdint>

#include "platform/script/script_reader.h"

ScriptBytes generated_moves(std::uint64_t events, std::uint64_t moves_per_moment = 1, std::uint64_t step_us = 1000);

// The moment of the n-th move (from 0) of such a recording.
inline std::uint64_t generated_move_us(std::uint64_t n, std::uint64_t moves_per_moment = 1,
                                       std::uint64_t step_us = 1000) {
    return n / moves_per_moment * step_us + 1000;
}
