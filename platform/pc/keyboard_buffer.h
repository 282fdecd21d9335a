#pragma once
// The BIOS type-ahead buffer as DOS console input sees it: whole keystrokes
// queue up, and reading hands them out one code at a time. An extended key
// (arrows, function keys) reads as 0 followed by its scan code.

#include <cstdint>
#include <deque>
#include <vector>

class KeyboardBuffer {
public:
    // The PC's buffer held 15 keystrokes; one more is dropped, never an old one.
    static constexpr int capacity = 15;

    // Queue an ordinary key (its character code) or an extended key (its scan
    // code). Returns false when the buffer was full and the key was dropped.
    bool push_key(std::uint8_t code);
    bool push_extended(std::uint8_t scan_code);

    // A code is waiting, including the second half of an extended key.
    bool waiting() const;
    // The next code; only call when waiting().
    std::uint8_t take();

    // Every waiting code in the order read_key() would hand them out.
    std::vector<std::uint8_t> codes() const;
    void clear();

private:
    struct Keystroke {
        std::uint8_t code = 0;  // character code, or scan code when extended
        bool extended = false;
    };
    std::deque<Keystroke> queue_;
    bool second_pending_ = false;  // an extended key's 0 was read, its scan code not yet
    std::uint8_t second_code_ = 0;
};
