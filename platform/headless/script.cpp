/*
 * Turns script text into a list of commands, a machine configuration and a list of errors.
 * parse_script cuts the text into lines and feeds them in order to one Parser, which remembers
 * whether a wait has been seen and which mouse buttons are held. A line is split into words and
 * matched to a command, except that typed text is taken raw. A bad line adds an error and parsing
 * goes on, so one pass can report several mistakes.
 */
#include "platform/headless/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

namespace {

std::string lower(std::string s) {
    // tolower needs a value in the unsigned char range; most negative chars would be undefined
    // behaviour.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

struct NamedKey {
    const char* name;
    KeyCode key;
};

// With the flag false the number is a character code, with true it is a scan code, as in the code
// and scan commands below. Names are in lower case because key_by_name lowers its input before
// comparing.
constexpr NamedKey named_keys[] = {
    {"esc", {27, false}},     {"escape", {27, false}}, {"enter", {13, false}},  {"return", {13, false}},
    {"tab", {9, false}},      {"space", {32, false}},  {"backspace", {8, false}}, {"up", {72, true}},
    {"down", {80, true}},     {"left", {75, true}},    {"right", {77, true}},   {"home", {71, true}},
    {"end", {79, true}},      {"pgup", {73, true}},    {"pgdn", {81, true}},    {"ins", {82, true}},
    {"del", {83, true}},      {"f1", {59, true}},      {"f2", {60, true}},      {"f3", {61, true}},
    {"f4", {62, true}},       {"f5", {63, true}},      {"f6", {64, true}},      {"f7", {65, true}},
    {"f8", {66, true}},       {"f9", {67, true}},      {"f10", {68, true}},
};

// Accepts a number only when it takes up the whole word and lies in low..high, both included.
// from_chars skips no blanks, takes no plus sign and reports overflow, so 12x, +5, an empty word
// and a value too big for T all give nullopt.
template <typename T>
std::optional<T> number(const std::string& s, T low, T high) {
    T value{};
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < low || value > high) return std::nullopt;
    return value;
}

// Words as `>>` would read them, without pulling a stream (and its locale
// machinery) into the browser build.
constexpr const char* blanks = " \t\n\v\f\r";

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t at = line.find_first_not_of(blanks);
    while (at != std::string::npos) {
        const std::size_t end = line.find_first_of(blanks, at);
        std::string w = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        // Only a # that starts a word counts: shot a#1.png # note gives the words shot and
        // a#1.png.
        if (w[0] == '#') break;  // a comment runs to the end of the line
        out.push_back(std::move(w));
        at = end == std::string::npos ? end : line.find_first_not_of(blanks, end);
    }
    return out;
}

// One bit for each button, so that held buttons combine by OR.
std::optional<std::uint16_t> button_mask(const std::string& name) {
    const std::string n = lower(name);
    if (n == "left") return 1;
    if (n == "right") return 2;
    if (n == "middle") return 4;
    return std::nullopt;
}

class Parser {
public:
    ParsedScript result;

    void line(int number_, std::string text) {
        line_ = number_;
        // Lines are cut at the newline, so a file with CRLF endings leaves a carriage return here,
        // which type would refuse as unprintable.
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const std::size_t start = text.find_first_not_of(" \t");
        if (start == std::string::npos || text[start] == '#') return;
        const std::size_t name_end = text.find_first_of(" \t", start);
        const std::string name = text.substr(start, name_end == std::string::npos ? std::string::npos : name_end - start);
        // type gets everything after the one blank that ends its name, so inner spaces and # are
        // typed; splitting into words would lose them.
        if (name == "type") return type(name_end == std::string::npos ? "" : text.substr(name_end + 1));
        command(words(text));
    }

private:
    int line_ = 0;
    // Set by the first valid wait; set-up commands are refused from then on.
    bool waited_ = false;
    // Buttons held at this point of the script, as button_mask bits.
    std::uint16_t buttons_ = 0;

    void error(std::string message) { result.errors.push_back({line_, std::move(message)}); }
    void add(ScriptCommand c) {
        c.line = line_;
        result.script.commands.push_back(std::move(c));
    }
    void add_key(KeyCode k) {
        add({k.extended ? ScriptCommand::Kind::extended : ScriptCommand::Kind::key, 0, k.code, 0, {}});
    }

    void type(std::string text) {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
        if (text.empty()) return error("type needs some text");
        for (char c : text) {
            const auto code = static_cast<unsigned char>(c);
            // The characters before a refused one have already been added as keys.
            if (code < 32 || code > 126) return error("type takes printable characters only");
            add_key({code, false});
        }
    }

    bool args(const std::vector<std::string>& w, std::size_t low, std::size_t high, const char* usage) {
        if (w.size() - 1 < low || w.size() - 1 > high) {
            error(std::string("usage: ") + usage);
            return false;
        }
        return true;
    }

    bool setup(const std::string& name) {
        if (waited_) error(name + " is a set-up command and must come before the first wait");
        return !waited_;
    }

