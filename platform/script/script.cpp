/*
 * Turns script text into numbered commands, a session set-up and a list of errors. Each line is
 * split into words and handled by its first word; typed text is cut from the raw line instead, so
 * its inner spaces survive. A bad line is recorded and parsing goes on, so one pass can report
 * several mistakes. The parser carries a time cursor, a button mask and a flag that ends the
 * set-up phase from line to line, so lines must arrive in script order.
 */
#include "platform/script/script.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "platform/pc/dos_key_codes.h"
#include "platform/pc/virtual_clock.h"
#include "platform/script/script_reader.h"

namespace {

std::string lower(std::string s) {
    // tolower is undefined for negative values, so bytes above 127 must pass through unsigned
    // char.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// The whole word must be a number within low..high: "12x", "+5" and an empty word all give
// nothing, as does a value too large for T. An unsigned T refuses a minus sign as well.
template <typename T>
std::optional<T> number(const std::string& s, T low, T high) {
    T value{};
    const char* end = s.data() + s.size();
    const auto [ptr, ec] = std::from_chars(s.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < low || value > high) return std::nullopt;
    return value;
}

// What separates words and what a blank line holds: the space characters of
// a text file, so a ^L page break or the CR of a CR-CR-LF ending is blank too.
constexpr const char* blanks = " \t\f\v\r";

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::size_t end = 0;
    for (;;) {
        // After the last word end is npos, and a search from there finds nothing, which ends the
        // loop.
        const std::size_t start = line.find_first_not_of(blanks, end);
        // Only a # at the start of a word opens a comment, so "shot a#b.png" keeps its name whole.
        if (start == std::string::npos || line[start] == '#') break;  // a comment runs to the end of the line
        end = line.find_first_of(blanks, start);
        out.push_back(line.substr(start, end == std::string::npos ? std::string::npos : end - start));
    }
    return out;
}

std::optional<std::uint16_t> button_mask(const std::string& name) {
    const std::string n = lower(name);
    if (n == "left") return 1;
    if (n == "right") return 2;
    if (n == "middle") return 4;
    return std::nullopt;
}

}  // namespace

class ScriptParser::Impl {
public:
    ParsedScript result;

    void line(LineNumber number_, const std::string& text) {
        line_ = number_;
        const std::vector<std::string> w = words(text);
        if (w.empty()) return;
        if (w[0] == "type") {
            // Just one separator after the name is dropped: "type", two spaces and "a" types a
            // space and then a. A # is typed too, since the raw line is used.
            const std::size_t name_end = text.find_first_of(blanks, text.find_first_not_of(blanks));
            return type(name_end == std::string::npos ? "" : text.substr(name_end + 1));
        }
        command(w);
    }

    LineNumber line_ = 0;
    // Turned on by wait and at, even with a value of 0, and never off again; setup() refuses its
    // commands from then on.
    bool waited_ = false;
    // Buttons held so far, one bit each as in button_mask; press and release change it, click
    // clears it.
    std::uint16_t buttons_ = 0;
    std::uint64_t cursor_us_ = 0;  // where the cursor in time stands

    void error(std::string message) {
        // A script of millions of bad lines is not told line by line.
        if (result.errors.size() < script_errors_told) result.errors.push_back({line_, std::move(message)});
        // Counts the errors beyond the stored ones too, so error_count() can exceed
        // errors().size().
        ++errors_;
    }
    std::uint64_t errors_ = 0;
    void add(ScriptCommand c) {
        // Stamps the current line over the 0 that callers put in that field.
        c.line = line_;
        result.script.commands.push_back(std::move(c));
    }
    void add_key(KeyCode k) {
        add({k.extended ? ScriptCommand::Kind::extended : ScriptCommand::Kind::key, 0, k.code, 0, {}});
    }

    // Callers return without moving the cursor, so the following lines are judged from where it
    // stood.
    void past_limit() {
        error("the script's time passes " + std::to_string(script_time_limit_us / 1000000u) +
              " seconds, the longest a session may run");
    }

    void type(std::string text) {
        const std::size_t last = text.find_last_not_of(blanks);
        // Trailing blanks are cut, which also removes a CR; text of blanks alone becomes empty and
        // is refused.
        text.erase(last == std::string::npos ? 0 : last + 1);
        if (text.empty()) return error("type needs some text");
        for (char c : text) {
            const auto code = static_cast<unsigned char>(c);
            // Keys before the bad character have already been added and stay in the list beside
            // the error.
            if (code < 32 || code > 126) return error("type takes printable characters only");
            add_key({code, false});
        }
    }

