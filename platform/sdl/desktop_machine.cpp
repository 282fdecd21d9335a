// SCAFFOLD: replaced by the SDL desktop machine. Until then no display is found.
#include "platform/sdl/desktop_machine.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace {
class NoDisplayMachine : public Machine {
public:
    Adapter detect_adapter() override { return Adapter::none; }
    int mouse_button_count() override { return 0; }
    void open_display() override {}
    void close_display() override {}
    void present(const FrameView&) override {}
    void pump(InputSink&) override {}
    void warp_pointer(int, int) override {}
    void set_tone(std::uint64_t, double) override {}
    std::uint64_t now_us() override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now().time_since_epoch()).count());
    }
    void wait_until(std::uint64_t) override {}
    void idle(std::uint64_t) override {}
    std::uint32_t wall_seconds() override { return static_cast<std::uint32_t>(std::time(nullptr)); }
};
}  // namespace

std::unique_ptr<Machine> make_desktop_machine() { return std::make_unique<NoDisplayMachine>(); }
