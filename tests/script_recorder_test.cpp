// The recorder's file: untouched until the session begins, then a whole
// recording in its place; one program at a time; every failed write told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "platform/live/output_failure.h"
#include "platform/script/recording_header.h"
#include "platform/script/script_recorder.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
    fs::path path;
    Folder() {
        path = fs::path(testing::TempDir()) / ("recorder-" + std::to_string(::getpid()) + "-" +
                                               testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~Folder() { fs::remove_all(path); }
    std::set<std::string> names() const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(path)) out.insert(e.path().filename().string());
        return out;
    }
};

std::string text_of(const fs::path& p) {
    std::ostringstream text;
    text << std::ifstream(p).rdbuf();
    return text.str();
}

TimedInput key(std::uint64_t t, int code) {
    TimedInput e;
    e.time_us = t;
    e.kind = TimedInput::Kind::key;
    e.a = code;
    return e;
}

TEST(ScriptRecorder, TouchesNothingUntilTheSessionBegins) {
    Folder folder;
    const fs::path target = folder.path / "keep.txt";
    std::ofstream(target) << "precious\n";
    {
        ScriptRecorder r;
        std::string problem;
        ASSERT_TRUE(r.prepare(target.string(), problem)) << problem;
        EXPECT_EQ(text_of(target), "precious\n") << "prepared, not begun";
    }  // a start-up that failed: never started
    EXPECT_EQ(text_of(target), "precious\n");
    EXPECT_EQ(folder.names(), std::set<std::string>{"keep.txt"});
}

TEST(ScriptRecorder, TheFileTakesItsPlaceAtTheFirstFlushInWholeLines) {
    Folder folder;
    const fs::path target = folder.path / "rec.txt";
    std::ofstream(target) << "an older recording\n";
    ScriptRecorder r;
    std::string problem;
    ASSERT_TRUE(r.prepare(target.string(), problem));
    r.start(1000000, 3, Adapter::vga);
    const std::string begun = text_of(target);
    EXPECT_EQ(begun.rfind(recording_header() + "\n", 0), 0u) << begun;
    EXPECT_EQ(begun.back(), '\n');
    r.input(key(500, 97));  // held until a second of play has passed
    EXPECT_EQ(text_of(target), begun);
    r.input(key(1'200'000, 98));
    const std::string flushed = text_of(target);
    EXPECT_NE(flushed.find("at 500\ncode 97\nat 1200000\ncode 98\n"), std::string::npos) << flushed;
    r.finish(1'300'000);
    r.close();
    EXPECT_EQ(text_of(target).substr(flushed.size()), "at 1300000\n");
    EXPECT_EQ(folder.names(), std::set<std::string>{"rec.txt"}) << "no temporary file left";
}

TEST(ScriptRecorder, ASecondProgramOnTheSameFileRefusesIt) {
    Folder folder;
    const std::string target = (folder.path / "shared.txt").string();
    ScriptRecorder first;
    std::string problem;
    ASSERT_TRUE(first.prepare(target, problem));
    first.start(0, 3, Adapter::vga);
    ScriptRecorder second;
    EXPECT_FALSE(second.prepare(target, problem));
    EXPECT_EQ(problem, target + " is being recorded by another program right now");
    first.close();
    EXPECT_TRUE(second.prepare(target, problem)) << "the lock goes with the first";
}

TEST(ScriptRecorder, AFailedWriteIsToldAndRecordingStops) {
    ScriptRecorder r;
    std::string problem;
    ASSERT_TRUE(r.prepare("/dev/full", problem));
    testing::internal::CaptureStderr();
    r.start(0, 3, Adapter::vga);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("cannot write the recording /dev/full: No space left on device; it is incomplete"),
              std::string::npos)
        << said;
    EXPECT_FALSE(r.is_started());
    EXPECT_TRUE(output_failed());
    EXPECT_EQ(exit_code_after_outputs(0), output_incomplete_exit);
    EXPECT_EQ(exit_code_after_outputs(1), 1) << "a start-up failure keeps its own code";
}

TEST(ScriptRecorder, AFileReplacedMeanwhileIsSaid) {
    Folder folder;
    const fs::path target = folder.path / "rec.txt";
    ScriptRecorder r;
    std::string problem;
    ASSERT_TRUE(r.prepare(target.string(), problem));
    r.start(0, 3, Adapter::vga);
    fs::remove(target);
    std::ofstream(target) << "someone else's\n";
    testing::internal::CaptureStderr();
    r.input(key(2'000'000, 97));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("rec.txt: another program replaced or removed the file"), std::string::npos) << said;
    EXPECT_EQ(text_of(target), "someone else's\n");
}

}  // namespace
