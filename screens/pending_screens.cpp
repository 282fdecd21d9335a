// SCAFFOLD: replaced by the title screen, instructions and options dialog.
#include "screens/screens.h"
std::int16_t title_screen() { return -1; }
void show_instructions() {}
void options_dialog() {}
