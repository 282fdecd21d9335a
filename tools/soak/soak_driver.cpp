#include "tools/soak/soak_driver.h"

#include <algorithm>
#include <sstream>

#include "game/rules.h"
#include "game/state.h"
#include "platform/headless/headless_machine.h"
#include "platform/pc/emulated_pc.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"
#include "screens/screens.h"
#include "shell/program.h"
#include "tools/soak/soak_invariants.h"
#include "tools/soak/soak_player.h"

namespace {

// Virtual time without a tick or a new title screen after which the program
// counts as stuck: the player never stops pressing things for that long.
constexpr std::uint64_t stuck_after_us = 20ull * 60ull * 1000000ull;
// A run that reaches no game at all this many times in a row means the
// program cannot be played.
constexpr int max_runs_without_a_game = 200;

struct SoakFault {
    std::string what;
};

// What the screen shows, read from pixels no other screen paints that way.
bool instructions_shown() { return pc().video.at(40, 30) == 15 && pc().video.at(41, 31) == 7; }
bool options_shown() { return !instructions_shown() && pc().video.at(40, 90) == 15 && pc().video.at(41, 91) == 7; }
// The pause box or the game-over box over the well.
bool box_shown() { return pc().video.at(190, 160) == 15 && pc().video.at(195, 240) == 7; }

// The headless machine with the player at its input and the quiet checks at
// every platform call made while a title screen is up.
class SoakMachine : public HeadlessMachine {
public:
    SoakMachine(SessionConfig config, std::uint64_t player_seed, SoakFigures& figures)
        : HeadlessMachine(config), player_(player_seed), figures_(figures) {}

    void pump(InputSink& sink) override {
        const std::int64_t frame = frame_at(now_us());
        // After a long wait (a jingle) act for a few frames only, as a player
        // who kept pressing through it would.
        for (std::int64_t f = std::max(last_frame_ + 1, frame - 2); f <= frame; ++f) player_.frame(f, scene_, sink);
        last_frame_ = std::max(last_frame_, frame);
        HeadlessMachine::pump(sink);
    }

    void checkpoint() override {
        if (now_us() - last_progress_us_ > stuck_after_us)
            throw SoakFault{"no tick and no title screen for 20 minutes of play: the program is stuck " + where()};
        if (in_title_) {
            ++figures_.checks;
            const std::string fault = check_quiet_invariants(mouse_buttons != 0);
            if (!fault.empty()) throw SoakFault{"on the title screens: " + fault};
            const bool instructions = instructions_shown();
            const bool options = options_shown();
            if (instructions && scene_ != Scene::instructions) ++figures_.instructions;
            if (options && scene_ != Scene::options) ++figures_.options;
            scene_ = instructions ? Scene::instructions : options ? Scene::options : Scene::title;
        } else if (in_play_) {
            const bool box = box_shown();
            if (box) box_seen_ = true;
            scene_ = box ? Scene::box : Scene::play;
        }
    }

    void enter_title() {
        in_title_ = true;
        in_play_ = false;
        scene_ = Scene::title;
        player_.title_appeared();
        progress();
    }
    void enter_play() {
        in_title_ = false;
        in_play_ = true;
        scene_ = Scene::play;
        box_seen_ = false;
    }
    // At a tick boundary: a box seen during the tick and gone now was a pause.
    bool pause_ended() {
        const bool ended = box_seen_ && !box_shown();
        if (ended) box_seen_ = false;
        return ended;
    }
    void progress() { last_progress_us_ = now_us(); }
    const SoakPlayer& player() const { return player_; }

    // Where the program stands, for a failure report.
    std::string where() const {
        static const char* const names[] = {"title", "instructions", "options", "play", "box"};
        std::ostringstream out;
        out << "(screen " << names[static_cast<int>(scene_)] << ", keys waiting " << pc().keys.codes().size()
            << ", buttons " << pc().mouse.buttons() << ", pointer " << pc().mouse.x() << "," << pc().mouse.y()
            << ", frame " << last_frame_ << ")";
        return out.str();
    }

private:
    SoakPlayer player_;
    SoakFigures& figures_;
    Scene scene_ = Scene::title;
    bool in_title_ = false;
    bool in_play_ = false;
    bool box_seen_ = false;
    std::int64_t last_frame_ = -1;
    std::uint64_t last_progress_us_ = 0;
};

struct RunSetting {
    SessionConfig config;
    std::uint64_t player_seed = 0;
};

RunSetting setting_for_run(SoakRandom& random) {
    RunSetting s;
    s.config.mouse_buttons = random.chance(0.2) ? 0 : random.between(1, 3);
    // A small heap now and then: the pause must then go without its box.
    s.config.heap_bytes = random.chance(0.15) ? static_cast<std::uint32_t>(random.between(0, 4000)) : 640u * 1024u;
    s.config.wall_seconds = static_cast<std::uint32_t>(random.next());
    s.player_seed = random.next();
    return s;
}

class Soak {
public:
    explicit Soak(const SoakOptions& options) : options_(options), random_(options.seed) {}

