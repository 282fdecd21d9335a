// veklija-soak: plays the whole program headless with a random, careless
// player for a number of game ticks and checks after every tick what must
// always hold. Prints its figures; exits 1 with the replay line on a fault.
//
//   veklija-soak [--seed N] [--ticks N] [--quiet]

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "tools/soak/soak_driver.h"

namespace {

// Ends the process itself, so the argument loop in main needs no error path of its own. Status 2
// keeps a bad command line apart from status 1, which main returns for a fault found.
void usage() {
    std::fprintf(stderr, "usage: veklija-soak [--seed N] [--ticks N] [--quiet]\n");
    std::exit(2);
}

// Succeeds only if the whole text is one decimal number. errno is cleared first because strtoull
// sets it on overflow but never resets it, so a stale value would reject good input. The end
// pointer catches text with no digits and trailing characters such as "10k", and the '-' test is
// needed because strtoull would wrap "-5" into a huge positive value.
bool parse_number(const char* text, std::uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

void print_figures(const SoakFigures& f, double seconds) {
    std::printf("ticks               %lld\n", static_cast<long long>(f.ticks));
    std::printf("frames (all screens) %lld\n", static_cast<long long>(f.frames));
    std::printf("runs                %lld\n", static_cast<long long>(f.runs));
    std::printf("title screens       %lld\n", static_cast<long long>(f.title_screens));
    std::printf("instructions opened %lld\n", static_cast<long long>(f.instructions));
    std::printf("options opened      %lld\n", static_cast<long long>(f.options));
    std::printf("games played        %lld\n", static_cast<long long>(f.games));
    std::printf("  ended by game over %lld\n", static_cast<long long>(f.game_overs));
    std::printf("pauses (with box)   %lld\n", static_cast<long long>(f.pauses));
    std::printf("rows wiped          %lld\n", static_cast<long long>(f.rows_wiped));
    std::printf("level-ups           %lld\n", static_cast<long long>(f.level_ups));
    std::printf("highest level       %lld\n", static_cast<long long>(f.highest_level));
    std::printf("keys sent           %lld ordinary (%d of 256 codes), %lld extended (%d of 256 scan codes)\n",
                static_cast<long long>(f.keys), f.ordinary_codes_sent, static_cast<long long>(f.extended_keys),
                f.extended_codes_sent);
    std::printf("pointer             %lld moves, %lld presses, %lld releases\n", static_cast<long long>(f.moves),
                static_cast<long long>(f.presses), static_cast<long long>(f.releases));
    std::printf("invariant checks    %lld\n", static_cast<long long>(f.checks));
    // The rate is guarded against a zero duration; 1000000 ticks in 20 s print as 50000 ticks/s.
    std::printf("time taken          %.1f s (%.0f ticks/s)\n", seconds, seconds > 0 ? f.ticks / seconds : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    SoakOptions options;
    // Without --seed each start draws its own seed; it is printed below, so even an unseeded run
    // can be repeated.
    options.seed = std::random_device{}();
    options.ticks = 1000000;
    bool quiet = false;
    for (int i = 1; i < argc; ++i) {
        std::uint64_t value = 0;
        // The bound on i comes before argv[i + 1] is parsed, so a trailing "--seed" ends in
        // usage() just as a malformed number does.
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc && parse_number(argv[i + 1], value)) {
            options.seed = value;
            ++i;
        } else if (std::strcmp(argv[i], "--ticks") == 0 && i + 1 < argc && parse_number(argv[i + 1], value)) {
            options.ticks = static_cast<std::int64_t>(value);
            ++i;
        } else if (std::strcmp(argv[i], "--quiet") == 0) {
            quiet = true;
        } else {
            usage();
        }
    }
    std::printf("soak: seed %llu, %lld ticks\n", static_cast<unsigned long long>(options.seed),
                static_cast<long long>(options.ticks));
    // Flushed before the long run so that the seed is already out, even through a pipe, if the
    // process dies midway.
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
    if (!quiet) {
        // Holds elapsed by reference, which works because run_soak returns before main's locals go
        // away. Progress goes to stderr and leaves stdout to the figures.
        options.progress = [&elapsed](const SoakFigures& f) {
            std::fprintf(stderr, "  %lld ticks, %lld games, %.0f s\n", static_cast<long long>(f.ticks),
                         static_cast<long long>(f.games), elapsed());
        };
    }
    const SoakFigures figures = run_soak(options);
    print_figures(figures, elapsed());
    if (figures.failed) {
        // The failure text brings its own line breaks, the last one included.
        std::printf("FAULT: %s", figures.failure.c_str());
        return 1;
    }
    std::printf("no fault\n");
    return 0;
}
