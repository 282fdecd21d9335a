/*
 * Feeds random keyboard and mouse input to the program, at most one new action per frame. Each
 * frame may choose a new activity rate, lets go of buttons whose time is up, and then by chance
 * picks an action weighted for the current scene and sends it to the sink. The small senders at
 * the end also keep the counts, so input should go through them. The random choices share one
 * generator, so an added or removed draw changes the ones that follow it.
 */
#include "tests/support/soak_player.h"

#include <algorithm>
#include <climits>

#include "platform/keyboard_buffer.h"
#include "platform/mouse_driver.h"

namespace {

struct Point {
    int x;
    int y;
};

// Pixels where a press means something, and their neighbours one off: the
// title's menu boxes, the options dialog's indicators and border, the well's
// edges.
constexpr Point hotspots[] = {
    {120, 300}, {121, 301}, {509, 323}, {510, 324}, {300, 312}, {150, 325}, {151, 326}, {484, 348},
    {485, 349}, {300, 337}, {300, 362}, {100, 350}, {380, 340}, {361, 326}, {399, 348},
    {380, 255}, {380, 295}, {380, 335}, {360, 240}, {361, 241}, {399, 269}, {400, 270}, {360, 280},
    {400, 310}, {361, 321}, {399, 349}, {360, 350}, {40, 90},   {610, 405}, {39, 89},  {611, 406},
    {40, 250},  {610, 250}, {325, 90},  {325, 405}, {20, 20},   {630, 470},
    {203, 8},   {204, 9},   {437, 476}, {436, 475}, {202, 100}, {203, 100}, {204, 100}, {320, 8},
    {320, 9},   {320, 475}, {320, 476}, {0, 0},     {639, 479}, {190, 160}, {450, 250},
};

// act draws from this table with a literal 4, so the two must change together.
constexpr std::uint8_t arrows[] = {72, 75, 77, 80};
constexpr std::uint8_t letters[] = {'I', 'i', 'O', 'o', 'S', 's', 'D', 'd', 'L', 'l'};
// Repeats set the odds: 1 comes up in four draws out of nine, 2 in two, the others in one each.
constexpr std::uint16_t button_sets[] = {1, 1, 1, 1, 2, 2, 4, 3, 7};
// The chance of an action in a frame: 0.02 is about one in fifty frames, 1.0 is one in each.
constexpr double rates[] = {0.02, 0.08, 0.2, 0.5, 1.0};

}  // namespace

// This is SplitMix64. The state only moves on by a fixed odd step, so it passes through all 2^64
// values before repeating; the mixing works on the copy z.
std::uint64_t SoakRandom::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The columns must stand in the order of the Action values, because pick uses the position as the
// action. A row needs no particular sum, since pick scales by the total.
const SoakPlayer::Weights& SoakPlayer::weights_for(Scene scene) {
    //                               arrow dkey  tab   esc   letr  any   ext  mwell mscr  mfar  mhot  prs  rel  chot cwell
    static const Weights title = {{2, 2, 1, 1.5, 20, 6, 4, 2, 6, 2, 8, 5, 5, 12, 2}};
    static const Weights instructions = {{1, 1, 0.5, 3, 2, 10, 6, 1, 5, 1, 2, 6, 6, 5, 1}};
    static const Weights options = {{1, 1, 0.5, 2, 30, 4, 3, 1, 4, 1, 8, 6, 6, 15, 1}};
    // These add up to 110.32, so the arrow column's 30 is about 27% of the actions and the 0.12
    // for esc about one in 900.
    static const Weights play = {{30, 22, 1.2, 0.12, 2, 6, 4, 15, 4, 2, 2, 5, 5, 2, 10}};
    static const Weights box = {{3, 1, 0.5, 0.5, 1, 5, 3, 1, 2, 1, 1, 3, 3, 1, 2}};
    switch (scene) {
    case Scene::title: return title;
    case Scene::instructions: return instructions;
    case Scene::options: return options;
    case Scene::play: return play;
    case Scene::box: return box;
    }
    return play;
}

SoakPlayer::Action SoakPlayer::pick(Scene scene) {
    const Weights& w = weights_for(scene);
    double total = 0;
    for (double x : w) total += x;
    // The top 53 bits fit a double exactly, which gives a fraction from 0 up to but not including
    // 1, stretched to the total.
    double roll = static_cast<double>(random_.next() >> 11) * 0x1.0p-53 * total;
    for (int i = 0; i < static_cast<int>(Action::count); ++i) {
        // A roll of 5 on the title row goes 3, 1, 0, -1.5 and stops at the fourth column. A weight
        // of 0 can't be picked, as it never takes the roll below zero.
        roll -= w[i];
        if (roll < 0) return static_cast<Action>(i);
    }
    // Reached only if rounding in the subtractions leaves the roll at or above zero after the last
    // weight.
    return Action::any_key;
}

