// Writes the page's DOS key codes (platform/pc/dos_key_codes.h) as a small
// JavaScript table, so the browser's keys give the very codes the desktop's
// do, and the bit of each pad button (platform/live/pad_keys.h), so the page
// hands its pads over in the machines' own terms. scripts/build-web.sh runs
// it and hands the output to the page.
#include <cstdio>

#include "platform/live/pad_keys.h"
#include "platform/pc/dos_key_codes.h"

int main() {
    struct Entry {
        const char* name;
        int code;
    };
    const Entry entries[] = {
        {"backspace", key_backspace},
        {"tab", key_tab},
        {"enter", key_enter},
        {"esc", key_esc},
        {"shiftTab", scan_shift_tab},
        {"f1", scan_f1},
        {"home", scan_home},
        {"up", scan_up},
        {"pgUp", scan_pgup},
        {"left", scan_left},
        {"right", scan_right},
        {"end", scan_end},
        {"down", scan_down},
        {"pgDn", scan_pgdn},
        {"ins", scan_ins},
        {"del", scan_del},
        {"f11", scan_f11},
        {"f12", scan_f12},
        {"altQ", scan_alt_q},
        {"altA", scan_alt_a},
        {"altZ", scan_alt_z},
        {"alt1", scan_alt_1},
        {"alt0", scan_alt_0},
    };
    std::printf("// Generated from platform/pc/dos_key_codes.h by tools/dos_key_table_js.cpp.\n");
    std::printf("var veklijaDosKeys = {");
    const char* separator = "";
    for (const Entry& e : entries) {
        std::printf("%s%s: %d", separator, e.name, e.code);
        separator = ", ";
    }
    std::printf("};\n");
    std::printf("var veklijaPadButtons = {");
    separator = "";
    for (int b = 0; b < static_cast<int>(PadButton::count); ++b) {
        std::printf("%s%s: %d", separator, pad_button_names[b], b);
        separator = ", ";
    }
    std::printf("};\n");
    return 0;
}
