// The scripted-session runner: its script language, when scripted input
// and dumps reach the program, what its shots and state files hold, and the
// runner binary's handling of bad scripts.
// Over 300 lines: the runner's language and its binary share fixtures here.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <limits>
#include <set>
#include <type_traits>
#include <vector>

#include "platform/headless/session.h"
#include "platform/pc/dos_key_codes.h"
#include "platform/pc/graphics.h"
#include "platform/script/recording_header.h"
#include "shell/state_report.h"
#include "tests/support/headless_pc.h"
#include "tests/support/json_peek.h"
#include "tests/support/png_file.h"
#include "tests/support/runner_process.h"

namespace {

using namespace std::string_literals;

// --- the script language ----------------------------------------------------

// The codes themselves, as DOS gives them: this table pins the values of
// platform/pc/dos_key_codes.h that everything else names.
struct KeyNameCase {
    const char* name;
    int code;
    bool extended;
};
std::ostream& operator<<(std::ostream& out, const KeyNameCase& c) { return out << '"' << c.name << '"'; }

class ScriptKeyName : public ::testing::TestWithParam<KeyNameCase> {};

TEST_P(ScriptKeyName, GivesItsDosCode) {
    const KeyNameCase& c = GetParam();
    const auto key = key_by_name(c.name);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->code, c.code);
    EXPECT_EQ(key->extended, c.extended);
}

INSTANTIATE_TEST_SUITE_P(CharactersAndNames, ScriptKeyName,
                         ::testing::ValuesIn(std::vector<KeyNameCase>{
                             {"a", 'a', false},       {"O", 'O', false},    {"5", '5', false},  {"?", '?', false},
                             {"Esc", 27, false},      {"Enter", 13, false}, {"Tab", 9, false},  {"Space", 32, false},
                             {"Backspace", 8, false}, {"Up", 72, true},     {"Left", 75, true}, {"Right", 77, true},
                             {"Down", 80, true},      {"Home", 71, true},   {"PgUp", 73, true}, {"End", 79, true},
                             {"PgDn", 81, true},      {"Ins", 82, true},    {"Del", 83, true},  {"F1", 59, true},
                             {"F10", 68, true},       {"esc", 27, false},   {"UP", 72, true},
                         }));

TEST(Script, UnknownKeyNamesGiveNothing) {
    for (const char* bad : {"Bogus", "F11", "", " "}) EXPECT_FALSE(key_by_name(bad).has_value()) << bad;
}

struct BadLineCase {
    std::string line;
    const char* message_part;
};
std::ostream& operator<<(std::ostream& out, const BadLineCase& c) {
    return out << '"' << c.line.substr(0, c.line.find('\0')) << '"';
}

class ScriptBadLine : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(ScriptBadLine, IsReportedWithItsNumber) {
    const BadLineCase& c = GetParam();
    const std::string script = "# a session\nkey a\n\n" + c.line + "\nwait 1\n";
    const ParsedScript parsed = parse_script(script);
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].line, 4);
    EXPECT_NE(parsed.errors[0].message.find(c.message_part), std::string::npos) << parsed.errors[0].message;
}

INSTANTIATE_TEST_SUITE_P(EachCommand, ScriptBadLine,
                         ::testing::ValuesIn(std::vector<BadLineCase>{
                             {"jump 3", "unknown command"},
                             {"wait", "usage: wait"},
                             {"wait -1", "frames"},
                             {"wait 2.5", "frames"},
                             {"key", "usage: key"},
                             {"key Bogus", "unknown key"},
                             {"key a b", "usage: key"},
                             {"type", "needs some text"},
                             {"move 10", "usage: move"},
                             {"move 10 y", "whole numbers"},
                             {"click 1 2 3", "usage: click"},
                             {"press thumb", "unknown button"},
                             {"shot", "usage: shot"},
                             {"code 256", "0..255"},
                             {"seed -4", "seed takes"},
                             {"mouse many", "mouse takes"},
                             {"adapter cga", "adapter takes"},
                             {"heap lots", "heap takes"},
                             {"damage disk", "damage takes"},
                             // The system would end a path at a NUL and write to a shorter name.
                             {"shot a.png\0.txt"s, "NUL byte"},
                             {"state \0"s, "NUL byte"},
                         }));

