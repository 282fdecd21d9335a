// Keyboard, mouse, speaker, waits, random numbers and memory, through the
// routines the game calls and what they leave in the emulated PC.
// Over 300 lines: one suite for the services, grouped by routine.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/pc/dos_key_codes.h"
#include "platform/pc/graphics.h"
#include "platform/pc/mouse_driver.h"
#include "tests/support/headless_pc.h"

namespace {

constexpr std::uint64_t ms = 1000;

TEST(Keys, ExtendedKeyIsReadAsTwoCodesAndStillWaitsBetween) {
    HeadlessPc p;
    p.machine.extended(scan_up);
    p.machine.key('a');
    std::vector<int> read;
    std::vector<int> waiting;
    for (int i = 0; i < 4; ++i) {
        waiting.push_back(key_waiting());
        if (waiting.back()) read.push_back(read_key());
    }
    EXPECT_EQ(read, (std::vector<int>{0, scan_up, 'a'}));
    EXPECT_EQ(waiting, (std::vector<int>{-1, -1, -1, 0}));
}

TEST(Keys, ReadKeyWaitsForTheNextKey) {
    HeadlessPc p;
    p.machine.wait_frames(5);
    p.machine.key(key_esc);
    EXPECT_EQ(read_key(), key_esc);
    EXPECT_GE(p.now_us(), frame_start_us(5));
    EXPECT_LT(p.now_us(), frame_start_us(5) + 2 * ms);
}

TEST(Keys, ReadKeyLetsTheMachineIdleWhileItWaits) {
    HeadlessPc p;
    p.machine.wait_frames(2);
    p.machine.key('k');
    const int idles = p.machine.idles();
    EXPECT_EQ(read_key(), 'k');
    EXPECT_GT(p.machine.idles(), idles);
    EXPECT_EQ(p.machine.stalls(), 0);  // never a poll loop the machine had to move on
}

TEST(Keys, ToUpperChangesOnlyLowerCaseLetters) {
    const std::string lower = "abcdefghijklmnopqrstuvwxyz";
    const std::string upper = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (std::size_t i = 0; i < lower.size(); ++i) EXPECT_EQ(to_upper(lower[i]), upper[i]) << lower[i];
    // Every other code stays as it is: capitals, '`' and '{' beside the
    // letters, and the upper half, where a PC keeps its accented letters.
    for (int c = 0; c <= 255; ++c) {
        if (lower.find(static_cast<char>(c)) != std::string::npos) continue;
        EXPECT_EQ(to_upper(c), c) << c;
    }
}

TEST(WaitKeyOrClick, ArrowLeavesItsScanCodeWaiting) {
    for (int scan : {scan_up, scan_left, scan_right, scan_down}) {
        HeadlessPc p;
        p.machine.extended(static_cast<std::uint8_t>(scan));
        wait_key_or_click();
        EXPECT_EQ(key_waiting(), -1);
        EXPECT_EQ(read_key(), scan);
        EXPECT_EQ(key_waiting(), 0);
    }
}

TEST(WaitKeyOrClick, PressEndsOnlyAtItsReleaseAndKeysMeanwhileStayWaiting) {
    HeadlessPc p;
    p.machine.press();
    p.machine.wait_frames(5);
    p.machine.key('x');
    p.machine.wait_frames(5);
    p.machine.release();
    wait_key_or_click();
    EXPECT_GE(p.now_us(), frame_start_us(10));
    EXPECT_LT(p.now_us(), frame_start_us(10) + 2 * ms);
    EXPECT_EQ(pc().mouse.buttons(), 0);
    EXPECT_EQ(pc().keys.codes(), (std::vector<std::uint8_t>{'x'}));
}

TEST(WaitKeyOrClick, WithoutMouseOnlyAKeyEndsItAndTheDriverIsNeverCalled) {
    HeadlessPc p(HeadlessPc::without_mouse());
    ASSERT_EQ(mouse_buttons, 0);
    const int calls = pc().mouse_driver_calls;
    const int depth = pc().mouse.hide_depth();
    p.machine.press();
    p.machine.wait_frames(3);
    p.machine.release();
    p.machine.wait_frames(3);
    p.machine.key('q');
    wait_key_or_click();
    EXPECT_GE(p.now_us(), frame_start_us(6));
    EXPECT_FALSE(pc().keys.waiting());
    EXPECT_EQ(pc().mouse_driver_calls, calls);
    EXPECT_EQ(pc().mouse.hide_depth(), depth);
}

TEST(WaitRetrace, ReturnsAtTheStartOfTheNextFrameOnly) {
    // Wherever in a frame it is called, even at the very start of a retrace
    // just returned from, it waits for the next frame's start.
    const std::uint64_t starts[] = {0,
                                    1,
                                    frame_start_us(1),
                                    frame_start_us(1) + 5 * ms,
                                    frame_start_us(3) - 1,
                                    frame_start_us(3),
                                    frame_start_us(100) + 7};
    for (std::uint64_t start : starts) {
        HeadlessPc p;
        p.busy_until(start);
        wait_retrace();
        EXPECT_EQ(p.now_us(), frame_start_us(frame_at(start) + 1)) << start;
    }
}

TEST(WaitRetrace, LateCallerGetsTheNextBoundaryWithoutCatchingUp) {
    HeadlessPc p;
    wait_retrace();
    p.busy_until(frame_start_us(4) + 3 * ms);  // a tick that took three and a bit frames
    std::vector<std::int64_t> frames;
    for (int i = 0; i < 3; ++i) {
        wait_retrace();
        frames.push_back(frame_at(p.now_us()));
    }
    EXPECT_EQ(frames, (std::vector<std::int64_t>{5, 6, 7}));
}

struct ToneCase {
    const char* what;
    std::vector<int> calls;  // hz for tone_on, -1 for tone_off
    std::vector<std::uint16_t> timeline;
    bool sounding;
    std::uint16_t divisor;
};

TEST(Speaker, TonesChangeOnlyAboveEighteenHertz) {
    const ToneCase cases[] = {
        {"0 Hz before any tone stays silent", {0}, {}, false, 0},
        {"18 Hz before any tone stays silent", {18}, {}, false, 0},
        {"0 Hz after 100 Hz keeps 100 Hz", {100, 0}, {100}, true, 11931},
        {"18 Hz after 100 Hz keeps 100 Hz", {100, 18}, {100}, true, 11931},
        {"a sounding tone only changes pitch", {100, 200, 400}, {100, 200, 400}, true, 2982},
        {"the lowest tone", {19}, {19}, true, 62799},
        {"the highest tone", {65535}, {65535}, true, 18},
        {"off is silence", {400, -1}, {400, 0}, false, 2982},
        {"off when silent changes nothing", {-1}, {}, false, 0},
        {"on again after off", {400, -1, 200}, {400, 0, 200}, true, 5965},
    };
    for (const ToneCase& c : cases) {
        HeadlessPc p;
        for (int hz : c.calls) hz < 0 ? tone_off() : tone_on(static_cast<std::uint16_t>(hz));
        std::vector<std::uint16_t> timeline;
        for (const ToneChange& t : pc().tones) timeline.push_back(t.asked_hz);
        EXPECT_EQ(timeline, c.timeline) << c.what;
        EXPECT_EQ(pc().speaker.sounding(), c.sounding) << c.what;
        EXPECT_EQ(pc().speaker.divisor, c.divisor) << c.what;
        if (!pc().tones.empty() && pc().tones.back().asked_hz != 0) {
            EXPECT_DOUBLE_EQ(pc().tones.back().hz, 1193181.0 / c.divisor) << c.what;
        }
    }
}

TEST(Speaker, OneGateBitAloneIsNeitherOffNorSounding) {
    // Only both bits clear count as off; with one of them set the count is
    // written but the speaker stays silent.
    HeadlessPc p;
    pc().speaker.port61 = 0x01;
    tone_on(440);
    EXPECT_EQ(pc().speaker.port61, 0x01);
    EXPECT_EQ(pc().speaker.divisor, 1193181 / 440);
    EXPECT_TRUE(pc().tones.empty());
}

TEST(Speaker, ToneOffKeepsTheOtherBitsOfPort61) {
    HeadlessPc p;
    pc().speaker.port61 = 0x30;
    tone_on(440);
    EXPECT_EQ(pc().speaker.port61, 0x33);
    tone_off();
    EXPECT_EQ(pc().speaker.port61, 0x30);
}

TEST(Speaker, ToneKeepsSoundingThroughWaits) {
    HeadlessPc p;
    tone_on(200);
    delay_ms(100);
    wait_retrace();
    tone_on(400);
    delay_ms(100);
    tone_off();
    ASSERT_EQ(pc().tones.size(), 3u);
    EXPECT_EQ(pc().tones[1].time_us - pc().tones[0].time_us, frame_start_us(7));
    EXPECT_EQ(pc().tones[2].time_us - pc().tones[1].time_us, 100 * ms);
}

TEST(Delay, LastsExactlyItsVirtualTime) {
    const std::uint16_t delays[] = {0, 1, 100, 200, 300, 700, 65535};
    for (std::uint16_t d : delays) {
        HeadlessPc p;
        p.busy_until(12345);
        delay_ms(d);
        EXPECT_EQ(p.now_us(), 12345 + d * ms) << d;
    }
}

TEST(Random, NumbersStayInRangeAndASeedRestartsTheSequence) {
    HeadlessPc p;
    auto draw = [](std::uint16_t seed) {
        seed_random(seed);
        std::vector<int> out;
        for (int i = 0; i < 20000; ++i) out.push_back(next_random());
        return out;
    };
    const std::vector<int> a = draw(1234);
    const std::vector<int> b = draw(999);
    EXPECT_EQ(draw(1234), a);
    EXPECT_NE(a, b);
    std::set<int> distinct(a.begin(), a.end());
    EXPECT_GT(distinct.size(), 10000u);
    long long sum = 0;
    int low_half = 0;
    for (int v : a) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 32767);
        sum += v;
        low_half += v < 16384;
    }
    EXPECT_NEAR(static_cast<double>(sum) / a.size(), 16383.5, 400);
    EXPECT_NEAR(low_half, 10000, 400);
    // Six colours drawn from it come out about evenly.
    std::array<int, 6> counts{};
    for (int v : a) ++counts[static_cast<std::size_t>(v % 6)];
    for (int n : counts) EXPECT_NEAR(n, 20000 / 6, 300);
}

