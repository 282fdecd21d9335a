// Start-up of the real program, run as the headless runner's subprocess:
// the failure messages on standard output with exit code 1, and a normal
// run that ends when the window is closed. And the desktop program itself
// where there is no display to open a window on.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/json_peek.h"
#include "tests/support/runner_process.h"

namespace {

struct StartupCase {
    const char* script;
    const char* out;
    int exit_code;
};
std::ostream& operator<<(std::ostream& out, const StartupCase& c) { return out << '"' << c.script << '"'; }

// Each run prints exactly its message on standard output and ends with its
// exit code.
class StartupRun : public ::testing::TestWithParam<StartupCase> {};

TEST_P(StartupRun, PrintsItsMessageAndEndsWithItsExitCode) {
    const StartupCase& c = GetParam();
    const RunnerResult r = run_runner(c.script);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.exit_code, c.exit_code) << r.err;
}

constexpr const char* requires_vga = "Graphics Init Failure. This program requires VGA.\n";
constexpr const char* driver_refused = "Internal error: VGA driver registration error!\n";
constexpr const char* small_refused = "Internal error: Small font registration error!\n";
constexpr const char* triplex_refused = "Internal error: Triplex font registration error!\n";

INSTANTIATE_TEST_SUITE_P(NoVgaOrADamagedDriver, StartupRun,
                         ::testing::ValuesIn(std::vector<StartupCase>{
                             {"adapter none\n", requires_vga, 1},
                             {"adapter ega\n", requires_vga, 1},
                             {"adapter ega\nwait 100\nkey Esc\n", requires_vga, 1},
                             {"damage driver\n", driver_refused, 1},
                             // Registration comes before detection.
                             {"damage driver\nadapter none\n", driver_refused, 1},
                         }));

INSTANTIATE_TEST_SUITE_P(DamagedFonts, StartupRun,
                         ::testing::ValuesIn(std::vector<StartupCase>{
                             // The small font is registered first, and the driver before both.
                             {"damage triplex\ndamage small\n", small_refused, 1},
                             {"damage triplex\ndamage driver\n", driver_refused, 1},
                             {"damage small\n", small_refused, 1},
                             {"damage triplex\n", triplex_refused, 1},
                         }));

// Closing the window ends a normal run with 0 and no message.
INSTANTIATE_TEST_SUITE_P(ClosedWindow, StartupRun,
                         ::testing::ValuesIn(std::vector<StartupCase>{
                             {"wait 30\n", "", 0},
                             {"mouse none\nwait 120\n", "", 0},
                             {"", "", 0},
                         }));

TEST(Startup, WithoutAMouseNoPointerIsShown) {
    struct Case {
        const char* setup;
        const char* buttons;
        const char* visible;
    };
    const Case cases[] = {{"mouse none\n", "0", "false"}, {"mouse 3\n", "3", "true"}, {"", "2", "true"}};
    for (const Case& c : cases) {
        const RunnerResult r = run_runner(std::string(c.setup) + "wait 30\nstate s.json\n");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        const std::string json = file_text(r.dir + "/s.json");
        EXPECT_EQ(json_value(json, "mouse_buttons"), c.buttons) << c.setup;
        EXPECT_EQ(json_value(json_value(json, "pointer"), "visible"), c.visible) << c.setup;
        EXPECT_EQ(json_value(json, "graphics_mode"), "true") << c.setup;
    }
}

TEST(Startup, EscOnTheFirstTitleScreenEndsTheProgramAtOnce) {
    const RunnerResult r = run_runner("wait 10\nkey Esc\nwait 1\nstate s.json\n");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(r.dir + "/s.json"));  // over before the next frame
    EXPECT_NE(r.err.find("ended at 166.667 ms"), std::string::npos) << r.err;
}

TEST(Startup, WithoutADisplayTheDesktopProgramSaysWhyAndExitsOne) {
    RunnerResult r;
    std::string dir = (std::filesystem::temp_directory_path() / "veklija-nodisplay-XXXXXX").string();
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    r.dir = dir;
    // An empty runtime folder: no Wayland compositor's socket to be found
    // there; a home of its own, so that no settings of the user's are read.
    const std::string command = "cd '" + dir +
                                "' && env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "
                                "XDG_RUNTIME_DIR='" +
                                dir + "' HOME='" + dir + "' XDG_CONFIG_HOME='" + dir +
                                "/config' SDL_AUDIODRIVER=dummy '" VEKLIJA_GAME_BINARY "' >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(file_text(dir + "/out.txt"), "Graphics Init Failure. This program requires VGA.\n");
    EXPECT_EQ(file_text(dir + "/err.txt"),
              "veklija: no X11 or Wayland display (DISPLAY and WAYLAND_DISPLAY are unset or unreachable)\n");
}

}  // namespace
