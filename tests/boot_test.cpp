// Booting the PC again leaves nothing of the last run behind: the graphics
// library's style, registrations and pending error, the text style, the
// random generator, the stored mouse result and the frame clock.
#include <gtest/gtest.h>

#include "platform/headless/headless_machine.h"
#include "platform/pc/emulated_pc.h"
#include "platform/pc/graphics.h"
#include "platform/pc/services.h"
#include "shell/program.h"

namespace {

struct FreshLook {
    int colour = 0;
    int text_width = 0;
    int text_height = 0;
    int first_random = 0;
};

FreshLook look() { return {getcolor(), textwidth("Wide text"), textheight("Wide text"), next_random()}; }

TEST(Boot, ABootForgetsEverythingTheLastRunChanged) {
    HeadlessMachine m;
    boot_pc(m);
    const FreshLook fresh = look();

    init_graphics();
    mouse_buttons = mouse_reset();
    setcolor(3);
    setfillstyle(SOLID_FILL, 4);
    settextstyle(TRIPLEX_FONT, VERT_DIR, 4);
    seed_random(7);
    registerfarbgidriver(nullptr);  // leaves an error for graphresult
    m.wait_until(1000000);
    ASSERT_NE(mouse_buttons, 0);

    boot_pc(m);
    EXPECT_EQ(graphresult(), grOk);
    EXPECT_EQ(mouse_buttons, 0);
    EXPECT_EQ(frame_origin_us(), m.now_us());
    EXPECT_EQ(frame_at(m.now_us()), 0);
    const FreshLook again = look();
    EXPECT_EQ(again.colour, fresh.colour);
    EXPECT_EQ(again.text_width, fresh.text_width);
    EXPECT_EQ(again.text_height, fresh.text_height);
    EXPECT_EQ(again.first_random, fresh.first_random);
    // The driver registered in the last run is gone: the mode is refused.
    int driver = VGA, mode = VGAHI;
    initgraph(&driver, &mode, "");
    EXPECT_FALSE(pc().graphics_mode);
    detach_machine();
}

}  // namespace
