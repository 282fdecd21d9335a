/*
 * Enlarges the source into a render-target texture it owns, then stretches that onto the caller's
 * target. The first pass runs only while stale_ is set, as it is by release() and
 * picture_changed(); otherwise a draw repeats just the second pass.
 */
#include "platform/sdl/sharp_scaler.h"

bool SharpScaler::draw(SDL_Renderer* renderer, SDL_Texture* source, int multiple, const SDL_Rect& destination,
                       Uint32 format) {
    if (renderer == nullptr || source == nullptr || !SDL_RenderTargetSupported(renderer)) return false;
    if (intermediate_ == nullptr || multiple != multiple_) {
        // This also sets stale_, so the new texture, whose contents are undefined, is filled below
        // before it is shown.
        release();
        Uint32 source_format = SDL_PIXELFORMAT_ARGB8888;
        int w = 0, h = 0;
        SDL_QueryTexture(source, &source_format, nullptr, &w, &h);
        if (SDL_BYTESPERPIXEL(format) != 4 || SDL_ISPIXELFORMAT_FOURCC(format)) format = source_format;
        intermediate_ = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, w * multiple, h * multiple);
        if (intermediate_ == nullptr)
            intermediate_ =
                SDL_CreateTexture(renderer, source_format, SDL_TEXTUREACCESS_TARGET, w * multiple, h * multiple);
        if (intermediate_ == nullptr) return false;
        SDL_SetTextureScaleMode(intermediate_, SDL_ScaleModeLinear);
        SDL_SetTextureBlendMode(intermediate_, SDL_BLENDMODE_NONE);  // the picture is opaque
        multiple_ = multiple;
    }
    if (stale_) {
        // The caller's target is put back before the final copy, which would otherwise go into the
        // intermediate itself. If the switch fails, stale_ stays set and the next draw tries
        // again.
        SDL_Texture* previous = SDL_GetRenderTarget(renderer);
        if (SDL_SetRenderTarget(renderer, intermediate_) != 0) return false;
        SDL_SetTextureScaleMode(source, SDL_ScaleModeNearest);
        SDL_RenderCopy(renderer, source, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, previous);
        stale_ = false;
    }
    return SDL_RenderCopy(renderer, intermediate_, nullptr, &destination) == 0;
}

void SharpScaler::release() {
    if (intermediate_ != nullptr) SDL_DestroyTexture(intermediate_);
    intermediate_ = nullptr;
    multiple_ = 0;
    stale_ = true;
}
