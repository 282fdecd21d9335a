#pragma once
// Developer check of the speaker: plays the game's own Game Over jingle
// (400 Hz 200 ms, 200 Hz 200 ms, 100 Hz 300 ms, then silence) without
// opening a window, and prints when each change was made ("tone TIME_US HZ"
// on standard output), so that a capture through SDL's disk audio driver can
// be held against the game's own clock. The caller boots the emulated PC
// first. Returns the exit code.
int sound_check();
