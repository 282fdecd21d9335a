#pragma once
// SDL turns SIGINT and SIGTERM into a quit event. A hang-up (the terminal
// that started the game was closed) means the same, and gets the same orderly
// end instead of the default action's exit code 129. A hang-up that was
// ignored when the program started (nohup) stays ignored.
void quit_on_hangup();
