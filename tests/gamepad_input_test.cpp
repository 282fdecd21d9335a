// Gamepads as DOS keys: the mapping, the stick's dead zone and hysteresis,
// repeats of a held direction at the desktop's rate, and nothing held after
// a pad is unplugged. The last tests go through SDL itself with a virtual
// controller (no device needed).
#include <gtest/gtest.h>

#include <SDL.h>

#include <vector>

#include "platform/sdl/gamepad_input.h"
#include "platform/sdl/windows_keyboard_settings.h"
#include "tests/support/virtual_pad.h"

namespace {

// Hands controller events to GamepadInput::handle, which appends the resulting DosKeys to a list,
// and asks repeat for the keys that a held direction owes by a given time. The Pad tests build
// their events by hand and pass their own millisecond times, so they depend on neither a device
// nor the clock. The VirtualPad tests change the state of an SDL joystick and drain SDL's queue
// into the same handle. What is held stays in the GamepadInput between calls, so the order of
// events within a test matters. The last test checks how keyboard settings become the delay and
// interval of a repeat.
constexpr DosKey up{72, true}, down{80, true}, left{75, true}, right{77, true};
// Plain keys hold a character code with the flag false; the arrows above hold a scan code with the
// flag true.
constexpr DosKey enter{13, false}, esc{27, false}, tab{9, false}, letter_o{'O', false}, letter_i{'I', false};
constexpr DosKey letter_s{'S', false}, letter_d{'D', false}, letter_l{'L', false};

// Only the type tells a press from a release here, as cbutton.state stays zero. The underscore
// keeps the parameter from hiding the constant down.
SDL_Event button(bool down_, int b, SDL_JoystickID pad = 1) {
    SDL_Event e{};
    e.type = down_ ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    e.cbutton.which = pad;
    e.cbutton.button = static_cast<Uint8>(b);
    return e;
}
// The value must fit SDL's signed 16 bits, -32768 to 32767, or the cast changes it.
SDL_Event axis(int a, int value, SDL_JoystickID pad = 1) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERAXISMOTION;
    e.caxis.which = pad;
    e.caxis.axis = static_cast<Uint8>(a);
    e.caxis.value = static_cast<Sint16>(value);
    return e;
}
// For a removal SDL puts the instance id in which, the same number that button and axis events
// carry, so it can be matched with what that pad holds.
SDL_Event removed(SDL_JoystickID pad) {
    SDL_Event e{};
    e.type = SDL_CONTROLLERDEVICEREMOVED;
    e.cdevice.which = pad;
    return e;
}

class Pad : public ::testing::Test {
protected:
    // A fixed delay of 400 ms and interval of 50 ms, so the times in the tests do not depend on
    // the desktop's settings.
    Pad() { input.set_repeat({400, 50}); }
    // Also checks that handle claims the event, which it must do even for a pad event that gives
    // no key.
    std::vector<DosKey> feed(const SDL_Event& e, std::uint32_t at_ms = 0) {
        std::vector<DosKey> keys;
        EXPECT_TRUE(input.handle(e, at_ms, keys));
        return keys;
    }
    // Returns the repeats due up to at_ms and uses them up, so calls within a test go forward in
    // time.
    std::vector<DosKey> repeats_at(std::uint32_t at_ms) {
        std::vector<DosKey> keys;
        input.repeat(at_ms, keys);
        return keys;
    }
    GamepadInput input;
};

struct ButtonCase {
    int button;
    DosKey key;
};
class PadButtons : public Pad, public ::testing::WithParamInterface<ButtonCase> {};

// The key comes with the press; the release adds nothing.
TEST_P(PadButtons, ButtonGivesItsKeyOncePerPress) {
    EXPECT_EQ(feed(button(true, GetParam().button)), std::vector<DosKey>{GetParam().key});
    EXPECT_TRUE(feed(button(false, GetParam().button)).empty());
}

// B and Back both give Esc. The letter D is not in this list because it comes from the triggers,
// which are axes.
INSTANTIATE_TEST_SUITE_P(
    Mapping, PadButtons,
    ::testing::Values(ButtonCase{SDL_CONTROLLER_BUTTON_DPAD_UP, up}, ButtonCase{SDL_CONTROLLER_BUTTON_DPAD_DOWN, down},
                      ButtonCase{SDL_CONTROLLER_BUTTON_DPAD_LEFT, left},
                      ButtonCase{SDL_CONTROLLER_BUTTON_DPAD_RIGHT, right}, ButtonCase{SDL_CONTROLLER_BUTTON_A, enter},
                      ButtonCase{SDL_CONTROLLER_BUTTON_B, esc}, ButtonCase{SDL_CONTROLLER_BUTTON_START, tab},
                      ButtonCase{SDL_CONTROLLER_BUTTON_BACK, esc}, ButtonCase{SDL_CONTROLLER_BUTTON_X, letter_o},
                      ButtonCase{SDL_CONTROLLER_BUTTON_Y, letter_i},
                      ButtonCase{SDL_CONTROLLER_BUTTON_LEFTSHOULDER, letter_s},
                      ButtonCase{SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, letter_l}));

