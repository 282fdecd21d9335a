/*
 * Merges the host's button reports with presses not yet read, and keeps the pointer position and
 * hide depth.
 */
#include "platform/pc/mouse_driver.h"

#include <algorithm>

void MouseDriver::install(int button_count) {
    button_count_ = std::max(0, button_count);
    // Until reset() runs, the pointer stays invisible even at depth 0.
    was_reset_ = false;
    hide_depth_ = 1;
    host_buttons_ = 0;
    unread_presses_ = 0;
}

int MouseDriver::reset() {
    if (!installed()) return 0;
    was_reset_ = true;
    hide_depth_ = 1;
    x_ = screen_width / 2;
    y_ = screen_height / 2;
    return button_count_;
}

void MouseDriver::show() {
    if (hide_depth_ > 0) --hide_depth_;
}

void MouseDriver::hide() { ++hide_depth_; }

void MouseDriver::move_to(int x, int y) {
    x_ = std::clamp(x, 0, screen_width - 1);
    y_ = std::clamp(y, 0, screen_height - 1);
}

void MouseDriver::host_moved(int x, int y) { move_to(x, y); }

void MouseDriver::host_buttons(std::uint16_t buttons) {
    // Only buttons going down are added: 1 followed by 3 adds 2, and a release removes nothing.
    unread_presses_ |= buttons & ~host_buttons_;
    host_buttons_ = buttons;
}

std::uint16_t MouseDriver::read_buttons() {
    const std::uint16_t seen = buttons();
    unread_presses_ = 0;
    return seen;
}
