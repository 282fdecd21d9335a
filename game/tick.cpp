#include "game/draw.h"
#include "game/rules.h"
#include "game/state.h"
#include "platform/pc/dos_key_codes.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"

namespace {

// Nothing moves while paused: the tick itself is held here. Without memory
// to save the screen under the box the pause has no box, and only a key
// ends it.
void pause_game() {
    void* saved = alloc_bytes(imagesize(message_box_x1, message_box_y1, message_box_x2, message_box_y2));
    if (saved == nullptr) {
        read_key();
        return;
    }
    hide_pointer();
    getimage(message_box_x1, message_box_y1, message_box_x2, message_box_y2, saved);
    draw_panel(message_box_x1, message_box_y1, message_box_x2, message_box_y2, 7);
    settextstyle(TRIPLEX_FONT, HORIZ_DIR, 7);
    setcolor(0);
    outtextxy(210, 160, "Paused!");
    wait_key_or_click();
    putimage(message_box_x1, message_box_y1, saved, COPY_PUT);
    free_bytes(saved);
    show_pointer();
}

// An arrow moves the cursor and puts the pointer on the new cell's centre,
// so the next hover does not pull the cursor back. Returns whether it was
// an arrow.
bool arrow_key(int scan_code) {
    switch (scan_code) {
    case scan_up:
        if (cursor_row > 0) --cursor_row;
        break;
    case scan_down:
        if (cursor_row < well_rows - 1) ++cursor_row;
        break;
    case scan_left:
        if (cursor_col > 0) --cursor_col;
        break;
    case scan_right:
        if (cursor_col < well_columns - 1) ++cursor_col;
        break;
    default: return false;
    }
    move_cursor(cursor_col, cursor_row);
    if (mouse_buttons != 0) {
        mouse_move_to(static_cast<std::int16_t>(cursor_col * cell_size + board_left + (cell_size >> 1)),
                      static_cast<std::int16_t>(cursor_row * cell_size + board_top + (cell_size >> 1)));
    }
    return true;
}

bool handle_key() {
    switch (read_key()) {
    case 0: return arrow_key(read_key());
    case key_esc: quit_game = 1; break;
    case key_enter:
    case key_space: destroy_block(); break;
    case key_tab: pause_game(); break;
    default: break;
    }
    return false;
}

// The cursor follows the pointer over the well; a press destroys the block
// under the cursor and the game waits for the release, so one press
// destroys at most one block.
void handle_mouse(bool moved) {
    MouseState mouse;
    mouse_state(mouse);
    if (!moved && board_left < mouse.x && mouse.x < board_right && board_top < mouse.y && mouse.y < board_bottom) {
        cursor_col = static_cast<std::int16_t>((mouse.x - board_left) / cell_size);
        cursor_row = static_cast<std::int16_t>((mouse.y - board_top) / cell_size);
        move_cursor(cursor_col, cursor_row);
    }
    if (mouse.buttons != 0) {
        destroy_block();
        do {
            mouse_state(mouse);
        } while (mouse.buttons != 0);
    }
}

}  // namespace

void game_tick() {
    bool moved = false;
    if (key_waiting()) moved = handle_key();
    if (mouse_buttons != 0) handle_mouse(moved);
    check_rows();
    fall_step();
    wait_retrace();
}
