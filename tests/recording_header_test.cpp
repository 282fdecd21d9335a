// A recording's first line: the program's version and the game's identity,
// read back, written first by the recorder, and the warning a player gets
// before another version's recording plays.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/script/recording_header.h"
#include "platform/script/script.h"
#include "platform/script/script_recorder.h"

namespace {

TEST(RecordingHeader, ReadsBackWhatIsWritten) {
    const auto header = parse_recording_header(recording_header() + "\ntime 1.0\n");
    ASSERT_TRUE(header);
    EXPECT_EQ(header->program, program_version);
    EXPECT_EQ(header->game, game_identity);
    EXPECT_FALSE(parse_recording_header("wait 3\n"));
    EXPECT_FALSE(parse_recording_header("# a comment\n" + recording_header()));  // the first line only
    // A comment to the script reader: every version reads every recording.
    EXPECT_TRUE(parse_script(recording_header() + "\nwait 1\n").errors.empty());
}

TEST(RecordingHeader, WarnsOfAnotherVersionsOrAnotherGamesRecording) {
    struct Case {
        std::string first_line;
        const char* warning_part;  // empty: no warning
    };
    const Case cases[] = {
        {recording_header(), ""},
        {"wait 30", ""},  // a script by hand
        {"# veklija-recording program=0.9 game=veklija-dos", "recorded by veklija 0.9, this is 1.0"},
        {"# veklija-recording program=2.0 game=veklija-dos\r", "recorded by veklija 2.0"},
        {"# veklija-recording game=veklija-dos", "of an unknown version"},
        {"# veklija-recording program=1.0 game=other-game", "is a recording of other-game"},
    };
    for (const Case& c : cases) {
        const std::string warning = recording_warning("r.txt", c.first_line + "\nwait 1\n");
        if (*c.warning_part == '\0') {
            EXPECT_EQ(warning, "") << c.first_line;
        } else {
            EXPECT_NE(warning.find(c.warning_part), std::string::npos) << warning;
            EXPECT_NE(warning.find("r.txt"), std::string::npos) << warning;
        }
    }
}

TEST(RecordingHeader, TheRecorderWritesItFirst) {
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("veklija-header-" + std::to_string(::getpid()) + ".txt")).string();
    {
        ScriptRecorder recorder;
        ASSERT_TRUE(recorder.open(path));
        recorder.setup(1'000'000, 3, Adapter::vga);
        recorder.finish(500'000);
    }
    std::ifstream in(path);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, recording_header());
    std::filesystem::remove(path);
}

}  // namespace
