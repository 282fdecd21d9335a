#include "platform/sdl/desktop_window.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/live/app_icon.h"
#include "platform/live/pointer_arrow.h"
#include "platform/pc/emulated_pc.h"
#include "platform/sdl/host_system.h"
#include "platform/sdl/renderer_choice.h"
#include "platform/sdl/window_fit.h"

namespace {

WindowRect usable_area(int display) {
    SDL_Rect usable{0, 0, screen_width, screen_height};
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0 && SDL_GetDisplayBounds(display, &usable) != 0)
        return {0, 0, screen_width, screen_height};
    return {usable.x, usable.y, usable.w, usable.h};
}

// Where the window opens on the first display: at the multiple asked for,
// else at the size kept from the last run, else at twice the size; each
// made smaller where its frame would not fit the usable area (the screen
// less panels), centred on the display as SDL centres, and moved onto the
// usable area where that would put its title bar off it.
WindowRect starting_window(const WindowChoices& choices) {
    const WindowRect usable = usable_area(0);
    int w = screen_width * 2, h = screen_height * 2;
    if (choices.scale > 0) {
        const int scale = fitting_scale(std::min(choices.scale, DesktopWindow::largest_window_side / screen_width),
                                        usable, assumed_borders);
        w = screen_width * scale;
        h = screen_height * scale;
    } else if (choices.width > 0 && choices.height > 0) {
        const WindowRect kept =
            keep_within(usable, {0, 0, choices.width, choices.height}, assumed_borders, screen_width, screen_height);
        w = kept.w;
        h = kept.h;
    } else {
        const int scale = fitting_scale(2, usable, assumed_borders);
        w = screen_width * scale;
        h = screen_height * scale;
    }
    SDL_Rect display{usable.x, usable.y, usable.w, usable.h};
    SDL_GetDisplayBounds(0, &display);
    const WindowRect centred{display.x + (display.w - w) / 2, display.y + (display.h - h) / 2, w, h};
    return keep_within(usable, centred, assumed_borders, w, h);
}

// The same corner of the well that the desktop entry shows.
void set_icon(SDL_Window* window) {
    constexpr int size = 64;
    std::vector<std::uint32_t> rgb = draw_app_icon(size);
    for (std::uint32_t& p : rgb) p |= 0xFF000000u;
    SDL_Surface* icon =
        SDL_CreateRGBSurfaceWithFormatFrom(rgb.data(), size, size, 32, size * 4, SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}

}  // namespace

bool DesktopWindow::open() {
    if (window_ != nullptr) return true;
    choose_renderer();
    const WindowRect start = starting_window(choices_);
    const Uint32 fullscreen = choices_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    window_ = SDL_CreateWindow("Veklija", start.x, start.y, start.w, start.h,
                               SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | fullscreen);
    if (window_ == nullptr) {
        std::fprintf(stderr, "veklija: cannot open a window: %s\n", SDL_GetError());
        return false;
    }
    SDL_SetWindowMinimumSize(window_, screen_width, screen_height);
    SDL_SetWindowMaximumSize(window_, largest_window_side, largest_window_side);
    set_icon(window_);
    // Where SDL's software renderer would draw, the picture goes straight
    // into the window's framebuffer instead.
    const char* asked = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    direct_ = asked != nullptr && std::strcmp(asked, "software") == 0 && surface_.attach(window_);
    if (direct_) {
        renderer_name_ = "software";
        windowed_w_ = start.w;
        windowed_h_ = start.h;
        if (!choices_.fullscreen) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
        watch_for_destroyed_window(window_);
        redraw();
        return true;
    }
    // No vsync: the game keeps its own 60 Hz, whatever the monitor does.
    renderer_ = SDL_CreateRenderer(window_, -1, 0);
    if (renderer_ == nullptr) {
        use_software_renderer();
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (renderer_ == nullptr) {
        std::fprintf(stderr, "veklija: cannot draw into the window: %s\n", SDL_GetError());
        close();
        return false;
    }
    // Upload in the renderer's own pixel format: a picture in any other
    // format is converted pixel by pixel at every present.
    SDL_RendererInfo info{};
    format_ = SDL_PIXELFORMAT_ARGB8888;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && info.num_texture_formats > 0 &&
        SDL_BYTESPERPIXEL(info.texture_formats[0]) == 4 && !SDL_ISPIXELFORMAT_FOURCC(info.texture_formats[0]))
        format_ = info.texture_formats[0];
    // Better still the window's own format, where the renderer takes it: a
    // software renderer then copies and scales without converting.
    const Uint32 window_format = SDL_GetWindowPixelFormat(window_);
    for (Uint32 i = 0; i < info.num_texture_formats; ++i)
        if (info.texture_formats[i] == window_format && SDL_BYTESPERPIXEL(window_format) == 4) format_ = window_format;
    renderer_name_ = info.name != nullptr ? info.name : "";
    picture_.assign(static_cast<std::size_t>(screen_width) * screen_height, pixel(0x000000));
    recreate_texture();
    windowed_w_ = start.w;
    windowed_h_ = start.h;
    if (!choices_.fullscreen) SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
    // After the renderer: making an OpenGL one may have made the window anew.
    watch_for_destroyed_window(window_);
    redraw();
    return true;
}