TEST(Memory, AllocationFailsBeyondTheHeapAndFreeGivesItBack) {
    HeadlessPc p(HeadlessPc::with_heap(20000));
    void* first = alloc_bytes(12018);
    ASSERT_NE(first, nullptr);
    static_cast<std::uint8_t*>(first)[12017] = 1;  // the whole block is usable
    EXPECT_EQ(alloc_bytes(12018), nullptr);
    void* small = alloc_bytes(20000 - 12018);
    EXPECT_NE(small, nullptr);
    EXPECT_EQ(alloc_bytes(1), nullptr);
    free_bytes(first);
    void* again = alloc_bytes(12018);
    EXPECT_NE(again, nullptr);
    free_bytes(again);
    free_bytes(small);
    EXPECT_EQ(pc().heap_in_use, 0u);
    free_bytes(small);  // a second free changes nothing
    free_bytes(nullptr);
    EXPECT_EQ(pc().heap_in_use, 0u);
    EXPECT_NE(alloc_bytes(20000), nullptr);  // the whole heap again, never freed: it goes with the PC
    HeadlessPc none(HeadlessPc::with_heap(0));
    EXPECT_EQ(alloc_bytes(12018), nullptr);
}

TEST(Memory, TheHeapIsThePcs640KUnlessTheSessionSetsAnother) {
    // The desktop's own sessions take the machine's default; a script or a
    // recording sets its own, 640 KB unless it says otherwise.
    HeadlessPc p;
    EXPECT_EQ(p.machine.Machine::heap_bytes(), 640u * 1024u);
    EXPECT_EQ(SessionConfig{}.heap_bytes, 655360u);
    void* all = alloc_bytes(655360);
    EXPECT_NE(all, nullptr);
    EXPECT_EQ(alloc_bytes(1), nullptr);
    free_bytes(all);
}

