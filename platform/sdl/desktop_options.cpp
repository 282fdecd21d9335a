/*
 * Turns the command line into a filled DesktopOptions, or into text and an exit code when the
 * program should leave at once. One table of rows drives both the parser and the option lists in
 * the help, so a new row is parsed and listed without further code. The parser walks the arguments
 * once, finds the row by name and lets it write its own field; the pairs that exclude each other
 * are checked after the walk. Nothing is printed here: the caller gets the text in its two
 * strings.
 */
#include "platform/sdl/desktop_options.h"

#include <algorithm>
#include <charconv>
#include <functional>

#include "platform/script/recording_header.h"
#include "platform/sdl/host_folders.h"

namespace {

constexpr const char* program_version = veklija_version;

// One row a command-line option: its name, the argument it takes (empty for
// none), its line in --help, and what it does to the options.
struct OptionRow {
    const char* name;
    // Being empty is also the test for "takes no argument", in the parser and in usage(); the word
    // itself shows up in errors, as in "needs FILE".
    const char* argument;
    const char* help;
    // Chooses which of the two help lists shows the row; the parser accepts the option either way.
    bool developer;
    std::function<bool(DesktopOptions&, const std::string&)> apply;  // false: bad argument
    std::string allowed = {};  // what a good argument is, for the error: "a whole number from 1 to 16"
};

// The whole text must be the number: "4x" stops before the end and fails, as do an empty text, a
// leading "+" or space, and a number too big for int. `value` is written only on success, so a
// refused argument leaves the field as it was.
bool whole_number(const std::string& text, int low, int high, int& value) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, v);
    if (error != std::errc{} || last != end || v < low || v > high) return false;
    value = v;
    return true;
}

// An option taking a whole number low..high into `field`, marked given.
OptionRow number_option(const char* name, const char* help, int low, int high, int DesktopOptions::*field,
                        bool DesktopOptions::Given::*given) {
    // The lambda outlives this call, so it copies the bounds and the member pointers. Its one
    // assignment both sets the given flag and reports the result: true for "--scale 3", false for
    // "--scale 17", which the parser then refuses.
    return {
        name,
        "N",
        help,
        false,
        [=](DesktopOptions& o, const std::string& a) { return o.given.*given = whole_number(a, low, high, o.*field); },
        "a whole number from " + std::to_string(low) + " to " + std::to_string(high)};
}

// An empty path stands for "not given" in these fields, so an empty argument such as "--record="
// has to be an error rather than be silently ignored.
bool path(std::string& field, const std::string& text) {
    if (text.empty()) return false;
    field = text;
    return true;
}

// Built on the first call and constant from then on, which lets the parser hold a pointer to a
// row.
const std::vector<OptionRow>& option_table() {
    static const std::vector<OptionRow> rows = {
        {"--fullscreen", "", "start in fullscreen", false,
         [](DesktopOptions& o, const std::string&) {
             o.fullscreen = true;
             return true;
         }},
        {"--window", "", "start in a window (the default)", false,
         [](DesktopOptions& o, const std::string&) {
             // Stores false rather than clearing the optional, so an explicit --window differs
             // from no choice at all. It shares the field with --fullscreen, and the later of the
             // two wins.
             o.fullscreen = false;
             return true;
         }},
        number_option("--scale", "the window's starting size, N times 640 x 480 (1 to 16)", 1, 16,
                      &DesktopOptions::scale, &DesktopOptions::Given::window_size),
        {"--sharp", "", "always scale smoothly from a whole multiple (sharp scaling)", false,
         [](DesktopOptions& o, const std::string&) {
             o.scaling = Scaling::sharp;
             // The assignment yields true, which doubles as the "good argument" result.
             return o.given.scaling = true;
         }},
        {"--integer", "", "always scale by whole multiples, black around the picture", false,
         [](DesktopOptions& o, const std::string&) {
             // Same field as --sharp: the last one on the command line decides.
             o.scaling = Scaling::integer;
             return o.given.scaling = true;
         }},
        number_option("--volume", "sound volume, 0 to 100 (default 100)", 0, 100, &DesktopOptions::volume,
                      &DesktopOptions::Given::volume),
        {"--no-sound", "", "open no audio device at all", false,
         [](DesktopOptions& o, const std::string&) {
             o.no_sound = true;
             return true;
         }},
        {"--config", "FILE", "read and keep the settings in FILE instead of the usual place", false,
         [](DesktopOptions& o, const std::string& a) { return path(o.config_path, a); }},
        {"--no-config", "", "neither read nor write a settings file", false,
         [](DesktopOptions& o, const std::string&) {
             o.no_config = true;
             return true;
         }},
        {"--keep-running", "", "do not freeze the game when the window loses focus", false,
         [](DesktopOptions& o, const std::string&) {
             o.keep_running = true;
             return true;
         }},
        {"--record", "FILE", "write the session to FILE as a script for veklija-headless", false,
         [](DesktopOptions& o, const std::string& a) { return path(o.record_path, a); }},
        {"--replay", "FILE", "play a recording in the window (keys below)", false,
         [](DesktopOptions& o, const std::string& a) { return path(o.replay_path, a); }},
        {"--trace-input", "FILE", "log every input event as it reaches the game", true,
         [](DesktopOptions& o, const std::string& a) { return path(o.trace_input_path, a); }},
        {"--stats", "FILE", "write the run's statistics (ticks, waits, presents) at the end", true,
         [](DesktopOptions& o, const std::string& a) { return path(o.stats_path, a); }},
        {"--dev-log", "FILE", "log the virtual time of every speaker change and a hash of every frame", true,
         [](DesktopOptions& o, const std::string& a) { return path(o.dev_log_path, a); }},
        {"--sound-check", "", "play the Game Over jingle without a window, print its timeline, exit", true,
         [](DesktopOptions& o, const std::string&) {
             o.sound_check = true;
             return true;
         }},
    };
    return rows;
}