TEST(Script, SetUpAfterTheFirstWaitIsReported) {
    const ParsedScript late = parse_script("wait 1\nkey a\nadapter ega\nseed 3\n");
    ASSERT_EQ(late.errors.size(), 2u);
    EXPECT_EQ(late.errors[0].line, 3);
    EXPECT_EQ(late.errors[1].line, 4);
    EXPECT_NE(late.errors[0].message.find("before the first wait"), std::string::npos);
}

TEST(Script, CommandsSetUpTheMachineAndScheduleInput) {
    const ParsedScript parsed = parse_script(
        "seed 77  # set-up first\n"
        "mouse 3\nadapter ega\nheap 5000\ndamage driver\n"
        "key Up\n"
        "type a#b c\n"
        "wait 10 # frames\n"
        "click 5 6\n"
        "press right\npress\nrelease right\nrelease\n"
        "shot out/a.png\nstate s.json\r\n");
    ASSERT_TRUE(parsed.errors.empty()) << parsed.errors[0].message;
    const Script& s = parsed.script;
    EXPECT_EQ(s.config.wall_seconds, 77u);
    EXPECT_EQ(s.config.mouse_buttons, 3);
    EXPECT_EQ(s.config.adapter, Adapter::ega);
    EXPECT_EQ(s.config.heap_bytes, 5000u);
    EXPECT_EQ(s.damage, std::vector<DamagedTable>{DamagedTable::driver});
    using Kind = ScriptCommand::Kind;
    std::vector<std::pair<Kind, std::int64_t>> got;
    for (const ScriptCommand& c : s.commands)
        got.emplace_back(c.kind, c.kind == Kind::shot || c.kind == Kind::state ? 0 : c.a);
    const std::vector<std::pair<Kind, std::int64_t>> expected = {
        {Kind::extended, scan_up}, {Kind::key, 'a'},   {Kind::key, '#'}, {Kind::key, 'b'},   {Kind::key, ' '},
        {Kind::key, 'c'},          {Kind::wait, 10},   {Kind::click, 5}, {Kind::buttons, 2}, {Kind::buttons, 3},
        {Kind::buttons, 1},        {Kind::buttons, 0}, {Kind::shot, 0},  {Kind::state, 0},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(s.commands[12].path, "out/a.png");
    EXPECT_EQ(s.commands[13].path, "s.json");
    EXPECT_EQ(parse_script("mouse none\n").script.config.mouse_buttons, 0);
}

// Form feeds, vertical tabs and carriage returns are blank like spaces and
// tabs: between words, around them and as whole lines (a ^L page break, the
// CR of a CR-CR-LF file).
TEST(Script, EveryTextFileSpaceIsBlank) {
    using Kind = ScriptCommand::Kind;
    using Commands = std::vector<std::pair<Kind, std::int64_t>>;
    struct Case {
        const char* what;
        const char* text;
        Commands commands;
    };
    const Case cases[] = {
        {"form-feed line", "wait 20\n\f\nkey Esc\n", {{Kind::wait, 20}, {Kind::key, 27}}},
        {"blank lines of each kind", "\v\n\r\n\r\r\n \t\f\v\r\nwait 1\n", {{Kind::wait, 1}}},
        {"CR-CR-LF endings",
         "wait 20\r\r\nkey Esc\r\r\ntype ab\r\r\n",
         {{Kind::wait, 20}, {Kind::key, 27}, {Kind::key, 'a'}, {Kind::key, 'b'}}},
        {"words apart by form feed and vertical tab", "\fkey\fEsc\v\nmove\v3\f4\n", {{Kind::key, 27}, {Kind::move, 3}}},
        {"type after a form feed", "\ftype\fab\f\n", {{Kind::key, 'a'}, {Kind::key, 'b'}}},
        {"comment after a form feed", "wait 1\f# frames\n\f# a page\n", {{Kind::wait, 1}}},
        {"no final newline, CR at the end", "wait 2\r", {{Kind::wait, 2}}},
    };
    for (const Case& c : cases) {
        const ParsedScript parsed = parse_script(c.text);
        EXPECT_TRUE(parsed.errors.empty()) << c.what << ": " << parsed.errors[0].message;
        Commands got;
        for (const ScriptCommand& command : parsed.script.commands) got.emplace_back(command.kind, command.a);
        EXPECT_EQ(got, c.commands) << c.what;
    }
    // Blank characters are still not printable text for `type`.
    EXPECT_EQ(parse_script("type a\fb\n").errors.size(), 1u);
}

// A script can be longer than 2^31 lines (2 GiB of newlines, too big to
// parse in a test): line numbers are counted in 64 bits everywhere.
TEST(Script, LineNumbersHoldMoreThanTwoToTheThirtyOneLines) {
    static_assert(std::numeric_limits<LineNumber>::max() >= std::int64_t{1} << 62);
    static_assert(std::is_same_v<decltype(ScriptCommand::line), LineNumber>);
    static_assert(std::is_same_v<decltype(ScriptError::line), LineNumber>);
    const ParsedScript parsed = parse_script("wait 1\nkey Bogus\n");
    ASSERT_EQ(parsed.errors.size(), 1u);
    EXPECT_EQ(parsed.errors[0].line, 2);
}

// --- sessions in this process, over a small program ---------------------------

// A program that behaves like a screen of the game: it polls a key a frame
// and reacts, until the window is closed.
struct KeyLog {
    std::uint64_t time_us;
    int code;
};
std::vector<KeyLog> key_log;
std::uint64_t ended_us = 0;
std::uint64_t last_tick_us = 0;

int little_program() {
    key_log.clear();
    try {
        init_graphics();
        mouse_buttons = mouse_reset();
        if (mouse_buttons != 0) mouse_show();
        for (;;) {
            if (key_waiting()) {
                const int code = read_key();
                key_log.push_back({machine().now_us(), code});
                if (code == 'b') {
                    setfillstyle(SOLID_FILL, 6);
                    bar(100, 100, 199, 149);
                } else if (code == 'p') {
                    setpalette(6, 12);
                } else if (code == 'd') {
                    delay_ms(500);
                } else if (code == 't') {
                    tone_on(400);
                    delay_ms(100);
                    tone_on(0);
                    delay_ms(100);
                    tone_off();
                }
            }
            wait_retrace();
            last_tick_us = machine().now_us();
        }
    } catch (const QuitRequested&) {
        ended_us = machine().now_us();
    }
    closegraph();
    return 0;
}

class Session : public ::testing::Test {
protected:
    std::filesystem::path dir_;
    void SetUp() override {
        dir_ = std::filesystem::temp_directory_path() /
               ("veklija-session-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::create_directories(dir_);
    }
    void TearDown() override { std::filesystem::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }

    int run(const std::string& text, std::uint64_t limit_us = 3600000000u) {
        const ParsedScript parsed = parse_script(text);
        EXPECT_TRUE(parsed.errors.empty());
        SessionHooks hooks;
        hooks.program = little_program;
        hooks.state_members = game_state_members;
        return run_session(parsed.script, limit_us, hooks);
    }
};

TEST_F(Session, InputArrivesAtTheFirstPlatformCallAtOrAfterItsTime) {
    const std::string state = path("during_delay.json");
    EXPECT_EQ(run("wait 10\nkey a\nwait 1\nkey d\nwait 1\nkey c\nwait 1\nstate " + state + "\nwait 60\n"), 0);
    ASSERT_EQ(key_log.size(), 3u);
    EXPECT_EQ(key_log[0].time_us, frame_start_us(10));
    EXPECT_EQ(key_log[1].time_us, frame_start_us(11));
    // 'c' reached the buffer during the delay (the state dump saw it waiting)
    // and was read at the first retrace after the delay.
    const std::uint64_t delay_end = frame_start_us(11) + 500000;
    EXPECT_EQ(key_log[2].time_us, frame_start_us(frame_at(delay_end) + 1));
    const std::string json = file_text(state);
    EXPECT_EQ(json_numbers(json_value(json, "keys_waiting")), (std::vector<double>{'c'}));
    EXPECT_EQ(json_value(json, "time_ms"), "216.667");
    EXPECT_EQ(json_value(json, "frame"), "13");
    // After the last command the window closes.
    EXPECT_EQ(ended_us, frame_start_us(73));
}

// A whole 640 x 480 shot of the playfield's first frames: colour numbers,
// no pointer, and the default palette but for the backdrop entry.
void expect_full_paletted_shot(const PalettedPng& png) {
    ASSERT_EQ(png.width, 640);
    ASSERT_EQ(png.height, 480);
    EXPECT_EQ(png.bit_depth, 8);
    ASSERT_EQ(png.palette.size(), 16u);
    ASSERT_EQ(png.indices.size(), 640u * 480u);
    EXPECT_EQ(png.at(100, 100), 6);
    EXPECT_EQ(png.at(199, 149), 6);
    EXPECT_EQ(png.at(200, 149), 0);
    EXPECT_EQ(png.at(320, 240), 0);  // the pointer sits here, but is not in the shot
    for (int i = 0; i < 16; ++i) {
        if (i != 6) {
            EXPECT_EQ(png.palette[i], ega_to_rgb(default_palette[i])) << i;
        }
    }
}

TEST_F(Session, ShotHoldsColourNumbersAndThePaletteOfThatMoment) {
    const std::string before = path("before.png");
    const std::string after = path("after.png");
    EXPECT_EQ(run("wait 2\nkey b\nwait 1\nshot " + before + "\nkey p\nwait 1\nshot " + after + "\n"), 0);
    for (const std::string& file : {before, after}) {
        SCOPED_TRACE(file);
        expect_full_paletted_shot(read_paletted_png(file));
    }
    EXPECT_EQ(read_paletted_png(before).palette[6], 0xAA5500u);
    EXPECT_EQ(read_paletted_png(after).palette[6], ega_to_rgb(12));
}

TEST_F(Session, StateHoldsThePcAndTheGame) {
    const std::string file = path("state.json");
    board = {};
    board[1][11] = 4;
    score = 120;
    sound_on = 0;
    const int result = run("mouse 3\nwait 5\nkey t\nwait 30\nmove 100 50\nkey Up\nkey p\nstate " + file + "\n");
    board = {};
    score = 0;
    sound_on = 1;
    EXPECT_EQ(result, 0);
    const std::string json = file_text(file);
    EXPECT_EQ(json_value(json, "time_ms"), "583.334");  // frame starts are whole microseconds, rounded up
    EXPECT_EQ(json_value(json, "frame"), "35");
    EXPECT_EQ(json_value(json, "mouse_buttons"), "3");
    std::vector<double> palette(default_palette.begin(), default_palette.end());
    EXPECT_EQ(json_numbers(json_value(json, "palette")), palette);  // 'p' is still waiting
    EXPECT_EQ(json_value(json, "pointer"), R"({"x": 100, "y": 50, "visible": true})");
    EXPECT_EQ(json_numbers(json_value(json, "keys_waiting")), (std::vector<double>{0, scan_up, 'p'}));
    // 400 Hz at frame 5, the 0 Hz ask changes nothing, silence 200 ms later.
    EXPECT_EQ(json_numbers(json_value(json, "tones")), (std::vector<double>{83.334, 400, 283.334, 0}));
    const std::vector<double> well = json_numbers(json_value(json, "board"));
    ASSERT_EQ(well.size(), 72u);
    EXPECT_EQ(well[1 * 12 + 11], 4);
    EXPECT_EQ(json_numbers(json_value(json, "falling")).size(), 72u);
    EXPECT_EQ(json_value(json, "score"), "120");
    EXPECT_EQ(json_value(json, "sound_on"), "0");
    for (const char* name :
         {"cursor_col", "cursor_row", "shown_col", "shown_row", "level", "vek_points", "vek_per_row", "fall_delay",
          "fall_timer", "step_count", "spawn_col", "backdrop_index", "quit_game", "destroy_falling", "start_level"}) {
        EXPECT_FALSE(json_value(json, name).empty()) << name;
    }
}

TEST_F(Session, VirtualTimeLimitStopsARunThatWouldGoOn) {
    EXPECT_EQ(run("wait 600\n", 1000000), session_time_limit);
    EXPECT_GE(last_tick_us, 1000000u);
    EXPECT_LT(last_tick_us, 1000000u + frame_start_us(2));
}

TEST_F(Session, UnwritableShotStopsTheRun) {
    EXPECT_EQ(run("wait 1\nshot " + path("no/such/dir/a.png") + "\nwait 60\n"), session_output_failed);
}

// --- the runner binary ---------------------------------------------------------

TEST(RunnerBinary, BadScriptIsRefusedBeforeAnythingRuns) {
    const RunnerResult r = run_runner("adapter ega\nwait 1\nkey Nope\nwait x\n");
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_EQ(r.out, "");  // the program never started: no VGA message
    EXPECT_NE(r.err.find("script.txt:3: unknown key 'Nope'"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("script.txt:4: "), std::string::npos) << r.err;
}

TEST(RunnerBinary, BadCommandLineIsRefused) {
    struct Case {
        const char* args;
        int exit_code;
    };
    const Case cases[] = {
        {"--bogus", 2},
        {"--max-seconds nope", 2},
        {"--max-seconds 5x", 2},
        {"--max-seconds 0", 2},
        {"--max-seconds -1", 2},
        {"--max-seconds 0.0000001", 2},  // under a microsecond: it would turn the limit off
        {"--max-seconds 1e300", 2},      // past the clock's microseconds
        {"--max-seconds inf", 2},
        {"--max-seconds nan", 2},
        {"--max-seconds 5", 0},
        {"--max-seconds 1e9", 0},
        {"--max-seconds 0.000001", 3},  // one microsecond: the limit is on and stops the run
    };
    for (const Case& c : cases) {
        const RunnerResult r = run_runner("wait 1\n", c.args);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args << ": " << r.err;
        if (c.exit_code == 2) {
            EXPECT_NE(r.err.find(c.args[2] == 'b' ? "usage" : "--max-seconds takes"), std::string::npos)
                << c.args << ": " << r.err;
        }
    }
}

TEST(RunnerBinary, SaysWhatOfItsCommandLineIsWrongAndAnswersHelpAndVersion) {
    struct Case {
        const char* args;
        int exit_code;
        const char* on_stdout;  // a part of it
        const char* on_stderr;
    };
    const Case cases[] = {
        {"--help", 0, "usage: veklija-headless", ""},
        {"--version", 0, "veklija-headless 1.0\n", ""},
        {"--bogus", 2, "", "veklija-headless: unknown option '--bogus'\nusage: "},
        {"--summary --dev-log", 2, "", "veklija-headless: --dev-log needs a value\n"},
    };
    for (const Case& c : cases) {
        const RunnerResult r = run_runner("wait 1\n", RunnerCall{c.args, "", ""});
        EXPECT_EQ(r.exit_code, c.exit_code) << c.args << ": " << r.err;
        EXPECT_NE(r.out.find(c.on_stdout), std::string::npos) << c.args << ": " << r.out;
        if (*c.on_stderr != '\0') EXPECT_NE(r.err.find(c.on_stderr), std::string::npos) << c.args << ": " << r.err;
        else EXPECT_EQ(r.err, "") << c.args;
    }
    const RunnerResult two = run_runner("wait 1\n", RunnerCall{"", "script.txt other.txt", ""});
    EXPECT_EQ(two.exit_code, 2);
    EXPECT_NE(two.err.find("one script at a time"), std::string::npos) << two.err;
}

TEST(RunnerBinary, ARecordingLongerThanAnHourPlaysToItsEnd) {
    // Over an hour on the title screen, then Esc: the default limit gives
    // way to the recording's own length, and --summary tells its end.
    const std::string recording = recording_header() + "\nmouse none\nat 4000000000\ncode 27\nat 4000000001\n";
    const RunnerResult r = run_runner(recording, "--summary");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "score 0\nlevel 1\nrows 0\nlength_ms 4000000.000\n");
    // A limit given still holds.
    EXPECT_EQ(run_runner(recording, "--summary --max-seconds 3600").exit_code, 3);
}

TEST(RunnerBinary, ScriptThatCannotBeReadIsRefused) {
    struct Case {
        const char* what;
        RunnerCall call;
        const char* message;
    };
    const Case cases[] = {
        {"a directory",
         {"", "script.txt", "rm script.txt && mkdir script.txt"},
         "cannot read script.txt: it is a folder"},
        {"a directory on stdin", {"", "- <.", ""}, "cannot read -: it is a folder"},
        {"no such file", {"", "missing.txt", ""}, "cannot read missing.txt: No such file"},
    };
    for (const Case& c : cases) {
        const RunnerResult r = run_runner("wait 1\n", c.call);
        EXPECT_EQ(r.exit_code, 2) << c.what;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.what << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.what;
    }
}

// Blank lines of every kind, from a file and from standard input.
TEST(RunnerBinary, PageBreaksAndCarriageReturnsAreBlank) {
    for (const char* script_arg : {"script.txt", "- <script.txt"}) {
        for (const char* text : {"wait 20\n\f\nkey Esc\n", "wait 20\r\r\n\v\r\r\nkey Esc\r\r\n"}) {
            const RunnerResult r = run_runner(text, RunnerCall{"", script_arg, ""});
            EXPECT_EQ(r.exit_code, 0) << script_arg << ": " << r.err;
            EXPECT_EQ(r.err, "") << script_arg;
        }
    }
}

// A file-size limit stops a shot or state dump part-way: the run reports it
// (exit 2) and the path holds what it held before, a whole file (one that
// --overwrite allowed it to replace) or nothing.
TEST(RunnerBinary, FailedWriteLeavesNoPartOfAFile) {
    struct Case {
        const char* command;
        const char* path;
        bool existed;
    };
    const Case cases[] = {
        {"shot", "fresh.png", false},
        {"shot", "kept.png", true},
        {"state", "fresh.json", false},
        {"state", "kept.json", true},
    };
    for (const Case& c : cases) {
        RunnerCall call;
        call.args = c.existed ? "--overwrite" : "";  // else the file there is refused before anything runs
        // 1 block (512 or 1024 bytes, by shell) holds neither file.
        call.before = std::string(c.existed ? "printf old >" + std::string(c.path) + " && " : "") + "ulimit -f 1";
        const RunnerResult r = run_runner("wait 20\n" + std::string(c.command) + " " + c.path + "\nwait 5\n", call);
        EXPECT_EQ(r.exit_code, 2) << c.path << ": " << r.err;
        EXPECT_NE(r.err.find("cannot write "s + c.path + ": File too large"), std::string::npos)
            << c.path << ": " << r.err;
        std::set<std::string> files;
        for (const auto& entry : std::filesystem::directory_iterator(r.dir)) files.insert(entry.path().filename());
        std::set<std::string> expected = {"script.txt", "out.txt", "err.txt"};
        if (c.existed) expected.insert(c.path);
        EXPECT_EQ(files, expected) << c.path;
        if (c.existed) {
            EXPECT_EQ(file_text(r.dir + "/" + c.path), "old") << c.path;
        }
    }
}

TEST(RunnerBinary, RelativeFilesLandInTheCurrentDirectory) {
    const RunnerResult r = run_runner("shot start.png\nstate start.json\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const PalettedPng png = read_paletted_png(r.dir + "/start.png");
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.palette.size(), 16u);
    EXPECT_EQ(json_value(file_text(r.dir + "/start.json"), "time_ms"), "0.000");
    // Each written whole beside its name and renamed into place: nothing else is left.
    std::set<std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(r.dir)) files.insert(entry.path().filename());
    EXPECT_EQ(files, (std::set<std::string>{"script.txt", "out.txt", "err.txt", "start.png", "start.json"}));
}

}  // namespace