    bool args(const std::vector<std::string>& w, std::size_t low, std::size_t high, const char* usage) {
        // w[0] is the command's name, and line() never passes an empty list, so the subtraction
        // cannot wrap.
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
        SessionConfig& config = result.script.config;
        using Kind = ScriptCommand::Kind;
        constexpr int int_max = std::numeric_limits<int>::max();
        if (name == "wait") {
            if (!args(w, 1, 1, "wait FRAMES")) return;
            // One wait runs a year of frames at the most.
            constexpr std::int64_t longest = static_cast<std::int64_t>(frames_per_second) * 60 * 60 * 24 * 365;
            const auto n = number<std::int64_t>(w[1], 0, longest);
            if (!n) return error("wait takes a number of frames 0.." + std::to_string(longest) + " (a year)");
            waited_ = true;
            // Waits count from the start of the cursor's frame, not from the cursor: after "at
            // 20000", which lies in frame 1, "wait 2" leads to frame 3, at 50000 microseconds. The
            // bound on n keeps the sum small, and the limit is tested before the cursor changes.
            const std::uint64_t frame = frame_index(cursor_us_) + static_cast<std::uint64_t>(*n);
            if (frame > frame_index(script_time_limit_us)) return past_limit();
            cursor_us_ = frame_offset_us(frame);
            add({Kind::wait, 0, *n, 0, {}});
        } else if (name == "at") {
            if (!args(w, 1, 1, "at MICROSECONDS")) return;
            const auto us = number<std::int64_t>(w[1], 0, std::numeric_limits<std::int64_t>::max());
            if (!us) return error("at takes a time in microseconds, 0 or more");
            if (static_cast<std::uint64_t>(*us) > script_time_limit_us) return past_limit();
            // A time equal to the cursor is accepted, so several at lines may name the same
            // moment.
            if (static_cast<std::uint64_t>(*us) < cursor_us_)
                return error("at " + w[1] + " goes back in time (the cursor is at " + std::to_string(cursor_us_) + ")");
            waited_ = true;
            cursor_us_ = static_cast<std::uint64_t>(*us);
            add({Kind::at, 0, *us, 0, {}});
        } else if (name == "key") {
            if (!args(w, 1, 1, "key K (a printable character or a name such as Esc, Enter, Up, F1)")) return;
            const auto k = key_by_name(w[1]);
            if (!k) return error("unknown key '" + w[1] + "'");
            add_key(*k);
        } else if (name == "code" || name == "scan") {
            if (!args(w, 1, 1, name == "code" ? "code N (0..255)" : "scan N (0..255)")) return;
            const auto n = number<int>(w[1], 0, 255);
            if (!n) return error(name + " takes a number 0..255");
            // Both commands give a raw code; scan marks it as extended, code as plain.
            add_key({static_cast<std::uint8_t>(*n), name == "scan"});
        } else if (name == "move" || name == "click") {
            if (!args(w, 2, 2, name == "move" ? "move X Y" : "click X Y")) return;
            // The range is symmetric, so the lowest int, which has no positive counterpart, is
            // refused.
            const auto x = number<int>(w[1], -int_max, int_max);
            const auto y = number<int>(w[2], -int_max, int_max);
            if (!x || !y) return error(name + " takes two whole numbers");
            add({name == "move" ? Kind::move : Kind::click, 0, *x, *y, {}});
            // A click takes two frames of script time and leaves no button held. From 0 the cursor
            // goes to 33334, so "at 33333" after it is refused as going back.
            if (name == "click") {
                buttons_ = 0;
                const std::uint64_t frame = frame_index(cursor_us_) + 2;
                if (frame > frame_index(script_time_limit_us)) return past_limit();
                cursor_us_ = frame_offset_us(frame);
            }
        } else if (name == "press" || name == "release") {
            if (!args(w, 0, 1, "press|release [left|right|middle]")) return;
            // Without a name the left button is meant.
            const auto mask = w.size() == 2 ? button_mask(w[1]) : std::optional<std::uint16_t>(1);
            if (!mask) return error("unknown button '" + w[1] + "' (left, right or middle)");
            buttons_ = name == "press" ? (buttons_ | *mask) : (buttons_ & ~*mask);
            // The command holds the whole mask, not the change: press left, press right, release
            // left give 1, 3, 2.
            add({Kind::buttons, 0, buttons_, 0, {}});
        } else if (name == "shot" || name == "state") {
            if (!args(w, 1, 1, name == "shot" ? "shot FILE.png" : "state FILE.json")) return;
            // The system would end the name at the NUL and write somewhere else.
            if (w[1].find('\0') != std::string::npos) return error(name + " path holds a NUL byte");
            add({name == "shot" ? Kind::shot : Kind::state, 0, 0, 0, w[1]});
        } else if (name == "seed") {
            // args comes first, so a line with the wrong number of words gets the usage message
            // alone. The other set-up commands keep this order.
            if (!args(w, 1, 1, "seed N") || !setup(name)) return;
            const auto n = number<std::uint32_t>(w[1], 0, std::numeric_limits<std::uint32_t>::max());
            if (!n) return error("seed takes a number 0..4294967295");
            config.wall_seconds = *n;
            // seed holds the wall clock still and time lets it run; both write the same fields, so
            // the later line decides.
            config.wall_clock_runs = false;
        } else if (name == "time") {
            if (!args(w, 1, 1, "time SECONDS[.FRACTION]") || !setup(name)) return;
            const std::size_t dot = w[1].find('.');
            const std::string whole = w[1].substr(0, dot);
            std::string fraction = dot == std::string::npos ? "" : w[1].substr(dot + 1);
            const auto n = number<std::uint32_t>(whole, 0, std::numeric_limits<std::uint32_t>::max());
            // Padding on the right turns the decimals into microseconds: "5.25" gives "250000",
            // hence 5250000 below. More than six digits are refused, not rounded.
            if (fraction.size() < 6) fraction.append(6 - fraction.size(), '0');
            const auto us = fraction.size() == 6 ? number<std::uint32_t>(fraction, 0, 999999) : std::nullopt;
            // The last test catches "5.", whose empty fraction would otherwise pass as zeros.
            if (!n || !us || (dot != std::string::npos && dot + 1 == w[1].size()))
                return error("time takes seconds 0..4294967295, with up to six decimals");
            config.wall_seconds = *n;
            // Widened before multiplying, as the product outgrows 32 bits from 4295 seconds on.
            config.wall_start_us = std::uint64_t{*n} * 1000000u + *us;
            config.wall_clock_runs = true;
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
            // Damage lines add up, whereas a repeated mouse, adapter or heap line replaces the
            // earlier value.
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

ScriptParser::ScriptParser() : impl_(std::make_unique<Impl>()) {}
// Defined here, where Impl is complete, as unique_ptr needs for deleting it.
ScriptParser::~ScriptParser() = default;

void ScriptParser::line(LineNumber number, const std::string& text) { impl_->line(number, text); }
// For errors found outside the parser, such as the line reader's; they share the same cap and
// count.
void ScriptParser::error(LineNumber number, const std::string& message) {
    impl_->line_ = number;
    impl_->error(message);
}
Script& ScriptParser::script() { return impl_->result.script; }
const std::vector<ScriptError>& ScriptParser::errors() const { return impl_->result.errors; }
std::uint64_t ScriptParser::error_count() const { return impl_->errors_; }
// Moves the result out, so it belongs after the last line; only the error count still holds
// afterwards.
ParsedScript ScriptParser::take() { return std::move(impl_->result); }

std::optional<KeyCode> key_by_name(const std::string& name) {
    if (name.size() == 1) {
        const auto c = static_cast<unsigned char>(name[0]);
        // A single character keeps its case, so a and A are different keys, while longer names
        // match in either case. Space is refused here and needs a name.
        if (c > 32 && c < 127) return KeyCode{c, false};
        return std::nullopt;
    }
    const std::string n = lower(name);
    for (const DosKeyName& k : dos_key_names) {
        if (n == k.name) return KeyCode{k.code, k.extended};
    }
    return std::nullopt;
}

ParsedScript parse_script(const std::string& text) {
    ScriptParser parser;
    ScriptLines lines(bytes_of(text));
    std::string line;
    while (lines.next(line)) parser.line(lines.line_number(), line);
    // The reader's own error is added once the lines it delivered have been parsed, so it comes
    // last.
    if (lines.error()) parser.error(lines.error()->line, lines.error()->message);
    return parser.take();
}
