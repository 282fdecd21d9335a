/*
 * Serves any byte range of the recording by working out the events it touches, so reads keep no
 * state and may come in any order.
 */
#include "tests/support/generated_recording.h"

#include <algorithm>
#include <cstdio>

ScriptBytes generated_moves(std::uint64_t events, std::uint64_t moves_per_moment, std::uint64_t step_us) {
    return [=](std::uint64_t offset, char* into, std::size_t size) -> std::int64_t {
        constexpr std::size_t piece = 32;
        const std::uint64_t total = events * piece;
        std::size_t n = 0;
        char text[piece + 1];
        while (n < size && offset + n < total) {
            const std::uint64_t i = (offset + n) / piece;
            std::snprintf(text, sizeof text, "at %012llu\nmove %3d %3d   \n",
                          static_cast<unsigned long long>(generated_move_us(i, moves_per_moment, step_us)),
                          static_cast<int>(i % 640), static_cast<int>(i % 480));
            // A read may start or end inside a piece: offset 40 with size 100 starts at byte 8 of
            // event 1 and takes 24 bytes first.
            const std::size_t from = (offset + n) % piece;
            const std::size_t take = std::min(piece - from, size - n);
            std::copy(text + from, text + from + take, into + n);
            n += take;
        }
        return static_cast<std::int64_t>(n);
    };
}