    void command(const std::vector<std::string>& w) {
        const std::string& name = w[0];
        HeadlessConfig& config = result.script.config;
        using Kind = ScriptCommand::Kind;
        constexpr int int_max = std::numeric_limits<int>::max();
        if (name == "wait") {
            if (!args(w, 1, 1, "wait FRAMES")) return;
            const auto n = number<std::int64_t>(w[1], 0, 60LL * 60 * 60 * 24 * 365);
            if (!n) return error("wait takes a number of frames, 0 or more");
            waited_ = true;
            add({Kind::wait, 0, *n, 0, {}});
        } else if (name == "key") {
            if (!args(w, 1, 1, "key K (a printable character or a name such as Esc, Enter, Up, F1)")) return;
            const auto k = key_by_name(w[1]);
            if (!k) return error("unknown key '" + w[1] + "'");
            add_key(*k);
        } else if (name == "code" || name == "scan") {
            if (!args(w, 1, 1, name == "code" ? "code N (0..255)" : "scan N (0..255)")) return;
            const auto n = number<int>(w[1], 0, 255);
            if (!n) return error(name + " takes a number 0..255");
            add_key({static_cast<std::uint8_t>(*n), name == "scan"});
        } else if (name == "move" || name == "click") {
            if (!args(w, 2, 2, name == "move" ? "move X Y" : "click X Y")) return;
            const auto x = number<int>(w[1], -int_max, int_max);
            const auto y = number<int>(w[2], -int_max, int_max);
            if (!x || !y) return error(name + " takes two whole numbers");
            add({name == "move" ? Kind::move : Kind::click, 0, *x, *y, {}});
            // A click leaves no button held, so after press right, click and press left the mask
            // sent is 1 and not 3.
            if (name == "click") buttons_ = 0;
        } else if (name == "press" || name == "release") {
            if (!args(w, 0, 1, "press|release [left|right|middle]")) return;
            const auto mask = w.size() == 2 ? button_mask(w[1]) : std::optional<std::uint16_t>(1);
            if (!mask) return error("unknown button '" + w[1] + "' (left, right or middle)");
            // The command carries the full set of held buttons, not the change: press left sends
            // 1, press right then sends 3, and release left leaves 2.
            buttons_ = name == "press" ? (buttons_ | *mask) : (buttons_ & ~*mask);
            add({Kind::buttons, 0, buttons_, 0, {}});
        } else if (name == "shot" || name == "state") {
            if (!args(w, 1, 1, name == "shot" ? "shot FILE.png" : "state FILE.json")) return;
            add({name == "shot" ? Kind::shot : Kind::state, 0, 0, 0, w[1]});
        } else if (name == "seed") {
            // The argument count is checked first, so a line gets one error even when both checks
            // would fail.
            if (!args(w, 1, 1, "seed N") || !setup(name)) return;
            const auto n = number<std::uint32_t>(w[1], 0, std::numeric_limits<std::uint32_t>::max());
            if (!n) return error("seed takes a number 0..4294967295");
            config.wall_seconds = *n;
        } else if (name == "mouse") {
            if (!args(w, 1, 1, "mouse none|BUTTONS") || !setup(name)) return;
            const auto n = w[1] == "none" ? std::optional<int>(0) : number<int>(w[1], 0, 16);
            if (!n) return error("mouse takes none or a number of buttons 0..16");
            config.mouse_buttons = *n;
        } else if (name == "adapter") {
            if (!args(w, 1, 1, "adapter vga|ega|none") || !setup(name)) return;
            const std::string a = lower(w[1]);
            if (a == "vga") config.adapter = Adapter::vga;
            else if (a == "ega") config.adapter = Adapter::ega;
            else if (a == "none") config.adapter = Adapter::none;
            else error("adapter takes vga, ega or none");
        } else if (name == "heap") {
            if (!args(w, 1, 1, "heap BYTES") || !setup(name)) return;
            const auto n = number<std::uint32_t>(w[1], 0, std::numeric_limits<std::uint32_t>::max());
            if (!n) return error("heap takes a number of bytes");
            config.heap_bytes = *n;
        } else if (name == "damage") {
            if (!args(w, 1, 1, "damage driver|small|triplex") || !setup(name)) return;
            // Damage lines add up, and a repeated one is appended again.
            std::vector<DamagedTable>& d = result.script.damage;
            if (w[1] == "driver") d.push_back(DamagedTable::driver);
            else if (w[1] == "small") d.push_back(DamagedTable::small_font);
            else if (w[1] == "triplex") d.push_back(DamagedTable::triplex_font);
            else error("damage takes driver, small or triplex");
        } else {
            error("unknown command '" + name + "'");
        }
    }
};

}  // namespace

// One printable character stands for itself with its case kept, so A is 65 and a is 97, while
// longer names match in either case. A lone blank gives nullopt; the space key goes by its name.
std::optional<KeyCode> key_by_name(const std::string& name) {
    if (name.size() == 1) {
        const auto c = static_cast<unsigned char>(name[0]);
        if (c > 32 && c < 127) return KeyCode{c, false};
        return std::nullopt;
    }
    const std::string n = lower(name);
    for (const NamedKey& k : named_keys) {
        if (n == k.name) return k.key;
    }
    return std::nullopt;
}

ParsedScript parse_script(const std::string& text) {
    Parser parser;
    int number = 0;
    for (std::size_t at = 0; at < text.size();) {
        // The last line may lack its newline: find then gives npos, which min turns into the end
        // of the text, and the loop stops. Empty lines are counted too, so that error numbers
        // match the file.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        parser.line(++number, text.substr(at, end - at));
        at = end + 1;
    }
    // result is a member, not a local variable, so without the move it would be copied.
    return std::move(parser.result);
}