TEST(Mouse, ResetAnswersTheButtonCountAndLeavesThePointerHidden) {
    const std::pair<int, int> cases[] = {{2, 2}, {3, 3}, {1, 1}, {0, 0}};
    for (const auto& [buttons, answer] : cases) {
        SessionConfig config;
        config.mouse_buttons = buttons;
        HeadlessPc p(config, false);
        EXPECT_EQ(mouse_reset(), answer);
        EXPECT_FALSE(pc().mouse.pointer_visible());
        if (answer != 0) {
            EXPECT_EQ(pc().mouse.hide_depth(), 1);
            mouse_show();
            EXPECT_TRUE(pc().mouse.pointer_visible());
        }
    }
}

TEST(Mouse, PointerIsVisibleOnlyAtTheTopOfTheCounter) {
    // +1 show, -1 hide; after each step, whether the pointer is drawn.
    struct Case {
        const char* what;
        std::vector<int> steps;
        std::vector<bool> visible;
    };
    const Case cases[] = {
        {"show after reset", {+1}, {true}},
        {"show never goes above visible", {+1, +1, -1}, {true, true, false}},
        {"nested pair stays hidden until the outer show", {+1, -1, -1, +1, +1}, {true, false, false, false, true}},
        {"hides without shows", {-1, +1, +1}, {false, false, true}},
    };
    for (const Case& c : cases) {
        HeadlessPc p({}, false);
        mouse_buttons = mouse_reset();
        std::vector<bool> visible;
        for (int s : c.steps) {
            s > 0 ? mouse_show() : mouse_hide();
            visible.push_back(pc().mouse.pointer_visible());
        }
        EXPECT_EQ(visible, c.visible) << c.what;
    }
}

