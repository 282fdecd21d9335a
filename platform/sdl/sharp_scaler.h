#pragma once
// Sharp scaling on an SDL renderer: the picture enlarged nearest-neighbour
// into an intermediate texture at a whole multiple, then that drawn with
// linear filtering at the final size. The intermediate is rebuilt only when
// the picture or the multiple changes; an expose or a resize redraws from it.

#include <SDL.h>

class SharpScaler {
public:
    SharpScaler() = default;
    SharpScaler(const SharpScaler&) = delete;
    SharpScaler& operator=(const SharpScaler&) = delete;
    ~SharpScaler() { release(); }

    // Draws source at destination through an intermediate `multiple` times
    // its size, kept in the window's own pixel format (format) when it has
    // one of four bytes: a software renderer then neither converts nor
    // blends at each draw. False when the renderer cannot draw into a
    // texture; the caller then draws the picture some other way.
    bool draw(SDL_Renderer* renderer, SDL_Texture* source, int multiple, const SDL_Rect& destination, Uint32 format);
    void picture_changed() { stale_ = true; }
    void release();  // before the renderer goes, or after it lost its textures

private:
    SDL_Texture* intermediate_ = nullptr;
    int multiple_ = 0;
    bool stale_ = true;
};
