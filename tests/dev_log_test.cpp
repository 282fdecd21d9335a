// The developer log: a file (--dev-log) and a line sink (the page's test
// hook) get the same lines, so the page can be held against the runner's log.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/live/dev_log.h"
#include "platform/pc/emulated_pc.h"

namespace {

// Sends the same two tones and one frame to a DevLog writing a file and to another handing lines
// to a callback, then compares both results with the expected text.
void write_some(DevLog& log, const FrameView& frame) {
    log.tone(0, 0);
    // 1193181 / 2712 is 439.9635, which the log prints with three decimals as 439.963.
    log.tone(16667, 1193181.0 / 2712);
    log.frame(33334, frame);
}

TEST(DevLog, ASinkGetsTheLinesTheFileGets) {
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(screen_width) * screen_height, 3);
    std::array<std::uint8_t, 16> palette{};
    FrameView frame{pixels.data(), &palette, 10, 20, true};

    const std::string path = ::testing::TempDir() + "dev_log_test.txt";
    {
        // The inner block destroys this log before the file is read back, so nothing is left
        // unwritten in it.
        DevLog file;
        ASSERT_TRUE(file.open(path));
        write_some(file, frame);
    }
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());

    std::vector<std::string> lines;
    DevLog sink;
    sink.open_lines([&lines](const char* line) { lines.emplace_back(line); });
    EXPECT_TRUE(sink.is_open());
    write_some(sink, frame);
    std::string joined;
    // The callback gets its lines without a line end, so one is added to match the file.
    for (const std::string& l : lines) joined += l + "\n";

    // Sixteen hex digits and the closing NUL.
    char hash[17];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(frame_hash(frame)));
    EXPECT_EQ(joined, "tone 0 0.000\ntone 16667 439.963\nframe 33334 " + std::string(hash) + "\n");
    EXPECT_EQ(text.str(), joined);

    sink.close();
    sink.tone(1, 1);
    EXPECT_EQ(lines.size(), 3u) << "a closed log writes nothing";
}

}  // namespace
