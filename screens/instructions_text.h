#pragma once
// The three pages of help text. Each row sits in a fixed 70-byte slot: the
// text, its terminating zero, and zeros after it.

inline constexpr int instruction_row_bytes = 70;
inline constexpr int instructions_page1_rows = 21;
inline constexpr int instructions_page2_rows = 24;
inline constexpr int instructions_page3_rows = 30;

extern const char instructions_page1[instructions_page1_rows][instruction_row_bytes];
extern const char instructions_page2[instructions_page2_rows][instruction_row_bytes];
extern const char instructions_page3[instructions_page3_rows][instruction_row_bytes];
