/*
 * Turns the state of the emulated PC into JSON text built by hand from strings.
 * platform_state_members gathers one line per member and joins them without braces, so json_object
 * can merge that list with others into one object. Both times in the dump count from
 * frame_origin_us(), not from the clock's zero.
 */
#include "platform/headless/state_dump.h"

#include <cinttypes>
#include <cstdio>

#include "platform/pc/emulated_pc.h"
#include "platform/pc/services.h"

// Integer arithmetic keeps the three decimals exact: 16667 gives 16 and 667, so "16.667", and 5
// gives "0.005".
std::string json_ms(std::uint64_t us) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRIu64 ".%03" PRIu64, us / 1000u, us % 1000u);
    return text;
}

// The value goes in as it is, so it must already be JSON text; a string would need its own quotes.
std::string json_member(const std::string& name, const std::string& value) { return "  \"" + name + "\": " + value; }

namespace {
template <typename Range>
std::string json_numbers(const Range& values) {
    // The opening bracket is one character, so a size above 1 means a number is already there and
    // a comma is due. An empty range gives "[]".
    std::string out = "[";
    for (const auto& v : values) {
        if (out.size() > 1) out += ", ";
        out += std::to_string(static_cast<long long>(v));
    }
    return out + "]";
}
}  // namespace

std::string platform_state_members(std::uint64_t now_us) {
    const EmulatedPc& p = pc();
    std::vector<std::string> m;
    m.push_back(json_member("time_ms", json_ms(now_us - frame_origin_us())));
    m.push_back(json_member("frame", std::to_string(frame_at(now_us))));
    m.push_back(json_member("mouse_buttons", std::to_string(mouse_buttons)));
    m.push_back(json_member("palette", json_numbers(p.video.palette)));
    m.push_back(json_member("pointer", "{\"x\": " + std::to_string(p.mouse.x()) +
                                           ", \"y\": " + std::to_string(p.mouse.y()) +
                                           ", \"visible\": " + (p.mouse.pointer_visible() ? "true" : "false") + "}"));
    m.push_back(json_member("keys_waiting", json_numbers(p.keys.codes())));
    std::string tones = "[";
    for (const ToneChange& t : p.tones) {
        if (tones.size() > 1) tones += ", ";
        // Appended piece by piece: GCC 12 misreads a chain of string + here (-Wrestrict).
        tones += '[';
        tones += json_ms(t.time_us - frame_origin_us());
        tones += ", ";
        tones += std::to_string(t.asked_hz);
        tones += ']';
    }
    m.push_back(json_member("tones", tones + "]"));
    m.push_back(json_member("graphics_mode", p.graphics_mode ? "true" : "false"));
    std::string out;
    for (const std::string& line : m) out += (out.empty() ? "" : ",\n") + line;
    return out;
}

// Empty lists are skipped before the comma is written, so a layer with nothing to say leaves no
// stray separator.
std::string json_object(const std::vector<std::string>& member_lists) {
    std::string out = "{\n";
    bool first = true;
    for (const std::string& members : member_lists) {
        if (members.empty()) continue;
        if (!first) out += ",\n";
        out += members;
        first = false;
    }
    return out + "\n}\n";
}
