// Vector artwork of the bundled books, drawn with cairo: the landscape and sky of a page, its
// hero and the things around it.
#pragma once

#include <cairo.h>

#include "library.h"

namespace content {

constexpr int kPageWidth = 780;
constexpr int kPageHeight = 975;
constexpr float kBandTop = 792;  // the caption band covers the page from here down

// The whole picture of a story page (page >= 1) or of the cover (page 0), without text.
void DrawPicture(cairo_t* cr, const Book& book, int page);

// One character or thing standing at (x, y), about 200 px tall at size 1.
void DrawShape(cairo_t* cr, Shape shape, const Look& look, float x, float y, float size, bool flip, Mood mood,
               float tilt = 0);

// The cream band at the bottom of a story page that holds the caption.
void DrawCaptionBand(cairo_t* cr);

}  // namespace content
