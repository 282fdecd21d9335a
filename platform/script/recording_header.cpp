#include "platform/script/recording_header.h"

#include <sstream>

namespace {
constexpr const char* mark = "# veklija-recording";
}

std::string recording_header() {
    return std::string(mark) + " program=" + program_version + " game=" + game_identity;
}

std::optional<RecordingHeader> parse_recording_header(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.rfind(mark, 0) != 0) return std::nullopt;
    RecordingHeader header;
    std::istringstream words(line.substr(std::string(mark).size()));
    std::string word;
    while (words >> word) {
        if (word.rfind("program=", 0) == 0) header.program = word.substr(8);
        else if (word.rfind("game=", 0) == 0) header.game = word.substr(5);
    }
    return header;
}

std::string recording_warning(const std::string& path, const std::string& text) {
    const std::optional<RecordingHeader> header = parse_recording_header(text);
    if (!header) return {};  // a script written by hand: nothing to compare
    if (!header->game.empty() && header->game != game_identity)
        return "veklija: warning: " + path + " is a recording of " + header->game + ", not " + game_identity +
               "; it may not play as it was recorded";
    if (header->program != program_version)
        return "veklija: warning: " + path + " was recorded by veklija " +
               (header->program.empty() ? std::string("of an unknown version") : header->program) +
               ", this is " + program_version + "; it may not play as it was recorded";
    return {};
}
