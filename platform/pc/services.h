#pragma once
// Input, sound, timing, memory and console services as the game calls them.

#include <cstddef>
#include <cstdint>

struct MouseState {
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t buttons = 0;  // bit 0 left, bit 1 right, bit 2 middle
};

// Result of mouse_reset, stored once by main; 0 means no mouse, and then no
// routine calls the mouse driver. Held by the emulated PC: 0 after a boot.
extern std::int16_t& mouse_buttons;

std::int16_t mouse_reset();
void mouse_show();
void mouse_hide();
std::int16_t mouse_state(MouseState& state);
std::int16_t mouse_move_to(std::int16_t x, std::int16_t y);

void wait_retrace();
void wait_key_or_click();

std::int16_t key_waiting();  // -1 when a key code is waiting, else 0
int read_key();              // 0..255, waits for one code
int to_upper(int code);

void tone_on(std::uint16_t hz);
void tone_off();
void delay_ms(std::uint16_t ms);
std::int32_t time_seconds();

void seed_random(std::uint16_t seed);
int next_random();  // 0..32767

void* alloc_bytes(std::size_t n);
void free_bytes(void* block);

void console_line(const char* text);
[[noreturn]] void exit_program(int code);
