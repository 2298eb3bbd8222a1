/*
 * Turns a cairo image surface into an RGB PNG: it checks the surface, opens the target, then packs
 * and writes one row at a time. A libpng failure while writing jumps back to the setjmp, so
 * success and failure share the same release and close before the result is returned.
 */
#include "png_file.h"

#include <png.h>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace content {

bool WritePng(cairo_surface_t* surface, const std::filesystem::path& file, std::string& error) {
  // Pending drawing has to reach the pixel buffer before it is read directly below.
  cairo_surface_flush(surface);
  const int width = cairo_image_surface_get_width(surface), height = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const unsigned char* data = cairo_image_surface_get_data(surface);
  if (!data || cairo_image_surface_get_format(surface) != CAIRO_FORMAT_RGB24) {
    error = "not an RGB image: " + file.string();
    return false;
  }
  FILE* out = std::fopen(file.string().c_str(), "wb");
  if (!out) {
    error = "cannot write " + file.string();
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Allocated before setjmp, so a jump back from libpng skips no destructor.
  std::vector<unsigned char> row(size_t(width) * 3);
  bool ok = png && info;
  if (ok && setjmp(png_jmpbuf(png)) == 0) {
    png_init_io(png, out);
    // Flat colours and soft gradients: the "up" filter and light deflate give files a fifth
    // larger than the hardest setting in under half the time.
    png_set_compression_level(png, 3);
    png_set_filter(png, 0, PNG_FILTER_UP);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < height; ++y) {
      // cairo keeps a pixel as one native-endian 32-bit xRGB word
      const uint32_t* pixels = reinterpret_cast<const uint32_t*>(data + size_t(y) * size_t(stride));
      for (int x = 0; x < width; ++x) {
        // A pixel 0x00F4A259 gives the bytes F4, A2, 59 on a machine of either byte order.
        row[size_t(x) * 3] = (pixels[x] >> 16) & 255;
        row[size_t(x) * 3 + 1] = (pixels[x] >> 8) & 255;
        row[size_t(x) * 3 + 2] = pixels[x] & 255;
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  } else {
    ok = false;
  }
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Buffered bytes may reach the disk only at close, so a full disk can still turn success into
  // failure here.
  if (std::fclose(out) != 0) ok = false;
  if (!ok) error = "cannot write " + file.string();
  return ok;
}

}  // namespace content