void DesktopWindow::close() {
    if (cursor_hidden_) SDL_ShowCursor(SDL_ENABLE);
    cursor_hidden_ = false;
    surface_.release();
    direct_ = false;
    sharp_.release();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
    if (window_ != nullptr) SDL_DestroyWindow(window_);
    texture_ = nullptr;
    renderer_ = nullptr;
    window_ = nullptr;
}

void DesktopWindow::recreate_texture() {
    if (renderer_ == nullptr) return;
    sharp_.release();
    if (texture_ != nullptr) SDL_DestroyTexture(texture_);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");  // nearest-neighbour
    texture_ = SDL_CreateTexture(renderer_, format_, SDL_TEXTUREACCESS_STREAMING, screen_width, screen_height);
    if (texture_ != nullptr) {
        SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest);
        SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);  // opaque: copied, never blended
    }
    if (texture_ != nullptr)
        SDL_UpdateTexture(texture_, nullptr, picture_.data(), screen_width * static_cast<int>(sizeof(std::uint32_t)));
}

void DesktopWindow::show(const FrameView& frame) {
    if (window_ == nullptr || frame.pixels == nullptr || frame.palette == nullptr) return;
    if (direct_) {
        if (within_largest_size()) surface_.show(frame, layout().picture);
        return;
    }
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) colours[i] = pixel(ega_to_rgb((*frame.palette)[i]));
    const std::size_t count = picture_.size();
    for (std::size_t i = 0; i < count; ++i) picture_[i] = colours[frame.pixels[i] & 15];
    if (frame.pointer_visible) draw_pointer(frame.pointer_x, frame.pointer_y);
    if (texture_ != nullptr)
        SDL_UpdateTexture(texture_, nullptr, picture_.data(), screen_width * static_cast<int>(sizeof(std::uint32_t)));
    sharp_.picture_changed();
    redraw();
}

std::uint32_t DesktopWindow::pixel(std::uint32_t rgb) const {
    SDL_PixelFormat* f = SDL_AllocFormat(format_);
    if (f == nullptr) return 0xFF000000u | rgb;
    const std::uint32_t p =
        SDL_MapRGBA(f, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8), static_cast<Uint8>(rgb), 255);
    SDL_FreeFormat(f);
    return p;
}

void DesktopWindow::draw_pointer(int x, int y) {
    draw_pointer_arrow(picture_.data(), x, y, pixel(0x000000), pixel(0xFFFFFF));
}

DesktopWindow::Layout DesktopWindow::layout() const {
    Layout l;
    int out_w = screen_width, out_h = screen_height, win_w = screen_width, win_h = screen_height;
    if (direct_) surface_.output_size(out_w, out_h);
    if (renderer_ != nullptr) SDL_GetRendererOutputSize(renderer_, &out_w, &out_h);
    if (window_ != nullptr) SDL_GetWindowSize(window_, &win_w, &win_h);
    l.picture = layout_picture(out_w, out_h, choices_.scaling);
    l.pixels_per_point_x = win_w > 0 ? static_cast<double>(out_w) / win_w : 1.0;
    l.pixels_per_point_y = win_h > 0 ? static_cast<double>(out_h) / win_h : 1.0;
    return l;
}

bool DesktopWindow::within_largest_size() {
    int w = 0, h = 0;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window_, &w, &h);
#else
    SDL_GetWindowSize(window_, &w, &h);
