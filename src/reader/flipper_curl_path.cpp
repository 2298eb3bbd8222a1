/*
 * Turns the book's bottom corners and a flip time into the parabola that CurlTurn samples once
 * usable() accepts it.
 */
#include "src/reader/flipper_curl_path.h"

#include <cmath>

namespace hikaya {

CurlPath CurlPath::ForBook(const glm::vec3& ebr, const glm::vec3& ebl, float flipTime, int frames) {
  CurlPath p;
  p.xc = (ebr.x + ebl.x) * 0.5f;
  p.xl = (ebr.x - ebl.x) * 0.5f * 0.9f;
  p.h = std::abs(ebr.y) * 0.9f;
  p.frames = frames;
  // With no frames, frameTime and dx stay 0 and usable() is false.
  if (frames > 0) {
    p.frameTime = flipTime / float(frames);
    p.dx = p.xl * 2.0f / float(frames);
  }
  return p;
}

// xl > 0 also fails for NaN and for swapped corners; h may be 0, a flat path.
bool CurlPath::usable() const { return frames > 0 && xl > 0 && std::isfinite(xl) && std::isfinite(h); }

float CurlPath::y(float x) const {
  const float d = x - xc;
  return -h / (xl * xl) * d * d;
}

}  // namespace hikaya
