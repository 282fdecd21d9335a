// SCAFFOLD: replaced by the stroked-font text output.
#include "platform/graphics.h"
#include "platform/fonts.h"

void reset_text_state() {}
// Fonts are recognised by address, so a copy of a table is refused.
int registerfarbgifont(const void* t) {
    if (t == small_font_table()) return SMALL_FONT;
    if (t == triplex_font_table()) return TRIPLEX_FONT;
    return grInvalidFont;
}
void settextstyle(int, int, int) {}
void setusercharsize(int, int, int, int) {}
void outtextxy(int, int, const char*) {}
// Zero always fits, so show_score never shrinks its text here.
int textwidth(const char*) { return 0; }
int textheight(const char*) { return 0; }
