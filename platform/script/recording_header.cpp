/*
 * Builds the header line of a recording, reads the version back out of one, and words a warning
 * when that version differs from this program's.
 */
#include "platform/script/recording_header.h"

#include <filesystem>
#include <fstream>

#include "platform/live/utf8_path.h"

namespace {
constexpr const char* before_version = "# veklija ";
constexpr const char* after_version = " recording";
}  // namespace

std::string recording_header() { return std::string(before_version) + veklija_version + after_version; }

std::optional<std::string> parse_recording_header(const std::string& line) {
    std::string l = line;
    // A line from a CR-LF file still carries its CR here.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    const std::string head = before_version, tail = after_version;
    // At least one character must remain for the version. Without the length test "# veklija
    // recording" would match both ends by sharing a space, and the length computed below would
    // wrap around.
    if (l.size() <= head.size() + tail.size() || l.compare(0, head.size(), head) != 0 ||
        l.compare(l.size() - tail.size(), tail.size(), tail) != 0)
        return std::nullopt;
    std::string version = l.substr(head.size(), l.size() - head.size() - tail.size());
    // A comment such as "# veklija test of recording" is thus no header.
    if (version.find_first_of(" \t") != std::string::npos) return std::nullopt;
    return version;
}

std::string recording_warning(const std::string& path, const std::string& first_line) {
    const std::optional<std::string> version = parse_recording_header(first_line.substr(0, first_line.find('\n')));
    if (!version || *version == veklija_version) return {};
    return "veklija: warning: " + path + " was recorded by veklija " + *version + ", this is " + veklija_version +
           "; it may not play as it was recorded";
}

std::string recording_warning_for_file(const std::string& path) {
    // A pipe or a device gives its bytes once, to the reader that plays it:
    // opened a second time here it would wait for a writer that has gone.
    std::error_code ec;
    // With ec passed, a missing file gives no warning rather than an exception.
    if (!std::filesystem::is_regular_file(path_from_utf8(path), ec)) return {};
    std::ifstream in(path, std::ios::binary);
    std::string first;
    if (!in || !std::getline(in, first)) return {};
    return recording_warning(path, first);
}