// Even at full travel the right stick gives no key, yet handle still claims these events as the
// pad's.
TEST_F(Pad, UnmappedButtonsGiveNothing) {
    EXPECT_TRUE(feed(button(true, SDL_CONTROLLER_BUTTON_GUIDE)).empty());
    EXPECT_TRUE(feed(button(true, SDL_CONTROLLER_BUTTON_LEFTSTICK)).empty());
    EXPECT_TRUE(feed(button(true, SDL_CONTROLLER_BUTTON_MISC1)).empty());
    EXPECT_TRUE(feed(axis(SDL_CONTROLLER_AXIS_RIGHTX, 32767)).empty());
    EXPECT_TRUE(feed(axis(SDL_CONTROLLER_AXIS_RIGHTY, -32768)).empty());
}

TEST_F(Pad, EitherTriggerPulledPastHalfWayIsD) {
    // Both triggers go through the same GamepadInput, so the last event of each round lets go
    // before the other trigger is tried.
    for (int trigger : {SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT}) {
        EXPECT_TRUE(feed(axis(trigger, stick_press_level - 1)).empty());
        EXPECT_EQ(feed(axis(trigger, 32767)), std::vector<DosKey>{letter_d});
        // A trigger shares the stick's two levels: it presses at the higher one and stays held
        // down to the lower one, so a jittering finger does not press twice.
        EXPECT_TRUE(feed(axis(trigger, stick_release_level)).empty());  // still held
        EXPECT_TRUE(repeats_at(5000).empty());                          // and it does not repeat
        EXPECT_TRUE(feed(axis(trigger, 0)).empty());
        EXPECT_EQ(feed(axis(trigger, 20000)), std::vector<DosKey>{letter_d});
        feed(axis(trigger, 0));
    }
}

TEST_F(Pad, APressSeenAgainAfterLosingFocusGivesItsKey) {
    // SDL does not tell an unfocused window of a release: after the focus
    // comes back, the next press of the same button counts.
    feed(button(true, SDL_CONTROLLER_BUTTON_A));
    input.release_all();
    EXPECT_EQ(feed(button(true, SDL_CONTROLLER_BUTTON_A)), std::vector<DosKey>{enter});
}

TEST_F(Pad, OtherEventsAreNotThePads) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    std::vector<DosKey> keys;
    // Calls handle directly, because feed expects the event to be claimed and this one must be
    // left to others.
    EXPECT_FALSE(input.handle(e, 0, keys));
    EXPECT_TRUE(keys.empty());
}

// Pressed at 1000, the key is first due again at 1000 + 400 = 1400 and then every 50 ms; 1399 and
// 1449 are one millisecond too early. A late call returns all the repeats it missed, not just one.
TEST_F(Pad, HeldDirectionRepeatsAfterTheDelayAtTheRate) {
    EXPECT_EQ(feed(button(true, SDL_CONTROLLER_BUTTON_DPAD_LEFT), 1000), std::vector<DosKey>{left});
    EXPECT_TRUE(repeats_at(1399).empty());
    EXPECT_EQ(repeats_at(1400), std::vector<DosKey>{left});
    EXPECT_TRUE(repeats_at(1449).empty());
    EXPECT_EQ(repeats_at(1550), (std::vector<DosKey>{left, left, left}));  // 1450, 1500 and 1550 due
    feed(button(false, SDL_CONTROLLER_BUTTON_DPAD_LEFT), 1560);
    EXPECT_TRUE(repeats_at(5000).empty());
}

TEST_F(Pad, ButtonsOtherThanDirectionsDoNotRepeat) {
    feed(button(true, SDL_CONTROLLER_BUTTON_A), 0);
    EXPECT_TRUE(repeats_at(5000).empty());
}

// Up was pressed at 100, so its first repeat is due at 100 + 400 = 500. If Left were still
// repeating, its key due at 400 would be in the list too.
TEST_F(Pad, TheNewestDirectionRepeatsAndReleasingAnOlderOneKeepsIt) {
    feed(button(true, SDL_CONTROLLER_BUTTON_DPAD_LEFT), 0);
    feed(button(true, SDL_CONTROLLER_BUTTON_DPAD_UP), 100);
    feed(button(false, SDL_CONTROLLER_BUTTON_DPAD_LEFT), 200);
    EXPECT_EQ(repeats_at(500), std::vector<DosKey>{up});
}

