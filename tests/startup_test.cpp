// Start-up of the real program, run as the headless runner's subprocess:
// the failure messages on standard output with exit code 1, and a normal
// run that ends when the window is closed.
#include <gtest/gtest.h>

#include "tests/support/runner_process.h"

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
    const StartupCase cases[] = {
        // The small font is registered first, and the driver before both.
        {"damage triplex\ndamage small\n", "Internal error: Small font registration error!\n", 1},
        {"damage triplex\ndamage driver\n", "Internal error: VGA driver registration error!\n", 1},
        {"damage small\n", "Internal error: Small font registration error!\n", 1},
        {"damage triplex\n", "Internal error: Triplex font registration error!\n", 1},
    };
    for (const StartupCase& c : cases) {
        const RunnerResult r = run_runner(c.script);
        EXPECT_EQ(r.out, c.out) << c.script;
        EXPECT_EQ(r.exit_code, c.exit_code) << c.script << r.err;
    }
}

TEST(Startup, ClosingTheWindowEndsANormalRunWithZero) {
    for (const char* script : {"wait 30\n", "mouse none\nwait 120\n", ""}) {
        const RunnerResult r = run_runner(script);
        EXPECT_EQ(r.exit_code, 0) << script << r.err;
        EXPECT_EQ(r.out, "") << script;
    }
}

}  // namespace
