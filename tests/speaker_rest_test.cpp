// The desktop's speaker rests its audio device once silent, and a wait on
// the display ends by the time it wants to look again. A look left due in
// the past would end every wait at once: the game would spin a core.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "platform/sdl/desktop_clock.h"
#include "platform/sdl/speaker_output.h"

namespace {

// Calls rest_if_quiet as the desktop's waits do until the device rests,
// for at most 10 s of wall time (the audio thread must render its silence).
bool rest_within_10_s(SpeakerOutput& speaker) {
    const std::uint64_t limit_us = desktop_clock_us() + 10'000'000;
    while (!speaker.resting() && desktop_clock_us() < limit_us) {
        const std::uint64_t due = speaker.rest_check_due_us();
        if (due == 0) return speaker.resting();
        const std::uint64_t now = desktop_clock_us();
        if (now < due) std::this_thread::sleep_for(std::chrono::microseconds(due - now));
        speaker.rest_if_quiet(desktop_clock_us());
    }
    return speaker.resting();
}

}  // namespace

TEST(SpeakerRest, ASilenceWhileRestingLeavesNoLookDue) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    SpeakerOutput speaker;
    ASSERT_TRUE(speaker.open());
    ASSERT_TRUE(rest_within_10_s(speaker)) << "the silent speaker never rested";
    EXPECT_EQ(speaker.rest_check_due_us(), 0u);

    // Freezing the game (the window lost the focus) silences the speaker again.
    speaker.set_tone(desktop_clock_us(), 0);
    EXPECT_TRUE(speaker.resting());
    EXPECT_EQ(speaker.rest_check_due_us(), 0u) << "a look is due that rest_if_quiet never clears";

    // A tone wakes it; its end brings it to rest again.
    speaker.set_tone(desktop_clock_us(), 440);
    EXPECT_FALSE(speaker.resting());
    speaker.set_tone(desktop_clock_us() + 20'000, 0);
    EXPECT_NE(speaker.rest_check_due_us(), 0u);
    EXPECT_TRUE(rest_within_10_s(speaker)) << "the speaker did not rest after its tone";
    speaker.close();
}