// --summary: how a session ends (the last game's score, level and rows, the
// virtual length), as the state at its end holds it.
TEST(HeadlessRunner, SummaryTellsHowTheSessionEnds) {
    const std::string play = "wait 20\nkey o\nkey l\nkey l\nkey Esc\nwait 10\nkey Enter\nwait 200\nkey Esc\nwait 60\n";
    const RunnerResult state = run_runner(play + "state s.json\n");
    ASSERT_EQ(state.exit_code, 0) << state.err;
    const std::string json = file_text(state.dir + "/s.json");
    const RunnerResult r = run_runner(play, "--summary");
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::string expected = "score " + json_value(json, "score") + "\nlevel " + json_value(json, "level") +
                                 "\nrows " + std::to_string(std::atoi(json_value(json, "score").c_str()) / 10) +
                                 "\nlength_ms ";
    ASSERT_EQ(r.out.rfind(expected, 0), 0u) << r.out;
    EXPECT_EQ(json_value(json, "level"), "3");
    // The close comes after the last wait (290 frames) at the program's next platform call.
    const double length_ms = std::atof(r.out.substr(expected.size()).c_str());
    EXPECT_GE(length_ms, 290 * 1000.0 / 60);
    EXPECT_LT(length_ms, 291 * 1000.0 / 60);
    // Without --summary, nothing on standard output.
    EXPECT_EQ(run_runner(play).out, "");
}
