#include <array>

#include "game/draw.h"
#include "game/state.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"
#include "screens/screens.h"

namespace {

// Strictly inside an indicator box: its outermost pixels change nothing.
bool in_box(const MouseState& m, int x1, int y1, int x2, int y2) {
    return m.x > x1 && m.x < x2 && m.y > y1 && m.y < y2;
}
bool in_sound_box(const MouseState& m) { return in_box(m, 360, 240, 400, 270); }
bool in_destroy_box(const MouseState& m) { return in_box(m, 360, 280, 400, 310); }
bool in_level_box(const MouseState& m) { return in_box(m, 360, 320, 400, 350); }

// The dialog's own area counts its border pixels as inside.
bool outside_dialog(const MouseState& m) { return m.x < 40 || m.y < 90 || m.x > 610 || m.y > 405; }

void draw_indicator(int x1, int y1, int text_x, int text_y, const char* text) {
    hide_pointer();
    draw_panel(x1, y1, x1 + 40, y1 + 30, 7);
    setcolor(0);
    outtextxy(text_x, text_y, text);
    show_pointer();
}

void toggle_sound() {
    sound_on = sound_on == 0 ? 1 : 0;
    draw_sound_indicator();
}
void toggle_destroy() {
    destroy_falling = destroy_falling == 0 ? 1 : 0;
    draw_destroy_indicator();
}
void next_level() {
    start_level = start_level == 6 ? 1 : static_cast<std::int16_t>(start_level + 1);
    draw_level_indicator();
}

void wait_for_release(MouseState& mouse) {
    while (mouse.buttons != 0) mouse_state(mouse);
}

void paint_dialog() {
    hide_pointer();
    draw_panel(40, 90, 610, 405, 7);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 5);
    setcolor(0);
    outtextxy(230, 100, "OPTIONS");
    settextstyle(SMALL_FONT, HORIZ_DIR, 6);
    outtextxy(70, 150, "Click on the Indicator Box or Press the first letter");
    outtextxy(70, 170, "of each Option to Change. Press any other key or click");
    outtextxy(70, 190, "outside of this window when done.");
    outtextxy(70, 240, "Sound:");
    outtextxy(70, 280, "Destroy Falling Blocks:");
    outtextxy(70, 320, "Level to Start at:");
    show_pointer();
}

}  // namespace

void draw_sound_indicator() { draw_indicator(360, 240, 368, 245, on_off_text[sound_on != 0 ? 1 : 0]); }

void draw_destroy_indicator() { draw_indicator(360, 280, 368, 285, on_off_text[destroy_falling != 0 ? 1 : 0]); }

void draw_level_indicator() {
    const std::array<char, 2> digit = {static_cast<char>('0' + start_level), '\0'};
    draw_indicator(360, 320, 375, 325, digit.data());
}

void options_dialog(OpenedBy opened_by) {
    paint_dialog();
    draw_sound_indicator();
    draw_destroy_indicator();
    draw_level_indicator();
    MouseState mouse;
    // The press that opened the dialog (on the title's options box, which
    // overlaps the level indicator) changes nothing: it is let go first.
    bool opening_press_held = opened_by == OpenedBy::press;
    for (;;) {
        if (key_waiting()) {
            // One code only: an extended key closes the dialog by its 0 and
            // leaves its scan code for the title screen.
            switch (to_upper(read_key())) {
            case 'S': toggle_sound(); break;
            case 'D': toggle_destroy(); break;
            case 'L': next_level(); break;
            default: return;
            }
        }
        if (mouse_buttons != 0) {
            mouse_state(mouse);
            if (opening_press_held) {
                opening_press_held = mouse.buttons != 0;
            } else if (mouse.buttons != 0) {
                if (outside_dialog(mouse)) {
                    // Closing on the release keeps the press from the title screen.
                    wait_for_release(mouse);
                    return;
                }
                if (in_sound_box(mouse)) toggle_sound();
                if (in_destroy_box(mouse)) toggle_destroy();
                if (in_level_box(mouse)) next_level();
                wait_for_release(mouse);
            }
        }
    }
}
