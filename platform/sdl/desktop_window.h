#pragma once
// The window the picture lives in: 640 x 480 centred on black, scaled by a
// whole multiple or sharply to the largest 4:3 area (picture_layout.h), with
// the driver's arrow pointer drawn in the game's own pixels. It keeps the
// last picture, so that an expose or a resize shows it again without the game.

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/pc/machine.h"
#include "platform/sdl/desktop_options.h"
#include "platform/sdl/picture_layout.h"
#include "platform/sdl/sharp_scaler.h"
#include "platform/sdl/surface_picture.h"

// How the window starts and scales, from the command line and the settings.
struct WindowChoices {
    int scale = 0;  // the starting multiple; 0: the size below, else 2x where it fits, else 1x
    int width = 0;  // a window size kept from an earlier run (0: none)
    int height = 0;
    bool fullscreen = false;
    Scaling scaling = Scaling::automatic;
};

class DesktopWindow {
public:
    // The largest window side in pixels. SDL's software renderer gives a
    // window a framebuffer of width x height x 4 bytes and overflows past
    // 4 GiB; 8192 is room for an 8K display either way up, at 256 MB.
    static constexpr int largest_window_side = 8192;

    DesktopWindow() = default;
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;
    ~DesktopWindow() { close(); }

    void choose(const WindowChoices& choices) { choices_ = choices; }  // before open()
    bool open();  // false (with the reason on stderr) when no window can be made
    void close();
    bool is_open() const { return window_ != nullptr; }
    std::uint32_t id() const { return window_ != nullptr ? SDL_GetWindowID(window_) : 0; }

    void show(const FrameView& frame);
    void redraw();                                     // the kept picture, again
    void recreate_texture();                           // after the renderer lost it
    void targets_lost() { sharp_.picture_changed(); }  // render targets' contents are gone
    void toggle_fullscreen();
    bool is_fullscreen() const {
        return window_ != nullptr && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    }
    // A window (not fullscreen) shrunk to its display's usable area and moved
    // so that its frame, title bar first, is on it; answers its size then.
    void keep_on_display(int& w, int& h);
    // The size the window has (or is asked to have) when not fullscreen.
    void windowed_size(int& w, int& h) const {
        w = windowed_w_;
        h = windowed_h_;
    }
    void set_title(const std::string& title);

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
        PictureLayout picture;  // in output pixels
        double pixels_per_point_x = 1;
        double pixels_per_point_y = 1;
    };
    bool within_largest_size();  // false: too large to draw, asked back
    Layout layout() const;
    void draw_picture(const PictureLayout& picture);
    void draw_pointer(int x, int y);
    std::uint32_t pixel(std::uint32_t rgb) const;  // 0xRRGGBB in the texture's format

    SDL_Window* window_ = nullptr;
    // Where the CPU draws anyway, straight into the window (surface_picture.h);
    // else a renderer with a texture of the picture.
    bool direct_ = false;
    SurfacePicture surface_;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* texture_ = nullptr;
    SharpScaler sharp_;
    WindowChoices choices_;
    Uint32 format_ = SDL_PIXELFORMAT_ARGB8888;
    std::string renderer_name_;
    std::vector<std::uint32_t> picture_;  // 640 x 480 in format_, pointer included
    bool cursor_hidden_ = false;
    int windowed_w_ = 0;
    int windowed_h_ = 0;
};
