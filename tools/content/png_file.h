// Page images written straight with libpng: cairo's own PNG writer compresses hard, and
// compression was three quarters of the generator's time.
#pragma once

#include <cairo.h>

#include <filesystem>
#include <string>

namespace content {

// Writes an RGB24 image surface as an 8-bit RGB PNG; false with `error` set on failure.
bool WritePng(cairo_surface_t* surface, const std::filesystem::path& file, std::string& error);

}  // namespace content
