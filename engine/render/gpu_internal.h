#pragma once
// Between textures and the renderer that draws them (display.cpp): the only place that
// knows what a GPU texture is. Textures call these; without an open display they do
// nothing and the upload happens on first draw instead.

#include <vector>

#include "engine/render/draw_list.h"

namespace engine {
class Texture;
namespace detail {
// Uploads the CPU pixels now when a display is open.
void UploadNow(Texture& texture);
// Uploads the CPU pixels in one of the next frames, one texture a frame.
void UploadSoon(Texture& texture);
// The CPU pixels, applied, are about to change. A renderer that draws from them keeps the
// applied ones until the next upload: `replaced` when given (the buffer being replaced,
// taken over), a copy otherwise.
void KeepAppliedPixels(Texture& texture, std::vector<Color32>* replaced);
// Frees the GPU side (texture destroyed or resized).
void ReleaseGpu(Texture& texture);
// The filter changed.
void FilterChanged(Texture& texture);
}  // namespace detail
}  // namespace engine
