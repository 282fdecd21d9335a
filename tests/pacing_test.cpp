// The frame clock of the headless machine: frames counted from absolute
// time, polls that idle only up to the next frame boundary, and frames
// presented only when something a player could see has changed.
#include <gtest/gtest.h>

#include <vector>

#include "game/rules.h"
#include "platform/pc/dos_key_codes.h"
#include "platform/pc/graphics.h"
#include "screens/screens.h"
#include "tests/support/headless_pc.h"

namespace {

constexpr std::uint64_t idle_quantum_us = SessionConfig{}.idle_quantum_us;

TEST(Pacing, ThousandRetracesAreExactlyThousandFramesWithoutDrift) {
    HeadlessPc p;
    ASSERT_EQ(p.now_us(), 0u);
    std::int64_t previous = 0;
    for (int i = 1; i <= 1000; ++i) {
        wait_retrace();
        const std::int64_t frame = frame_at(p.now_us());
        ASSERT_EQ(frame, previous + 1) << "call " << i;
        ASSERT_EQ(p.now_us(), frame_start_us(frame)) << "call " << i;
        previous = frame;
    }
    EXPECT_EQ(p.now_us(), 16666667u);  // 1000 / 60 s, to the microsecond
}

TEST(Pacing, TickLikeLoopNeverIdles) {
    // A game tick polls the keyboard and the mouse once each and then waits
    // for the retrace: it must not idle, or a desktop would lose frames.
    HeadlessPc p;
    const int idles = p.machine.idles();
    for (int i = 0; i < 100; ++i) {
        if (key_waiting()) read_key();
        MouseState s;
        mouse_state(s);
        wait_retrace();
    }
    EXPECT_EQ(p.machine.idles(), idles);
    EXPECT_EQ(p.now_us(), frame_start_us(100));
}

TEST(Pacing, GameTicksRunOneAFrameWithoutIdling) {
    HeadlessPc p;
    new_game();
    wait_retrace();
    const std::int64_t start = frame_at(p.now_us());
    const int idles = p.machine.idles();
    p.machine.wait_frames(start);
    p.machine.move(300, 200);  // the pointer over the well: the cursor follows it
    for (int i = 0; i < 300 && quit_game == 0; ++i) {
        game_tick();
        ASSERT_EQ(frame_at(p.now_us()), start + i + 1);
        ASSERT_EQ(p.now_us(), frame_start_us(start + i + 1));
    }
    EXPECT_EQ(p.machine.idles(), idles);
}

TEST(Pacing, AnIdleTitleScreenPresentsOnlyWhenThePointerMoves) {
    HeadlessPc p;
    p.machine.wait_frames(60);
    p.machine.move(10, 10);
    p.machine.wait_frames(60);
    p.machine.key(key_esc);
    EXPECT_EQ(title_screen(), -1);
    // The painted title as soon as the screen first polls, the pointer's move
    // at frame 60; nothing in the idle seconds between.
    EXPECT_EQ(p.machine.present_times(), (std::vector<std::uint64_t>{0, frame_start_us(60)}));
    EXPECT_EQ(frame_at(p.now_us()), 120);
}

TEST(Pacing, PollLoopAdvancesByTheQuantumAndPresentsAtEachFrameBoundary) {
    // A screen that polls the keyboard and the mouse and redraws a little on
    // every pass: the clock moves by at most the idle quantum a poll, and
    // every frame is presented once, at its first idle (its boundary), none
    // jumped over.
    HeadlessPc p;
    wait_retrace();
    const std::size_t first = p.machine.present_times().size();
    std::uint64_t previous = p.now_us();
    int colour = 0;
    while (p.now_us() < frame_start_us(6)) {
        putpixel(0, 0, ++colour & 15);
        ASSERT_EQ(key_waiting(), 0);
        ASSERT_LE(p.now_us() - previous, idle_quantum_us);
        previous = p.now_us();
        MouseState s;
        mouse_state(s);
        ASSERT_LE(p.now_us() - previous, idle_quantum_us);
        previous = p.now_us();
    }
    const std::vector<std::uint64_t> times(p.machine.present_times().begin() + static_cast<std::ptrdiff_t>(first),
                                           p.machine.present_times().end());
    std::vector<std::uint64_t> boundaries;
    for (std::int64_t f = 1; f <= 6; ++f) boundaries.push_back(frame_start_us(f));
    EXPECT_EQ(times, boundaries);
}

TEST(Pacing, PollLoopPresentsAChangeOnceAsSoonAsItIdles) {
    HeadlessPc p;
    wait_retrace();
    const std::size_t first = p.machine.present_times().size();
    setfillstyle(SOLID_FILL, 4);
    bar(0, 0, 10, 10);
    while (p.now_us() < frame_start_us(5)) key_waiting();
    ASSERT_EQ(p.machine.present_times().size(), first + 1);  // nothing changed after that
    EXPECT_EQ(p.machine.present_times().back(), frame_start_us(1));
}

TEST(Pacing, FramesArePresentedOnlyWhenSomethingVisibleChanged) {
    struct Case {
        const char* what;
        void (*change)(HeadlessMachine&);
        int presents;
    };
    const Case cases[] = {
        {"nothing", [](HeadlessMachine&) {}, 0},
        {"a pixel", [](HeadlessMachine&) { putpixel(5, 5, 3); }, 1},
        {"the palette", [](HeadlessMachine&) { setpalette(6, 9); }, 1},
        {"the pointer moves", [](HeadlessMachine& m) { m.move(10, 10); }, 1},
        {"the pointer is hidden", [](HeadlessMachine&) { mouse_hide(); }, 1},
        {"a hidden pointer moves",
         [](HeadlessMachine& m) {
             mouse_hide();
             wait_retrace();
             wait_retrace();
             m.move(10, 10);
         },
         0},
    };
    for (const Case& c : cases) {
        HeadlessPc p;
        wait_retrace();
        wait_retrace();
        p.machine.wait_frames(frame_at(p.now_us()));
        c.change(p.machine);
        const int before = p.machine.presents();
        for (int i = 0; i < 10; ++i) wait_retrace();
        EXPECT_EQ(p.machine.presents() - before, c.presents) << c.what;
    }
}

}  // namespace
