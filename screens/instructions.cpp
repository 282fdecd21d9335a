#include "game/draw.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"
#include "screens/instructions_text.h"
#include "screens/screens.h"

namespace {

// The press that opened the pages is let go before a page waits for its
// click: without this, that press's release would end page 1 at once and
// the rules would never be seen. A key meanwhile ends the page, as always,
// and the next page goes on ignoring the press until it is let go.
// Answers whether a key ended the page.
bool key_while_opening_press_held(bool& press_held) {
    MouseState mouse;
    while (press_held) {
        if (key_waiting()) {
            read_key();
            return true;
        }
        mouse_state(mouse);
        press_held = mouse.buttons != 0;
    }
    return false;
}

// Rows are drawn one under the other, the empty ones too; the page then
// waits for one key or one click.
template <int Rows>
void show_page(int panel_top, int panel_bottom, const char (&rows)[Rows][instruction_row_bytes], int x, int y0,
               int spacing, const char* heading, bool& press_held) {
    hide_pointer();
    draw_panel(40, panel_top, 610, panel_bottom, 7);
    if (heading != nullptr) {
        settextstyle(TRIPLEX_FONT, HORIZ_DIR, 5);
        setcolor(0);
        outtextxy(190, 40, heading);
        // The small font at 11/8 of its width and 3/2 of its height, kept
        // for all three pages.
        settextstyle(SMALL_FONT, HORIZ_DIR, 1);
        setusercharsize(11, 8, 3, 2);
    }
    setcolor(0);
    for (int i = 0; i < Rows; ++i) outtextxy(x, y0 + spacing * i, rows[i]);
    show_pointer();
    if (key_while_opening_press_held(press_held)) return;
    wait_key_or_click();
}

}  // namespace

void show_instructions(OpenedBy opened_by) {
    bool press_held = opened_by == OpenedBy::press;
    show_page(30, 465, instructions_page1, 70, 90, 17, "INSTRUCTIONS", press_held);
    show_page(30, 465, instructions_page2, 70, 40, 17, nullptr, press_held);
    // Page 3 is taller and its rows closer together.
    show_page(10, 475, instructions_page3, 60, 20, 16, nullptr, press_held);
}
