#pragma once
// The key codes DOS console input gives. An ordinary key reads as its
// character code; an extended key reads as 0 and then its scan code.

#include <cstdint>

// Ordinary keys: their character codes.
inline constexpr std::uint8_t key_backspace = 8;
inline constexpr std::uint8_t key_tab = 9;
inline constexpr std::uint8_t key_enter = 13;
inline constexpr std::uint8_t key_esc = 27;
inline constexpr std::uint8_t key_space = 32;

// Extended keys: their scan codes, read after a 0.
inline constexpr std::uint8_t scan_shift_tab = 15;
inline constexpr std::uint8_t scan_f1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t scan_f10 = 68;
inline constexpr std::uint8_t scan_home = 71;
inline constexpr std::uint8_t scan_up = 72;
inline constexpr std::uint8_t scan_pgup = 73;
inline constexpr std::uint8_t scan_left = 75;
inline constexpr std::uint8_t scan_right = 77;
inline constexpr std::uint8_t scan_end = 79;
inline constexpr std::uint8_t scan_down = 80;
inline constexpr std::uint8_t scan_pgdn = 81;
inline constexpr std::uint8_t scan_ins = 82;
inline constexpr std::uint8_t scan_del = 83;
inline constexpr std::uint8_t scan_f11 = 133;
inline constexpr std::uint8_t scan_f12 = 134;

// Alt+letter gives the letter key's scan code: the rows Q..P, A..L and Z..M
// start at these. Alt+1..Alt+9 are 120..128, Alt+0 is 129.
inline constexpr std::uint8_t scan_alt_q = 16;
inline constexpr std::uint8_t scan_alt_a = 30;
inline constexpr std::uint8_t scan_alt_z = 44;
inline constexpr std::uint8_t scan_alt_1 = 120;
inline constexpr std::uint8_t scan_alt_0 = 129;

// The keys that have a name rather than a printable character, by their
// lower-case names.
struct DosKeyName {
    const char* name;
    std::uint8_t code;
    bool extended;
};

inline constexpr DosKeyName dos_key_names[] = {
    {"esc", key_esc, false},
    {"escape", key_esc, false},
    {"enter", key_enter, false},
    {"return", key_enter, false},
    {"tab", key_tab, false},
    {"space", key_space, false},
    {"backspace", key_backspace, false},
    {"up", scan_up, true},
    {"down", scan_down, true},
    {"left", scan_left, true},
    {"right", scan_right, true},
    {"home", scan_home, true},
    {"end", scan_end, true},
    {"pgup", scan_pgup, true},
    {"pgdn", scan_pgdn, true},
    {"ins", scan_ins, true},
    {"del", scan_del, true},
    {"f1", scan_f1, true},
    {"f2", scan_f1 + 1, true},
    {"f3", scan_f1 + 2, true},
    {"f4", scan_f1 + 3, true},
    {"f5", scan_f1 + 4, true},
    {"f6", scan_f1 + 5, true},
    {"f7", scan_f1 + 6, true},
    {"f8", scan_f1 + 7, true},
    {"f9", scan_f1 + 8, true},
    {"f10", scan_f10, true},
};
