/*
 * Turns frames of colour numbers into pixels on the window's surface. show() compares a frame with
 * the kept copy, stores it, and then either converts the changed rectangle or, when the layout
 * moved or is sharp, goes through redraw() and draw_whole(). The picture's pixels come from
 * convert(), which reads the kept state and not the frame, so a redraw needs no new frame. Until
 * attach() succeeds, show() and redraw() do nothing.
 */
#include "platform/sdl/surface_picture.h"

#include <algorithm>
#include <cstring>

#include "platform/live/pointer_arrow.h"
#include "platform/pc/emulated_pc.h"

bool SurfacePicture::attach(SDL_Window* window) {
    release();
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr || surface->format->BytesPerPixel != 4) return false;
    window_ = window;
    shown_.assign(static_cast<std::size_t>(screen_width) * screen_height, 0);
    palette_ = default_palette;
    // Makes the first changed_rect() report the whole picture instead of comparing a frame with
    // the zeroed copy.
    have_picture_ = false;
    layout_valid_ = false;
    return true;
}

void SurfacePicture::release() {
    // Only scaled_ is owned here; the window's surface belongs to SDL and must not be freed.
    if (scaled_ != nullptr) SDL_FreeSurface(scaled_);
    scaled_ = nullptr;
    window_ = nullptr;
    layout_valid_ = false;
}

void SurfacePicture::output_size(int& w, int& h) const {
    w = screen_width;
    h = screen_height;
    if (window_ == nullptr) return;
#if SDL_VERSION_ATLEAST(2, 26, 0)
    SDL_GetWindowSizeInPixels(window_, &w, &h);
#else
    SDL_GetWindowSize(window_, &w, &h);
#endif
}

SurfacePicture::Rect SurfacePicture::changed_rect(const FrameView& frame) const {
    // A new palette recolours pixels whose numbers stayed the same, which the comparison below
    // would miss.
    if (!have_picture_ || *frame.palette != palette_) return {0, 0, screen_width, screen_height};
    // Starts inside out, so the first box replaces every edge and a frame without changes leaves
    // it empty.
    Rect r{screen_width, screen_height, 0, 0};
    auto add_box = [&r](int x, int y, int w, int h) {
        r.x0 = std::min(r.x0, std::max(0, x));
        r.y0 = std::min(r.y0, std::max(0, y));
        r.x1 = std::max(r.x1, std::min(screen_width, x + w));
        r.y1 = std::max(r.y1, std::min(screen_height, y + h));
    };
    const std::uint8_t* now = frame.pixels;
    const std::uint8_t* was = shown_.data();
    for (int y = 0; y < screen_height; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * screen_width;
        if (std::memcmp(now + row, was + row, screen_width) == 0) continue;
        // The row is known to differ, so both scans stop inside it. With differences at columns
        // 100 and 107, first is 100, last is 107 and the box is 8 wide.
        int first = 0;
        while (now[row + first] == was[row + first]) ++first;
        int last = screen_width - 1;
        while (now[row + last] == was[row + last]) --last;
        add_box(first, y, last - first + 1, 1);
    }
    const bool pointer_moved = frame.pointer_visible != pointer_visible_ ||
                               (pointer_visible_ && (frame.pointer_x != pointer_x_ || frame.pointer_y != pointer_y_));
    if (pointer_moved) {
        // The arrow is not part of the frame's pixels, so its old place must be repainted to erase
        // it and its new place to draw it.
        if (pointer_visible_) add_box(pointer_x_, pointer_y_, pointer_arrow_width, pointer_arrow_height);
        if (frame.pointer_visible) add_box(frame.pointer_x, frame.pointer_y, pointer_arrow_width, pointer_arrow_height);
    }
    if (r.empty()) return {};
    return r;
}

void SurfacePicture::keep(const FrameView& frame) {
    // Overwrites what changed_rect() compares against, so it has to run after that and before
    // convert().
    std::memcpy(shown_.data(), frame.pixels, shown_.size());
    palette_ = *frame.palette;
    pointer_visible_ = frame.pointer_visible;
    pointer_x_ = frame.pointer_x;
    pointer_y_ = frame.pointer_y;
    have_picture_ = true;
}