void SoakPlayer::frame(std::int64_t frame_number, Scene scene, InputSink& sink) {
    if (frame_number >= rate_until_frame_) {
        rate_ = rates[random_.below(std::size(rates))];
        rate_until_frame_ = frame_number + random_.between(60, 1200);
    }
    const auto due = std::remove_if(releases_at_.begin(), releases_at_.end(),
                                    [frame_number](std::int64_t f) { return f <= frame_number; });
    // Several releases due together need one call, because 0 lifts all the buttons. This comes
    // before the new action, so a press made in this frame is not undone by an older click.
    if (due != releases_at_.end()) {
        releases_at_.erase(due, releases_at_.end());
        buttons(sink, 0);
    }
    if (random_.chance(rate_)) act(pick(scene), frame_number, sink);
}

void SoakPlayer::act(Action action, std::int64_t frame_number, InputSink& sink) {
    int x = 0;
    int y = 0;
    switch (action) {
    case Action::arrow: extended(sink, arrows[random_.below(4)]); break;
    case Action::destroy_key: key(sink, random_.chance(0.5) ? 13 : 32); break;
    case Action::tab: key(sink, 9); break;
    case Action::esc: key(sink, 27); break;
    case Action::letter: key(sink, letters[random_.below(std::size(letters))]); break;
    case Action::any_key:
        // Half of the draws step through the codes in order, so that each of the 256 gets its turn
        // in a long run; the rest are random.
        if (random_.chance(0.5)) {
            key(sink, static_cast<std::uint8_t>(ordinary_sweep_));
            ordinary_sweep_ = (ordinary_sweep_ + 1) % 256;
        } else {
            key(sink, static_cast<std::uint8_t>(random_.below(256)));
        }
        break;
    case Action::any_extended:
        if (random_.chance(0.5)) {
            extended(sink, static_cast<std::uint8_t>(extended_sweep_));
            extended_sweep_ = (extended_sweep_ + 1) % 256;
        } else {
            extended(sink, static_cast<std::uint8_t>(random_.below(256)));
        }
        break;
    case Action::move_well: well_point(x, y); move(sink, x, y); break;
    case Action::move_screen: move(sink, random_.between(-2, 641), random_.between(-2, 481)); break;
    case Action::move_far: {
        static constexpr int extremes[] = {INT_MIN, -1000000, -1, 640, 480, 1000000, INT_MAX};
        // Each axis rolls separately, so an extreme value can meet an ordinary one.
        x = random_.chance(0.3) ? extremes[random_.below(7)] : random_.between(-100000, 100000);
        y = random_.chance(0.3) ? extremes[random_.below(7)] : random_.between(-100000, 100000);
        move(sink, x, y);
        break;
    }
    case Action::move_hotspot: hotspot(x, y); move(sink, x, y); break;
    case Action::press: buttons(sink, button_sets[random_.below(std::size(button_sets))]); break;
    case Action::release: buttons(sink, 0); break;
    case Action::click_hotspot:
    case Action::click_well:
        if (action == Action::click_hotspot) hotspot(x, y);
        else well_point(x, y);
        // The move goes first so that the press lands on the new point. The release is queued for
        // a later frame, which leaves the buttons down in between.
        move(sink, x, y);
        buttons(sink, button_sets[random_.below(std::size(button_sets))]);
        releases_at_.push_back(frame_number + random_.between(1, 4));
        break;
    // Marks the end of the list; pick's loop stops before it.
    case Action::count: break;
    }
}

void SoakPlayer::key(InputSink& sink, std::uint8_t code) {
    sink.keys.push_key(code);
    counts_.ordinary_codes.set(code);
    ++counts_.keys;
}

void SoakPlayer::extended(InputSink& sink, std::uint8_t scan_code) {
    sink.keys.push_extended(scan_code);
    counts_.extended_codes.set(scan_code);
    ++counts_.extended_keys;
}

void SoakPlayer::move(InputSink& sink, int x, int y) {
    sink.mouse.host_moved(x, y);
    ++counts_.moves;
}

void SoakPlayer::buttons(InputSink& sink, std::uint16_t buttons) {
    sink.mouse.host_buttons(buttons);
    // An empty set counts as a release even when no button was down.
    if (buttons != 0) ++counts_.presses;
    else ++counts_.releases;
}

void SoakPlayer::hotspot(int& x, int& y) {
    const Point p = hotspots[random_.below(std::size(hotspots))];
    // One roll serves both axes, but each then gets its own offset, which may still be 0.
    const bool jitter = random_.chance(0.3);
    x = p.x + (jitter ? random_.between(-1, 1) : 0);
    y = p.y + (jitter ? random_.between(-1, 1) : 0);
}

void SoakPlayer::well_point(int& x, int& y) {
    x = random_.between(200, 440);
    y = random_.between(5, 479);
}
