// A click pressed and released within one frame (a macro tool, a remote
// desktop, `xdotool click`) acts as a click a player holds for two frames:
// the real program is run on both and on no click at all.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/json_peek.h"
#include "tests/support/png_file.h"
#include "tests/support/runner_process.h"

namespace {

enum class Click { none, held, instant };

// `script` holds "CLICK x y" lines; each becomes the kind of click asked for,
// all three taking the same two frames.
std::string with_clicks(std::string script, Click kind) {
    std::string out;
    std::size_t at = 0;
    while (at < script.size()) {
        std::size_t end = script.find('\n', at);
        if (end == std::string::npos) end = script.size();
        const std::string line = script.substr(at, end - at);
        at = end + 1;
        if (line.rfind("CLICK ", 0) != 0) {
            out += line + "\n";
            continue;
        }
        const std::string where = line.substr(6);
        switch (kind) {
        case Click::none: out += "move " + where + "\nwait 2\n"; break;
        case Click::held: out += "click " + where + "\n"; break;
        case Click::instant: out += "move " + where + "\npress\nrelease\nwait 2\n"; break;
        }
    }
    return out;
}

struct Outcome {
    RunnerResult result;
    std::vector<std::uint8_t> shot() const { return read_paletted_png(result.dir + "/end.png").indices; }
    std::string state() const { return file_text(result.dir + "/end.json"); }
};

Outcome run(const std::string& script, Click kind) {
    Outcome o{run_runner(with_clicks(script, kind))};
    EXPECT_EQ(o.result.exit_code, 0) << o.result.err;
    return o;
}

std::string options_of(const std::string& state) {
    return "sound " + json_value(state, "sound_on") + ", destroy falling " + json_value(state, "destroy_falling") +
           ", level " + json_value(state, "start_level");
}

struct Case {
    const char* what;
    const char* script;
    // What the instant clicks must match; nullptr: the same clicks held.
    const char* same_as = nullptr;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.what; }

class QuickClicks : public testing::TestWithParam<Case> {};

TEST_P(QuickClicks, AClickWithinOneFrameActs) {
    const std::string script = std::string(GetParam().script) + "wait 10\nshot end.png\nstate end.json\n";
    const Outcome none = run(script, Click::none);
    const Outcome held =
        GetParam().same_as == nullptr
            ? run(script, Click::held)
            : run(std::string(GetParam().same_as) + "wait 10\nshot end.png\nstate end.json\n", Click::none);
    const Outcome instant = run(script, Click::instant);
    ASSERT_FALSE(instant.shot().empty());
    EXPECT_EQ(instant.shot(), held.shot());
    EXPECT_NE(instant.shot(), none.shot()) << "the clicks did nothing";
    EXPECT_EQ(options_of(instant.state()), options_of(held.state()));
    EXPECT_EQ(json_value(instant.state(), "keys_waiting"), json_value(held.state(), "keys_waiting"));
}

const Case cases[] = {
    // Held or not, the click that opens the pages shows page 1, as I does.
    {"InstructionsBox", "wait 10\nCLICK 300 312\n"},
    {"InstructionsBoxAsByI", "wait 10\nCLICK 300 312\n", "wait 10\nmove 300 312\nkey i\nwait 2\n"},
    {"OptionsBox", "wait 10\nCLICK 300 337\n"},
    // Sound off, falling blocks destroyable, level 2; a key closes the dialog.
    {"OptionsIndicators",
     "wait 10\nCLICK 300 337\nwait 10\nCLICK 380 255\nwait 5\nCLICK 380 295\nwait 5\nCLICK 380 335\n"
     "wait 5\nkey q\n"},
    {"ElsewhereStartsAGame", "wait 10\nCLICK 300 150\n"},
};

INSTANTIATE_TEST_SUITE_P(Session, QuickClicks, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.what); });

TEST(QuickClicksOnOptions, TheDialogTakesEveryInstantClick) {
    const Outcome o =
        run("wait 10\nCLICK 300 337\nwait 10\nCLICK 380 255\nwait 5\nCLICK 380 295\nwait 5\n"
            "CLICK 380 335\nwait 5\nCLICK 380 335\nwait 5\nkey q\nwait 10\nstate end.json\n",
            Click::instant);
    EXPECT_EQ(options_of(o.state()), "sound 0, destroy falling 1, level 3");
}

}  // namespace
