/*
 * Turns the game's global state into text, as JSON members for a dump and as a short plain
 * summary. Both read the globals as they stand at the call and change none of them. The two wells
 * go through one formatter, the single values through one table.
 */
#include "shell/state_report.h"

#include <vector>

#include "game/state.h"
#include "platform/headless/state_dump.h"

namespace {

// The well column first, as the game indexes it: 6 arrays of 12 rows.
std::string json_well(const std::array<std::array<std::int16_t, well_rows>, well_columns>& well) {
    std::string out = "[";
    for (int col = 0; col < well_columns; ++col) {
        // The separator comes before each column but the first, because JSON allows no comma after
        // the last element.
        out += col == 0 ? "\n    [" : ",\n    [";
        for (int row = 0; row < well_rows; ++row) {
            if (row > 0) out += ", ";
            out += std::to_string(well[col][row]);
        }
        out += "]";
    }
    return out + "\n  ]";
}

}  // namespace

std::string game_state_members() {
    std::vector<std::string> m;
    m.push_back(json_member("board", json_well(board)));
    m.push_back(json_member("falling", json_well(falling)));
    // Widened to one type so that a single loop can print them; they follow the wells in this
    // order.
    const std::pair<const char*, long long> counters[] = {
        {"cursor_col", cursor_col},
        {"cursor_row", cursor_row},
        {"shown_col", shown_col},
        {"shown_row", shown_row},
        {"score", score},
        {"level", level},
        {"vek_points", vek_points},
        {"vek_per_row", vek_per_row},
        {"fall_delay", fall_delay},
        {"fall_timer", fall_timer},
        {"step_count", step_count},
        {"spawn_col", spawn_col},
        {"backdrop_index", backdrop_index},
        {"quit_game", quit_game},
        {"sound_on", sound_on},
        {"destroy_falling", destroy_falling},
        {"start_level", start_level},
    };
    for (const auto& [name, value] : counters) m.push_back(json_member(name, std::to_string(value)));
    std::string out;
    // out is empty only before the first member, so separators fall between members and none
    // trails. No enclosing braces are added here.
    for (const std::string& line : m) out += (out.empty() ? "" : ",\n") + line;
    return out;
}

// The rows come from an integer division: a score of 120 gives 12.
std::string game_summary_lines() {
    return "score " + std::to_string(score) + "\nlevel " + std::to_string(level) + "\nrows " +
           std::to_string(score / 10) + "\n";
}
