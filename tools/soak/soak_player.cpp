#include "tools/soak/soak_player.h"

#include <algorithm>
#include <climits>

#include "game/state.h"
#include "platform/pc/dos_key_codes.h"
#include "platform/pc/keyboard_buffer.h"
#include "platform/pc/mouse_driver.h"
#include "platform/pc/services.h"

namespace {

struct Point {
    int x;
    int y;
};

// Pixels where a press means something, and their neighbours one off: the
// title's menu boxes, the options dialog's indicators and border, the well's
// edges.
constexpr Point hotspots[] = {
    {120, 300}, {121, 301}, {509, 323}, {510, 324}, {300, 312}, {150, 325}, {151, 326}, {484, 348}, {485, 349},
    {300, 337}, {300, 362}, {100, 350}, {380, 340}, {361, 326}, {399, 348}, {380, 255}, {380, 295}, {380, 335},
    {360, 240}, {361, 241}, {399, 269}, {400, 270}, {360, 280}, {400, 310}, {361, 321}, {399, 349}, {360, 350},
    {40, 90},   {610, 405}, {39, 89},   {611, 406}, {40, 250},  {610, 250}, {325, 90},  {325, 405}, {20, 20},
    {630, 470}, {203, 8},   {204, 9},   {437, 476}, {436, 475}, {202, 100}, {203, 100}, {204, 100}, {320, 8},
    {320, 9},   {320, 475}, {320, 476}, {0, 0},     {639, 479}, {190, 160}, {450, 250},
};

constexpr std::uint8_t arrows[] = {scan_up, scan_left, scan_right, scan_down};
constexpr std::uint8_t letters[] = {'I', 'i', 'O', 'o', 'S', 's', 'D', 'd', 'L', 'l'};
constexpr std::uint16_t button_sets[] = {1, 1, 1, 1, 2, 2, 4, 3, 7};
constexpr double rates[] = {0.02, 0.08, 0.2, 0.5, 1.0};
// A spell of this skill plays for rows and nothing else.
constexpr double expert = 10;

}  // namespace

std::uint64_t SoakRandom::next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

const SoakPlayer::Weights& SoakPlayer::weights_for(Scene scene) {
    // arrow, destroy key, tab, esc, letter, any key, any extended, move: well, screen, far, hotspot,
    // press, release, click: hotspot, well, aim
    static const Weights title = {{2, 2, 1, 1.5, 40, 6, 4, 2, 6, 2, 8, 5, 5, 12, 2, 0}};
    static const Weights instructions = {{1, 1, 0.5, 3, 2, 10, 6, 1, 5, 1, 2, 6, 6, 5, 1, 0}};
    static const Weights options = {{1, 1, 0.5, 2, 30, 4, 3, 1, 4, 1, 8, 6, 6, 15, 1, 0}};
    static const Weights play = {{30, 22, 0.6, 0.005, 2, 12, 8, 15, 4, 2, 2, 5, 5, 2, 10, 0}};
    static const Weights box = {{1, 3, 0.5, 0.5, 3, 5, 1, 1, 2, 1, 1, 3, 3, 1, 2, 0}};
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
    Weights w = weights_for(scene);
    // A skilled spell plays mostly for rows, so that wipes, level-ups and
    // their jingles get their share.
    if (scene == Scene::play && skill_ >= expert) return Action::aim;
    if (scene == Scene::play) w[static_cast<int>(Action::aim)] = 400 * skill_;
    double total = 0;
    for (double x : w) total += x;
    double roll = static_cast<double>(random_.next() >> 11) * 0x1.0p-53 * total;
    for (int i = 0; i < static_cast<int>(Action::count); ++i) {
        roll -= w[i];
        if (roll < 0) return static_cast<Action>(i);
    }
    return Action::any_key;
}