#endif
    if (w <= largest_window_side && h <= largest_window_side) return true;
    // The hint was not heeded (no window manager, or one that ignores it):
    // ask for the window back within bounds and draw when it comes.
    int points_w = 0, points_h = 0;
    SDL_GetWindowSize(window_, &points_w, &points_h);
    const double per_point_x = points_w > 0 ? static_cast<double>(w) / points_w : 1.0;
    const double per_point_y = points_h > 0 ? static_cast<double>(h) / points_h : 1.0;
    SDL_SetWindowSize(window_, std::min(points_w, static_cast<int>(largest_window_side / per_point_x)),
                      std::min(points_h, static_cast<int>(largest_window_side / per_point_y)));
    return false;
}

void DesktopWindow::redraw() {
    if (direct_) {
        if (within_largest_size()) surface_.redraw(layout().picture);
        return;
    }
    if (renderer_ == nullptr || !within_largest_size()) return;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    draw_picture(layout().picture);
    SDL_RenderPresent(renderer_);
}

void DesktopWindow::draw_picture(const PictureLayout& picture) {
    if (texture_ == nullptr) return;
    const SDL_Rect destination{picture.x, picture.y, picture.w, picture.h};
    if (picture.sharp &&
        sharp_.draw(renderer_, texture_, picture.multiple, destination, SDL_GetWindowPixelFormat(window_)))
        return;
    // A renderer that cannot draw into a texture gets the nearest-neighbour picture at the same size.
    SDL_RenderCopy(renderer_, texture_, nullptr, &destination);
}

void DesktopWindow::toggle_fullscreen() {
    if (window_ == nullptr) return;
    // Ask the window itself: the window manager may have changed it too.
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) == 0) {
        SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
        SDL_SetWindowFullscreen(window_, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
        SDL_SetWindowFullscreen(window_, 0);
        SDL_SetWindowSize(window_, windowed_w_, windowed_h_);
        int w = 0, h = 0;
        keep_on_display(w, h);
    }
    redraw();
}

void DesktopWindow::keep_on_display(int& w, int& h) {
    w = windowed_w_;
    h = windowed_h_;
    if (window_ == nullptr || is_fullscreen()) return;
    const int display = std::max(0, SDL_GetWindowDisplayIndex(window_));
    // Only a window manager frames a window; without one nothing keeps a
    // window anywhere, and nor do we.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) != 0 || top + left + bottom + right == 0) {
        SDL_GetWindowSize(window_, &windowed_w_, &windowed_h_);
        w = windowed_w_;
        h = windowed_h_;
        return;
    }
    const WindowBorders borders{top, left, bottom, right};
    WindowRect now{0, 0, windowed_w_, windowed_h_};
    SDL_GetWindowSize(window_, &now.w, &now.h);
    SDL_GetWindowPosition(window_, &now.x, &now.y);
    if (const Uint32 flags = SDL_GetWindowFlags(window_); (flags & SDL_WINDOW_MAXIMIZED) != 0) return;
    const WindowRect kept = keep_within(usable_area(display), now, borders, screen_width, screen_height);
    if (kept.w != now.w || kept.h != now.h) SDL_SetWindowSize(window_, kept.w, kept.h);
    if (kept.x != now.x || kept.y != now.y) SDL_SetWindowPosition(window_, kept.x, kept.y);
    windowed_w_ = w = kept.w;
    windowed_h_ = h = kept.h;
}

void DesktopWindow::set_title(const std::string& title) {
    if (window_ != nullptr) SDL_SetWindowTitle(window_, title.c_str());
}

bool DesktopWindow::to_screen(int window_x, int window_y, int& x, int& y) const {
    const Layout l = layout();
    const ScreenPoint p = screen_point_of(l.picture, l.pixels_per_point_x, l.pixels_per_point_y, window_x, window_y);
    x = p.x;
    y = p.y;
    return p.over_picture;
}

void DesktopWindow::to_window(int x, int y, int& window_x, int& window_y) const {
    const Layout l = layout();
    const WindowPoint p = window_point_of(l.picture, l.pixels_per_point_x, l.pixels_per_point_y, x, y);
    window_x = p.x;
    window_y = p.y;
}

void DesktopWindow::host_cursor_over_picture(bool over) {
    if (over == cursor_hidden_) return;
    SDL_ShowCursor(over ? SDL_DISABLE : SDL_ENABLE);
    cursor_hidden_ = over;
}
