// The watch the desktop's wait keeps on a game controller's device node
// (host_watch_pad): what the pad sends ends the wait, emptying the watch
// lets the next wait sleep, and a device that goes is told. A FIFO under
// /dev/shm stands in for the pad's node (what the pad sends is a writer's
// bytes; the pad going is the writer closing), a pipe for the X connection.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "platform/sdl/host_system.h"

namespace {

double seconds_asleep(int display, int watch, std::uint64_t left_us) {
    const auto start = std::chrono::steady_clock::now();
    host_sleep_on_display(display, &watch, 1, left_us);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

class PadWatch : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(pipe(display_), 0);
        ASSERT_EQ(mkfifo(node_.c_str(), 0600), 0) << node_;
    }
    // The watch on the node, and the pad's end of it.
    void plug() {
        watch_ = host_watch_pad(node_.c_str());
        ASSERT_GE(watch_, 0);
        writer_ = open(node_.c_str(), O_WRONLY | O_NONBLOCK);
        ASSERT_GE(writer_, 0);
    }
    void TearDown() override {
        if (writer_ >= 0) close(writer_);
        host_stop_pad_watch(watch_);
        close(display_[0]);
        close(display_[1]);
        unlink(node_.c_str());
    }
    std::string node_ = "/dev/shm/veklija-pad-watch-" + std::to_string(getpid());
    int display_[2] = {-1, -1};
    int watch_ = -1;
    int writer_ = -1;
};

TEST_F(PadWatch, WhatThePadSendsEndsTheWaitAndEmptyingTheWatchLetsTheNextOneSleep) {
    ASSERT_NO_FATAL_FAILURE(plug());

    ASSERT_EQ(write(writer_, "press", 5), 5);
    // Ten seconds asked for; the pad's bytes end it at once.
    EXPECT_LT(seconds_asleep(display_[0], watch_, 10'000'000), 5.0);
    EXPECT_TRUE(host_drain_pad_watch(watch_)) << "the device is still there";
    // Emptied, the watch is quiet: the wait sleeps its whole time.
    EXPECT_GE(seconds_asleep(display_[0], watch_, 50'000), 0.045);

    // More than one read's worth is emptied in one go.
    const std::string burst(4000, 'x');
    ASSERT_EQ(write(writer_, burst.data(), burst.size()), static_cast<ssize_t>(burst.size()));
    EXPECT_TRUE(host_drain_pad_watch(watch_));
    EXPECT_GE(seconds_asleep(display_[0], watch_, 50'000), 0.045);

    // The display still ends a wait as it did.
    ASSERT_EQ(write(display_[1], "e", 1), 1);
    EXPECT_LT(seconds_asleep(display_[0], watch_, 10'000'000), 5.0);
}

TEST_F(PadWatch, ADeviceThatGoesIsTold) {
    ASSERT_NO_FATAL_FAILURE(plug());
    ASSERT_EQ(write(writer_, "last", 4), 4);
    close(writer_);
    writer_ = -1;
    EXPECT_FALSE(host_drain_pad_watch(watch_));
}

TEST(PadWatchPaths, OnlyADeviceNodeIsWatched) {
    // SDL names some pads by what is no file (a virtual pad has no path, a
    // USB pad read through libusb a bus address): those are polled.
    EXPECT_EQ(host_watch_pad(nullptr), -1);
    EXPECT_EQ(host_watch_pad("usb:1-2:1.0"), -1);
    EXPECT_EQ(host_watch_pad("relative/dev/input/event3"), -1);
    EXPECT_EQ(host_watch_pad("/dev/shm/veklija-no-such-pad"), -1);
}

}  // namespace
