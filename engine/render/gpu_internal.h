#pragma once
// Between textures and the renderer that draws them (display.cpp): the only place that
// knows what a GPU texture is. Textures call these; without an open display they do
// nothing and the upload happens on first draw instead.

namespace engine {
class Texture;
namespace detail {
// Uploads the CPU pixels now when a display is open.
void UploadNow(Texture& texture);
// Frees the GPU side (texture destroyed or resized).
void ReleaseGpu(Texture& texture);
// The filter changed.
void FilterChanged(Texture& texture);
}  // namespace detail
}  // namespace engine
