// The warning a player gets before another version's recording plays (the
// header itself is held in script_reader_test.cpp).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>

#include "platform/script/recording_header.h"

namespace {

TEST(RecordingWarning, TellsAnotherVersionsRecordingAndNothingElse) {
    struct Case {
        std::string first_line;
        const char* warning_part;  // empty: no warning
    };
    const Case cases[] = {
        {recording_header(), ""},
        {"wait 30", ""},  // a script by hand
        {"# a comment", ""},
        {"# veklija 0.9 recording", "was recorded by veklija 0.9, this is 1.0"},
        {"# veklija 2.0 recording\r", "was recorded by veklija 2.0"},
    };
    // The second line ends the first one, so a header is read from text that goes on after it. The
    // case ending in a carriage return stands for a file with CRLF line ends.
    for (const Case& c : cases) {
        const std::string warning = recording_warning("r.txt", c.first_line + "\nwait 1\n");
        // An empty part needs an exact comparison: find("") succeeds at 0 in whatever string it is
        // given, so the search below would pass even on an unwanted warning.
        if (*c.warning_part == '\0') {
            EXPECT_EQ(warning, "") << c.first_line;
        } else {
            EXPECT_NE(warning.find(c.warning_part), std::string::npos) << warning;
            // rfind from position 0 can match only at the very start, so 0 means the warning
            // begins with this prefix.
            EXPECT_EQ(warning.rfind("veklija: warning: r.txt ", 0), 0u) << warning;
        }
    }
}

TEST(RecordingWarning, ReadsTheFilesFirstLine) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("veklija-warning-" + std::to_string(::getpid()) + ".txt")).string();
    // The unnamed stream closes at the end of the statement, so the text is on disk before it is
    // read. Opening the same path again below truncates it, leaving the new header first.
    std::ofstream(path) << "# veklija 0.5 recording\ntime 1.0\n";
    EXPECT_NE(recording_warning_for_file(path).find("veklija 0.5"), std::string::npos);
    std::ofstream(path) << recording_header() << "\ntime 1.0\n";
    EXPECT_EQ(recording_warning_for_file(path), "");
    std::filesystem::remove(path);
    EXPECT_EQ(recording_warning_for_file(path), "") << "a file that is not there: the reader says so";
}

TEST(RecordingWarning, APipeIsLeftToTheReaderThatPlaysIt) {
    // Its bytes come once: opened here too, the reading would wait for a
    // writer that has already gone.
    const std::string pipe =
        (std::filesystem::temp_directory_path() / ("veklija-warning-" + std::to_string(::getpid()) + ".pipe")).string();
    std::filesystem::remove(pipe);
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // Run on another thread, a blocked open can be timed instead of hanging the test.
    auto warning = std::async(std::launch::async, [&pipe] { return recording_warning_for_file(pipe); });
    const bool answered = warning.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    if (!answered) {
        // Without a writer, get() below would wait for good. Opening this end releases the reader,
        // and closing it gives end of file.
        const int writer = ::open(pipe.c_str(), O_WRONLY);  // lets the waiting open go
        ::close(writer);
    }
    EXPECT_TRUE(answered) << "the warning opened the pipe and waited for a writer";
    EXPECT_EQ(warning.get(), "");
    std::filesystem::remove(pipe);
}

}  // namespace
