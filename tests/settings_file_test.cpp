// The lasting settings file: which lines are read, which are reported (with
// their number) and fall back to the default, and that what is written reads
// back as it was.
#include <gtest/gtest.h>

#include <string>

#include "platform/live/settings_file.h"

namespace {

// Feeds text straight to parse_settings, without touching a file on disk, and compares both halves
// of the answer: the settings and the list of problems. A table of short texts covers the single
// rules, each row becoming a test of its own. The separate tests after it cover what a row cannot
// hold: an embedded NUL byte, several bad lines at once, an oversized text, and the round trip
// through format_settings.
struct LineCase {
    const char* text;
    int problem_line;     // 0: no problem expected
    const char* message;  // a part of the problem's message
    PlayerSettings expected;
};

// Starts from the defaults and applies one change, so a row names only what differs from them. The
// parameter is a plain function pointer, so the lambdas passed in cannot capture anything.
PlayerSettings with(void (*change)(PlayerSettings&)) {
    PlayerSettings s;
    change(s);
    return s;
}

const LineCase line_cases[] = {
    // Good lines.
    {"", 0, "", {}},
    {"\n\n   \n\t\n", 0, "", {}},
    {"# only a comment\n", 0, "", {}},
    {"fullscreen = yes\n", 0, "", with([](PlayerSettings& s) { s.fullscreen = true; })},
    {"fullscreen=true", 0, "", with([](PlayerSettings& s) { s.fullscreen = true; })},
    {"  fullscreen   =   on  # the big picture\r\n", 0, "", with([](PlayerSettings& s) { s.fullscreen = true; })},
    {"fullscreen = no\n", 0, "", {}},
    {"volume = 0\n", 0, "", with([](PlayerSettings& s) { s.volume = 0; })},
    {"volume = 100\n", 0, "", {}},
    {"window_width = 1000\nwindow_height = 700\n", 0, "", with([](PlayerSettings& s) {
         // The size counts only as a pair. Both halves are given here, while a width alone, as in
         // the last row, leaves the default size.
         s.window_width = 1000;
         s.window_height = 700;
     })},
    {"window_height = 480\nwindow_width = 8192\n", 0, "", with([](PlayerSettings& s) {
         // Both values sit on their limits, 480 the smallest height and 8192 the largest width,
         // and the height comes first to show that the order of the lines does not matter.
         s.window_width = 8192;
         s.window_height = 480;
     })},
    {"scaling = sharp\n", 0, "", with([](PlayerSettings& s) { s.scaling = SettingsScaling::sharp; })},
    {"scaling = integer\n", 0, "", with([](PlayerSettings& s) { s.scaling = SettingsScaling::integer; })},
    // Bad lines: reported with their number, the default kept.
    {"fullscreen yes\n", 1, "is not 'name = value'", {}},
    {"volume = 50\n= 3\n", 2, "no name before '='", with([](PlayerSettings& s) { s.volume = 50; })},
    {"Volume = 50\n", 1, "not a setting's name", {}},
    {"vol ume = 50\n", 1, "not a setting's name", {}},
    {"volume =\n", 1, "no value for volume", {}},
    {"volume = # none\n", 1, "no value for volume", {}},
    {"\n\nvolume = loud\n", 3, "bad value for volume: 'loud'", {}},
    {"volume = 101\n", 1, "from 0 to 100", {}},
    {"volume = -1\n", 1, "from 0 to 100", {}},
    {"volume = 50%\n", 1, "bad value for volume", {}},
    {"volume = 99999999999999999999\n", 1, "bad value for volume", {}},
    {"fullscreen = maybe\n", 1, "yes or no", {}},
    {"scaling = blurry\n", 1, "automatic, integer or sharp", {}},
    {"colour = red\n", 1, "unknown setting colour", {}},
    {"volume = 30\nvolume = 70\n", 2, "set twice", with([](PlayerSettings& s) { s.volume = 30; })},
    {"window_width = 639\nwindow_height = 480\n", 1, "from 640 to 8192", {}},  // and no size at all
    {"window_width = 1000\nwindow_height = 100000\n", 2, "from 480 to 8192", {}},
    {"window_width = 1000\n", 0, "window_width without window_height", {}},
};

class SettingsLines : public ::testing::TestWithParam<LineCase> {};

TEST_P(SettingsLines, ReadsOrReportsTheLine) {
    const LineCase& c = GetParam();
    const ReadSettings read = parse_settings(c.text);
    EXPECT_EQ(read.settings, c.expected) << c.text;
    // An empty message marks a row that must read without problems. The text after << is evaluated
    // only when the check fails, so front() is never called on an empty list.
    if (*c.message == '\0') {
        EXPECT_TRUE(read.problems.empty()) << c.text << ": " << read.problems.front().message;
        return;
    }
    // This has to be an ASSERT: it leaves the test when there are no problems, before problems[0]
    // is read.
    ASSERT_FALSE(read.problems.empty()) << c.text;
    EXPECT_EQ(read.problems[0].line, c.problem_line) << c.text;
    EXPECT_NE(read.problems[0].message.find(c.message), std::string::npos) << read.problems[0].message;
    // A bad half of the window's size makes a second problem: the other half alone.
    EXPECT_LE(read.problems.size(), 2u) << c.text;
}

INSTANTIATE_TEST_SUITE_P(Table, SettingsLines, ::testing::ValuesIn(line_cases));

TEST(SettingsFile, ANulByteIsALineProblemNotTheEndOfTheFile) {
    // The length must be given, or the string would end at the NUL after 16 bytes. It is the sum
    // of the three lines, 12 + 18 + 17 = 47, and has to be recounted if the text changes.
    const ReadSettings read = parse_settings(std::string("volume = 40\nfull\0screen = yes\nfullscreen = yes\n", 47));
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].line, 2);
    EXPECT_EQ(read.settings.volume, 40);
    EXPECT_TRUE(read.settings.fullscreen);
}

