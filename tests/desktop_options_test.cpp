// The desktop machine's command line: what each option sets, and what a bad
// command line says and returns.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdl/desktop_options.h"

namespace {

// Hands argument lists straight to parse_desktop_options, with no process started, and compares
// the returned outcome and the two texts it fills. parse() is the one way in: it copies those
// texts out only where a test asked for them. Help and version give exit code 0 and a refused
// command line gives 2 with one message. The refusals are rows of a table run through one
// parameterised test, so another bad command line needs only another row.
OptionsOutcome parse(const std::vector<std::string>& args, std::string* out = nullptr, std::string* err = nullptr) {
    // Fresh for each call, so a test that reuses its strings, as the help test does, sees the last
    // call's text alone.
    std::string o, e;
    OptionsOutcome outcome = parse_desktop_options(args, o, e);
    if (out != nullptr) *out = o;
    if (err != nullptr) *err = e;
    return outcome;
}

TEST(DesktopOptions, NoArgumentsRunWithTheDefaults) {
    const OptionsOutcome r = parse({});
    EXPECT_FALSE(r.exit_code);
    EXPECT_FALSE(r.options.fullscreen);
    // 0 lies outside the 1 to 16 that --scale accepts, so no command line can ask for it.
    EXPECT_EQ(r.options.scale, 0);
    EXPECT_EQ(r.options.volume, 100);
    EXPECT_FALSE(r.options.no_sound);
    EXPECT_FALSE(r.options.keep_running);
    EXPECT_TRUE(r.options.record_path.empty());
    EXPECT_FALSE(r.options.sound_check);
}

TEST(DesktopOptions, EachOptionSetsItsField) {
    // Both spellings of a value are mixed here: as the next argument (--scale 3) and after an
    // equals sign (--volume=40). --replay is tried on its own below because it is refused together
    // with --record.
    const OptionsOutcome r =
        parse({"--fullscreen", "--scale", "3", "--sharp", "--volume=40", "--no-sound", "--keep-running", "--record",
               "a.txt", "--trace-input", "t", "--stats=s", "--dev-log", "d", "--sound-check"});
    ASSERT_FALSE(r.exit_code);
    EXPECT_EQ(r.options.fullscreen, true);
    EXPECT_EQ(r.options.scale, 3);
    EXPECT_EQ(r.options.scaling, Scaling::sharp);
    EXPECT_EQ(r.options.volume, 40);
    EXPECT_TRUE(r.options.no_sound);
    EXPECT_TRUE(r.options.keep_running);
    EXPECT_EQ(r.options.record_path, "a.txt");
    EXPECT_EQ(r.options.trace_input_path, "t");
    EXPECT_EQ(r.options.stats_path, "s");
    EXPECT_EQ(r.options.dev_log_path, "d");
    EXPECT_TRUE(r.options.sound_check);
    EXPECT_EQ(parse({"--fullscreen", "--window"}).options.fullscreen, false);  // the last one wins
    EXPECT_EQ(parse({"--integer"}).options.scaling, Scaling::integer);
    EXPECT_EQ(parse({"--replay", "r.txt"}).options.replay_path, "r.txt");
    EXPECT_EQ(parse({"--config", "my.conf"}).options.config_path, "my.conf");
    EXPECT_TRUE(parse({"--no-config"}).options.no_config);
}

TEST(DesktopOptions, SaysWhatTheCommandLineSetItself) {
    // What it set wins over the settings file for the run and is not saved.
    const OptionsOutcome none = parse({});
    EXPECT_FALSE(none.options.given.window_size || none.options.given.volume || none.options.given.scaling);
    EXPECT_FALSE(none.options.fullscreen);
    const OptionsOutcome all = parse({"--scale", "2", "--volume", "100", "--integer", "--window"});
    // --scale is what marks window_size as given.
    EXPECT_TRUE(all.options.given.window_size);
    EXPECT_TRUE(all.options.given.volume);  // even at the default value
    EXPECT_TRUE(all.options.given.scaling);
    EXPECT_EQ(all.options.fullscreen, false);
}

TEST(DesktopOptions, HelpAndVersionPrintAndExitZero) {
    std::string out, err;
    EXPECT_EQ(parse({"--help"}, &out, &err).exit_code, 0);
    EXPECT_NE(out.find("Usage: veklija"), std::string::npos);
    EXPECT_NE(out.find("Developer options:"), std::string::npos);
    // A --record missing from the help fails here too: find then gives npos, the largest value.
    EXPECT_LT(out.find("--record"), out.find("Developer options:"));
    EXPECT_GT(out.find("--sound-check"), out.find("Developer options:"));
#ifdef _WIN32
    EXPECT_NE(out.find("Settings last in %APPDATA%\\Veklija\\veklija.conf;"), std::string::npos) << out;
    EXPECT_EQ(out.find("XDG"), std::string::npos) << "no Linux folder on Windows";
#else
    EXPECT_NE(out.find("Settings last in $XDG_CONFIG_HOME/veklija/veklija.conf"), std::string::npos) << out;
#endif
    EXPECT_TRUE(err.empty());
    // A valid option before --version neither stops it nor adds to its output.
    EXPECT_EQ(parse({"--volume", "5", "--version"}, &out, &err).exit_code, 0);
    EXPECT_EQ(out, "veklija 1.0\n");
}

struct BadCommandLine {
    std::vector<std::string> args;
    // Only a piece of the message, found anywhere in it; the opening and the --help hint are
    // checked for every row.
    const char* says;
};

class DesktopOptionsRejects : public testing::TestWithParam<BadCommandLine> {};

TEST_P(DesktopOptionsRejects, WithOneLineOnStandardErrorAndExitTwo) {
    std::string out, err;
    const OptionsOutcome r = parse(GetParam().args, &out, &err);
    EXPECT_EQ(r.exit_code, 2);
    EXPECT_TRUE(out.empty());
    // rfind from position 0 can match only at the very start, so this asks whether the message
    // begins with the program's name.
    EXPECT_EQ(err.rfind("veklija: ", 0), 0u) << err;
    EXPECT_NE(err.find(GetParam().says), std::string::npos) << err;
    EXPECT_NE(err.find("--help"), std::string::npos);
}

// The number rows sit just outside the ranges: 0 and 17 for a scale of 1 to 16, -1 and 101 for a
// volume of 0 to 100. "2x" would pass a reader that stops at the first character that is no digit.
// An empty FILE is a bad value, while an absent one is a missing value, so the two have different
// messages.
INSTANTIATE_TEST_SUITE_P(
    Cases, DesktopOptionsRejects,
    testing::Values(BadCommandLine{{"--frobnicate"}, "unknown option '--frobnicate'"},
                    BadCommandLine{{"level3"}, "unknown option 'level3'"}, BadCommandLine{{"--scale"}, "needs N"},
                    // A number's error names the numbers it takes.
                    BadCommandLine{{"--scale", "0"}, "bad N for '--scale': '0' (a whole number from 1 to 16)"},
                    BadCommandLine{{"--scale", "2x"}, "bad N for '--scale': '2x' (a whole number from 1 to 16)"},
                    BadCommandLine{{"--scale=17"}, "bad N for '--scale': '17' (a whole number from 1 to 16)"},
                    BadCommandLine{{"--volume", "101"}, "bad N for '--volume': '101' (a whole number from 0 to 100)"},
                    BadCommandLine{{"--volume", "-1"}, "bad N for '--volume': '-1' (a whole number from 0 to 100)"},
                    BadCommandLine{{"--record", ""}, "bad FILE"}, BadCommandLine{{"--record"}, "needs FILE"},
                    BadCommandLine{{"--no-sound=yes"}, "takes no argument"},
                    BadCommandLine{{"--help=me"}, "takes no argument"},
                    BadCommandLine{{"--record", "a", "--replay", "b"}, "cannot be used together"},
                    BadCommandLine{{"--config", ""}, "bad FILE"},
                    BadCommandLine{{"--config", "a", "--no-config"}, "cannot be used together"}));

}  // namespace
