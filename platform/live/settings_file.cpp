/*
 * Reads settings text into a struct with a list of problems, and writes such a struct back as
 * commented text. The reader goes line by line: it strips the comment, splits at the equals sign,
 * checks the name and hands the value to apply(), whose answer decides what is reported. Window
 * width and height are judged as a pair only after the last line.
 */
#include "platform/live/settings_file.h"

#include <charconv>
#include <set>

namespace {

// The carriage return is here so that files with Windows line ends read the same; the newline is
// not, as lines are already split on it.
constexpr const char* blanks = " \t\r\f\v";

std::string trimmed(const std::string& text) {
    const std::size_t first = text.find_first_not_of(blanks);
    if (first == std::string::npos) return {};
    const std::size_t last = text.find_last_not_of(blanks);
    return text.substr(first, last - first + 1);
}

bool is_name(const std::string& name) {
    if (name.empty()) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
    return name[0] < '0' || name[0] > '9';
}

// The number must fill the whole text, so "80%" and "+80" are refused, as is one too large for an
// int. The value is written only on success, which leaves the default standing otherwise.
bool read_whole(const std::string& text, int low, int high, int& value) {
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [last, error] = std::from_chars(text.data(), end, v);
    if (error != std::errc{} || last != end || v < low || v > high) return false;
    value = v;
    return true;
}

bool read_yes_no(const std::string& text, bool& value) {
    if (text == "yes" || text == "true" || text == "on" || text == "1") value = true;
    else if (text == "no" || text == "false" || text == "off" || text == "0") value = false;
    else return false;
    return true;
}

// Sets one setting from its text; answers what it expects when the text is
// no value for it, empty when it was taken (an unknown name answers "?").
std::string apply(PlayerSettings& s, const std::string& name, const std::string& value) {
    if (name == "fullscreen") return read_yes_no(value, s.fullscreen) ? "" : "yes or no";
    // The bounds in these messages are written out by hand and must follow the constants in the
    // header.
    if (name == "window_width")
        return read_whole(value, settings_smallest_window_width, settings_largest_window_side, s.window_width)
                   ? ""
                   : "a whole number from 640 to 8192";
    if (name == "window_height")
        return read_whole(value, settings_smallest_window_height, settings_largest_window_side, s.window_height)
                   ? ""
                   : "a whole number from 480 to 8192";
    if (name == "volume") return read_whole(value, 0, 100, s.volume) ? "" : "a whole number from 0 to 100";
    if (name == "scaling") {
        if (value == "automatic") s.scaling = SettingsScaling::automatic;
        else if (value == "integer") s.scaling = SettingsScaling::integer;
        else if (value == "sharp") s.scaling = SettingsScaling::sharp;
        else return "automatic, integer or sharp";
        return "";
    }
    return "?";
}

// These words must stay the ones apply() accepts, or a written file would not read back.
const char* scaling_name(SettingsScaling s) {
    switch (s) {
    case SettingsScaling::integer: return "integer";
    case SettingsScaling::sharp: return "sharp";
    case SettingsScaling::automatic: break;
    }
    return "automatic";
}

}  // namespace

ReadSettings parse_settings(const std::string& text) {
    ReadSettings read;
    // Nothing is parsed here, so settings_named stays 0 and is_settings_file() answers false.
    if (text.size() > settings_largest_file_bytes) {
        read.problems.push_back(
            {0, "longer than " + std::to_string(settings_largest_file_bytes) + " bytes: not a settings file"});
        return read;
    }
    // A width without its height (or a bad one of the pair) is no size.
    bool width_read = false, height_read = false;
    std::set<std::string> seen;
    int number = 0;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++number;
        auto problem = [&read, number](const std::string& message) { read.problems.push_back({number, message}); };
        // Checked before the comment is cut off, so a NUL inside a comment is reported as well.
        if (line.find('\0') != std::string::npos) {
            problem("a NUL byte: not a line of text");
            continue;
        }
        // Cut before the equals sign is looked for: "volume = 50 # half" leaves 50, and no value
        // can contain a '#'.
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        line = trimmed(line);
        if (line.empty()) continue;
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            problem("'" + line + "' is not 'name = value'");
            continue;
        }
        const std::string name = trimmed(line.substr(0, equals));
        // Only the first equals sign splits the line; a later one belongs to the value.
        const std::string value = trimmed(line.substr(equals + 1));
        if (!is_name(name)) {
            problem(name.empty() ? "no name before '='" : "'" + name + "' is not a setting's name");
            continue;
        }
        if (value.empty()) {
            problem("no value for " + name);
            continue;
        }
        // The name is recorded before its value is judged, so a bad first line still blocks a good
        // second one: "volume = loud" and then "volume = 50" leave 100 and two problems. A line
        // with no value never gets this far and does not count.
        if (!seen.insert(name).second) {
            problem(name + " is set twice; the first one is kept");
            continue;
        }
        const std::string expected = apply(read.settings, name, value);
        // A bad value counts too, since the line still names a known setting.
        if (expected != "?") ++read.settings_named;
        if (expected == "?") problem("unknown setting " + name);
        else if (!expected.empty()) problem("bad value for " + name + ": '" + value + "' (expected " + expected + ")");
        else if (name == "window_width") width_read = true;
        else if (name == "window_height") height_read = true;
    }
    // These flags are set by good values only, so a width beside a height that was refused is
    // reported here as well as on the height's own line.
    if (width_read != height_read) {
        read.problems.push_back(
            {0, width_read ? "window_width without window_height" : "window_height without window_width"});
    }
    // Takes back the half that was read: a width of 800 without a good height ends as 0 x 0, the
    // window's own starting size.
    if (!width_read || !height_read) {
        read.settings.window_width = 0;
        read.settings.window_height = 0;
    }
    return read;
}

std::string format_settings(const PlayerSettings& s) {
    std::string text =
        "# Veklija's settings: the window and the sound, kept between runs.\n"
        "# The program writes this file when you change something in its window\n"
        "# (Alt+Enter, resizing, Ctrl+Up and Ctrl+Down for the volume); you may edit\n"
        "# it too. Options on the command line win for their run and are not saved.\n"
        "\n"
        "# yes or no\n"
        "fullscreen = " +
        std::string(s.fullscreen ? "yes" : "no") + "\n";
    text += "\n# The window's size in pixels (640 x 480 and up); leave both out for the usual start\n";
    // With either side at 0 neither line is written, and reading the file back gives 0 x 0 without
    // a problem.
    if (s.window_width > 0 && s.window_height > 0) {
        text += "window_width = " + std::to_string(s.window_width) + "\n";
        text += "window_height = " + std::to_string(s.window_height) + "\n";
    }
    text += "\n# 0 to 100\nvolume = " + std::to_string(s.volume) + "\n";
    text += "\n# automatic, integer (whole multiples, black around) or sharp\nscaling = " +
            std::string(scaling_name(s.scaling)) + "\n";
    return text;
}