TEST(SettingsFile, EveryBadLineIsReportedAndTheGoodOnesStillRead) {
    const ReadSettings read = parse_settings("fullscreen = yes\nvolume = x\nsize 3\nscaling = sharp\n");
    ASSERT_EQ(read.problems.size(), 2u);
    EXPECT_EQ(read.problems[0].line, 2);
    EXPECT_EQ(read.problems[1].line, 3);
    EXPECT_TRUE(read.settings.fullscreen);
    EXPECT_EQ(read.settings.volume, 100);
    EXPECT_EQ(read.settings.scaling, SettingsScaling::sharp);
}

TEST(SettingsFile, AFileFarTooLongIsNoSettingsFile) {
    // Blank lines are no problem in themselves, so the single problem reported can only come from
    // the length, one byte over the limit. Its line is 0 because it concerns the whole text.
    const std::string text(settings_largest_file_bytes + 1, '\n');
    const ReadSettings read = parse_settings(text);
    ASSERT_EQ(read.problems.size(), 1u);
    EXPECT_EQ(read.problems[0].line, 0);
    EXPECT_EQ(read.settings, PlayerSettings{});
}

TEST(SettingsFile, WhatIsWrittenReadsBackTheSame) {
    PlayerSettings s;
    EXPECT_EQ(parse_settings(format_settings(s)).settings, s);
    EXPECT_TRUE(parse_settings(format_settings(s)).problems.empty());
    // Every value set from here on differs from its default, so a setting that was not written, or
    // not read back, would show up in the comparison.
    s.fullscreen = true;
    s.window_width = 1500;
    s.window_height = 700;
    s.volume = 35;
    s.scaling = SettingsScaling::integer;
    const ReadSettings read = parse_settings(format_settings(s));
    EXPECT_TRUE(read.problems.empty());
    EXPECT_EQ(read.settings, s);
}

}  // namespace
