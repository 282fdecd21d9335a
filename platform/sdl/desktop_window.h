#pragma once
// The window the picture lives in: 640 x 480 scaled by a whole multiple,
// centred on black, nearest-neighbour, with the driver's arrow pointer drawn
// in the game's own pixels. It keeps the last picture, so that an expose or
// a resize shows it again without the game.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine.h"

class DesktopWindow {
public:
    DesktopWindow() = default;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;
    ~DesktopWindow() { close(); }

    bool open();  // false (with the reason on stderr) when no window can be made
    void close();
    bool is_open() const { return window_ != nullptr; }
    std::uint32_t id() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

    void show(const FrameView& frame);
    void redraw();                 // the kept picture, again
    void recreate_texture();       // after the renderer lost it
    void toggle_fullscreen();

    // Window coordinates to screen pixels (clamped to the picture); answers
    // whether the point lies on the picture.
    bool to_screen(int window_x, int window_y, int& x, int& y) const;
    // The window coordinates of a screen pixel's centre.
    void to_window(int x, int y, int& window_x, int& window_y) const;
    // The host's cursor is hidden over the picture and shown outside it.
    void host_cursor_over_picture(bool over);
    const std::string& renderer_name() const { return renderer_name_; }
    bool has_mouse_focus() const { return window_ != nullptr && SDL_GetMouseFocus() == window_; }

private:
    struct Layout {
        int scale = 1;
        SDL_Rect picture{0, 0, 640, 480};  // in output pixels
        double pixels_per_point_x = 1;
        double pixels_per_point_y = 1;
    };
    // The largest window side in pixels. SDL's software renderer gives a
    // window a framebuffer of width x height x 4 bytes and overflows past
    // 4 GiB; 8192 is room for an 8K display either way up, at 256 MB.
    static constexpr int largest_window_side = 8192;
    bool within_largest_size();  // false: too large to draw, asked back
    Layout layout() const;
    void draw_pointer(int x, int y);
    std::uint32_t pixel(std::uint32_t rgb) const;  // 0xRRGGBB in the texture's format

    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;
    std::string renderer_name_;
    std::vector<std::uint32_t> picture_;  // 640 x 480 in format_, pointer included
    bool cursor_hidden_ = false;
    int windowed_w_ = 0;
    int windowed_h_ = 0;
};
