#pragma once
// The picture drawn by the CPU straight into the window's own framebuffer,
// where SDL's software renderer would otherwise draw (no GPU, as under
// Xvfb): video memory is converted into the window's pixel format at the
// whole multiple in one pass, only the rectangle that changed since the
// last picture (a cursor move touches two small frames), and only that
// rectangle goes to the display. No texture and no 32-bit copy of the
// picture is kept: the window holds the picture, and the colour numbers
// last shown (300 KB) are kept for the next comparison and for a redraw.
// Sharp (non-whole) sizes go through a picture at the whole multiple above,
// shrunk smoothly into the window.

#include <SDL.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/sdl/picture_layout.h"

class SurfacePicture {
public:
    SurfacePicture() = default;
    SurfacePicture(const SurfacePicture&) = delete;
    SurfacePicture& operator=(const SurfacePicture&) = delete;
    ~SurfacePicture() { release(); }

    // Whether the window's framebuffer can be drawn into this way (four
    // bytes a pixel); false leaves the window to a renderer.
    bool attach(SDL_Window* window);
    void release();
    // The window's size in pixels.
    void output_size(int& w, int& h) const;

    // A new picture: what changed is drawn and sent to the display.
    void show(const FrameView& frame, const PictureLayout& layout);
    // All of it again, borders included (an expose, a resize).
    void redraw(const PictureLayout& layout);

private:
    struct Rect {
        int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // in game pixels, x1 and y1 past the end
        bool empty() const { return x1 <= x0 || y1 <= y0; }
    };
    Rect changed_rect(const FrameView& frame) const;
    void keep(const FrameView& frame);
    // Draws a rectangle of the kept picture at `multiple` into a surface at (left, top).
    void convert(SDL_Surface* target, int left, int top, int multiple, const Rect& r);
    void draw_whole(SDL_Surface* window_surface, const PictureLayout& layout);

    SDL_Window* window_ = nullptr;
    std::vector<std::uint8_t> shown_;         // 640 x 480 colour numbers last shown
    std::array<std::uint8_t, 16> palette_{};  // and their palette
    bool pointer_visible_ = false;
    int pointer_x_ = 0;
    int pointer_y_ = 0;
    bool have_picture_ = false;
    PictureLayout drawn_layout_;  // where the window's picture is
    bool layout_valid_ = false;
    SDL_Surface* scaled_ = nullptr;  // sharp sizes only: the picture at the multiple
};
