/*
 * Keeps each keystroke as one queue entry and splits an extended one into two codes only on
 * reading, so capacity counts keys, not codes.
 */
#include "platform/pc/keyboard_buffer.h"

bool KeyboardBuffer::push_key(std::uint8_t code) {
    if (static_cast<int>(queue_.size()) >= capacity) return false;
    queue_.push_back({code, false});
    return true;
}

bool KeyboardBuffer::push_extended(std::uint8_t scan_code) {
    if (static_cast<int>(queue_.size()) >= capacity) return false;
    queue_.push_back({scan_code, true});
    return true;
}

bool KeyboardBuffer::waiting() const { return second_pending_ || !queue_.empty(); }

std::uint8_t KeyboardBuffer::take() {
    if (second_pending_) {
        second_pending_ = false;
        return second_code_;
    }
    if (queue_.empty()) return 0;
    Keystroke k = queue_.front();
    queue_.pop_front();
    if (!k.extended) return k.code;
    // The entry has already left the queue, so its scan code is held for the next take(): an
    // extended 72 reads as 0, then 72.
    second_pending_ = true;
    second_code_ = k.code;
    return 0;
}

std::vector<std::uint8_t> KeyboardBuffer::codes() const {
    std::vector<std::uint8_t> out;
    // A half-read key comes first and without its 0, which was already handed out.
    if (second_pending_) out.push_back(second_code_);
    for (const Keystroke& k : queue_) {
        if (k.extended) out.push_back(0);
        out.push_back(k.code);
    }
    return out;
}

void KeyboardBuffer::clear() {
    queue_.clear();
    second_pending_ = false;
}