std::string usage() {
    std::string text =
        "Usage: veklija [OPTION]...\n"
        "Veklija, a small arcade puzzle game. Destroy blocks to line up rows of one colour.\n"
        "\n"
        "Options:\n";
    auto list = [&text](bool developer) {
        for (const OptionRow& row : option_table()) {
            if (row.developer != developer) continue;
            std::string left = std::string("  ") + row.name;
            if (*row.argument != '\0') left += std::string(" ") + row.argument;
            // Help texts start at column 22, or two spaces after a longer name. "  --trace-input
            // FILE" is 20 characters and so just fits; a longer row would push only its own text
            // to the right.
            left.resize(std::max<std::size_t>(left.size() + 2, 22), ' ');
            text += left + row.help + "\n";
        }
    };
    list(false);
    // These two are not in the table, since the parser answers them itself, so their lines are
    // written out and padded by hand to the same column.
    text +=
        "  --help              show this help and exit\n"
        "  --version           show the version and exit\n"
        "\n"
        "Developer options:\n";
    list(true);
    text +=
        "\n"
        "Game controller: the d-pad or the left stick are the arrows, A Enter, B and\n"
        "Back Esc, Start Tab (pause), X 'O', Y 'I', left shoulder 'S' (sound), right\n"
        "shoulder 'L' (level), either trigger 'D' (destroying falling blocks).\n"
        "\n"
        "Keys of the window (the game never sees them):\n"
        "  Alt+Enter           fullscreen or a window\n"
        "  Ctrl+Up, Ctrl+Down  the volume up or down\n"
        "  F12                 save the picture as a PNG in the Pictures folder\n"
        "During --replay (or a recording dropped on the window):\n"
        "  Space               pause or go on\n"
        "  + and -             faster or slower (1/4x to 16x)\n"
        "  Right, Left         10 seconds on or back\n"
        "  Home                from the start again\n"
        "  Esc                 end it and the program, as on the title screen\n"
        "\n"
        "Settings last in " +
        settings_place_in_words() +
        ";\n"
        "options given here win for their run and are not saved.\n"
        "\n"
        "Exit status: 0 when the game ends or the window is closed, 1 when the\n"
        "graphics cannot start, 2 for a bad command line, a recording to replay\n"
        "that cannot be read, or a recording, log or statistics file that could\n"
        "not be written whole (said at once on standard error; the game goes on).\n";
    return text;
}

}  // namespace

OptionsOutcome parse_desktop_options(const std::vector<std::string>& args, std::string& out, std::string& err) {
    OptionsOutcome outcome;
    // Returns a copy of the outcome with exit code 2; options read before the error are still in
    // it, but the exit code tells the caller not to run.
    auto fail = [&](const std::string& message) {
        err = "veklija: " + message + "\nTry 'veklija --help' for more information.\n";
        outcome.exit_code = 2;
        return outcome;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string argument;
        bool inline_argument = false;
        // Only the first "=" splits, so "--config=a=b" names the file "a=b". A word without the
        // leading "--" stays whole.
        if (const auto eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            argument = name.substr(eq + 1);
            name.resize(eq);
            // Kept apart from the argument's text, because "--window=" has an empty argument and
            // must still be refused.
            inline_argument = true;
        }
        // Takes effect where it stands: an error before it is reported instead, and whatever
        // follows it is never looked at.
        if (name == "--help" || name == "--version") {
            if (inline_argument) return fail("option '" + name + "' takes no argument");
            out = name == "--help" ? usage() : std::string("veklija ") + program_version + "\n";
            outcome.exit_code = 0;
            return outcome;
        }
        const OptionRow* row = nullptr;
        for (const OptionRow& r : option_table())
            if (name == r.name) row = &r;
        // Quotes the word as typed, with any "=" part, not the shortened name.
        if (row == nullptr) return fail("unknown option '" + args[i] + "'");
        const bool takes_argument = *row->argument != '\0';
        if (!takes_argument && inline_argument) return fail("option '" + name + "' takes no argument");
        if (takes_argument && !inline_argument) {
            if (i + 1 >= args.size()) return fail("option '" + name + "' needs " + row->argument);
            // The next word is taken whatever it looks like, so "--config --no-config" names a
            // file "--no-config"; advancing `i` keeps the loop from reading it again as an option.
            argument = args[++i];
        }
        if (!row->apply(outcome.options, argument)) {
            const std::string wanted = row->allowed.empty() ? std::string{} : " (" + row->allowed + ")";
            return fail("bad " + std::string(row->argument) + " for '" + name + "': '" + argument + "'" + wanted);
        }
    }
    // Checked after the loop, so the order of the two options does not matter.
    if (outcome.options.no_config && !outcome.options.config_path.empty())
        return fail("--config and --no-config cannot be used together");
    if (!outcome.options.record_path.empty() && !outcome.options.replay_path.empty())
        return fail("--record and --replay cannot be used together");
    // The exit code is still unset here, which is what tells the caller to run.
    return outcome;
}
