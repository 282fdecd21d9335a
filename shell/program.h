#pragma once
// The program itself, from start-up to the return to text mode. The caller
// boots the emulated PC on a machine first.

// Registers the driver and fonts, insists on VGA and enters 640 x 480 x 16.
// Ends the program with a message and exit code 1 when that fails.
void init_graphics();

// Runs the whole program and returns its exit code. Closing the window ends
// it at once with 0.
int veklija_main();

// The driver and font tables init_graphics registers. The headless runner can
// swap in a damaged one to show what a failed registration does.
struct GraphicsTables {
    const void* driver = nullptr;
    const void* small_font = nullptr;
    const void* triplex_font = nullptr;
};
GraphicsTables& graphics_tables();