TEST_F(Pad, StickHasADeadZoneAndHysteresis) {
    EXPECT_TRUE(feed(axis(SDL_CONTROLLER_AXIS_LEFTX, 9000)).empty());  // resting off centre
    EXPECT_TRUE(feed(axis(SDL_CONTROLLER_AXIS_LEFTX, stick_press_level - 1)).empty());
    EXPECT_EQ(feed(axis(SDL_CONTROLLER_AXIS_LEFTX, stick_press_level)), std::vector<DosKey>{right});
    EXPECT_TRUE(feed(axis(SDL_CONTROLLER_AXIS_LEFTX, stick_release_level)).empty());      // still held
    EXPECT_TRUE(feed(axis(SDL_CONTROLLER_AXIS_LEFTX, 20000)).empty());                    // no second press
    // Exactly at the release level the stick still counts as held; one below it lets go, and only
    // then can the next push give a key again.
    EXPECT_TRUE(feed(axis(SDL_CONTROLLER_AXIS_LEFTX, stick_release_level - 1)).empty());  // let go
    EXPECT_TRUE(repeats_at(5000).empty());
    EXPECT_EQ(feed(axis(SDL_CONTROLLER_AXIS_LEFTX, 20000)), std::vector<DosKey>{right});
    // A fast flick can go from one side to the other with no event near the centre, so a single
    // event has to let go of right and press left.
    EXPECT_EQ(feed(axis(SDL_CONTROLLER_AXIS_LEFTX, -32768)), std::vector<DosKey>{left});  // flicked across
    // The X axis is still fully left here. The Y axis is tracked apart from it, and centring Y on
    // the next line does not give left a second time.
    EXPECT_EQ(feed(axis(SDL_CONTROLLER_AXIS_LEFTY, -20000)), std::vector<DosKey>{up});
    EXPECT_EQ(feed(axis(SDL_CONTROLLER_AXIS_LEFTY, 0)), std::vector<DosKey>{});
    EXPECT_EQ(feed(axis(SDL_CONTROLLER_AXIS_LEFTY, 32767)), std::vector<DosKey>{down});
}

TEST_F(Pad, StickRepeatsWhileHeld) {
    feed(axis(SDL_CONTROLLER_AXIS_LEFTY, 30000), 0);
    EXPECT_EQ(repeats_at(400), std::vector<DosKey>{down});
    // Centred at 410, before the second repeat falls due at 450, so nothing more may come.
    feed(axis(SDL_CONTROLLER_AXIS_LEFTY, 0), 410);
    EXPECT_TRUE(repeats_at(1000).empty());
}

// Pad 7 holds a button and a stick direction at once, and the removal must clear both. No event
// announced this pad, so what it holds is known from its button and axis events alone.
TEST_F(Pad, UnpluggingLetsGoOfEverythingThatPadHeld) {
    feed(button(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 7), 0);
    feed(axis(SDL_CONTROLLER_AXIS_LEFTY, 30000, 7), 10);
    feed(removed(7), 20);
    EXPECT_TRUE(repeats_at(2000).empty());
    // Plugged in again (a new instance) or not, nothing is stuck: the same
    // press gives its key afresh.
    EXPECT_EQ(feed(button(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 7), 3000), std::vector<DosKey>{right});
}

// What is held belongs to a pad: removing pad 2 must not disturb the repeat of pad 1, due at 400.
TEST_F(Pad, UnpluggingAnotherPadKeepsThisOnesRepeat) {
    feed(button(true, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 1), 0);
    feed(removed(2), 20);
    EXPECT_EQ(repeats_at(400), std::vector<DosKey>{right});
}

// The window gets no release while it is unfocused, so without release_all the direction would go
// on repeating.
TEST_F(Pad, LosingFocusLetsGo) {
    feed(button(true, SDL_CONTROLLER_BUTTON_DPAD_UP), 0);
    input.release_all();
    EXPECT_TRUE(repeats_at(2000).empty());
}