    SoakFigures run() {
        int runs_without_a_game = 0;
        while (figures_.ticks < options_.ticks && !figures_.failed) {
            const std::int64_t games_before = figures_.games;
            one_run(setting_for_run(random_));
            runs_without_a_game = figures_.games == games_before ? runs_without_a_game + 1 : 0;
            if (runs_without_a_game >= max_runs_without_a_game && !figures_.failed) {
                fail("the program never starts a game: " + std::to_string(runs_without_a_game) +
                     " runs ended on the title screen");
            }
        }
        const PlayerCounts& c = counts_;
        figures_.keys = c.keys;
        figures_.extended_keys = c.extended_keys;
        figures_.moves = c.moves;
        figures_.presses = c.presses;
        figures_.releases = c.releases;
        figures_.ordinary_codes_sent = static_cast<int>(c.ordinary_codes.count());
        figures_.extended_codes_sent = static_cast<int>(c.extended_codes.count());
        return figures_;
    }

private:
    // One run of the program: the shell's own loop of title screen, new game
    // and ticks, played here so that the checks fall between two ticks.
    void one_run(const RunSetting& setting) {
        SoakMachine m(setting.config, setting.player_seed, figures_);
        boot_pc(m);
        ++figures_.runs;
        setting_ = setting;
        try {
            reset_program_state();
            init_graphics();
            mouse_buttons = mouse_reset();
            if (mouse_buttons != 0) mouse_show();
            while (play_one_title_and_game(m)) {}
        } catch (const QuitRequested&) {
        } catch (const SoakFault& fault) {
            fail(fault.what);
        }
        closegraph();
        figures_.frames += frame_at(m.now_us());
        accumulate(m.player().counts());
    }

    // One title screen and the game it starts. False when the run is over.
    bool play_one_title_and_game(SoakMachine& m) {
        m.enter_title();
        ++figures_.title_screens;
        if (title_screen() == -1) return false;
        m.enter_play();
        new_game();
        ++figures_.games;
        TickExpectations expect;
        expect.mouse_present = mouse_buttons != 0;
        expect.first_level = level;
        // Ten rows in one game is more than a random player manages; in half
        // the games the score is kept one row short of the next hundred, so
        // that every row wiped is a level-up with its jingle.
        const bool fast_levels = random_.chance(0.5);
        std::int32_t last_score = score;
        std::int64_t ticks_in_game = 0;
        for (;;) {
            expect.full_picture = ticks_in_game % 97 == 0;
            check_between_ticks(expect);
            count_rows(last_score);
            if (fast_levels && score % 100 != 90 && score < 30000) last_score = score = score / 100 * 100 + 90;
            if (m.pause_ended()) ++figures_.pauses;
            if (figures_.ticks >= options_.ticks) return false;
            game_tick();
            ++figures_.ticks;
            ++ticks_in_game;
            expect.after_first_tick = true;
            m.progress();
            if (quit_game == 1) break;
            if (options_.progress && figures_.ticks % 50000 == 0) options_.progress(figures_);
        }
        count_rows(last_score);
        if (box_shown()) {
            // The game-over box stays over the well; the rest must still hold.
            ++figures_.game_overs;
            expect.check_picture = false;
            ++figures_.checks;
            const std::string fault = check_tick_invariants(expect);
            if (!fault.empty()) throw SoakFault{"after the game-over box: " + fault};
        } else {
            check_between_ticks(expect);
        }
        figures_.level_ups += level - expect.first_level;
        figures_.highest_level = std::max<std::int64_t>(figures_.highest_level, level);
        return true;
    }

    void count_rows(std::int32_t& last_score) {
        if (score > last_score) figures_.rows_wiped += (score - last_score) / 10;
        last_score = score;
    }

    void check_between_ticks(const TickExpectations& expect) {
        ++figures_.checks;
        const std::string fault = check_tick_invariants(expect);
        if (!fault.empty()) throw SoakFault{"between ticks: " + fault};
    }

    void fail(const std::string& what) {
        std::ostringstream out;
        out << what << "\n"
            << "  seed " << options_.seed << ", run " << figures_.runs << " (mouse " << setting_.config.mouse_buttons
            << " buttons, heap " << setting_.config.heap_bytes << " bytes), game " << figures_.games << ", tick "
            << figures_.ticks << "\n"
            << describe_board() << "  replay: veklija-soak --seed " << options_.seed << " --ticks "
            << figures_.ticks + 1 << "\n";
        figures_.failed = true;
        figures_.failure = out.str();
    }

    void accumulate(const PlayerCounts& c) {
        counts_.keys += c.keys;
        counts_.extended_keys += c.extended_keys;
        counts_.moves += c.moves;
        counts_.presses += c.presses;
        counts_.releases += c.releases;
        counts_.ordinary_codes |= c.ordinary_codes;
        counts_.extended_codes |= c.extended_codes;
    }

    SoakOptions options_;
    SoakRandom random_;
    SoakFigures figures_;
    PlayerCounts counts_;
    RunSetting setting_;
};

}  // namespace

SoakFigures run_soak(const SoakOptions& options) { return Soak(options).run(); }
