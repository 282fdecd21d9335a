// The recorder's file: untouched until the session begins, then a whole
// recording in its place; one program at a time; every failed write told.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

// Runs ScriptRecorder against real files, locks and pipes, and checks what is left on disk after
// each step. The calls go prepare, start, input or time_passes, finish, close. A refusal by
// prepare comes back as false with its reason in a string, while a failure after that goes to
// stderr, which the tests capture. Tests that need the disk own a Folder, named by process and
// test so that parallel runs do not meet; it is emptied on entry and removed on exit, so names()
// shows any stray file.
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

// Opens the file afresh on each call, so it sees only what the recorder has really written, not
// lines it still holds. A missing file reads as empty text, the same as an empty one.
std::string text_of(const fs::path& p) {
    std::ostringstream text;
    text << std::ifstream(p).rdbuf();
    return text.str();
}

// The time is in microseconds: key(500, 97) is recorded as "at 500" and then "code 97".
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
    // The unnamed stream closes at the end of this statement, so the text is on disk before
    // prepare looks at it.
    std::ofstream(target) << "precious\n";
    {
        ScriptRecorder r;
        std::string problem;
        ASSERT_TRUE(r.prepare(target.string(), problem)) << problem;
        EXPECT_EQ(text_of(target), "precious\n") << "prepared, not begun";
    }  // a start-up that failed: never started
    EXPECT_EQ(text_of(target), "precious\n");
    // A temporary or lock file left beside the target would show up here as a second name.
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
    // rfind from position 0 can match only at the very start, so this asks whether the file begins
    // with the header line.
    EXPECT_EQ(begun.rfind(recording_header() + "\n", 0), 0u) << begun;
    EXPECT_EQ(begun.back(), '\n');
    r.input(key(500, 97));  // held until a second of play has passed
    EXPECT_EQ(text_of(target), begun);
    // 1,200,000 is more than a second after 500, so this key sends out both itself and the one
    // held before it.
    r.input(key(1'200'000, 98));
    const std::string flushed = text_of(target);
    EXPECT_NE(flushed.find("at 500\ncode 97\nat 1200000\ncode 98\n"), std::string::npos) << flushed;
    r.finish(1'300'000);
    r.close();
    // Only the tail after the earlier flush is compared: finish and close together add the end
    // time and nothing else.
    EXPECT_EQ(text_of(target).substr(flushed.size()), "at 1300000\n");
    EXPECT_EQ(folder.names(), std::set<std::string>{"rec.txt"}) << "no temporary file left";
}

