#include "game/draw.h"
#include "platform/pc/dos_key_codes.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"
#include "screens/screens.h"

namespace {

// Our credit, written up the left and right sides of the title panel.
constexpr const char* author_line = "Veklija project";
constexpr const char* year_line = "2026";

// A press counts only strictly inside a box: its outermost pixels start a game.
bool in_instructions_box(const MouseState& m) { return m.x > 120 && m.x < 510 && m.y > 300 && m.y < 324; }
bool in_options_box(const MouseState& m) { return m.x > 150 && m.x < 485 && m.y > 325 && m.y < 349; }

void paint_title_screen() {
    hide_pointer();
    setfillstyle(SOLID_FILL, 14);
    bar(0, 0, 639, 479);
    draw_panel(80, 100, 590, 270, 5);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 10);
    setcolor(0);
    outtextxy(100, 100, "VEKLIJA");
    settextstyle(SMALL_FONT, VERT_DIR, 6);
    setcolor(4);
    outtextxy(40, 100, author_line);
    outtextxy(600, 110, year_line);
    draw_panel(120, 300, 510, 324, 7);
    draw_panel(150, 325, 485, 349, 7);
    draw_panel(100, 350, 550, 374, 7);
    settextstyle(SMALL_FONT, HORIZ_DIR, 6);
    setcolor(0);
    outtextxy(130, 301, "Click Here or Press 'I' for Instructions");
    outtextxy(160, 326, "Click Here or 'O' for Game Options");
    outtextxy(110, 351, "Click Anywhere Else or Any Other Key to Start");
    show_pointer();
}

}  // namespace

std::int16_t title_screen() {
    MouseState mouse;
    paint_title_screen();
    for (;;) {
        bool redraw = false;
        if (key_waiting()) {
            // One code only: the scan code of an extended key stays queued
            // for whoever reads next.
            switch (to_upper(read_key())) {
            case key_esc: return -1;
            case 'I':
                show_instructions();
                redraw = true;
                break;
            case 'O':
                options_dialog();
                redraw = true;
                break;
            default: return 0;
            }
        }
        if (mouse_buttons != 0) {
            mouse_state(mouse);
            if (mouse.buttons != 0) {
                redraw = true;
                if (in_instructions_box(mouse)) {
                    show_instructions(OpenedBy::press);
                } else if (in_options_box(mouse)) {
                    options_dialog(OpenedBy::press);
                } else {
                    // The game's first tick sees the button if it is still down.
                    return 0;
                }
            }
        }
        if (redraw) paint_title_screen();
    }
}