void SurfacePicture::convert(SDL_Surface* target, int left, int top, int multiple, const Rect& r) {
    std::uint32_t colours[16];
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t rgb = ega_to_rgb(palette_[i]);
        colours[i] = SDL_MapRGB(target->format, static_cast<Uint8>(rgb >> 16), static_cast<Uint8>(rgb >> 8),
                                static_cast<Uint8>(rgb));
    }
    // Indexed by pointer_arrow_at(): 0 leaves the picture's pixel showing, 1 is black, 2 is white.
    const std::uint32_t arrow[3] = {0, SDL_MapRGB(target->format, 0, 0, 0), SDL_MapRGB(target->format, 255, 255, 255)};
    const int width = (r.x1 - r.x0) * multiple;
    if (SDL_MUSTLOCK(target)) SDL_LockSurface(target);
    auto* base = static_cast<std::uint8_t*>(target->pixels);
    for (int y = r.y0; y < r.y1; ++y) {
        // The casts rely on four-byte pixels, which attach() checked. With left 10, multiple 2 and
        // columns 100 to 108, writing starts at pixel 210 and covers 16 pixels a row.
        auto* out =
            reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(top + y * multiple) * target->pitch) +
            left + r.x0 * multiple;
        const std::uint8_t* in = shown_.data() + static_cast<std::size_t>(y) * screen_width;
        const int arrow_row = y - pointer_y_;
        const bool arrow_here = pointer_visible_ && arrow_row >= 0 && arrow_row < pointer_arrow_height;
        std::uint32_t* o = out;
        for (int x = r.x0; x < r.x1; ++x) {
            std::uint32_t c = colours[in[x] & 15];
            if (arrow_here) {
                if (const int a = pointer_arrow_at(x - pointer_x_, arrow_row)) c = arrow[a];
            }
            for (int k = 0; k < multiple; ++k) *o++ = c;
        }
        // The other rows of the block are copies of the first.
        for (int k = 1; k < multiple; ++k)
            std::memcpy(reinterpret_cast<std::uint8_t*>(out) + static_cast<std::size_t>(k) * target->pitch, out,
                        static_cast<std::size_t>(width) * sizeof(std::uint32_t));
    }
    if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
}

void SurfacePicture::draw_whole(SDL_Surface* surface, const PictureLayout& layout) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    const Rect all{0, 0, screen_width, screen_height};
    if (!layout.sharp) {
        convert(surface, layout.x, layout.y, layout.multiple, all);
    } else {
        const int w = screen_width * layout.multiple, h = screen_height * layout.multiple;
        // The stretch below needs both surfaces in the same 32-bit format, so a changed window
        // format calls for a new surface just as a changed size does.
        if (scaled_ != nullptr &&
            (scaled_->w != w || scaled_->h != h || scaled_->format->format != surface->format->format)) {
            SDL_FreeSurface(scaled_);
            scaled_ = nullptr;
        }
        if (scaled_ == nullptr) scaled_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, surface->format->format);
        if (scaled_ == nullptr) return;
        convert(scaled_, 0, 0, layout.multiple, all);
        SDL_Rect destination{layout.x, layout.y, layout.w, layout.h};
        SDL_SoftStretchLinear(scaled_, nullptr, surface, &destination);
    }
    drawn_layout_ = layout;
    layout_valid_ = true;
}

void SurfacePicture::show(const FrameView& frame, const PictureLayout& layout) {
    if (window_ == nullptr) return;
    const Rect r = changed_rect(frame);
    keep(frame);
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    // A sharp layout blends neighbouring pixels as it shrinks, so a changed rectangle cannot be
    // converted in place and the whole picture is drawn.
    const bool same_place = layout_valid_ && drawn_layout_.x == layout.x && drawn_layout_.y == layout.y &&
                            drawn_layout_.w == layout.w && drawn_layout_.h == layout.h && !layout.sharp;
    if (!same_place) {
        redraw(layout);
        return;
    }
    if (r.empty()) return;
    convert(surface, layout.x, layout.y, layout.multiple, r);
    // Game pixels become window pixels: with layout.x 10 and multiple 2, columns 100 to 108 give x
    // 210 and width 16.
    const SDL_Rect changed{layout.x + r.x0 * layout.multiple, layout.y + r.y0 * layout.multiple,
                           (r.x1 - r.x0) * layout.multiple, (r.y1 - r.y0) * layout.multiple};
    SDL_UpdateWindowSurfaceRects(window_, &changed, 1);
}

void SurfacePicture::redraw(const PictureLayout& layout) {
    if (window_ == nullptr) return;
    SDL_Surface* surface = SDL_GetWindowSurface(window_);  // a new one after a resize
    if (surface == nullptr) return;
    // Works from the kept picture; before the first show() that is colour number 0 everywhere, in
    // the default palette.
    draw_whole(surface, layout);
    SDL_UpdateWindowSurface(window_);
}