TEST(Mouse, StateAndMoveReportScreenPixels) {
    HeadlessPc p;
    p.machine.move(700, -5);  // the host pointer is kept on the screen
    p.machine.press(2);
    MouseState s;
    EXPECT_EQ(mouse_state(s), 0);
    EXPECT_EQ(s.x, 639);
    EXPECT_EQ(s.y, 0);
    EXPECT_EQ(s.buttons, 2);
    EXPECT_EQ(mouse_move_to(123, 45), 0);
    mouse_state(s);
    EXPECT_EQ(s.x, 123);
    EXPECT_EQ(s.y, 45);
    ASSERT_FALSE(p.machine.warps().empty());
    EXPECT_EQ(p.machine.warps().back(), (std::pair<int, int>{123, 45}));
}

TEST(Mouse, APressAndReleaseBetweenTwoReadsIsSeenPressedThenReleased) {
    HeadlessPc p;
    p.machine.move(200, 100);
    p.machine.press();
    p.machine.release();  // the same moment: a click shorter than any poll
    MouseState first;
    MouseState second;
    mouse_state(first);
    mouse_state(second);
    EXPECT_EQ(first.buttons, 1);
    EXPECT_EQ(first.x, 200);
    EXPECT_EQ(second.buttons, 0);
}

// The driver on its own: host button changes ('p' press mask, 'r' release
// all, 'h' set exactly) and reads ('?', answering the expected buttons).
struct ButtonStep {
    char what;
    std::uint16_t value;
};

