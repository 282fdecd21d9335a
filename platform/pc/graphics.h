#pragma once
// The graphics library the game draws with, under its classic operation
// names, drawing into the emulated PC's video memory.

#include <cstdint>
#include <vector>

inline constexpr int VGA = 9;
inline constexpr int VGAHI = 2;
inline constexpr int grOk = 0;
inline constexpr int grNotDetected = -2;
inline constexpr int grInvalidDriver = -4;
inline constexpr int grInvalidFont = -13;
inline constexpr int SOLID_FILL = 1;
inline constexpr int COPY_PUT = 0;
inline constexpr int XOR_PUT = 1;
inline constexpr int OR_PUT = 2;
inline constexpr int AND_PUT = 3;
inline constexpr int NOT_PUT = 4;
inline constexpr int TRIPLEX_FONT = 1;
inline constexpr int SMALL_FONT = 2;
inline constexpr int HORIZ_DIR = 0;
inline constexpr int VERT_DIR = 1;

// Registration of the driver and the fonts held in memory. A table that
// fails validation is refused with a negative result.
int registerfarbgidriver(const void* driver_table);
int registerfarbgifont(const void* font_table);  // implemented with the fonts

void detectgraph(int* driver, int* mode);
int graphresult();
void initgraph(int* driver, int* mode, const char* path);
void closegraph();

void setcolor(int colour);
int getcolor();
void setfillstyle(int pattern, int colour);
void bar(int x1, int y1, int x2, int y2);
void rectangle(int x1, int y1, int x2, int y2);
void line(int x1, int y1, int x2, int y2);
void putpixel(int x, int y, int colour);
int getpixel(int x, int y);

void settextstyle(int font, int direction, int size);
void setusercharsize(int mul_x, int div_x, int mul_y, int div_y);
void outtextxy(int x, int y, const char* text);
int textwidth(const char* text);
int textheight(const char* text);

void setpalette(int entry, int ega_value);

unsigned imagesize(int x1, int y1, int x2, int y2);
void getimage(int x1, int y1, int x2, int y2, void* buffer);
void putimage(int x, int y, const void* buffer, int op);

// The VGA driver held in the program's memory, for registerfarbgidriver.
const void* vga_driver_table();
// A copy of the driver with one byte spoilt, as a damaged file would be; its
// registration is refused.
std::vector<std::uint8_t> damaged_copy_of_driver_table();

// Set by registration and detection failures, read and cleared by graphresult.
void set_graph_error(int code);

// A 1-pixel line between any two points in the current colour, clipped to
// the screen; the stroked fonts draw with it.
void draw_line_clipped(int x1, int y1, int x2, int y2, int colour);