void SoakPlayer::frame(std::int64_t frame_number, Scene scene, InputSink& sink) {
    if (frame_number >= rate_until_frame_) {
        rate_ = rates[random_.below(std::size(rates))];
        rate_until_frame_ = frame_number + random_.between(60, 3000);
        static constexpr double skills[] = {0, 0, 0.1, 0.5, 1, expert, expert};
        skill_ = skills[random_.below(std::size(skills))];
    }
    const auto due = std::remove_if(releases_at_.begin(), releases_at_.end(),
                                    [frame_number](std::int64_t f) { return f <= frame_number; });
    if (due != releases_at_.end()) {
        releases_at_.erase(due, releases_at_.end());
        buttons(sink, 0);
    }
    scene_ = scene;
    // The tour is for the title screens; a game that began meanwhile (a
    // button still down starts one) ends it.
    if (scene == Scene::play || scene == Scene::box) tour_.clear();
    if (!tour_.empty()) {
        if (sink.mouse.buttons() != 0 && releases_at_.empty()) {
            buttons(sink, 0);  // a screen waiting for a release reads no keys
        } else if (!sink.keys.waiting() && random_.chance(0.2)) {
            key(sink, tour_.back());
            tour_.pop_back();
        }
        return;
    }
    if (!random_.chance(rate_)) return;
    // A player whose key has not been taken yet mostly waits to see it
    // answered; in play it may hammer the keys a little.
    // A held button keeps a screen from reading keys, so it never waits then.
    const std::size_t waiting = sink.mouse.buttons() != 0 ? 0 : sink.keys.codes().size();
    if (scene != Scene::play && waiting > 0 && random_.chance(0.9)) return;
    if (waiting > 2 && random_.chance(0.9)) return;
    act(pick(scene), frame_number, sink);
}

void SoakPlayer::title_appeared() {
    if (!random_.chance(0.3)) return;
    // Read the three pages, set every option once and come back; typed in
    // the order they stand here.
    static constexpr std::uint8_t tour[] = {'i', ' ', 'n', 'x', 'o', 's', 'd', 'l', 'S', 'D', 'L', 'q'};
    tour_.assign(std::rbegin(tour), std::rend(tour));
}

