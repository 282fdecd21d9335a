/*
 * Turns successive pad states into key presses by comparing each with what the pad held before.
 * Buttons and axis sides share one numbering of sources, so press and release treat them alike.
 * All pads share a single repeat slot: press fills or empties it, release empties it when its own
 * source lets go, and repeat draws the due presses from it.
 */
#include "platform/live/pad_keys.h"

#include <algorithm>
#include <cstdlib>

#include "platform/pc/dos_key_codes.h"

namespace {

constexpr PadKey arrow(std::uint8_t scan) { return {scan, true, true}; }
constexpr PadKey plain(std::uint8_t code) { return {code, false, false}; }

// By PadButton.
constexpr PadKey button_keys[] = {
    plain(key_enter), plain(key_esc), plain('O'),     plain('I'),       plain(key_esc),   plain(key_tab),
    plain('S'),       plain('L'),     arrow(scan_up), arrow(scan_down), arrow(scan_left), arrow(scan_right),
};
static_assert(std::size(button_keys) == static_cast<std::size_t>(PadButton::count));
static_assert(std::size(pad_button_names) == static_cast<std::size_t>(PadButton::count));

// Each axis's key one way and the other; a trigger only goes one way.
struct AxisKeys {
    std::optional<PadKey> negative;
    PadKey positive;
};
const AxisKeys axis_keys[] = {
    {arrow(scan_left), arrow(scan_right)},
    {arrow(scan_up), arrow(scan_down)},
    {std::nullopt, plain('D')},
    {std::nullopt, plain('D')},
};

// Buttons are sources 0 to 11, so the first axis has 12 (negative) and 13 (positive), the second
// 14 and 15.
constexpr int button_count = static_cast<int>(PadButton::count);
// Axis sides are sources after every button.
int axis_source(int axis, int side) { return button_count + axis * 2 + (side > 0 ? 1 : 0); }

}  // namespace

std::optional<PadKey> pad_key_for_button(PadButton button) {
    const auto i = static_cast<std::size_t>(button);
    if (i >= std::size(button_keys)) return std::nullopt;
    return button_keys[i];
}

void PadKeys::update(int pad, const PadState& state, std::uint64_t now_ms, std::vector<PadKeyPress>& keys) {
    Pad& p = pads_[pad];
    for (int b = 0; b < button_count; ++b) {
        const auto button = static_cast<PadButton>(b);
        const bool was = p.state.held(button), is = state.held(button);
        // The lookup has a value for every b below button_count, as the table is asserted to be
        // that long. A pad seen for the first time starts with everything up, so buttons already
        // down give their keys.
        if (is && !was) press({pad, b}, *pad_key_for_button(button), now_ms, keys);
        if (was && !is) release({pad, b});
    }
    p.state = state;
    for (int a = 0; a < static_cast<int>(PadAxis::count); ++a)
        axis(pad, p, static_cast<PadAxis>(a), state.axes[a], now_ms, keys);
}

void PadKeys::axis(int pad, Pad& p, PadAxis a, int value, std::uint64_t now_ms, std::vector<PadKeyPress>& keys) {
    const int i = static_cast<int>(a);
    const AxisKeys& row = axis_keys[i];
    // Keeps a trigger's side from becoming -1, for which its row has no key to dereference below.
    if (!row.negative && value < 0) value = 0;
    int& side = p.side[i];
    int now_side = side;
    // From rest or across the centre the press level is needed; on the same side the release level
    // decides. With side at -1, a value of 12000 gives 0, but -12000 stays -1.
    if (side == 0 || (side < 0) != (value < 0))
        now_side = std::abs(value) >= stick_press_level ? (value < 0 ? -1 : 1) : 0;
    else if (std::abs(value) < stick_release_level) now_side = 0;
    if (now_side == side) return;
    if (side != 0) release({pad, axis_source(i, side)});
    side = now_side;
    if (side != 0) press({pad, axis_source(i, side)}, side < 0 ? *row.negative : row.positive, now_ms, keys);
}

void PadKeys::press(Source source, PadKey key, std::uint64_t now_ms, std::vector<PadKeyPress>& keys) {
    keys.push_back({key.code, key.extended, now_ms});
    // As on a keyboard, the newest key pressed is the one that repeats.
    if (key.repeats) repeating_ = Repeating{source, key, now_ms + repeat_.delay_ms};
    else repeating_.reset();
}

void PadKeys::release(Source source) {
    // Letting go of an older arrow leaves the newer one repeating.
    if (repeating_ && repeating_->source == source) repeating_.reset();
}

void PadKeys::repeat(std::uint64_t now_ms, std::vector<PadKeyPress>& keys) {
    if (!repeating_) return;
    // A late caller gets every repeat that came due, as the host's own key
    // repeat would have queued them; a long stall gives a few, not a flood.
    int given = 0;
    // With next_ms 1500, an interval of 33 and now_ms 1700, seven repeats are due: 1500, 1533,
    // 1566 and 1599 are given, three are skipped, and next_ms ends at 1731.
    while (now_ms >= repeating_->next_ms) {
        if (given++ < 4) keys.push_back({repeating_->key.code, repeating_->key.extended, repeating_->next_ms});
        repeating_->next_ms += std::max<std::uint32_t>(1, repeat_.interval_ms);
    }
}

void PadKeys::removed(int pad) {
    pads_.erase(pad);
    if (repeating_ && repeating_->source.pad == pad) repeating_.reset();
}

void PadKeys::release_all() {
    // With the states gone, the next update takes each button as having been up.
    pads_.clear();
    repeating_.reset();
}
