// The press that opens a screen is not also a press inside it: the real
// program, run on scripts whose click on the title's boxes is held for 1, 6
// and 30 frames, shows what the key that opens the same screen shows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/json_peek.h"
#include "tests/support/png_file.h"
#include "tests/support/runner_process.h"

namespace {

struct Seen {
    std::vector<std::uint8_t> picture;
    std::string state;
};

Seen run(const std::string& script) {
    const RunnerResult r = run_runner(script + "wait 10\nshot end.png\nstate end.json\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return {read_paletted_png(r.dir + "/end.png").indices, file_text(r.dir + "/end.json")};
}

std::string held_click(int x, int y, int frames) {
    return "move " + std::to_string(x) + " " + std::to_string(y) + "\npress\nwait " + std::to_string(frames) +
           "\nrelease\n";
}

std::string options_of(const std::string& state) {
    return json_value(state, "sound_on") + json_value(state, "destroy_falling") + json_value(state, "start_level");
}

constexpr int held_frames[] = {1, 6, 30};

TEST(OpeningPress, AClickOnTheInstructionsBoxShowsPageOne) {
    const Seen by_key = run("wait 10\nmove 300 312\nkey i\nwait 40\n");
    const Seen page_two = run("wait 10\nmove 300 312\nkey i\nwait 10\nkey x\nwait 30\n");
    ASSERT_FALSE(by_key.picture.empty());
    ASSERT_NE(by_key.picture, page_two.picture);
    for (int frames : held_frames) {
        const Seen clicked =
            run("wait 10\n" + held_click(300, 312, frames) + "wait " + std::to_string(40 - frames) + "\n");
        EXPECT_EQ(clicked.picture, by_key.picture) << "held " << frames << " frames: page 1";
        // A new click then turns to page 2.
        const Seen next = run("wait 10\n" + held_click(300, 312, frames) + "wait 10\nclick 300 200\nwait 30\n");
        EXPECT_EQ(next.picture, page_two.picture) << "held " << frames << " frames, then a click: page 2";
    }
}

TEST(OpeningPress, AClickOnTheOptionsBoxOverTheLevelIndicatorChangesNothing) {
    const Seen by_key = run("wait 10\nmove 380 337\nkey o\nwait 40\n");
    ASSERT_EQ(options_of(by_key.state), "101");
    for (int frames : held_frames) {
        const Seen clicked =
            run("wait 10\n" + held_click(380, 337, frames) + "wait " + std::to_string(40 - frames) + "\n");
        EXPECT_EQ(clicked.picture, by_key.picture) << "held " << frames << " frames";
        EXPECT_EQ(options_of(clicked.state), "101") << "held " << frames << " frames";
        // A new click on the indicator still advances the level.
        const Seen next = run("wait 10\n" + held_click(380, 337, frames) + "wait 5\nclick 380 335\nwait 30\n");
        EXPECT_EQ(options_of(next.state), "102") << "held " << frames << " frames, then a click";
    }
}

}  // namespace
