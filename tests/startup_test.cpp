// Start-up of the real program, run as the headless runner's subprocess:
// the failure messages on standard output with exit code 1, and a normal
// run that ends when the window is closed.
#include <gtest/gtest.h>

#include "tests/support/runner_process.h"

#if __has_include("platform/stroke_font.h")
#define VEKLIJA_HAVE_FONT_DAMAGE 1
#endif

namespace {

struct StartupCase {
    const char* script;
    const char* out;
    int exit_code;
};

TEST(Startup, FailuresPrintTheirMessageAndExitOne) {
    const StartupCase cases[] = {
        {"adapter none\n", "Graphics Init Failure. This program requires VGA.\n", 1},
        {"adapter ega\n", "Graphics Init Failure. This program requires VGA.\n", 1},
        {"adapter ega\nwait 100\nkey Esc\n", "Graphics Init Failure. This program requires VGA.\n", 1},
        {"damage driver\n", "Internal error: VGA driver registration error!\n", 1},
        // Registration comes before detection.
        {"damage driver\nadapter none\n", "Internal error: VGA driver registration error!\n", 1},
    };
    for (const StartupCase& c : cases) {
        const RunnerResult r = run_runner(c.script);
        EXPECT_EQ(r.out, c.out) << c.script;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.script << r.err;
    }
}

TEST(Startup, DamagedFontsAreRefused) {
#ifndef VEKLIJA_HAVE_FONT_DAMAGE
    GTEST_SKIP() << "this build's fonts cannot be handed over damaged";
#else
    const StartupCase cases[] = {
        {"damage small\n", "Internal error: Small font registration error!\n", 1},
        {"damage triplex\n", "Internal error: Triplex font registration error!\n", 1},
    };
    for (const StartupCase& c : cases) {
        const RunnerResult r = run_runner(c.script);
        EXPECT_EQ(r.out, c.out) << c.script;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.script << r.err;
    }
#endif
}

TEST(Startup, ClosingTheWindowEndsANormalRunWithZero) {
    for (const char* script : {"wait 30\n", "mouse none\nwait 120\n", ""}) {
        const RunnerResult r = run_runner(script);
        EXPECT_EQ(r.exit_code, 0) << script << r.err;
        EXPECT_EQ(r.out, "") << script;
    }
}

}  // namespace