// Through SDL: a virtual controller attached, announced, pressed, unplugged.
class VirtualPad : public ::testing::Test {
protected:
    // The pad is attached after start and then pumped, so that it is opened by the same device
    // event as a pad plugged in during play. Each ASSERT guards the steps after it, which need a
    // working SDL and a valid device.
    void SetUp() override {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        input.start();
        input.set_repeat({400, 50});
        device = attach_virtual_pad();
        ASSERT_GE(device, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(device));
        pump();
        // SDL finds a joystick by instance id only once it is open, so null here means that handle
        // did not open the pad. The lookup needs the instance id, not the device index that
        // attaching returned.
        joystick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
        ASSERT_NE(joystick, nullptr) << "the pad was not opened when SDL announced it";
    }
    // The input lets go of its pads while SDL is still running; SDL_Quit shuts down the subsystems
    // they belong to. googletest calls this even if an ASSERT in SetUp failed.
    void TearDown() override {
        input.stop();
        SDL_Quit();
    }
    // SDL_PollEvent also updates the joysticks, which turns a changed virtual state into events.
    // The result of handle is ignored because SDL may queue events that are not the pad's.
    std::vector<DosKey> pump(std::uint32_t at_ms = 0) {
        std::vector<DosKey> keys;
        SDL_Event e;
        while (SDL_PollEvent(&e) != 0) input.handle(e, at_ms, keys);
        return keys;
    }
    // Pumps between press and release: setting the virtual button only stores its state, so a
    // press undone before the next update would give no event. Keys from both halves are returned,
    // so a key given on release would show up as an extra one.
    std::vector<DosKey> press(int b) {
        SDL_JoystickSetVirtualButton(joystick, b, SDL_PRESSED);
        std::vector<DosKey> keys = pump();
        SDL_JoystickSetVirtualButton(joystick, b, SDL_RELEASED);
        const std::vector<DosKey> after = pump();
        keys.insert(keys.end(), after.begin(), after.end());
        return keys;
    }
    GamepadInput input;
    int device = -1;
    // Borrowed from SDL, not opened here, so the fixture does not close it.
    SDL_Joystick* joystick = nullptr;
};

TEST_F(VirtualPad, ButtonsAndStickReachTheGameAsKeys) {
    // press sets joystick buttons by their controller numbers, so these checks also rely on the
    // virtual pad mapping them one to one.
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_Y), std::vector<DosKey>{letter_i});
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_X), std::vector<DosKey>{letter_o});
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_A), std::vector<DosKey>{enter});
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_START), std::vector<DosKey>{tab});
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_B), std::vector<DosKey>{esc});
    EXPECT_EQ(press(SDL_CONTROLLER_BUTTON_DPAD_DOWN), std::vector<DosKey>{down});
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -30000);
    EXPECT_EQ(pump(), std::vector<DosKey>{left});
    SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, 0);
    EXPECT_TRUE(pump().empty());
}

TEST_F(VirtualPad, UnpluggedWhileHoldingADirectionLeavesNothingStuck) {
    SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_PRESSED);
    EXPECT_EQ(pump(0), std::vector<DosKey>{up});
    SDL_JoystickDetachVirtual(device);
    // Delivers the removal to handle. If Up stayed held after this, its repeats would have been
    // due from 400 on and the call at 5000 would return them.
    pump(10);
    std::vector<DosKey> keys;
    input.repeat(5000, keys);
    EXPECT_TRUE(keys.empty());
}

}  // namespace

// Windows' keyboard settings as the pad's repeat (platform/sdl/windows_keyboard_settings.h).
TEST(WindowsKeyboardSettings, GiveTheRepeatWindowsKeysHave) {
    struct Case {
        int delay_setting;
        unsigned speed_setting;
        std::uint32_t delay_ms, interval_ms;
    };
    // The delay is 250 ms times the setting plus one. The rate climbs evenly from 2.5 a second at
    // 0 to 30 at 31: setting 15 gives 2.5 + 27.5 * 15 / 31, about 15.8 a second, and 1000 / 15.8
    // rounds to 63 ms. Out of range, a delay of -1 counts as 0 and 7 as 3, and a speed of 40
    // counts as 31.
    const Case cases[] = {
        {0, 0, 250, 400},   // the shortest delay, the slowest rate: 2.5 a second
        {1, 31, 500, 33},   // Windows' own default: 30 a second
        {3, 15, 1000, 63},  // the longest delay, about 15.8 a second
        {-1, 40, 250, 33},  // out of range: the nearest setting
        {7, 31, 1000, 33},
    };
    for (const Case& c : cases) {
        const KeyRepeat r = repeat_from_keyboard_settings(c.delay_setting, c.speed_setting);
        EXPECT_EQ(r.delay_ms, c.delay_ms) << "delay setting " << c.delay_setting;
        EXPECT_EQ(r.interval_ms, c.interval_ms) << "speed setting " << c.speed_setting;
    }
}