void SoakPlayer::act(Action action, std::int64_t frame_number, InputSink& sink) {
    int x = 0;
    int y = 0;
    switch (action) {
    case Action::arrow: extended(sink, arrows[random_.below(4)]); break;
    case Action::destroy_key: key(sink, random_.chance(0.5) ? key_enter : key_space); break;
    case Action::tab: key(sink, key_tab); break;
    case Action::esc: key(sink, key_esc); break;
    case Action::letter: {
        // The letters that mean something on the screen in front of it, mostly.
        int first = 0;
        int count = static_cast<int>(std::size(letters));
        if (scene_ == Scene::title && random_.chance(0.8)) count = 4;
        if (scene_ == Scene::options && random_.chance(0.8)) first = 4, count = 6;
        key(sink, letters[first + random_.below(count)]);
        break;
    }
    case Action::any_key:
        // In play most chance Escapes are let go, or games would rarely
        // last until the well is full.
        if (scene_ == Scene::play && (ordinary_sweep_ == key_esc || random_.chance(0.5)) && random_.chance(0.9)) {
            std::uint8_t code = key_esc;
            while (code == key_esc) code = static_cast<std::uint8_t>(random_.below(256));
            key(sink, code);
        } else if (random_.chance(0.8)) {
            key(sink, static_cast<std::uint8_t>(ordinary_sweep_));
            ordinary_sweep_ = (ordinary_sweep_ + 1) % 256;
        } else {
            key(sink, static_cast<std::uint8_t>(random_.below(256)));
        }
        break;
    case Action::any_extended:
        if (random_.chance(0.8)) {
            extended(sink, static_cast<std::uint8_t>(extended_sweep_));
            extended_sweep_ = (extended_sweep_ + 1) % 256;
        } else {
            extended(sink, static_cast<std::uint8_t>(random_.below(256)));
        }
        break;
    case Action::move_well:
        well_point(x, y);
        move(sink, x, y);
        break;
    case Action::move_screen: move(sink, random_.between(-2, 641), random_.between(-2, 481)); break;
    case Action::move_far: {
        static constexpr int extremes[] = {INT_MIN, -1000000, -1, 640, 480, 1000000, INT_MAX};
        x = random_.chance(0.3) ? extremes[random_.below(7)] : random_.between(-100000, 100000);
        y = random_.chance(0.3) ? extremes[random_.below(7)] : random_.between(-100000, 100000);
        move(sink, x, y);
        break;
    }
    case Action::move_hotspot:
        hotspot(x, y);
        move(sink, x, y);
        break;
    case Action::press:
        // Mostly let go again within a second and a half; now and then the
        // button stays down until some later press or release.
        buttons(sink, button_sets[random_.below(std::size(button_sets))]);
        if (random_.chance(0.85)) releases_at_.push_back(frame_number + random_.between(1, 90));
        break;
    case Action::release: buttons(sink, 0); break;
    case Action::click_hotspot:
    case Action::click_well:
        if (action == Action::click_hotspot) hotspot(x, y);
        else well_point(x, y);
        move(sink, x, y);
        buttons(sink, button_sets[random_.below(std::size(button_sets))]);
        releases_at_.push_back(frame_number + random_.between(1, 4));
        break;
    case Action::aim: aim(frame_number, sink); break;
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
    if (buttons != 0) ++counts_.presses;
    else ++counts_.releases;
}

void SoakPlayer::hotspot(int& x, int& y) {
    const Point p = hotspots[random_.below(std::size(hotspots))];
    const bool jitter = random_.chance(0.3);
    x = p.x + (jitter ? random_.between(-1, 1) : 0);
    y = p.y + (jitter ? random_.between(-1, 1) : 0);
}

void SoakPlayer::well_point(int& x, int& y) {
    x = random_.between(200, 440);
    y = random_.between(5, 479);
}

namespace {

// The cell a row-minded player would destroy next. It wants every row of
// one colour: the bottom row the colour cheapest to bring down in every
// column, each row above the colour most of its blocks already have where
// the rows below are done. It destroys the lowest block that spoils that.
// False when nothing needs destroying.
bool row_target(int& col, int& row) {
    const int bottom = well_rows - 1;
    std::array<int, well_rows> want{};
    int best_cost = 1 << 30;
    for (int colour = 13; colour <= 15; ++colour) {
        int cost = 0;
        for (int c = 0; c < well_columns; ++c) {
            for (int r = bottom; r >= 0 && board[c][r] != 0 && falling[c][r] == 0 && board[c][r] != colour; --r) ++cost;
        }
        if (cost < best_cost) best_cost = cost, want[bottom] = colour;
    }
    std::array<bool, well_columns> done_below{};
    done_below.fill(true);
    for (int r = bottom; r >= 0; --r) {
        if (r < bottom) {
            int count[16] = {};
            for (int c = 0; c < well_columns; ++c) {
                if (done_below[c] && board[c][r] > 0 && board[c][r] <= 15 && falling[c][r] == 0) ++count[board[c][r]];
            }
            want[r] = static_cast<int>(std::max_element(std::begin(count), std::end(count)) - std::begin(count));
            if (count[want[r]] == 0) return false;
        }
        for (int c = 0; c < well_columns; ++c) {
            if (!done_below[c] || board[c][r] == 0 || falling[c][r] != 0) {
                done_below[c] = false;
                continue;
            }
            if (board[c][r] != want[r]) {
                col = c;
                row = r;
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void SoakPlayer::aim(std::int64_t frame_number, InputSink& sink) {
    int col = 0;
    int row = 0;
    if (sink.mouse.buttons() != 0 && releases_at_.empty()) {
        buttons(sink, 0);  // a button left down holds the whole game
        return;
    }
    if (!row_target(col, row)) return;
    if (mouse_buttons != 0 && random_.chance(0.7)) {
        move(sink, col * 39 + 203 + random_.between(1, 37), row * 39 + 8 + random_.between(1, 37));
        buttons(sink, 1);
        releases_at_.push_back(frame_number + random_.between(1, 3));
        return;
    }
    if (cursor_row < row) extended(sink, scan_down);
    else if (cursor_row > row) extended(sink, scan_up);
    else if (cursor_col < col) extended(sink, scan_right);
    else if (cursor_col > col) extended(sink, scan_left);
    else key(sink, random_.chance(0.5) ? key_enter : key_space);
}
