// The speaker's synth as a small wasm module of its own, for the page's
// AudioWorklet: it runs on the audio thread, which cannot reach the game's
// module. One synth per instance; the worklet renders a block at a time.

#include <emscripten.h>

#include <cstddef>
#include <optional>

#include "platform/live/tone_synth.h"

namespace {
std::optional<ToneSynth> synth;
constexpr std::size_t longest_block = 1024;
float block[longest_block];
}  // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void veklija_synth_start(double sample_rate_hz) { synth.emplace(sample_rate_hz); }

EMSCRIPTEN_KEEPALIVE void veklija_synth_schedule(double sample_index, double hz) {
    if (synth && sample_index >= 0) synth->schedule(static_cast<std::uint64_t>(sample_index), hz);
}

// Renders `count` samples (at most 1024) and answers where they are.
EMSCRIPTEN_KEEPALIVE float* veklija_synth_render(int count) {
    const std::size_t n = count < 0                                         ? 0
                          : static_cast<std::size_t>(count) < longest_block ? static_cast<std::size_t>(count)
                                                                            : longest_block;
    if (synth) synth->render(block, n);
    return block;
}
}