// The title screen and the pause hold virtual time still while the player
// moves: the lines taken then are written within a second of wall time.
TEST(ScriptRecorder, LinesAreWrittenWithinASecondOfWallTimeWhileVirtualTimeStandsStill) {
    Folder folder;
    const fs::path target = folder.path / "rec.txt";
    // Declared before the recorder so that it outlives the lambda below, which reads it by
    // reference; assigning to it moves the recorder's clock without sleeping.
    std::uint64_t wall_us = 50'000'000;
    ScriptRecorder r;
    r.use_wall_clock([&] { return wall_us; });
    std::string problem;
    ASSERT_TRUE(r.prepare(target.string(), problem));
    r.start(0, 3, Adapter::vga);
    const std::string begun = text_of(target);
    EXPECT_EQ(r.flush_due_wall_us(), 0u) << "nothing held after the set-up";

    TimedInput move;
    move.kind = TimedInput::Kind::move;
    move.time_us = 300'000;
    for (int i = 0; i < 40; ++i) {
        move.a = i;
        move.b = 2 * i;
        r.input(move);  // the same virtual moment each time
        wall_us += 10'000;
    }
    // The loop has moved the wall clock to 50,400,000, but the deadline still counts from the
    // first held move, at 50,000,000. Were it to restart with each move, steady movement could put
    // off the write without end.
    EXPECT_EQ(r.flush_due_wall_us(), 50'000'000u + 1'000'000u) << "a second after the first held line";
    r.time_passes(300'000);
    r.flush_if_due();
    EXPECT_EQ(text_of(target), begun) << "not yet due";

    wall_us = 51'000'000;
    r.time_passes(300'000);  // virtual time has not moved
    const std::string written = text_of(target);
    ASSERT_NE(written, begun);
    // Moves of the same moment share one "at" line, so the second follows the first directly.
    EXPECT_NE(written.find("at 300000\nmove 0 0\nmove 1 2\n"), std::string::npos) << written;
    EXPECT_NE(written.find("move 39 78\n"), std::string::npos) << written;
    EXPECT_EQ(written.back(), '\n');
    EXPECT_EQ(r.flush_due_wall_us(), 0u);

    // The desktop asks on its own while it sleeps, with no call from the game.
    move.a = 100;
    move.b = 100;
    r.input(move);
    // With nothing held, the next line starts a new deadline: 51,000,000 plus one second.
    EXPECT_EQ(r.flush_due_wall_us(), 52'000'000u);
    wall_us = 52'000'000;
    r.flush_if_due();
    EXPECT_NE(text_of(target).find("move 100 100\n"), std::string::npos);
}

TEST(ScriptRecorder, ASecondProgramOnTheSameFileRefusesIt) {
    Folder folder;
    const std::string target = (folder.path / "shared.txt").string();
    ScriptRecorder first;
    std::string problem;
    ASSERT_TRUE(first.prepare(target, problem));
    first.start(0, 3, Adapter::vga);
    ScriptRecorder second;
    // Both recorders live in this one process, so the lock must also hold between two recorders of
    // the same program.
    EXPECT_FALSE(second.prepare(target, problem));
    EXPECT_EQ(problem, target + ": it is being recorded by another program right now");
    first.close();
    EXPECT_TRUE(second.prepare(target, problem)) << "the lock goes with the first";
}

TEST(ScriptRecorder, AFailedWriteIsToldAndRecordingStops) {
    ScriptRecorder r;
    std::string problem;
    // On Linux /dev/full can be opened but fails every write for lack of space, so prepare
    // succeeds and the first failure comes in start.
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
    // Removing first makes the new text a different file under the same name, instead of changing
    // the one the recorder has been writing.
    fs::remove(target);
    std::ofstream(target) << "someone else's\n";
    testing::internal::CaptureStderr();
    // Two seconds of play is past the one-second limit, so this single key forces a write, and the
    // replacement is noticed then.
    r.input(key(2'000'000, 97));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("rec.txt: another program replaced or removed the file"), std::string::npos) << said;
    EXPECT_EQ(text_of(target), "someone else's\n");
}

TEST(ScriptRecorder, ARecordingThatCannotBeMadeIsRefusedAtOnceAndNothingIsMade) {
    Folder folder;
    const std::string missing = (folder.path / "out" / "session.txt").string();
    ScriptRecorder r;
    std::string problem;
    EXPECT_FALSE(r.prepare(missing, problem));
    EXPECT_EQ(problem, missing + ": there is no folder " + (folder.path / "out").string());
    // A refused prepare leaves the recorder unprepared, and the same one is tried again below.
    EXPECT_FALSE(r.is_prepared());
    EXPECT_TRUE(folder.names().empty());

    // A pipe no program reads would hold the window for ever.
    const fs::path pipe = folder.path / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    EXPECT_FALSE(r.prepare(pipe.string(), problem));
    EXPECT_EQ(problem, pipe.string() + ": no program is reading from it");

    // A folder the player may not write in: said as such (root may write anywhere).
    if (::geteuid() != 0) {
        const fs::path locked = folder.path / "locked";
        fs::create_directory(locked);
        // Read and execute without write: the folder can be entered and listed, but no file can be
        // made in it.
        fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(r.prepare((locked / "r.txt").string(), problem));
        EXPECT_NE(problem.find("the folder " + locked.string() + " may not be written"), std::string::npos) << problem;
        fs::permissions(locked, fs::perms::owner_all);
    }
    EXPECT_EQ(folder.names(), (std::set<std::string>{"pipe"}));
}

TEST(ScriptRecorder, APipeWithAReaderGetsTheRecording) {
    Folder folder;
    const fs::path pipe = folder.path / "pipe";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // O_NONBLOCK lets the reading end open with no writer there yet. It must be open before
    // prepare, which refuses a pipe without a reader.
    const int reader = ::open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ScriptRecorder r;
    std::string problem;
    ASSERT_TRUE(r.prepare(pipe.string(), problem)) << problem;
    r.start(0, 3, Adapter::vga);
    r.finish(1'000'000);
    r.close();
    char got[256] = {};
    // One byte is kept back so that the zero-filled buffer stays terminated. The text waits in the
    // pipe after close because the reading end is still open.
    const ssize_t n = ::read(reader, got, sizeof got - 1);
    ::close(reader);
    ASSERT_GT(n, 0);
    EXPECT_EQ(std::string(got).rfind(recording_header() + "\n", 0), 0u) << got;
}

}  // namespace
