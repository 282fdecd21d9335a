#include "game/draw.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"
#include "screens/instructions_text.h"
#include "screens/screens.h"

namespace {

// Rows are drawn one under the other, the empty ones too; the page then
// waits for one key or one click.
template <int Rows>
void show_page(int panel_top, int panel_bottom, const char (&rows)[Rows][instruction_row_bytes], int x, int y0,
               int spacing, const char* heading) {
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
    wait_key_or_click();
}

}  // namespace

void show_instructions() {
    show_page(30, 465, instructions_page1, 70, 90, 17, "INSTRUCTIONS");
    show_page(30, 465, instructions_page2, 70, 40, 17, nullptr);
    // Page 3 is taller and its rows closer together.
    show_page(10, 475, instructions_page3, 60, 20, 16, nullptr);
}
