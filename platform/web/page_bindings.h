#pragma once
// What the page (platform/web/veklija_web.js) does for the browser machine.
// Plain C functions implemented in JavaScript; the only way the wasm side
// reaches the browser.

#include <cstdint>

extern "C" {
// Sleeps about ms, yielding to the browser. Answers 0 when the time ran
// out, 1 when host input arrived, 2 when the page was hidden or shown.
int veklija_page_sleep(int ms);
int veklija_page_hidden();
// A 640 x 480 RGBA picture, the pointer already drawn in, of which only the
// rectangle x, y, w, h changed since the last (w 0: nothing did); where the
// pointer is, for the test hooks.
void veklija_page_present(const std::uint8_t* rgba, int pointer_x, int pointer_y, int pointer_visible, int x, int y,
                          int w, int h);
// The next host event: fills kind, a, b, c, d and the wall-clock time it
// arrived and answers 1, or answers 0 when there is none.
int veklija_page_take_input(int* kind_a_b_c_d, double* arrived_ms);
void veklija_page_tone(double at_us, double hz);
// Script hooks: a shot (640 x 480 RGBA of video memory) or a state dump.
void veklija_page_shot(const char* name, const std::uint8_t* rgba);
void veklija_page_state(const char* name, const char* json);
// The size in bytes of the script fetched for the page's ?script=, or -1
// when there is none; up to size of its bytes from offset on into `into`,
// answering how many (0 at its end).
double veklija_page_script_size();
int veklija_page_script_read(double offset, char* into, int size);
// ?seed=N, or -1 when the page was given none.
double veklija_page_seed();
// Virtual milliseconds now and the frames the game waited for, for the page's figures.
void veklija_page_clock(double virtual_ms, double frames_waited);
// ?devlog: the page keeps the developer log's lines (platform/live/dev_log.h) for tests.
int veklija_page_wants_dev_log();
void veklija_page_dev_log(const char* line);
// The program ended with this exit code.
void veklija_page_ended(int code);
// A recording dropped on the page (replay_drop.js): its bytes stay in the
// page. Take answers the size of the one dropped since the last take (now
// the one taken), or -1 for none; play makes the one taken the one
// playing; read reads up to size bytes of the one playing (or the one
// taken) from offset on, answering how many (0 at its end).
double veklija_page_take_recording();
void veklija_page_play_recording();
int veklija_page_recording_read(int playing, double offset, char* into, int size);
// The dropped recording was refused: the reader's lines, one per problem,
// named "recording" (the page puts the file's name in its place).
void veklija_page_recording_refused(const char* lines);
// A recording plays: where it is, its length and the speed, for the page's title.
void veklija_page_replay_title(const char* title);
}

// Traps when the page's test hook asked for it (main.cpp; a test of the
// page's end on an uncaught error); the machine calls it at each pump.
void web_trap_if_armed();

// Kinds of host events, as the page queues them. A pad's state is a: the
// pad's number, b: its buttons (bits by PadButton), c: the left stick's x
// and y, d: the left and right triggers (each a 16-bit pair, low half
// first); a pad gone is a: its number. A replay key's a is a
// ReplayControl::Key (platform/live/replay_control.h).
enum class PageEvent { key = 1, extended_key = 2, pointer = 3, buttons = 4, pad = 5, pad_gone = 6, replay_key = 7 };
