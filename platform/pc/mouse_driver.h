#pragma once
// The mouse driver: where the pointer is, which buttons are down, and the
// show/hide counter that decides whether the pointer is drawn. The pointer is
// visible only at the top of the counter; a show never goes above it.
//
// A press is kept down until the program has read the buttons once: a click
// from a macro tool or a remote desktop can be pressed and released between
// two polls, and the program would never see it. A real click lasts tens of
// milliseconds and the game polls far more often than that, so it always saw
// one; the release is delivered at the read after.

#include <cstdint>

class MouseDriver {
public:
    static constexpr int screen_width = 640;
    static constexpr int screen_height = 480;

    // What the machine found: 0 buttons means no driver is installed.
    void install(int button_count);
    bool installed() const { return button_count_ > 0; }

    // Function 0: reset. Answers the button count (0 without a driver), puts
    // the pointer in the middle of the screen and leaves it one hide deep.
    int reset();
    void show();  // function 1
    void hide();  // function 2
    // Function 4: put the pointer somewhere; coordinates are kept on screen.
    void move_to(int x, int y);

    // The host reports its pointer (already mapped into 640 x 480) and buttons.
    void host_moved(int x, int y);
    void host_buttons(std::uint16_t buttons);

    int x() const { return x_; }
    int y() const { return y_; }
    // What the program's next read will answer: the buttons down now and any
    // pressed since the last read.
    std::uint16_t buttons() const { return host_buttons_ | unread_presses_; }
    // Function 3's answer: as buttons(), and the presses count as seen.
    std::uint16_t read_buttons();
    // 0 = shown, 1 = one hide deep, ...
    int hide_depth() const { return hide_depth_; }
    bool pointer_visible() const { return installed() && was_reset_ && hide_depth_ == 0; }

private:
    int button_count_ = 0;
    bool was_reset_ = false;
    int hide_depth_ = 1;
    int x_ = screen_width / 2;
    int y_ = screen_height / 2;
    std::uint16_t host_buttons_ = 0;
    std::uint16_t unread_presses_ = 0;
};