TEST(Mouse, EveryPressIsReadOnceWhateverCameBetweenTheReads) {
    struct Case {
        const char* what;
        std::vector<ButtonStep> steps;
    };
    const Case cases[] = {
        {"press and release, then two reads", {{'p', 1}, {'r', 0}, {'?', 1}, {'?', 0}}},
        {"a held button reads down until its release", {{'p', 1}, {'?', 1}, {'?', 1}, {'r', 0}, {'?', 0}}},
        {"a release alone is not held back", {{'p', 2}, {'?', 2}, {'r', 0}, {'?', 0}, {'?', 0}}},
        {"two quick clicks of different buttons", {{'p', 1}, {'r', 0}, {'p', 2}, {'r', 0}, {'?', 3}, {'?', 0}}},
        {"a quick click while another is held", {{'h', 1}, {'?', 1}, {'h', 3}, {'h', 1}, {'?', 3}, {'?', 1}}},
        {"repeated quick clicks of one button", {{'p', 1}, {'r', 0}, {'p', 1}, {'r', 0}, {'?', 1}, {'?', 0}}},
    };
    for (const Case& c : cases) {
        MouseDriver mouse;
        mouse.install(3);
        std::uint16_t host = 0;
        int read = 0;
        for (const ButtonStep& s : c.steps) {
            switch (s.what) {
            case 'p': mouse.host_buttons(host |= s.value); break;
            case 'r': mouse.host_buttons(host = 0); break;
            case 'h': mouse.host_buttons(host = s.value); break;
            case '?':
                EXPECT_EQ(mouse.buttons(), s.value) << c.what << ", read " << read;  // a look changes nothing
                EXPECT_EQ(mouse.read_buttons(), s.value) << c.what << ", read " << read;
                ++read;
                break;
            }
        }
    }
}

TEST(Mouse, InstallingTheDriverForgetsAnUnreadPress) {
    MouseDriver mouse;
    mouse.install(2);
    mouse.host_buttons(1);
    mouse.host_buttons(0);
    mouse.install(2);
    EXPECT_EQ(mouse.read_buttons(), 0);
}

}  // namespace

namespace {

// The title screen's loop: the keyboard, then the mouse.
void poll_once() {
    key_waiting();
    MouseState mouse;
    mouse_state(mouse);
}

void poll_a_while() {
    for (int i = 0; i < 3 * empty_polls_before_idle; ++i) poll_once();
}

}  // namespace

TEST(OnlyPolling, APollingLoopOnlyPollsUntilItReadsTimeOrSoundsOrShowsSomething) {
    HeadlessPc p;
    wait_retrace();  // the picture main drew is up
    poll_a_while();
    EXPECT_TRUE(only_polling());
    // The time of day tells a loop how long it ran: not until the next wait.
    (void)time_seconds();
    poll_a_while();
    EXPECT_FALSE(only_polling());
    delay_ms(1);
    EXPECT_TRUE(only_polling());
    // A tone change, likewise.
    tone_on(440);
    poll_a_while();
    EXPECT_FALSE(only_polling());
    wait_retrace();
    tone_off();
    EXPECT_FALSE(only_polling());
    wait_retrace();
    poll_a_while();
    EXPECT_TRUE(only_polling());
    // A drawing waits for its frame to be shown; once it is, the loop only polls again.
    putpixel(10, 10, 4);
    EXPECT_FALSE(only_polling());
    poll_a_while();
    for (int i = 0; i < 1000 && !only_polling(); ++i) poll_once();
    EXPECT_TRUE(only_polling());
    EXPECT_EQ(pc().video.changed, false);
    // So does the pointer the driver draws, once it has moved.
    p.machine.move(200, 100);
    poll_once();
    for (int i = 0; i < 1000 && !only_polling(); ++i) poll_once();
    EXPECT_TRUE(only_polling());
    EXPECT_EQ(pc().presented_pointer_x, 200);
    // A key delivered but not yet read keeps the loop from skipping past it;
    // once read, the loop only polls again.
    p.machine.key('a');
    MouseState mouse;
    mouse_state(mouse);
    EXPECT_FALSE(only_polling());
    EXPECT_EQ(key_waiting(), -1);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_TRUE(only_polling());
}
