// Draws the interface artwork of every graphic theme: logo, backdrops, category cards, button
// faces, icons, stars, frames, panels, progress bar and the avatar placeholder.
//
//   generate_ui_art <resource folder> <font dir> [--preview <folder>]
//
// Each picture is written to <resource folder>/<Theme>/<Language>/UI/<Name>.png, where the
// themed asset links look for it. Only the logo carries words, so every other picture is
// drawn and encoded once per theme and the same bytes go into both language folders.
// With --preview, one contact sheet per theme is also written to <folder>: every picture on
// a dark checkerboard and every icon on its round button, for a quick look after a change.
//
// The art is for children of four to eight: bold rounded silhouettes with a dark outline,
// warm colours and soft shadows. It is all vector (cairo, antialiased); the logo's letters
// are shaped with HarfBuzz, since cairo's own text calls do not join Arabic letters.
//
// Sections: colours and themes · drawing helpers · text · pictures (backdrops, logo,
// category cards, buttons, icons, frames) · the list of files · preview · main.

#include <cairo-ft.h>
#include <cairo.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <numbers>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// cairo takes angles in radians, and because y grows downwards here they turn clockwise on the
// screen: -kPi/2 is up, 0 right, kPi/2 down and kPi left. The arcs below all rely on this; a
// smile, for example, is the part of a circle around kPi/2.
constexpr double kPi = std::numbers::pi;

// ---------------------------------------------------------------------------------------------
// Colours and themes
// ---------------------------------------------------------------------------------------------

struct Colour {
  // Channels run from 0 to 1 as cairo expects and are not premultiplied by alpha. The default is
  // opaque black.
  double r = 0, g = 0, b = 0, a = 1;
};

// Splits 0xRRGGBB into channels, so Hex(0xFF9A2E) gives 1.0, 154/255 = 0.604 and 46/255 = 0.180.
// Alpha is given apart from the number; bits above the lowest 24 are ignored.
constexpr Colour Hex(unsigned rgb, double alpha = 1) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

constexpr Colour kWhite = Hex(0xFFFFFF);

// A straight blend of all four channels: t = 0 gives a, t = 1 gives b. t is not clamped, so a
// value outside 0..1 would leave the channel range.
Colour Mix(Colour a, Colour b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
// The white is given c's own alpha, so blending towards it leaves the translucency of c as it was.
// Darker does the same with black.
Colour Lighter(Colour c, double t) { return Mix(c, {1, 1, 1, c.a}, t); }
Colour Darker(Colour c, double t) { return Mix(c, {0, 0, 0, c.a}, t); }
// Replaces the alpha rather than multiplying it, so a colour that was already translucent forgets
// its old value.
Colour WithAlpha(Colour c, double a) { return {c.r, c.g, c.b, a}; }

// One palette. The drawing functions take their themed colours from here, so a further theme needs
// a filled-in Theme and an entry in kThemes, and no drawing code. Colours that have to stay the
// same in every theme are constants or literals beside the drawing that uses them.
struct Theme {
  // Used as the folder name under the resource folder and as the file name of the preview sheet,
  // so changing it moves the output.
  const char* name;
  Colour skyTop, skyBottom;           // backdrop gradient, top to horizon
  Colour hillFar, hillMid, hillNear;  // backdrop and picture hills
  Colour sun;                         // the sun and its glow
  Colour primary;                     // round buttons, selected tab
  Colour secondary;                   // pill buttons, header banner, frames
  Colour accent;                      // progress fill, grass
  Colour paper;                       // panels and cards
  Colour ink;                         // outlines and dark strokes
  Colour petalA, petalB;              // flowers dotted over the hills
  Colour letterTop, letterBottom;     // logo lettering gradient
};

// "Boy", the default: warm sky blue, sunny orange, grass green.
const Theme kBoy{.name = "Boy",
                 .skyTop = Hex(0x7FCBF5),
                 .skyBottom = Hex(0xD9F1FC),
                 .hillFar = Hex(0xA8DC8E),
                 .hillMid = Hex(0x86CC6A),
                 .hillNear = Hex(0x6BBE4F),
                 .sun = Hex(0xFFC93C),
                 .primary = Hex(0xFF9A2E),
                 .secondary = Hex(0x2E9BE6),
                 .accent = Hex(0x5DBB46),
                 .paper = Hex(0xFFF8EC),
                 .ink = Hex(0x243A5E),
                 .petalA = Hex(0xFFE27A),
                 .petalB = Hex(0xFFFFFF),
                 .letterTop = Hex(0xFFC23A),
                 .letterBottom = Hex(0xFF7A1A)};

// "Meadow": soft greens, pinks and lilac.
const Theme kMeadow{.name = "Meadow",
                    .skyTop = Hex(0xD9CCF7),
                    .skyBottom = Hex(0xFCE8F0),
                    .hillFar = Hex(0xC7E9C0),
                    .hillMid = Hex(0xA8DCA6),
                    .hillNear = Hex(0x8BCF8C),
                    .sun = Hex(0xFFD88A),
                    .primary = Hex(0xF2789F),
                    .secondary = Hex(0x9B7FD9),
                    .accent = Hex(0x72C487),
                    .paper = Hex(0xFFFAF5),
                    .ink = Hex(0x4A3358),
                    .petalA = Hex(0xFFB6CF),
                    .petalB = Hex(0xFFFFFF),
                    .letterTop = Hex(0xFF9CC0),
                    .letterBottom = Hex(0xB07FE0)};

// Generation, folder creation and the preview all walk this list; a theme left out of it gets no
// files.
const Theme* const kThemes[] = {&kBoy, &kMeadow};

// Kept out of Theme, so stars look the same in every theme. kGoldLight also colours the middle of
// each flower.
constexpr Colour kGoldLight = Hex(0xFFE36A), kGold = Hex(0xFFB81F), kGoldEdge = Hex(0xD9801A);
constexpr Colour kSkin = Hex(0xF7C9A1), kHair = Hex(0x7A4A2A);

// ---------------------------------------------------------------------------------------------
// Drawing helpers
// ---------------------------------------------------------------------------------------------

using PathFn = std::function<void(cairo_t*)>;

// Lets Pattern release its cairo reference on leaving scope. A context holds its own reference to
// a pattern set as its source, so a Pattern may go away while the context still paints with it.
struct PatternDeleter {
  void operator()(cairo_pattern_t* p) const { cairo_pattern_destroy(p); }
};
using Pattern = std::unique_ptr<cairo_pattern_t, PatternDeleter>;

void AddStop(cairo_pattern_t* p, double at, Colour c) {
  cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}

Pattern Solid(Colour c) { return Pattern(cairo_pattern_create_rgba(c.r, c.g, c.b, c.a)); }

// A gradient along y only, in the coordinates in force when it is set as the source. Beyond y0 and
// y1 cairo carries the end colours on, which callers use: a sky that ends at 70 % of a card stays
// in its bottom colour below that.
Pattern Vertical(double y0, Colour top, double y1, Colour bottom) {
  Pattern p(cairo_pattern_create_linear(0, y0, 0, y1));
  AddStop(p.get(), 0, top);
  AddStop(p.get(), 1, bottom);
  return p;
}

void SetColour(cairo_t* cr, Colour c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

// Four quarter circles; cairo joins the end of one arc to the start of the next with a straight
// line, which makes the sides. The radius is cut to half the shorter side so that opposite corners
// cannot overlap. Asking for exactly half the height, as the pill button and the progress bar do,
// gives fully round ends.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  r = std::min({r, w / 2, h / 2});
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 1.5 * kPi);
  cairo_close_path(cr);
}

// The new sub-path keeps cairo from drawing a line from the current point to the start of the arc,
// so several circles can be added to one path. It does not clear the path: what was there before
// stays and is painted along with it.
void Circle(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  cairo_close_path(cr);
}

// Paths outlive the transform they were built under, so a rotated ellipse is an ordinary path.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry, double degrees = 0) {
  // A unit circle under a translated, turned and stretched transform. The restore comes before
  // anyone strokes the path, so the pen keeps an even width instead of being stretched with the
  // ellipse. Positive degrees turn clockwise, and neither radius may be 0, since cairo refuses a
  // transform that cannot be inverted.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, degrees * kPi / 180);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_close_path(cr);
  cairo_restore(cr);
}

// Adds one closed sub-path, so calls can be chained to build a shape from several pieces, as the
// bows on the kite's tail are.
void Polygon(cairo_t* cr, std::initializer_list<std::pair<double, double>> points) {
  bool first = true;
  for (auto [x, y] : points) {
    if (first) {
      cairo_new_sub_path(cr);
      cairo_move_to(cr, x, y);
      first = false;
    } else {
      cairo_line_to(cr, x, y);
    }
  }
  cairo_close_path(cr);
}

// Walks points * 2 corners, alternating between the outer and the inner radius and starting
// straight up. Five points give ten corners 36 degrees apart; the sparkles use four, so 45
// degrees. With no current point after the new sub-path, the first line_to only moves there.
void StarPath(cairo_t* cr, double cx, double cy, double outer, double inner, int points = 5) {
  cairo_new_sub_path(cr);
  for (int i = 0; i < points * 2; ++i) {
    const double a = -kPi / 2 + i * kPi / points;
    const double r = i % 2 ? inner : outer;
    cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
  }
  cairo_close_path(cr);
}

// A crescent: the disc (cx, cy, R) less the disc (bx, by, r) that overlaps it.
void CrescentPath(cairo_t* cr, double cx, double cy, double R, double bx, double by, double r) {
  // The outlines of the discs cross at two points, and the crescent is two arcs between them. For
  // the logo's moon (60, 84, 42) less (84, 66, 36), d is 30 and a is (1764 - 1296 + 900) / 60 =
  // 22.8, so the crossings lie 57.1 degrees either side of the line between the centres seen from
  // the first, and 78.5 degrees seen from the second. The centres must differ, because d is a
  // divisor.
  const double d = std::hypot(bx - cx, by - cy);
  const double toB = std::atan2(by - cy, bx - cx);
  const double a = (R * R - r * r + d * d) / (2 * d);  // from the centre to the chord
  // The clamp keeps acos in its domain when the discs do not quite cross, where rounding or the
  // sizes would push the ratio past 1 and give NaN angles.
  const double alpha = std::acos(std::clamp(a / R, -1.0, 1.0));
  const double beta = std::acos(std::clamp((d - a) / r, -1.0, 1.0));
  cairo_new_sub_path(cr);
  // The long way round the first disc, on the side away from the second. The next arc runs
  // backwards along the edge of the second disc that faces the first centre, starting where this
  // one ends, so the two close without a stray line.
  cairo_arc(cr, cx, cy, R, toB + alpha, toB - alpha + 2 * kPi);
  cairo_arc_negative(cr, bx, by, r, toB + kPi + beta, toB + kPi - beta);
  cairo_close_path(cr);
}

// Soft shadows: cairo has no blur, so the shape is painted into an alpha mask that three
// box-blur passes turn into a near-Gaussian falloff.
void BlurLine(unsigned char* p, int n, int step, int radius, std::vector<int>& line) {
  // One pass over n pixels that lie `step` bytes apart, so the same code serves rows (step 1) and
  // columns (step = stride). The pixels are copied first because p is overwritten while later
  // windows still need the old values. `line` is the caller's scratch buffer, reused to save an
  // allocation per row.
  line.resize(size_t(n));
  for (int i = 0; i < n; ++i) line[size_t(i)] = p[i * step];
  const int window = 2 * radius + 1;
  int sum = 0;
  // The first window is centred on pixel 0, so only its right half holds pixels. Past either end
  // counts as 0 while the divisor stays the full window, which is why shapes fade towards the
  // edge.
  for (int k = 0; k <= radius && k < n; ++k) sum += line[size_t(k)];
  for (int i = 0; i < n; ++i) {
    p[i * step] = static_cast<unsigned char>(sum / window);
    // Slides the window by one: the pixel entering on the right is added and the one leaving on
    // the left is taken off, so the cost does not grow with the radius. With radius 1, the values
    // 0 0 90 0 0 become 0 30 30 30 0.
    if (i + radius + 1 < n) sum += line[size_t(i + radius + 1)];
    if (i - radius >= 0) sum -= line[size_t(i - radius)];
  }
}

// Only the box around what was painted, widened by the reach of three passes, is blurred:
// most shadows are small beside their picture.
void BoxBlur(cairo_surface_t* mask, int radius) {
  // A radius of 0 leaves the mask sharp. The mask must be an A8 image surface, since its data is
  // read as one byte per pixel.
  if (radius <= 0) return;
  // Drawing through cairo may still be pending, so it is flushed before the bytes are touched
  // directly; mark_dirty at the end tells cairo that they changed behind its back.
  cairo_surface_flush(mask);
  unsigned char* data = cairo_image_surface_get_data(mask);
  const int w = cairo_image_surface_get_width(mask), h = cairo_image_surface_get_height(mask);
  // Rows are `stride` bytes apart, which cairo may make larger than the width for alignment, so
  // row y starts at y * stride and not at y * w.
  const int stride = cairo_image_surface_get_stride(mask);
  // The box starts inside out, so the first painted pixel sets all four sides. If x1 is still -1
  // afterwards, nothing was painted and there is nothing to blur.
  int x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (data[y * stride + x]) {
        x0 = std::min(x0, x), x1 = std::max(x1, x);
        y0 = std::min(y0, y), y1 = std::max(y1, y);
      }
  if (x1 < 0) return;
  // Each pass spreads ink by `radius` pixels, so three passes with radius 5 reach 15. A smaller
  // margin would cut the soft edge off in a straight line.
  const int reach = 3 * radius;
  x0 = std::max(0, x0 - reach), y0 = std::max(0, y0 - reach);
  x1 = std::min(w - 1, x1 + reach), y1 = std::min(h - 1, y1 + reach);
  std::vector<int> line;
  for (int pass = 0; pass < 3; ++pass) {
    // Rows and then columns make one square blur, since a box blur can be done one direction at a
    // time.
    for (int y = y0; y <= y1; ++y) BlurLine(data + y * stride + x0, x1 - x0 + 1, 1, radius, line);
    for (int x = x0; x <= x1; ++x) BlurLine(data + y0 * stride + x, y1 - y0 + 1, stride, radius, line);
  }
  cairo_surface_mark_dirty(mask);
}

// Paints a blurred copy of what `paint` draws (any opaque source) in `colour`, offset by
// (dx, dy). Used before the shape itself, so the shape sits on its shadow.
void Shadow(cairo_t* cr, const PathFn& paint, double blur, double dx, double dy, Colour colour) {
  // The mask is as large as the picture and drawn in its pixels, so the context must draw on an
  // image surface.
  cairo_surface_t* target = cairo_get_target(cr);
  const int w = cairo_image_surface_get_width(target), h = cairo_image_surface_get_height(target);
  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, w, h);
  // The mask has a context of its own that starts with the identity transform. `paint` therefore
  // has to place its shape in picture coordinates by itself: a scale, line width or line join set
  // on `cr` has no effect in here.
  cairo_t* m = cairo_create(mask);
  cairo_set_source_rgba(m, 0, 0, 0, 1);
  paint(m);
  cairo_destroy(m);
  BoxBlur(mask, int(std::lround(blur)));
  cairo_save(cr);
  // The mask is already in pixels, so it is laid down without whatever transform `cr` has; dx and
  // dy are pixels too. The colour's alpha is multiplied by the mask's, which is how 0.3 black
  // becomes a faint shadow.
  cairo_identity_matrix(cr);
  SetColour(cr, colour);
  cairo_mask_surface(cr, mask, dx, dy);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
}

// Turns a function that only builds a path into one that paints it, which is what Shadow expects.
// The shape is moved into the result, but anything it captured by reference must outlive that
// result.
PathFn Filled(PathFn shape) {
  return [shape = std::move(shape)](cairo_t* m) {
    shape(m);
    cairo_fill(m);
  };
}

// A group is as large as the clip; clipping to the current path's box (plus `pad` for strokes)
// keeps the groups of small shapes small. Call inside a save/restore.
void ClipAroundPath(cairo_t* cr, double pad) {
  // The extents are those of the bare path, without any stroke, so the caller passes in `pad` how
  // far its strokes reach.
  double x1, y1, x2, y2;
  cairo_path_extents(cr, &x1, &y1, &x2, &y2);
  // cairo_clip uses up the current path, so the shape is copied, the box clipped in its place, and
  // the shape put back for the caller to paint.
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_new_path(cr);
  // Rounding the corner down moves the box by less than a unit, and the extra 2 on each size makes
  // up for it, so the far edge is never cut short.
  cairo_rectangle(cr, std::floor(x1 - pad), std::floor(y1 - pad), std::ceil(x2 - x1 + 2 * pad) + 2,
                  std::ceil(y2 - y1 + 2 * pad) + 2);
  cairo_clip(cr);
  cairo_append_path(cr, path);
  cairo_path_destroy(path);
}

// A cartoon shape: filled, then outlined in ink on top. `round` widens the fill by a stroke of
// its own colour, which softens every corner of a polygon.
void Part(cairo_t* cr, const PathFn& shape, cairo_pattern_t* fill, Colour ink, double outline,
          double round = 0) {
  // Everything set here, the clip included, is undone by the restore at the end. The current path
  // is not part of what cairo saves, so any path the caller was building is dropped by this
  // function.
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  shape(cr);
  // Both branches leave the path in place, because the outline below needs it again.
  cairo_set_source(cr, fill);
  if (round > 0) {
    // Fill and widening stroke overlap; as one group a translucent fill stays even.
    ClipAroundPath(cr, round + outline + 2);
    cairo_push_group(cr);
    cairo_set_line_width(cr, round);
    cairo_stroke_preserve(cr);
    cairo_fill_preserve(cr);
    cairo_pop_group_to_source(cr);
    cairo_paint(cr);
  } else {
    cairo_fill_preserve(cr);
  }
  // Without rounding, the outline is centred on the shape's edge, half over the fill and half
  // outside. With rounding it lies wholly outside the widened edge. An outline of 0 draws none,
  // and then `ink` is not used.
  if (outline > 0) {
    if (round > 0) {
      // The outline follows the widened edge: stroke a ring around it.
      cairo_set_line_width(cr, round + 2 * outline);
      // The ring is made on a layer of its own because clearing its middle straight on the picture
      // would also erase the fill and everything beneath it. With round 8 and outline 5, the ink
      // stroke is 18 wide and reaches 9 out; clearing an 8 wide stroke and the inside leaves ink
      // from 4 to 9.
      cairo_push_group(cr);
      SetColour(cr, ink);
      cairo_stroke_preserve(cr);
      cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
      cairo_set_line_width(cr, round);
      cairo_stroke_preserve(cr);
      cairo_fill(cr);
      // Popping the group brings back the state from before the push, so the clear operator does
      // not leak into the paint that follows.
      cairo_pop_group_to_source(cr);
      cairo_paint(cr);
    } else {
      SetColour(cr, ink);
      cairo_set_line_width(cr, outline);
      cairo_stroke(cr);
    }
  }
  cairo_new_path(cr);
  cairo_restore(cr);
}

// The same for a plain colour. The pattern only has to live until the call returns.
void Part(cairo_t* cr, const PathFn& shape, Colour fill, Colour ink, double outline, double round = 0) {
  Pattern p = Solid(fill);
  Part(cr, shape, p.get(), ink, outline, round);
}

// A stroked line in ink, as the eyes, mouths and whiskers of the characters.
void Line(cairo_t* cr, const PathFn& path, Colour ink, double width) {
  // Dashes are not touched, so a dash pattern set on the context beforehand applies to the line;
  // the treasure map and the panel's seam are drawn that way. The round caps make each dash longer
  // by the line's width.
  cairo_save(cr);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  path(cr);
  SetColour(cr, ink);
  cairo_set_line_width(cr, width);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A thick line with an ink edge, as a tail or an arm.
void OutlinedLine(cairo_t* cr, const PathFn& path, Colour fill, Colour ink, double width, double outline) {
  // The ink goes first and is wider by the outline on either side; the fill on top covers its
  // middle. Overlapping parts of one path share their edge, as the path is stroked whole each
  // time.
  Line(cr, path, ink, width + 2 * outline);
  Line(cr, path, fill, width);
}

// One piece of an icon glyph: a filled shape (lineWidth 0) or a stroked line of that width.
struct GlyphPart {
  // Must build its path in picture coordinates and leave the transform as it found it, since the
  // path is built again for the shadow, the outline and the fill, once for each.
  PathFn path;
  double lineWidth = 0;
};
using Glyph = std::vector<GlyphPart>;

// Icon glyphs: every piece's outline is drawn first, then every piece's fill, so touching
// pieces merge into one silhouette and the outline only runs around the outside. The fill
// uses the even-odd rule, so a reversed inner contour (a door, a thumb hole) stays open.
void PaintGlyph(cairo_t* cr, const Glyph& glyph, Colour fill, Colour ink, double outline, double round) {
  // Paints all pieces once, each stroke `grow` wider than its own width. The shadow and the
  // outline use 2 * outline without filling; the last pass uses 0 and fills. For an icon with
  // outline 6 and round 6, the ink stroke is 18 wide and the white one 6, so ink shows from 3 to 9
  // pixels outside the path.
  auto layer = [&](cairo_t* c, double grow, bool doFill) {
    cairo_set_line_join(c, CAIRO_LINE_JOIN_ROUND);
    cairo_set_line_cap(c, CAIRO_LINE_CAP_ROUND);
    cairo_set_fill_rule(c, CAIRO_FILL_RULE_EVEN_ODD);
    for (const GlyphPart& part : glyph) {
      cairo_new_path(c);
      part.path(c);
      // Line pieces get no rounding: their round caps and joins already soften them.
      if (part.lineWidth > 0) {
        cairo_set_line_width(c, part.lineWidth + grow);
        cairo_stroke(c);
      } else {
        cairo_set_line_width(c, round + grow);
        cairo_stroke_preserve(c);
        if (doFill) cairo_fill(c);
        // When the piece was only stroked, its path is still there and has to go, or it would run
        // into whatever follows.
        cairo_new_path(c);
      }
    }
  };
  Shadow(
      cr, [&](cairo_t* m) { layer(m, 2 * outline, false); }, 3, 0, 3, WithAlpha(ink, 0.35));
  cairo_save(cr);
  // All the ink is laid down before any fill. Painting piece by piece would leave a dark seam
  // where one piece's outline crosses its neighbour.
  SetColour(cr, ink);
  layer(cr, 2 * outline, false);
  SetColour(cr, fill);
  layer(cr, 0, true);
  cairo_restore(cr);
}

// A glossy highlight across the top of a button face.
void Gloss(cairo_t* cr, const PathFn& face, double top, double bottom) {
  // The clip lets a plain paint stand in for a filled shape. The white fades to nothing at
  // `bottom`, and cairo carries the clear end on below it, so the lower part of the face is left
  // alone.
  cairo_save(cr);
  cairo_new_path(cr);
  face(cr);
  cairo_clip(cr);
  Pattern p = Vertical(top, WithAlpha(kWhite, 0.45), bottom, WithAlpha(kWhite, 0));
  cairo_set_source(cr, p.get());
  cairo_paint(cr);
  cairo_restore(cr);
}

// A button face: soft shadow, a vertical gradient of `base`, a gloss and a light rim.
void ButtonFace(cairo_t* cr, const PathFn& face, double top, double bottom, Colour base, double rim,
                bool raised) {
  // `top` and `bottom` have to match the face's own edges, since the shading and the gloss are
  // measured from them; the path itself is not looked at. A face that is not raised gets neither
  // this shadow nor the gloss, only the gradient and the rim.
  if (raised) Shadow(cr, Filled(face), 5, 0, 5, Hex(0x000000, 0.32));
  Pattern fill = Vertical(top, Lighter(base, 0.18), bottom, Darker(base, 0.08));
  cairo_new_path(cr);
  face(cr);
  cairo_set_source(cr, fill.get());
  cairo_fill(cr);
  if (raised) Gloss(cr, face, top, top + (bottom - top) * 0.55);
  cairo_save(cr);
  cairo_new_path(cr);
  face(cr);
  // Keeps the path after clipping so that the same edge can be stroked as the rim, which then lies
  // fully inside the face and does not make the button larger.
  cairo_clip_preserve(cr);
  SetColour(cr, WithAlpha(kWhite, 0.85));
  cairo_set_line_width(cr, rim * 2);  // half of it falls outside the clip
  cairo_stroke(cr);
  cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------------
// Text
// ---------------------------------------------------------------------------------------------

struct Font {
  // The same font file opened twice: once for cairo, which draws the glyphs, and once for
  // HarfBuzz, which chooses and places them. Glyph numbers pass from one to the other, so both
  // must come from the same file.
  cairo_font_face_t* face = nullptr;
  hb_font_t* shaper = nullptr;
  double unitsPerEm = 1000;
};

// The library has to outlive every face opened from it, those in cairo's caches included; main
// takes things down in that order.
struct Fonts {
  FT_Library library = nullptr;
  Font latin, arabic;
};

// cairo tells user data apart by the address of the key, so the content does not matter, but it
// must be one object that lives as long as the fonts.
const cairo_user_data_key_t kFreeTypeFaceKey{};

bool OpenFont(Fonts& fonts, const fs::path& path, Font& font) {
  // On failure the Font keeps its null pointers, which CloseFont accepts, so the caller can clean
  // up without knowing how far the opening got.
  FT_Face ft = nullptr;
  if (FT_New_Face(fonts.library, path.string().c_str(), 0, &ft) != 0) {
    std::fprintf(stderr, "generate_ui_art: cannot open font %s\n", path.string().c_str());
    return false;
  }
  font.face = cairo_ft_font_face_create_for_ft_face(ft, 0);
  // cairo may keep the face in its caches past our last use; it closes the FreeType face then.
  cairo_font_face_set_user_data(font.face, &kFreeTypeFaceKey, ft,
                                [](void* p) { FT_Done_Face(static_cast<FT_Face>(p)); });
  // Each HarfBuzz object holds a reference to the one it was made from, so the blob and the face
  // can be released here at once and go away with font.shaper.
  hb_blob_t* blob = hb_blob_create_from_file(path.string().c_str());
  hb_face_t* face = hb_face_create(blob, 0);
  hb_blob_destroy(blob);
  font.unitsPerEm = hb_face_get_upem(face);
  font.shaper = hb_font_create(face);
  hb_face_destroy(face);
  // With the scale equal to the units per em, HarfBuzz reports positions in the font's own units,
  // which TextPath then converts.
  hb_font_set_scale(font.shaper, int(font.unitsPerEm), int(font.unitsPerEm));
  return true;
}

// Gives up this program's references and resets the struct, so a Font that never opened, or was
// closed already, is left alone. The FreeType face closes only when cairo lets go of its last
// reference.
void CloseFont(Font& font) {
  if (font.shaper) hb_font_destroy(font.shaper);
  if (font.face) cairo_font_face_destroy(font.face);
  font = {};
}

struct Box {
  double x, y, w, h;
};

// Appends `text` as a path whose ink fills `box` (aspect kept, centred). HarfBuzz shapes it,
// so Arabic comes out joined and in visual order.
void TextPath(cairo_t* cr, const Font& font, std::string_view text, bool rightToLeft, Box box) {
  // FreeType faces and their library are not for several threads at once.
  static std::mutex fontLock;
  // Held to the end of the function, because cairo_glyph_path reads outlines through FreeType just
  // as the shaping reads the font. Only pictures with letters in them wait for each other here.
  const std::lock_guard<std::mutex> lock(fontLock);
  hb_buffer_t* buffer = hb_buffer_create();
  hb_buffer_add_utf8(buffer, text.data(), int(text.size()), 0, int(text.size()));
  // Fills in the script and language from the text. The direction is then set on purpose, so it
  // comes from the caller and not from a guess.
  hb_buffer_guess_segment_properties(buffer);
  hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
  hb_shape(font.shaper, buffer, nullptr, 0);
  unsigned count = 0;
  const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
  const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
  // Any size would do here: the text is measured at this size and then scaled to the box.
  constexpr double kSize = 100;
  const double unit = kSize / font.unitsPerEm;
  std::vector<cairo_glyph_t> glyphs(count);
  double penX = 0, penY = 0;
  for (unsigned i = 0; i < count; ++i) {
    // HarfBuzz counts y upwards and cairo downwards, so the y offsets and advances are subtracted.
    // After shaping, `codepoint` holds a glyph index and no longer a character. For right-to-left
    // text the glyphs already come in order from left to right, so the pen moves the same way in
    // both cases.
    glyphs[i] = {info[i].codepoint, penX + pos[i].x_offset * unit, penY - pos[i].y_offset * unit};
    penX += pos[i].x_advance * unit;
    penY -= pos[i].y_advance * unit;
  }
  // info and pos point into the buffer, so it can only go now that the glyphs have been copied
  // out.
  hb_buffer_destroy(buffer);

  cairo_save(cr);
  cairo_set_font_face(cr, font.face);
  cairo_set_font_size(cr, kSize);
  // The current path is emptied before measuring and again after it, so text has to be the first
  // thing put into a path: whatever was there before the call is dropped.
  cairo_new_path(cr);
  cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
  double x1, y1, x2, y2;
  cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
  cairo_new_path(cr);
  // Text without ink, such as an empty string, has no extent to scale by; the path then stays
  // empty.
  if (x2 > x1 && y2 > y1) {
    // The smaller of the two ratios keeps the letters' shape. Ink of 70 by 74 in a box of 52 by 74
    // gives k = min(0.743, 1) = 0.743, so the text becomes 52 by 55, with 9.5 left free above and
    // below. The ink is what gets centred, not the baseline.
    const double k = std::min(box.w / (x2 - x1), box.h / (y2 - y1));
    cairo_translate(cr, box.x + (box.w - k * (x2 - x1)) / 2 - k * x1,
                    box.y + (box.h - k * (y2 - y1)) / 2 - k * y1);
    cairo_scale(cr, k, k);
    cairo_glyph_path(cr, glyphs.data(), int(glyphs.size()));
  }
  cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------------------

struct Canvas {
  // What a drawing function is given: a transparent picture of w by h pixels and what may vary in
  // it. The theme and fonts are references and are shared between the drawing threads, so they are
  // read only.
  cairo_t* cr;
  double w, h;
  const Theme& theme;
  const Fonts& fonts;
  bool arabic;
};

// Small deterministic noise, so flowers and sparkles land in the same place every build.
struct Dice {
  // The starting value fixes the whole sequence, and each picture makes its own Dice, so pictures
  // do not depend on the order or thread they are drawn in. Adding or removing a call to Next
  // moves everything placed after it.
  unsigned state;
  double Next() {
    // A linear congruential step; unsigned arithmetic wraps round, as it is meant to. The lowest 8
    // bits are dropped because they repeat soonest in such a generator, and the remaining 24
    // divided by 2^24 give a value from 0 up to but not including 1.
    state = state * 1664525u + 1013904223u;
    return (state >> 8) / double(1u << 24);
  }
};

void CloudPath(cairo_t* cr, double x, double y, double s) {
  // The end discs and the base all touch the same bottom line, so the cloud sits flat.
  Circle(cr, x - 62 * s, y + 10 * s, 38 * s);
  Circle(cr, x - 18 * s, y - 22 * s, 52 * s);
  Circle(cr, x + 38 * s, y - 8 * s, 44 * s);
  Circle(cr, x + 78 * s, y + 18 * s, 30 * s);
  // Fills the gap under the discs, between the centres of the two end ones. Its lower edge is at
  // 10 + 38 = 48, the same as for the end discs (10 + 38 and 18 + 30), all times s.
  cairo_rectangle(cr, x - 62 * s, y + 10 * s, 140 * s, 38 * s);
}

// The cloud's discs overlap; filled as one path, a translucent cloud is still evenly light.
void Cloud(cairo_t* cr, double x, double y, double s, double alpha) {
  // CloudPath only adds sub-paths, so a path left over from earlier drawing would be filled in
  // white as well.
  cairo_new_path(cr);
  CloudPath(cr, x, y, s);
  SetColour(cr, WithAlpha(kWhite, alpha));
  cairo_fill(cr);
}

// A band of rolling hills from `baseY` down to the bottom edge.
void HillPath(cairo_t* cr, double x0, double w, double bottom, double baseY, double amplitude, double waves,
              double phase) {
  // Starts and ends in the bottom corners, so the filled area reaches from the wave down to
  // `bottom`. Bands are drawn from far to near and each covers the lower part of the one before.
  cairo_new_sub_path(cr);
  cairo_move_to(cr, x0, bottom);
  const int steps = 96;
  for (int i = 0; i <= steps; ++i) {
    const double t = double(i) / steps;
    // The weights 0.6 and 0.4 add up to 1, so the line stays within `amplitude` of baseY either
    // way. The second wave runs 1.7 times as fast, which keeps the hills from looking regular.
    const double y = baseY - amplitude * (0.6 * std::sin(2 * kPi * (t * waves + phase)) +
                                          0.4 * std::sin(2 * kPi * (t * waves * 1.7 + phase * 2.3)));
    cairo_line_to(cr, x0 + t * w, y);
  }
  cairo_line_to(cr, x0 + w, bottom);
  cairo_close_path(cr);
}

// The five petals overlap and are filled as one path, so a translucent flower has no darker
// patches. The petals reach 1.62 * r from the centre. The path must be empty on entry, and the
// fills leave it empty.
void Flower(cairo_t* cr, double x, double y, double r, Colour petal, double alpha) {
  for (int i = 0; i < 5; ++i) {
    const double a = i * 2 * kPi / 5;
    Circle(cr, x + r * std::cos(a), y + r * std::sin(a), r * 0.62);
  }
  SetColour(cr, WithAlpha(petal, alpha));
  cairo_fill(cr);
  Circle(cr, x, y, r * 0.5);
  SetColour(cr, WithAlpha(kGoldLight, alpha));
  cairo_fill(cr);
}

// A calm full-screen backdrop: pale sky, a faint sun, a few clouds and soft hills, kept light
// so that labels and buttons stay the strongest things on the screen.
void DrawBackground(const Canvas& c) {
  cairo_t* cr = c.cr;
  const Theme& t = c.theme;
  // Sizes follow the shorter side and positions follow the width and height, so clouds, sun and
  // flowers are equally large in both orientations; at 1920 x 1200 and at 1200 x 1920, s is 1.
  const double s = std::min(c.w, c.h) / 1200;
  const bool portrait = c.h > c.w;
  Pattern sky = Vertical(0, t.skyTop, c.h * 0.75, t.skyBottom);
  cairo_set_source(cr, sky.get());
  cairo_paint(cr);

  const double sunX = c.w * 0.84, sunY = c.h * (portrait ? 0.09 : 0.15);
  Pattern glow(cairo_pattern_create_radial(sunX, sunY, 0, sunX, sunY, 420 * s));
  // A yellow glow over blue sky turns green; a nearly white one just brightens it.
  AddStop(glow.get(), 0, WithAlpha(Lighter(t.sun, 0.85), 0.7));
  AddStop(glow.get(), 1, WithAlpha(Lighter(t.sun, 0.85), 0));
  // The glow is fully clear from 420 * s outwards, so filling its square is enough and the rest of
  // the sky need not be painted again.
  cairo_rectangle(cr, sunX - 420 * s, sunY - 420 * s, 840 * s, 840 * s);
  cairo_set_source(cr, glow.get());
  cairo_fill(cr);
  Circle(cr, sunX, sunY, 95 * s);
  SetColour(cr, Lighter(t.sun, 0.45));
  cairo_fill(cr);

  struct Spot {
    double x, y, scale, alpha;
  };
  const Spot landscapeClouds[] = {{0.13, 0.13, 1.1, 0.85},
                                  {0.42, 0.1, 0.8, 0.7},
                                  {0.63, 0.3, 1.0, 0.8},
                                  {0.3, 0.38, 0.65, 0.6},
                                  {0.92, 0.42, 0.7, 0.6}};
  const Spot portraitClouds[] = {{0.2, 0.08, 0.95, 0.85},
                                 {0.7, 0.22, 1.0, 0.8},
                                 {0.25, 0.34, 0.7, 0.65},
                                 {0.82, 0.45, 0.6, 0.6},
                                 {0.4, 0.55, 0.55, 0.55}};
  // Wrapping both lists in a span gives the two sides of the choice one type, so the lists may
  // differ in length.
  for (const Spot& cloud :
       portrait ? std::span<const Spot>(portraitClouds) : std::span<const Spot>(landscapeClouds))
    Cloud(cr, cloud.x * c.w, cloud.y * c.h, cloud.scale * s * 1.6, cloud.alpha);

  // Hills: the far band nearly melts into the sky; the near one is still pale.
  const double horizon = c.h * (portrait ? 0.74 : 0.66);
  const double span = c.h - horizon;
  struct Band {
    Colour colour;
    double top, amplitude, waves, phase;
  };
  // From far to near, each starting lower and blended less into the sky. In landscape the horizon
  // is at 792 and the span is 408, so the bands start at 792, 914 and 1029.
  const Band bands[] = {
      {Mix(t.hillFar, t.skyBottom, 0.45), horizon, 60 * s, portrait ? 1.2 : 1.6, 0.1},
      {Mix(t.hillMid, t.skyBottom, 0.4), horizon + span * 0.3, 55 * s, portrait ? 0.9 : 1.3, 0.55},
      {Mix(t.hillNear, t.skyBottom, 0.35), horizon + span * 0.58, 45 * s, portrait ? 0.7 : 1.0, 0.3}};
  // A different start for each orientation, so each has a scatter of its own that stays put from
  // run to run.
  Dice dice{portrait ? 7u : 3u};
  for (const Band& band : bands) {
    cairo_new_path(cr);
    HillPath(cr, 0, c.w, c.h, band.top, band.amplitude, band.waves, band.phase);
    SetColour(cr, band.colour);
    cairo_fill(cr);
  }
  const int flowers = portrait ? 26 : 34;
  for (int i = 0; i < flowers; ++i) {
    // Flower centres stay on the nearest hill: they begin at 0.7 of the span, 1078 in landscape,
    // while that hill's edge dips no lower than 1029 + 45 = 1074. Raising its amplitude or its
    // start would let flowers float above it.
    const double x = dice.Next() * c.w, y = horizon + span * (0.7 + 0.27 * dice.Next());
    Flower(cr, x, y, (7 + 5 * dice.Next()) * s, i % 2 ? t.petalA : t.petalB, 0.55);
  }
}

// A banner strip for the top of a page, its lower edge a gentle wave.
void DrawHeader(const Canvas& c) {
  cairo_t* cr = c.cr;
  const Theme& t = c.theme;
  // The last 34 rows are left for the shadow: it is moved down by 8 and three blur passes of 8 add
  // 24, which makes 32 below the lowest point of the wave.
  const double band = c.h - 34;
  constexpr int kSteps = 240;
  // Adds point i of the lower edge, which swings between band - 18 and band. One wave is 160 wide,
  // so a width of 1920 holds 12 whole waves and the strip has the same height at both ends.
  auto wave = [&](cairo_t* p, int i) {
    const double x = c.w * i / kSteps;
    cairo_line_to(p, x, band - 9 + 9 * std::cos(2 * kPi * x / 160));
  };
  auto shape = [&](cairo_t* p) {
    cairo_new_sub_path(p);
    cairo_move_to(p, 0, 0);
    cairo_line_to(p, c.w, 0);
    // Goes back from right to left, as the outline has just come along the top to the right
    // corner. The light edge below uses the same points from left to right, so it lies exactly on
    // this one.
    for (int i = kSteps; i >= 0; --i) wave(p, i);
    cairo_close_path(p);
  };
  Shadow(cr, Filled(shape), 8, 0, 8, Hex(0x000000, 0.28));
  Pattern fill = Vertical(0, Lighter(t.secondary, 0.2), band, Darker(t.secondary, 0.05));
  cairo_new_path(cr);
  shape(cr);
  cairo_set_source(cr, fill.get());
  cairo_fill(cr);
  // A light stripe along the top and a row of soft dots give the strip some play.
  cairo_save(cr);
  // The clip keeps the stripe and the dots inside the wavy shape. All the dots go into one path
  // and are filled together.
  cairo_new_path(cr);
  shape(cr);
  cairo_clip(cr);
  cairo_rectangle(cr, 0, 0, c.w, 10);
  SetColour(cr, WithAlpha(kWhite, 0.35));
  cairo_fill(cr);
  // The dots stand at 40, 120, 200 and so on, where the wave is at its middle height, band - 9.
  // The lowest a dot can reach is band - 26 + 6 + 6 = band - 14, so it stays clear of the edge.
  for (double x = 40; x < c.w; x += 80) Circle(cr, x, band - 26 + 6 * std::sin(x / 50), 6);
  SetColour(cr, WithAlpha(kWhite, 0.22));
  cairo_fill(cr);
  cairo_restore(cr);
  Line(
      cr,
      [&](cairo_t* p) {
        for (int i = 0; i <= kSteps; ++i) wave(p, i);
      },
      WithAlpha(kWhite, 0.7), 4);
}

// cx is the spine and `top` roughly the upper edge of the pages. The cover is drawn first and is
// 14 wider on each side, so it shows as a border around the two pages.
void OpenBook(cairo_t* cr, const Theme& t, double cx, double top, double halfWidth, double height) {
  const double spine = top + height * 0.1, bottom = top + height;
  auto cover = [&](cairo_t* p) {
    RoundRect(p, cx - halfWidth - 14, top + height * 0.14, 2 * halfWidth + 28, height * 0.92, 18);
  };
  Part(cr, cover, t.secondary, t.ink, 6);
  // One function makes both pages: side is -1 for the left and 1 for the right and mirrors every x
  // about the spine. The result is a copyable path function that holds its values, so it stays
  // valid after this call.
  auto page = [&](double side) {
    return [=](cairo_t* p) {
      cairo_new_sub_path(p);
      cairo_move_to(p, cx, spine);
      cairo_curve_to(p, cx + side * halfWidth * 0.35, top - height * 0.06, cx + side * halfWidth * 0.8, top,
                     cx + side * halfWidth, top + height * 0.04);
      cairo_line_to(p, cx + side * halfWidth, bottom - height * 0.06);
      cairo_curve_to(p, cx + side * halfWidth * 0.75, bottom - height * 0.1, cx + side * halfWidth * 0.3,
                     bottom - height * 0.08, cx, bottom);
      cairo_close_path(p);
    };
  };
  Part(cr, page(-1), kWhite, t.ink, 6);
  Part(cr, page(1), kWhite, t.ink, 6);
  // Faint lines in place of writing, at 0.32, 0.5 and 0.68 of the height on each page, tilted up a
  // little towards the outer edge as the pages are.
  for (int i = 0; i < 3; ++i) {
    const double y = top + height * (0.32 + 0.18 * i);
    for (double side : {-1.0, 1.0})
      Line(
          cr,
          [&](cairo_t* p) {
            cairo_move_to(p, cx + side * halfWidth * 0.2, y + 2);
            cairo_line_to(p, cx + side * halfWidth * 0.8, y - 4);
          },
          WithAlpha(t.ink, 0.25), 6);
  }
}

// The rounding widens the star by half of outer * 0.22 and the outline goes outside that. For
// outer 48 and outline 5 the tips reach 48 + 5.28 + 5 = 58.3 from the centre, which is nearly all
// of a 120 wide picture.
void GoldStar(cairo_t* cr, double cx, double cy, double outer, double outline) {
  auto star = [=](cairo_t* p) { StarPath(p, cx, cy, outer, outer * 0.48); };
  Pattern fill = Vertical(cy - outer, kGoldLight, cy + outer, kGold);
  Part(cr, star, fill.get(), kGoldEdge, outline, outer * 0.22);
}

void Sparkle(cairo_t* cr, double cx, double cy, double r, Colour c) {
  cairo_new_path(cr);
  StarPath(cr, cx, cy, r, r * 0.3, 4);
  SetColour(cr, c);
  cairo_fill(cr);
}

// The app's name in big friendly letters over an open book, with the moon and a star.
void DrawLogo(const Canvas& c) {
  cairo_t* cr = c.cr;
  const Theme& t = c.theme;
  // Where the ink of the name goes. The strokes below reach 15 pixels past it, so the Arabic box
  // from 22 to 252 really covers 7 to 267 and ends just above the book at 268.
  const Box title = c.arabic ? Box{150, 22, 420, 230} : Box{122, 50, 466, 176};
  OpenBook(cr, t, 360, 268, 150, 112);
  auto letters = [&](cairo_t* p) {
    if (c.arabic)
      TextPath(p, c.fonts.arabic, "\xD8\xAD\xD9\x83\xD8\xA7\xD9\x8A\xD8\xA9", true, title);  // حكاية
    else
      TextPath(p, c.fonts.latin, "Hikaya", false, title);
  };
  // The wide strokes around the letters would throw long spikes at sharp corners with cairo's
  // default mitred joins.
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  Shadow(
      cr,
      [&](cairo_t* m) {
        letters(m);
        // The mask's context does not share the settings of `cr`, so the join is set again. The
        // stroke has the same width as the ink below, so the shadow fits the whole outlined word.
        cairo_set_line_join(m, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_width(m, 30);
        cairo_stroke_preserve(m);
        cairo_fill(m);
      },
      7, 0, 7, Hex(0x000000, 0.3));
  cairo_new_path(cr);
  letters(cr);
  SetColour(cr, t.ink);
  // Three layers from one path, widest first: ink 15 pixels out from the letters, white 9.5 out
  // over it, then the gradient inside the letters. What shows is a white rim of 9.5 and an ink
  // edge of 5.5. The order matters, as each layer hides the inner part of the one before.
  cairo_set_line_width(cr, 30);
  cairo_stroke_preserve(cr);
  SetColour(cr, kWhite);
  cairo_set_line_width(cr, 19);
  cairo_stroke_preserve(cr);
  Pattern fill = Vertical(title.y, t.letterTop, title.y + title.h, t.letterBottom);
  cairo_set_source(cr, fill.get());
  cairo_fill(cr);

  // Moon on the left, star on the right, and a trail of sparkles rising from the book.
  auto moon = [](cairo_t* p) { CrescentPath(p, 60, 84, 42, 84, 66, 36); };
  Shadow(cr, Filled(moon), 4, 0, 4, Hex(0x000000, 0.25));
  Part(cr, moon, Hex(0xFFF0A8), kGoldEdge, 5);
  Shadow(cr, Filled([](cairo_t* p) { StarPath(p, 660, 80, 46, 22); }), 4, 0, 4, Hex(0x000000, 0.25));
  GoldStar(cr, 660, 80, 46, 5);
  Sparkle(cr, 612, 250, 14, kGold);
  Sparkle(cr, 96, 228, 12, kGold);
  Sparkle(cr, 660, 190, 9, kWhite);
  Sparkle(cr, 58, 170, 8, kWhite);
}

// ---- Category cards: a rounded-square picture, no words ----

void CardScene(const Canvas& c, const std::function<void(cairo_t*, double x, double y, double s)>& scene) {
  // Sets up the card and hands the scene its top left corner and a scale. Scenes are laid out on a
  // square of 388 units, which is the card's size at 420 pixels, so s is 1 there; every length in
  // a scene must be multiplied by s to follow a different size.
  cairo_t* cr = c.cr;
  const double inset = 16, size = c.w - 2 * inset;
  auto card = [&](cairo_t* p) { RoundRect(p, inset, inset - 4, size, size, 64); };
  Shadow(cr, Filled(card), 8, 0, 8, Hex(0x000000, 0.3));
  cairo_save(cr);
  cairo_new_path(cr);
  card(cr);
  // Scenes may draw past the card, as hills, sea and clouds do; the clip cuts them to the rounded
  // shape.
  cairo_clip(cr);
  Pattern sky = Vertical(inset, c.theme.skyTop, inset + size * 0.7, c.theme.skyBottom);
  cairo_set_source(cr, sky.get());
  cairo_paint(cr);
  scene(cr, inset, inset - 4, size / 388);
  cairo_restore(cr);
  // The border comes after the clip is gone. It is centred on the card's edge, 6 pixels to either
  // side, and so covers the rim where the scene was cut.
  cairo_new_path(cr);
  card(cr);
  SetColour(cr, kWhite);
  cairo_set_line_width(cr, 12);
  cairo_stroke(cr);
}

// The light spot is up and to the right in either eye, not mirrored, as if from one lamp. Like
// Cheek, it expects an empty path and leaves one behind.
void Eye(cairo_t* cr, double x, double y, double r, Colour ink) {
  Ellipse(cr, x, y, r, r * 1.25);
  SetColour(cr, ink);
  cairo_fill(cr);
  Circle(cr, x + r * 0.35, y - r * 0.45, r * 0.38);
  SetColour(cr, kWhite);
  cairo_fill(cr);
}

void Cheek(cairo_t* cr, double x, double y, double r) {
  Ellipse(cr, x, y, r, r * 0.7);
  SetColour(cr, Hex(0xFF7F8F, 0.45));
  cairo_fill(cr);
}

// The arc runs from 36 to 144 degrees, the lower part of a circle as y points down. Its ends are
// about 0.2 * r below y and its lowest point 0.6 * r below.
void Smile(cairo_t* cr, double x, double y, double r, Colour ink, double width) {
  Line(
      cr, [=](cairo_t* p) { cairo_arc(p, x, y - r * 0.4, r, kPi * 0.2, kPi * 0.8); }, ink, width);
}

// Drawn from back to front, as each part covers the edges of what it joins on to: tail, body,
// belly, ears and paws, then the head over the foot of the ears, and the face last. x, y is near
// the middle of the body; the head is centred 78 * s above it and the paws end 72 * s below.
void Cat(cairo_t* cr, const Theme& t, double x, double y, double s) {
  const Colour fur = Hex(0xF6A545), ink = t.ink;
  const double o = 5 * s;
  OutlinedLine(
      cr,
      [=](cairo_t* p) {
        cairo_move_to(p, x + 40 * s, y + 40 * s);
        cairo_curve_to(p, x + 95 * s, y + 40 * s, x + 95 * s, y - 30 * s, x + 70 * s, y - 45 * s);
      },
      fur, ink, 12 * s, o);
  Part(
      cr, [=](cairo_t* p) { Ellipse(p, x, y + 8 * s, 50 * s, 58 * s); }, fur, ink, o);
  Part(
      cr, [=](cairo_t* p) { Ellipse(p, x, y + 26 * s, 28 * s, 36 * s); }, Hex(0xFFE6C4), ink, 0);
  // Mirrored parts are written once, with `side` turning x about the middle of the animal.
  for (double side : {-1.0, 1.0}) {
    Part(
        cr,
        [=](cairo_t* p) {
          Polygon(p, {{x + side * 40 * s, y - 78 * s},
                      {x + side * 46 * s, y - 132 * s},
                      {x + side * 8 * s, y - 100 * s}});
        },
        fur, ink, o, 8 * s);
    Part(
        cr, [=](cairo_t* p) { Ellipse(p, x + side * 17 * s, y + 62 * s, 16 * s, 10 * s); }, fur, ink, o);
  }
  // Has to follow the ears, so that their lower corners and the outline there vanish behind the
  // head. The pink inner ears come after it.
  Part(
      cr, [=](cairo_t* p) { Ellipse(p, x, y - 78 * s, 50 * s, 44 * s); }, fur, ink, o);
  for (double side : {-1.0, 1.0}) {
    Part(
        cr,
        [=](cairo_t* p) {
          Polygon(p, {{x + side * 36 * s, y - 100 * s},
                      {x + side * 38 * s, y - 120 * s},
                      {x + side * 20 * s, y - 106 * s}});
        },
        Hex(0xFFB3C1), ink, 0, 6 * s);
    Eye(cr, x + side * 18 * s, y - 82 * s, 6.5 * s, ink);
    Cheek(cr, x + side * 30 * s, y - 66 * s, 8 * s);
    for (double dy : {-6.0, 4.0})
      Line(
          cr,
          [=](cairo_t* p) {
            cairo_move_to(p, x + side * 36 * s, y - 70 * s + dy * s);
            cairo_line_to(p, x + side * 64 * s, y - 74 * s + dy * 1.8 * s);
          },
          ink, 2.5 * s);
  }
  Part(
      cr,
      [=](cairo_t* p) {
        Polygon(p, {{x - 6 * s, y - 72 * s}, {x + 6 * s, y - 72 * s}, {x, y - 65 * s}});
      },
      Hex(0xFF8FA3), ink, 0, 4 * s);
  Line(
      cr,
      [=](cairo_t* p) {
        cairo_move_to(p, x - 10 * s, y - 60 * s);
        cairo_curve_to(p, x - 6 * s, y - 55 * s, x - 1 * s, y - 56 * s, x, y - 62 * s);
        cairo_curve_to(p, x + 1 * s, y - 56 * s, x + 6 * s, y - 55 * s, x + 10 * s, y - 60 * s);
      },
      ink, 3 * s);
}

// Built like the cat, from back to front, with x, y near the middle of the body. The ears lean
// outwards by 10 degrees: the angle is multiplied by `side`, so the left one turns the other way.
void Rabbit(cairo_t* cr, const Theme& t, double x, double y, double s) {
  const Colour fur = Hex(0xF4F1F6), ink = t.ink, inner = Hex(0xFFB3C1);
  const double o = 5 * s;
  Part(
      cr, [=](cairo_t* p) { Circle(p, x + 40 * s, y + 30 * s, 14 * s); }, kWhite, ink, o);
  Part(
      cr, [=](cairo_t* p) { Ellipse(p, x, y + 14 * s, 42 * s, 48 * s); }, fur, ink, o);
  for (double side : {-1.0, 1.0}) {
    Part(
        cr, [=](cairo_t* p) { Ellipse(p, x + side * 20 * s, y + 58 * s, 18 * s, 10 * s); }, fur, ink, o);
    Part(
        cr, [=](cairo_t* p) { Ellipse(p, x + side * 18 * s, y - 98 * s, 13 * s, 40 * s, side * 10); }, fur,
        ink, o);
    Part(
        cr, [=](cairo_t* p) { Ellipse(p, x + side * 18 * s, y - 96 * s, 6 * s, 28 * s, side * 10); }, inner,
        ink, 0);
  }
  // Covers the lower ends of the ears and the top of the body, so no neck has to be drawn.
  Part(
      cr, [=](cairo_t* p) { Ellipse(p, x, y - 44 * s, 38 * s, 34 * s); }, fur, ink, o);
  for (double side : {-1.0, 1.0}) {
    Eye(cr, x + side * 14 * s, y - 48 * s, 5.5 * s, ink);
    Cheek(cr, x + side * 24 * s, y - 34 * s, 7 * s);
  }
  Part(
      cr, [=](cairo_t* p) { Ellipse(p, x, y - 36 * s, 5 * s, 4 * s); }, Hex(0xFF8FA3), ink, 0);
  Smile(cr, x, y - 28 * s, 7 * s, ink, 3 * s);
}

// Faces right: the tail lies behind the body on the left, and the beak and the single eye are on
// the right. The belly and the wing are a lighter and a darker shade of `feathers`, so one colour
// is enough to vary the bird.
void Bird(cairo_t* cr, const Theme& t, double x, double y, double s, Colour feathers) {
  const Colour ink = t.ink;
  const double o = 5 * s;
  Part(
      cr,
      [=](cairo_t* p) {
        Polygon(p, {{x - 26 * s, y - 4 * s}, {x - 52 * s, y - 22 * s}, {x - 48 * s, y + 8 * s}});
      },
      feathers, ink, o, 6 * s);
  Part(
      cr, [=](cairo_t* p) { Circle(p, x, y, 30 * s); }, feathers, ink, o);
  Part(
      cr, [=](cairo_t* p) { Ellipse(p, x + 4 * s, y + 12 * s, 18 * s, 13 * s); }, Lighter(feathers, 0.6), ink,
      0);
  Part(
      cr, [=](cairo_t* p) { Ellipse(p, x - 10 * s, y + 6 * s, 15 * s, 8 * s, 20); }, Darker(feathers, 0.15),
      ink, o * 0.8);
  Part(
      cr,
      [=](cairo_t* p) {
        Polygon(p, {{x + 26 * s, y - 8 * s}, {x + 46 * s, y}, {x + 26 * s, y + 6 * s}});
      },
      Hex(0xFFA928), ink, o * 0.8, 4 * s);
  Eye(cr, x + 12 * s, y - 8 * s, 4.5 * s, ink);
}

void DrawAnimals(const Canvas& c) {
  const Theme& t = c.theme;
  CardScene(c, [&](cairo_t* cr, double x, double y, double s) {
    // Everything in this scene is placed from the card's corner (x, y) in units of s, painted from
    // the sky forwards so that the animals stand before the hill.
    Cloud(cr, x + 300 * s, y + 70 * s, 0.45 * s, 0.9);
    cairo_new_path(cr);
    HillPath(cr, x, 388 * s, y + 388 * s, y + 280 * s, 14 * s, 1.2, 0.2);
    Pattern grass = Vertical(y + 260 * s, t.hillMid, y + 388 * s, t.hillNear);
    cairo_set_source(cr, grass.get());
    cairo_fill(cr);
    Dice dice{11};
    // One flower every 50 units, shifted by up to 12 to the right, so none bunch up. They start at
    // 345, well below the hill's edge, which dips to 280 + 14 = 294 at the lowest.
    for (int i = 0; i < 7; ++i)
      Flower(cr, x + (20 + 50 * i + 12 * dice.Next()) * s, y + (345 + 28 * dice.Next()) * s, 7 * s,
             i % 2 ? t.petalA : t.petalB, 1);
    Cat(cr, t, x + 112 * s, y + 260 * s, 1.0 * s);
    Rabbit(cr, t, x + 282 * s, y + 282 * s, 1.0 * s);
    Bird(cr, t, x + 200 * s, y + 88 * s, 1.05 * s, Hex(0x5AB6F2));
    Line(
        cr,
        [=](cairo_t* p) {  // a little song
          cairo_move_to(p, x + 262 * s, y + 64 * s);
          cairo_line_to(p, x + 262 * s, y + 34 * s);
          cairo_line_to(p, x + 280 * s, y + 28 * s);
        },
        t.ink, 5 * s);
    // The head of the note, tilted like a written one, at the foot of the stem that the line has
    // just drawn.
    Ellipse(cr, x + 255 * s, y + 66 * s, 8 * s, 6 * s, -20);
    SetColour(cr, t.ink);
    cairo_fill(cr);
  });
}

// x, y is the point where the kite's two sticks cross; its tips are 62 above and 66 below. The
// tail goes first so that the sail covers its upper end.
void Kite(cairo_t* cr, const Theme& t, double x, double y, double s) {
  const Colour ink = t.ink;
  Line(
      cr,
      [=](cairo_t* p) {
        cairo_move_to(p, x, y + 66 * s);
        cairo_curve_to(p, x + 30 * s, y + 120 * s, x - 20 * s, y + 150 * s, x + 10 * s, y + 200 * s);
      },
      ink, 3 * s);
  for (int i = 0; i < 3; ++i) {
    // The bows sit 36 apart down the tail, the middle one further left to follow the curve. Each
    // is two triangles that meet in one point at (bx, by).
    const double by = y + (100 + 36 * i) * s, bx = x + (i == 1 ? 2 : 14) * s;
    Part(
        cr,
        [=](cairo_t* p) {
          Polygon(p, {{bx, by}, {bx - 13 * s, by - 8 * s}, {bx - 13 * s, by + 8 * s}});
          Polygon(p, {{bx, by}, {bx + 13 * s, by - 8 * s}, {bx + 13 * s, by + 8 * s}});
        },
        i % 2 ? t.secondary : t.primary, ink, 3 * s, 3 * s);
  }
  // One half of the sail, a triangle on the left or right of the upright. The halves share that
  // edge, and the outline of the second one draws the stick along it.
  auto half = [=](double side) {
    return [=](cairo_t* p) { Polygon(p, {{x, y - 62 * s}, {x + side * 48 * s, y}, {x, y + 66 * s}}); };
  };
  Part(cr, half(-1), t.primary, ink, 5 * s, 4 * s);
  Part(cr, half(1), Hex(0xFFD23F), ink, 5 * s, 4 * s);
  Line(
      cr,
      [=](cairo_t* p) {
        cairo_move_to(p, x - 48 * s, y);
        cairo_line_to(p, x + 48 * s, y);
      },
      ink, 4 * s);
}

// y is just below the rim of the hull, which reaches from 6 above to 30 below. The mast and sails
// are drawn before the hull, which hides the foot of the mast.
void Boat(cairo_t* cr, const Theme& t, double x, double y, double s) {
  const Colour ink = t.ink;
  const double o = 5 * s;
  Part(
      cr, [=](cairo_t* p) { cairo_rectangle(p, x - 3 * s, y - 110 * s, 6 * s, 112 * s); }, Hex(0x9A6B45), ink,
      3 * s);
  Part(
      cr,
      [=](cairo_t* p) {
        Polygon(p, {{x + 8 * s, y - 104 * s}, {x + 8 * s, y - 14 * s}, {x + 70 * s, y - 14 * s}});
      },
      kWhite, ink, o, 6 * s);
  Part(
      cr,
      [=](cairo_t* p) {
        Polygon(p, {{x - 8 * s, y - 84 * s}, {x - 8 * s, y - 14 * s}, {x - 50 * s, y - 14 * s}});
      },
      Hex(0xFFE9B0), ink, o, 6 * s);
  Part(
      cr,
      [=](cairo_t* p) {
        Polygon(p, {{x + 6 * s, y - 112 * s}, {x + 30 * s, y - 104 * s}, {x + 6 * s, y - 96 * s}});
      },
      t.primary, ink, 3 * s, 3 * s);
  Part(
      cr,
      [=](cairo_t* p) {
        Polygon(p, {{x - 80 * s, y - 6 * s},
                    {x + 90 * s, y - 6 * s},
                    {x + 62 * s, y + 30 * s},
                    {x - 56 * s, y + 30 * s}});
      },
      Hex(0xE8553E), ink, o, 8 * s);
  // All three portholes go into one path and are filled by the single call after the loop.
  for (int i = 0; i < 3; ++i) Circle(cr, x + (-30 + 30 * i) * s, y + 11 * s, 6 * s);
  SetColour(cr, kWhite);
  cairo_fill(cr);
}

void TreasureMap(cairo_t* cr, const Theme& t, double x, double y, double s) {
  const Colour ink = t.ink;
  cairo_save(cr);
  // The map is tilted, so it is drawn around its own origin under a transform instead of adding x
  // and y to every point. Line widths and outlines are scaled by s along with it, so they are
  // plain numbers here.
  cairo_translate(cr, x, y);
  cairo_rotate(cr, -0.14);
  cairo_scale(cr, s, s);
  auto sheet = [](cairo_t* p) {
    cairo_new_sub_path(p);
    cairo_move_to(p, -70, -46);
    cairo_curve_to(p, -30, -56, 30, -38, 70, -48);
    cairo_line_to(p, 74, 44);
    cairo_curve_to(p, 30, 54, -30, 36, -66, 48);
    cairo_close_path(p);
  };
  Part(cr, sheet, Hex(0xF7E2B0), ink, 5, 6);
  // Dashes of 9 with gaps of 9. The round caps of the 5 wide line add 2.5 at either end, so the
  // trail shows strokes of 14 and gaps of 4.
  const double dash[] = {9, 9};
  cairo_set_dash(cr, dash, 2, 0);
  Line(
      cr,
      [](cairo_t* p) {
        cairo_move_to(p, -48, 26);
        cairo_curve_to(p, -20, -30, 10, 40, 36, -14);
      },
      Hex(0xC0504D), 5);
  // Back to solid lines; otherwise the cross below would be dashed as well.
  cairo_set_dash(cr, nullptr, 0, 0);
  Line(
      cr,
      [](cairo_t* p) {
        cairo_move_to(p, 34, -30);
        cairo_line_to(p, 54, -10);
        cairo_move_to(p, 54, -30);
        cairo_line_to(p, 34, -10);
      },
      Hex(0xD9362B), 7);
  Part(
      cr, [](cairo_t* p) { Ellipse(p, -50, -22, 12, 9); }, t.hillNear, ink, 0);
  cairo_restore(cr);
}

void DrawAdventures(const Canvas& c) {
  const Theme& t = c.theme;
  CardScene(c, [&](cairo_t* cr, double x, double y, double s) {
    // Painted from far to near: sun, cloud, two rows of hills, sea, then the boat, the kite and
    // the map in front.
    Circle(cr, x + 330 * s, y + 62 * s, 34 * s);
    SetColour(cr, t.sun);
    cairo_fill(cr);
    Cloud(cr, x + 250 * s, y + 140 * s, 0.35 * s, 0.9);
    cairo_new_path(cr);
    HillPath(cr, x, 388 * s, y + 388 * s, y + 238 * s, 26 * s, 1.1, 0.05);
    SetColour(cr, t.hillFar);
    cairo_fill(cr);
    cairo_new_path(cr);
    HillPath(cr, x, 388 * s, y + 388 * s, y + 268 * s, 18 * s, 0.8, 0.6);
    SetColour(cr, t.hillMid);
    cairo_fill(cr);
    // The sea in front, with a boat sailing on it.
    Pattern sea = Vertical(y + 300 * s, Hex(0x6FC3F0), y + 388 * s, Hex(0x3F9FDB));
    // Runs 2 units past the bottom of the card so that no gap can show there; the card's clip
    // removes the rest.
    cairo_rectangle(cr, x, y + 300 * s, 388 * s, 90 * s);
    cairo_set_source(cr, sea.get());
    cairo_fill(cr);
    // Each wave is the upper part of a small circle, from 207 to 333 degrees. Odd ones are 24
    // lower, which spreads them over two rows.
    for (int i = 0; i < 5; ++i)
      Line(
          cr,
          [=](cairo_t* p) {
            const double wx = x + (30 + 80 * i) * s, wy = y + (330 + 24 * (i % 2)) * s;
            cairo_arc(p, wx, wy, 12 * s, kPi * 1.15, kPi * 1.85);
          },
          WithAlpha(kWhite, 0.8), 4 * s);
    Boat(cr, t, x + 270 * s, y + 318 * s, 0.95 * s);
    Kite(cr, t, x + 110 * s, y + 100 * s, 1.0 * s);
    TreasureMap(cr, t, x + 100 * s, y + 320 * s, 0.85 * s);
  });
}

// A round face with hair, rosy cheeks and a smile.
void Head(cairo_t* cr, const Theme& t, double x, double headY, double head, double o, bool longHair) {
  const Colour ink = t.ink;
  // Long hair is one rounded block behind the face, so it has to be painted first. What shows is
  // the part to the sides and below the chin.
  if (longHair)
    Part(
        cr,
        [=](cairo_t* p) { RoundRect(p, x - head * 1.12, headY - head * 0.9, head * 2.24, head * 2.1, head); },
        kHair, ink, o);
  Part(
      cr, [=](cairo_t* p) { Circle(p, x, headY, head); }, kSkin, ink, o);
  // The hair on top runs over the head from the left ear to the right one and comes back across
  // the forehead as a fringe. Its radius is 4 % larger than the face, so it covers the outline of
  // the face there.
  Part(
      cr,
      [=](cairo_t* p) {
        cairo_new_sub_path(p);
        cairo_arc(p, x, headY, head * 1.04, kPi * 1.02, kPi * 1.98);
        cairo_curve_to(p, x + head * 0.5, headY - head * 0.35, x - head * 0.5, headY - head * 0.55,
                       x - head * 1.04, headY - head * 0.1);
        cairo_close_path(p);
      },
      kHair, ink, o);
  for (double side : {-1.0, 1.0}) {
    Eye(cr, x + side * head * 0.38, headY + head * 0.08, head * 0.13, ink);
    Cheek(cr, x + side * head * 0.62, headY + head * 0.4, head * 0.17);
  }
  Smile(cr, x, headY + head * 0.45, head * 0.3, ink, o * 0.7);
}

// Shoulders and up, for the avatar.
void Bust(cairo_t* cr, const Theme& t, double x, double shoulders, double head, Colour shirt) {
  // The outline is a fixed 5, unlike in Person, so this suits one size of picture. The shirt goes
  // on down to 3 heads below `shoulders`, and the caller is expected to clip it.
  const double o = 5;
  Part(
      cr,
      [=](cairo_t* p) {
        cairo_new_sub_path(p);
        cairo_move_to(p, x - head * 2.4, shoulders + head * 3);
        cairo_curve_to(p, x - head * 2.4, shoulders, x + head * 2.4, shoulders, x + head * 2.4,
                       shoulders + head * 3);
        cairo_close_path(p);
      },
      shirt, t.ink, o);
  Head(cr, t, x, shoulders - head * 0.55, head, o, false);
}

// A child or a grown-up standing on `base`: legs, a rounded body with arms, a smiling face.
void Person(cairo_t* cr, const Theme& t, double x, double base, double height, Colour shirt, bool longHair) {
  const Colour ink = t.ink;
  // Every measure is a share of `height`, the outline too: a figure of 150 has a line of 5, a
  // child of 88 one of 2.9. The hair ends about 0.9 of `height` above `base`, so the figure stands
  // a little shorter than the number given.
  const double h = height, o = 5 * h / 150;
  const double legTop = base - h * 0.2, bodyTop = base - h * 0.62, head = h * 0.16,
               headY = bodyTop - head * 0.72;
  // Legs, shoes, arms and hands come before the body, which then covers where they join it. The
  // head is last and covers the collar.
  for (double side : {-1.0, 1.0}) {
    Part(
        cr,
        [=](cairo_t* p) {
          RoundRect(p, x + side * h * 0.09 - h * 0.05, legTop - h * 0.04, h * 0.1, h * 0.22, h * 0.04);
        },
        Hex(0x3E4F75), ink, o);
    Part(
        cr, [=](cairo_t* p) { Ellipse(p, x + side * h * 0.11, base - h * 0.02, h * 0.07, h * 0.04); },
        Hex(0x6B4A3A), ink, o);
    // Arms hang a little outwards, a hand at the end of each.
    const double sx = x + side * h * 0.15, sy = bodyTop + h * 0.12, hx = x + side * h * 0.28,
                 hy = bodyTop + h * 0.34;
    OutlinedLine(
        cr,
        [=](cairo_t* p) {
          cairo_move_to(p, sx, sy);
          cairo_line_to(p, hx, hy);
        },
        shirt, ink, h * 0.09, o);
    Part(
        cr, [=](cairo_t* p) { Circle(p, hx, hy + h * 0.02, h * 0.045); }, kSkin, ink, o);
  }
  // Two straight corners at the legs and one curve over the shoulders. The rounding of `o` softens
  // those corners and puts the whole outline outside the shape.
  Part(
      cr,
      [=](cairo_t* p) {
        cairo_new_sub_path(p);
        cairo_move_to(p, x - h * 0.2, legTop);
        cairo_curve_to(p, x - h * 0.22, bodyTop - h * 0.02, x + h * 0.22, bodyTop - h * 0.02, x + h * 0.2,
                       legTop);
        cairo_close_path(p);
      },
      shirt, ink, o, o);
  Head(cr, t, x, headY, head, o, longHair);
}

void DrawFamily(const Canvas& c) {
  const Theme& t = c.theme;
  CardScene(c, [&](cairo_t* cr, double x, double y, double s) {
    // Back to front again: grass, cloud, tree, house, people. The house's chimney and walls are
    // painted before the roof, which overlaps both.
    const Colour ink = t.ink;
    const double o = 5 * s;
    cairo_new_path(cr);
    HillPath(cr, x, 388 * s, y + 388 * s, y + 300 * s, 8 * s, 1.0, 0.3);
    Pattern grass = Vertical(y + 290 * s, t.hillMid, y + 388 * s, t.hillNear);
    cairo_set_source(cr, grass.get());
    cairo_fill(cr);
    Cloud(cr, x + 90 * s, y + 60 * s, 0.4 * s, 0.9);
    // Tree behind the family.
    Part(
        cr, [=](cairo_t* p) { RoundRect(p, x + 290 * s, y + 170 * s, 26 * s, 140 * s, 8 * s); },
        Hex(0x9A6B45), ink, o);
    // The crown is three discs; painted again without the outline, it reads as one.
    auto crown = [=](double inset) {
      return [=](cairo_t* p) {
        Circle(p, x + 303 * s, y + 118 * s, 50 * s - inset);
        Circle(p, x + 266 * s, y + 160 * s, 36 * s - inset);
        Circle(p, x + 340 * s, y + 160 * s, 36 * s - inset);
      };
    };
    // The first pass outlines each disc, which leaves lines where they overlap. The second fills
    // the discs again, 5 units smaller, and hides those lines, while the outline round the
    // outside, which reaches only 2.5 inwards, stays whole.
    Part(cr, crown(0), t.accent, ink, o);
    Part(cr, crown(o), t.accent, ink, 0);
    for (const std::pair<double, double>& apple : {std::pair{280.0, 108.0}, {325.0, 150.0}, {268.0, 170.0}})
      Part(
          cr, [=](cairo_t* p) { Circle(p, x + apple.first * s, y + apple.second * s, 8 * s); }, Hex(0xE8453C),
          ink, 3 * s);
    // House.
    Part(
        cr, [=](cairo_t* p) { cairo_rectangle(p, x + 176 * s, y + 112 * s, 24 * s, 50 * s); }, Hex(0xC8664B),
        ink, o);
    Part(
        cr, [=](cairo_t* p) { cairo_rectangle(p, x + 46 * s, y + 178 * s, 172 * s, 140 * s); }, Hex(0xFFE3A3),
        ink, o);
    Part(
        cr,
        [=](cairo_t* p) {
          Polygon(p, {{x + 30 * s, y + 186 * s}, {x + 132 * s, y + 100 * s}, {x + 234 * s, y + 186 * s}});
        },
        Hex(0xF0654A), ink, o, 10 * s);
    // Up the left side, over the top in a half circle and down the right. The arc joins on to the
    // uprights because its ends are at the same x, 132 - 20 = 112 and 132 + 20 = 152.
    Part(
        cr,
        [=](cairo_t* p) {
          cairo_new_sub_path(p);
          cairo_move_to(p, x + 112 * s, y + 318 * s);
          cairo_line_to(p, x + 112 * s, y + 258 * s);
          cairo_arc(p, x + 132 * s, y + 258 * s, 20 * s, kPi, 2 * kPi);
          cairo_line_to(p, x + 152 * s, y + 318 * s);
          cairo_close_path(p);
        },
        t.secondary, ink, o);
    for (double wx : {62.0, 170.0}) {
      Part(
          cr, [=](cairo_t* p) { RoundRect(p, x + wx * s, y + 210 * s, 34 * s, 34 * s, 6 * s); },
          Hex(0xBFE7FF), ink, o);
      Line(
          cr,
          [=](cairo_t* p) {
            cairo_move_to(p, x + (wx + 17) * s, y + 210 * s);
            cairo_line_to(p, x + (wx + 17) * s, y + 244 * s);
            cairo_move_to(p, x + wx * s, y + 227 * s);
            cairo_line_to(p, x + (wx + 34) * s, y + 227 * s);
          },
          ink, 3.5 * s);
    }
    // The family, the child between the grown-ups, and a heart above them.
    Person(cr, t, x + 234 * s, y + 376 * s, 140 * s, t.primary, false);
    Person(cr, t, x + 336 * s, y + 376 * s, 132 * s, t.secondary, true);
    Person(cr, t, x + 285 * s, y + 380 * s, 88 * s, t.accent, false);
    // Two curves that mirror each other, from the point at the bottom up to the dip between the
    // lobes and back. r is only a unit of size: the heart is 2.6 * r high from dip to point.
    Part(
        cr,
        [=](cairo_t* p) {
          const double hx = x + 285 * s, hy = y + 246 * s, r = 11 * s;
          cairo_new_sub_path(p);
          cairo_move_to(p, hx, hy + 2.2 * r);
          cairo_curve_to(p, hx - 2.6 * r, hy + 0.6 * r, hx - 1.8 * r, hy - 1.6 * r, hx, hy - 0.4 * r);
          cairo_curve_to(p, hx + 1.8 * r, hy - 1.6 * r, hx + 2.6 * r, hy + 0.6 * r, hx, hy + 2.2 * r);
          cairo_close_path(p);
        },
        Hex(0xFF6F91), ink, 4 * s);
  });
}

// ---- Button faces ----

void DrawButtonRound(const Canvas& c) {
  // At 144 x 144 this is a circle around (72, 70) with radius 60, so it spans 10 to 130, which are
  // the edges passed to ButtonFace. The free space at the bottom is for the shadow.
  auto face = [&](cairo_t* p) { Circle(p, c.w / 2, c.h / 2 - 2, c.w / 2 - 12); };
  ButtonFace(c.cr, face, 10, c.h - 14, c.theme.primary, 5, true);
}

void DrawButtonPill(const Canvas& c) {
  // At 360 x 120 the face is 340 by 96 from (10, 8) and ends at 104 = c.h - 16. TabOn uses the
  // same rectangle with a smaller corner radius.
  auto face = [&](cairo_t* p) { RoundRect(p, 10, 8, c.w - 20, c.h - 24, (c.h - 24) / 2); };
  ButtonFace(c.cr, face, 8, c.h - 16, c.theme.secondary, 5, true);
}

void DrawTabOn(const Canvas& c) {
  auto face = [&](cairo_t* p) { RoundRect(p, 10, 8, c.w - 20, c.h - 24, 34); };
  ButtonFace(c.cr, face, 8, c.h - 16, c.theme.primary, 5, true);
}

// An unselected tab sits flat and pale, so the selected one is plainly the one that is on.
void DrawTabOff(const Canvas& c) {
  // Four units smaller on the sides and 6 at the top than the selected tab. It passes raised =
  // false, so ButtonFace adds no shadow and the fainter one drawn here is the only one.
  auto face = [&](cairo_t* p) { RoundRect(p, 14, 14, c.w - 28, c.h - 32, 30); };
  Shadow(c.cr, Filled(face), 3, 0, 2, Hex(0x000000, 0.15));
  ButtonFace(c.cr, face, 14, c.h - 18, Mix(c.theme.primary, kWhite, 0.62), 4, false);
}

// ---- Icons: a white glyph with an ink outline, centred on a 144 x 144 round button ----

constexpr double kIconOutline = 6, kIconRound = 6;

// Glyphs are laid out on the full 144 square and drawn a little smaller, inside the button's rim.
constexpr double kIconScale = 0.86;
void ToIconSpace(cairo_t* cr) {
  // Scales around the middle of the button at (72, 72): a point at x = 30 lands at 72 - 42 * 0.86
  // = 35.9. The first translation has to come before the scaling and the second after it.
  cairo_translate(cr, 72, 72);
  cairo_scale(cr, kIconScale, kIconScale);
  cairo_translate(cr, -72, -72);
}

void PaintIcon(const Canvas& c, const Glyph& glyph) {
  // The scaling is put inside each piece's path rather than set on the context, because PaintGlyph
  // also draws the shadow on a separate context that would not know of it.
  Glyph scaled;
  for (const GlyphPart& part : glyph)
    scaled.push_back({[path = part.path](cairo_t* p) {
                        // Restored once the path is built, so the stroking in PaintGlyph happens
                        // in plain pixels. That is why the line width is scaled by hand below,
                        // while outline and rounding keep the same thickness on every icon.
                        cairo_save(p);
                        ToIconSpace(p);
                        path(p);
                        cairo_restore(p);
                      },
                      part.lineWidth * kIconScale});
  PaintGlyph(c.cr, scaled, kWhite, c.theme.ink, kIconOutline, kIconRound);
  ToIconSpace(c.cr);  // for the details the icon draws on top
}

// 1 points left and -1 right, as in Chevron and Triangle: each x is measured from the middle and
// multiplied by the direction. The tip is 38 units from the centre.
Glyph Arrow(double direction) {
  const double cx = 72, d = direction;
  return {{[=](cairo_t* p) {
    Polygon(p, {{cx - d * 38, 72},
                {cx - d * 4, 38},
                {cx - d * 4, 58},
                {cx + d * 36, 58},
                {cx + d * 36, 86},
                {cx - d * 4, 86},
                {cx - d * 4, 106}});
  }}};
}

// One bent line of width 22 rather than a filled shape; the round caps and join give it its soft
// look.
Glyph Chevron(double direction) {
  const double d = direction;
  return {{[=](cairo_t* p) {
             cairo_move_to(p, 72 + d * 16, 34);
             cairo_line_to(p, 72 - d * 20, 72);
             cairo_line_to(p, 72 + d * 16, 110);
           },
           22}};
}

// The tip is 32 from the centre and the back 26, which puts the visual weight closer to the middle
// of the button.
Glyph Triangle(double direction) {
  const double d = direction;
  return {{[=](cairo_t* p) { Polygon(p, {{72 - d * 32, 72}, {72 + d * 26, 38}, {72 + d * 26, 106}}); }}};
}

void DrawIconBack(const Canvas& c) { PaintIcon(c, Arrow(1)); }
void DrawIconArrowLeft(const Canvas& c) { PaintIcon(c, Chevron(1)); }
void DrawIconArrowRight(const Canvas& c) { PaintIcon(c, Chevron(-1)); }
void DrawIconPrev(const Canvas& c) { PaintIcon(c, Triangle(1)); }
void DrawIconNext(const Canvas& c) { PaintIcon(c, Triangle(-1)); }

void DrawIconHome(const Canvas& c) {
  // The chimney is a separate piece that ends at 62, below the slope of the roof there, so the two
  // merge. The door is 20 units or 17.2 pixels wide, and the ink reaches 9 pixels in from either
  // side, so the doorway comes out filled with ink.
  PaintIcon(c, {{[](cairo_t* p) { cairo_rectangle(p, 88, 36, 12, 26); }}, {[](cairo_t* p) {
                  Polygon(p, {{72, 30}, {114, 68}, {102, 68}, {102, 108}, {42, 108}, {42, 68}, {30, 68}});
                  // The door, a hole through the house.
                  cairo_new_sub_path(p);
                  cairo_move_to(p, 62, 108);
                  cairo_line_to(p, 62, 88);
                  cairo_arc(p, 72, 88, 10, kPi, 2 * kPi);
                  cairo_line_to(p, 82, 108);
                  cairo_close_path(p);
                }}});
}

void DrawIconInfo(const Canvas& c) {
  PaintIcon(c, {{[](cairo_t* p) { Circle(p, 72, 40, 11); }}, {[](cairo_t* p) {
                  Polygon(p, {{58, 60},
                              {82, 60},
                              {82, 98},
                              {90, 98},
                              {90, 108},
                              {56, 108},
                              {56, 98},
                              {64, 98},
                              {64, 70},
                              {58, 70}});
                }}});
}

void DrawIconClose(const Canvas& c) {
  // Each bar is a piece of its own. In a single path, the even-odd rule would cut a hole where the
  // two cross.
  auto bar = [](double degrees) {
    return [=](cairo_t* p) {
      cairo_save(p);
      cairo_translate(p, 72, 72);
      cairo_rotate(p, degrees * kPi / 180);
      RoundRect(p, -40, -11, 80, 22, 6);
      cairo_restore(p);
    };
  };
  PaintIcon(c, {{bar(45)}, {bar(-45)}});
}

void DrawIconProfile(const Canvas& c) {
  // Shoulders as a half disc whose top is at 76, and a head that ends at 80. They overlap, so the
  // outline runs round both as one figure.
  PaintIcon(c, {{[](cairo_t* p) {
                  cairo_new_sub_path(p);
                  cairo_arc(p, 72, 112, 36, kPi, 2 * kPi);
                  cairo_close_path(p);
                }},
                {[](cairo_t* p) { Circle(p, 72, 56, 24); }}});
  cairo_t* cr = c.cr;
  // PaintIcon has left the context in icon space, so the eyes and the mouth use the same 144 unit
  // layout as the glyph.
  for (double side : {-1.0, 1.0}) {
    Circle(cr, 72 + side * 9, 55, 3.6);
    SetColour(cr, c.theme.ink);
    cairo_fill(cr);
  }
  Smile(cr, 72, 66, 8, c.theme.ink, 3.5);
}

// Sign in: an arrow going in through a door; sign out: the arrow coming back out of it.
Glyph DoorArrow(bool in) {
  // Going in, the doorway is a bracket on the right, open to the left, and the arrow's tip at 86
  // ends inside it, before the wall at 102. Coming out, the bracket is on the left at 42 and the
  // arrow starts at its opening at 62 and ends at 118.
  const double doorX = in ? 102 : 42, side = in ? -1 : 1;
  // The shaft ends 20 before the tip and the head begins 26 before it, so they overlap by 6 and
  // leave no gap.
  const double tail = in ? 30 : 62, tip = in ? 86 : 118;
  return {{[=](cairo_t* p) {
             cairo_move_to(p, doorX + side * 22, 36);
             cairo_line_to(p, doorX, 36);
             cairo_line_to(p, doorX, 108);
             cairo_line_to(p, doorX + side * 22, 108);
           },
           12},
          {[=](cairo_t* p) {
             cairo_move_to(p, tail, 72);
             cairo_line_to(p, tip - 20, 72);
           },
           15},
          {[=](cairo_t* p) {
            Polygon(p, {{tip - 26, 52}, {tip, 72}, {tip - 26, 92}});
          }}};
}

void DrawIconSignIn(const Canvas& c) { PaintIcon(c, DoorArrow(true)); }
void DrawIconSignOut(const Canvas& c) { PaintIcon(c, DoorArrow(false)); }

// x is the left edge; the speaker is 42 wide. The muted icon puts it 6 further left than the
// sounding one to make room for the cross.
GlyphPart Speaker(double x) {
  return {[=](cairo_t* p) {
    Polygon(p, {{x, 58}, {x + 18, 58}, {x + 42, 36}, {x + 42, 108}, {x + 18, 86}, {x, 86}});
  }};
}

void DrawIconSoundOn(const Canvas& c) {
  Glyph g{Speaker(30)};
  // The sound waves are arcs around one point just in front of the speaker, each opening 50
  // degrees up and down.
  for (double r : {18.0, 34.0})
    g.push_back({[=](cairo_t* p) { cairo_arc(p, 78, 72, r, -kPi * 0.28, kPi * 0.28); }, 9});
  PaintIcon(c, g);
}

void DrawIconSoundOff(const Canvas& c) {
  PaintIcon(c, {Speaker(24),
                {[](cairo_t* p) {
                   cairo_move_to(p, 86, 58);
                   cairo_line_to(p, 114, 86);
                 },
                 10},
                {[](cairo_t* p) {
                   cairo_move_to(p, 114, 58);
                   cairo_line_to(p, 86, 86);
                 },
                 10}});
}

void DrawIconTheme(const Canvas& c) {
  PaintIcon(c, {{[](cairo_t* p) {
              cairo_new_sub_path(p);
              cairo_move_to(p, 72, 32);
              cairo_curve_to(p, 104, 32, 116, 54, 114, 74);
              cairo_curve_to(p, 112, 92, 96, 86, 90, 96);
              cairo_curve_to(p, 84, 108, 96, 112, 80, 114);
              cairo_curve_to(p, 48, 118, 28, 98, 30, 72);
              cairo_curve_to(p, 32, 48, 50, 32, 72, 32);
              cairo_close_path(p);
              Circle(p, 94, 60, 13);  // thumb hole
            }}});
  // The paint dots are drawn after the glyph, in the icon space that PaintIcon leaves on the
  // context; as part of the glyph they would all be white. The two lists go together by index.
  const Colour dots[] = {Hex(0xF2484B), Hex(0xFFC83D), Hex(0x3DA0F0), Hex(0x5DBB46)};
  const std::pair<double, double> at[] = {{52, 62}, {60, 88}, {76, 52}, {76, 100}};
  for (int i = 0; i < 4; ++i)
    Part(
        c.cr, [&](cairo_t* p) { Circle(p, at[i].first, at[i].second, 8.5); }, dots[i], c.theme.ink, 3);
}

void DrawIconBook(const Canvas& c) {
  // A page in icon units, mirrored by `side` about the spine at x = 72. Both pages share that
  // edge, so the glyph passes paint them as one silhouette.
  auto page = [](double side) {
    return [=](cairo_t* p) {
      cairo_new_sub_path(p);
      cairo_move_to(p, 72, 46);
      cairo_curve_to(p, 72 + side * 14, 36, 72 + side * 30, 36, 72 + side * 42, 40);
      cairo_line_to(p, 72 + side * 42, 102);
      cairo_curve_to(p, 72 + side * 30, 98, 72 + side * 14, 100, 72, 108);
      cairo_close_path(p);
    };
  };
  PaintIcon(c, {{page(-1)}, {page(1)}});
  // Lines of writing 14 apart, drawn over the finished glyph and rising by 3 towards the outer
  // edge.
  for (double side : {-1.0, 1.0})
    for (int i = 0; i < 3; ++i)
      Line(
          c.cr,
          [=](cairo_t* p) {
            cairo_move_to(p, 72 + side * 12, 60 + 14 * i);
            cairo_line_to(p, 72 + side * 32, 57 + 14 * i);
          },
          WithAlpha(c.theme.ink, 0.45), 4);
}

// The reader's reading buttons. Read to me: a speech bubble with a play mark cut through it;
// stop: a square, as on every player.
void DrawIconReadAloud(const Canvas& c) {
  PaintIcon(c, {{[](cairo_t* p) {
                  RoundRect(p, 26, 30, 92, 68, 22);
                  // The tail begins 6 units inside the bubble, where the even-odd rule alone would
                  // leave a sliver open. The 6 pixel stroke that rounds the glyph covers 3 pixels
                  // to each side of both edges and closes it.
                  Polygon(p, {{44, 92}, {40, 118}, {70, 96}});
                  // The play mark, a hole through the bubble.
                  cairo_new_sub_path(p);
                  cairo_move_to(p, 62, 46);
                  cairo_line_to(p, 62, 82);
                  cairo_line_to(p, 90, 64);
                  cairo_close_path(p);
                }}});
}

void DrawIconStop(const Canvas& c) {
  PaintIcon(c, {{[](cairo_t* p) { RoundRect(p, 42, 42, 60, 60, 10); }}});
}

// The caption settings, in letters: a small and a large A for the type size; an A beside an
// Arabic letter for both languages; a beh with its fatha for the vowel marks.
void DrawIconTextSize(const Canvas& c) {
  // Each letter has to be a piece of its own: TextPath empties the current path first, so a second
  // call within the same piece would wipe out the first letter.
  PaintIcon(c, {{[&c](cairo_t* p) { TextPath(p, c.fonts.latin, "A", false, {30, 70, 34, 38}); }},
                {[&c](cairo_t* p) { TextPath(p, c.fonts.latin, "A", false, {64, 34, 52, 74}); }}});
}

void DrawIconLanguages(const Canvas& c) {
  PaintIcon(c, {{[&c](cairo_t* p) { TextPath(p, c.fonts.latin, "A", false, {24, 40, 44, 56}); }},
                {[&c](cairo_t* p) {
                  TextPath(p, c.fonts.arabic, "\xD8\xB9", true, {78, 40, 42, 64});  // ain
                }}});
}

// A parent's recording: a microphone; while it records, a red light beside it. Removing the
// recording: a bin.
Glyph Microphone() {
  // From top to bottom: the capsule, whose radius is half its width, the cradle, the stem and the
  // foot. The cradle's arc runs backwards from left to right, which takes it through the bottom of
  // the circle and makes a U under the capsule; the stem starts where it ends, at 66 + 28 = 94.
  return {{[](cairo_t* p) { RoundRect(p, 56, 26, 32, 58, 16); }},
          {[](cairo_t* p) { cairo_arc_negative(p, 72, 66, 28, kPi, 0); }, 9},
          {[](cairo_t* p) {
             cairo_move_to(p, 72, 94);
             cairo_line_to(p, 72, 110);
           },
           9},
          {[](cairo_t* p) { RoundRect(p, 52, 106, 40, 10, 5); }}};
}

void DrawIconMicrophone(const Canvas& c) { PaintIcon(c, Microphone()); }

void DrawIconRecording(const Canvas& c) {
  // Drawn before the light, both because the light lies on top and because PaintIcon switches the
  // context to icon space, in which 108, 36 is up and to the right of the microphone.
  PaintIcon(c, Microphone());
  Part(
      c.cr, [](cairo_t* p) { Circle(p, 108, 36, 13); }, Hex(0xF2484B), c.theme.ink, 3);
}

void DrawIconRemove(const Canvas& c) {
  PaintIcon(c, {{[](cairo_t* p) { RoundRect(p, 34, 36, 76, 12, 5); }},
                {[](cairo_t* p) { RoundRect(p, 60, 26, 24, 14, 5); }},
                {[](cairo_t* p) {
                  Polygon(p, {{42, 54}, {102, 54}, {96, 114}, {48, 114}});
                  // Two slits through the bin.
                  for (double x : {62.0, 78.0}) {
                    cairo_new_sub_path(p);
                    cairo_rectangle(p, x, 64, 5, 40);
                  }
                }}});
}

void DrawIconVowelMarks(const Canvas& c) {
  PaintIcon(c, {{[&c](cairo_t* p) {
    TextPath(p, c.fonts.arabic, "\xD8\xA8\xD9\x8E", true, {30, 26, 84, 92});  // beh with fatha
  }}});
}

// ---- Stars, frames, panels, progress, avatar ----

void DrawStarOn(const Canvas& c) {
  Shadow(c.cr, Filled([&](cairo_t* p) { StarPath(p, c.w / 2, c.h / 2, 50, 24); }), 4, 0, 4,
         Hex(0x000000, 0.3));
  // The gradient star lies one pixel above the centre, while its shadow is moved down by 4. The
  // small white ellipse after it is a shine on the upper left arm.
  GoldStar(c.cr, c.w / 2, c.h / 2 - 1, 48, 5);
  Part(
      c.cr, [&](cairo_t* p) { Ellipse(p, c.w / 2 - 12, c.h / 2 - 16, 9, 5, -35); }, WithAlpha(kWhite, 0.7),
      kWhite, 0);
}

void DrawStarOff(const Canvas& c) {
  // Same centre as the lit star and nearly the same reach, 48 + 5 + 5 = 58 against 58.3, so a star
  // does not seem to move when it is lit.
  auto star = [&](cairo_t* p) { StarPath(p, c.w / 2, c.h / 2 - 1, 48, 23); };
  Part(c.cr, star, Hex(0xE3E6EC, 0.4), Hex(0x9AA3B2), 5, 10);
}

void DrawBookFrame(const Canvas& c) {
  cairo_t* cr = c.cr;
  const Theme& t = c.theme;
  auto card = [&](cairo_t* p) { RoundRect(p, 16, 10, c.w - 32, c.h - 32, 36); };
  // At 420 x 600 the card ends at 578, the well runs from 28 to 464 and the title band from 478 to
  // 560. The positions of the last two are fixed numbers, so a new height in kArt means setting
  // them again.
  Shadow(cr, Filled(card), 9, 0, 8, Hex(0x000000, 0.3));
  Part(cr, card, kWhite, Mix(t.secondary, kWhite, 0.45), 6);
  // A soft well for the cover and a tinted band for the title underneath it.
  Part(
      cr, [&](cairo_t* p) { RoundRect(p, 34, 28, c.w - 68, 436, 22); }, Mix(t.paper, t.ink, 0.06), kWhite, 0);
  Part(
      cr, [&](cairo_t* p) { RoundRect(p, 34, 478, c.w - 68, 82, 22); }, Mix(t.secondary, kWhite, 0.86),
      kWhite, 0);
}

void DrawPanel(const Canvas& c) {
  cairo_t* cr = c.cr;
  const Theme& t = c.theme;
  auto panel = [&](cairo_t* p) { RoundRect(p, 18, 12, c.w - 36, c.h - 40, 52); };
  Shadow(cr, Filled(panel), 12, 0, 10, Hex(0x000000, 0.3));
  Part(cr, panel, t.paper, Mix(t.secondary, kWhite, 0.2), 10);
  // A stitched seam just inside the edge, like a fabric book.
  cairo_save(cr);
  // The round caps of the 4 wide line turn dashes of 18 and gaps of 14 into stitches of 22 and
  // gaps of 10. The seam keeps the same distance of 22 from the panel's edge on all four sides.
  const double dash[] = {18, 14};
  cairo_set_dash(cr, dash, 2, 0);
  Line(
      cr, [&](cairo_t* p) { RoundRect(p, 40, 34, c.w - 80, c.h - 84, 34); }, Mix(t.secondary, kWhite, 0.5),
      4);
  cairo_restore(cr);
}

void DrawProgressBack(const Canvas& c) {
  cairo_t* cr = c.cr;
  // The same rectangle and radius as in DrawProgressFill, so the fill lies exactly over the track
  // when the two pictures are stacked.
  auto track = [&](cairo_t* p) { RoundRect(p, 2, 3, c.w - 4, c.h - 6, (c.h - 6) / 2); };
  Part(cr, track, Mix(c.theme.ink, kWhite, 0.8), kWhite, 3);
  // An inner shadow along the top makes it read as a groove the fill runs in.
  cairo_save(cr);
  cairo_new_path(cr);
  track(cr);
  cairo_clip(cr);
  Pattern shade = Vertical(3, WithAlpha(c.theme.ink, 0.28), 14, WithAlpha(c.theme.ink, 0));
  cairo_set_source(cr, shade.get());
  cairo_paint(cr);
  cairo_restore(cr);
}

void DrawProgressFill(const Canvas& c) {
  cairo_t* cr = c.cr;
  // Must match the track in DrawProgressBack. The thin white strip drawn last is a shine along the
  // upper half.
  auto bar = [&](cairo_t* p) { RoundRect(p, 2, 3, c.w - 4, c.h - 6, (c.h - 6) / 2); };
  Pattern fill = Vertical(3, Lighter(c.theme.accent, 0.25), c.h - 3, Darker(c.theme.accent, 0.08));
  Part(cr, bar, fill.get(), Darker(c.theme.accent, 0.2), 2);
  Part(
      cr, [&](cairo_t* p) { RoundRect(p, 12, 7, c.w - 24, 7, 3.5); }, WithAlpha(kWhite, 0.5), kWhite, 0);
}

void DrawAvatar(const Canvas& c) {
  cairo_t* cr = c.cr;
  const Theme& t = c.theme;
  // At 192 x 192 the disc has radius 84 around (96, 93), a little high to leave room for the
  // shadow.
  const double cx = c.w / 2, cy = c.h / 2 - 3, r = c.w / 2 - 12;
  auto disc = [&](cairo_t* p) { Circle(p, cx, cy, r); };
  Shadow(cr, Filled(disc), 5, 0, 5, Hex(0x000000, 0.3));
  Pattern backdrop = Vertical(cy - r, Lighter(t.secondary, 0.55), cy + r, Lighter(t.secondary, 0.3));
  Part(cr, disc, backdrop.get(), kWhite, 0);
  cairo_save(cr);
  cairo_new_path(cr);
  disc(cr);
  cairo_clip(cr);
  // The figure is meant to be larger than the disc: its head has a radius of 35 and the shirt ends
  // at about 208, while the disc ends at 177. The clip cuts it to the round shape, and the white
  // ring drawn last covers the cut edge.
  Bust(cr, t, cx, cy + r * 0.11, r * 0.42, t.primary);
  cairo_restore(cr);
  cairo_new_path(cr);
  disc(cr);
  SetColour(cr, kWhite);
  cairo_set_line_width(cr, 8);
  cairo_stroke(cr);
}

// ---------------------------------------------------------------------------------------------
// The list of files
// ---------------------------------------------------------------------------------------------

using DrawFn = void (*)(const Canvas&);

// One picture to make. `name` is the file name without .png, and names that begin with "Icon" are
// also shown on a button in the preview. Icons are laid out for exactly 144 x 144, so their size
// here cannot change on its own.
struct Art {
  const char* name;
  int width, height;
  DrawFn draw;
  bool perLanguage = false;  // drawn for each language; otherwise both get the same picture
};

// Sizes are one and a half times what the menu shows on a 1280 x 800 screen.
const Art kArt[] = {
    {"Logo", 720, 405, DrawLogo, true},
    {"Background-Landscape", 1920, 1200, DrawBackground},
    {"Background-Portrait", 1200, 1920, DrawBackground},
    {"Category1", 420, 420, DrawAnimals},
    {"Category2", 420, 420, DrawAdventures},
    {"Category3", 420, 420, DrawFamily},
    {"ButtonRound", 144, 144, DrawButtonRound},
    {"ButtonPill", 360, 120, DrawButtonPill},
    {"TabOn", 300, 120, DrawTabOn},
    {"TabOff", 300, 120, DrawTabOff},
    {"IconBack", 144, 144, DrawIconBack},
    {"IconHome", 144, 144, DrawIconHome},
    {"IconInfo", 144, 144, DrawIconInfo},
    {"IconClose", 144, 144, DrawIconClose},
    {"IconArrowLeft", 144, 144, DrawIconArrowLeft},
    {"IconArrowRight", 144, 144, DrawIconArrowRight},
    {"IconPrev", 144, 144, DrawIconPrev},
    {"IconNext", 144, 144, DrawIconNext},
    {"IconProfile", 144, 144, DrawIconProfile},
    {"IconSignIn", 144, 144, DrawIconSignIn},
    {"IconSignOut", 144, 144, DrawIconSignOut},
    {"IconSoundOn", 144, 144, DrawIconSoundOn},
    {"IconSoundOff", 144, 144, DrawIconSoundOff},
    {"IconTheme", 144, 144, DrawIconTheme},
    {"IconBook", 144, 144, DrawIconBook},
    {"IconReadAloud", 144, 144, DrawIconReadAloud},
    {"IconStop", 144, 144, DrawIconStop},
    {"IconTextSize", 144, 144, DrawIconTextSize},
    {"IconLanguages", 144, 144, DrawIconLanguages},
    {"IconVowelMarks", 144, 144, DrawIconVowelMarks},
    {"IconMicrophone", 144, 144, DrawIconMicrophone},
    {"IconRecording", 144, 144, DrawIconRecording},
    {"IconRemove", 144, 144, DrawIconRemove},
    {"StarOn", 120, 120, DrawStarOn},
    {"StarOff", 120, 120, DrawStarOff},
    {"BookFrame", 420, 600, DrawBookFrame},
    {"Panel", 900, 600, DrawPanel},
    {"Header", 1920, 156, DrawHeader},
    {"ProgressBack", 300, 36, DrawProgressBack},
    {"ProgressFill", 300, 36, DrawProgressFill},
    {"Avatar", 192, 192, DrawAvatar},
};

// Folder names, and the order counts: the first is the one drawn with Latin letters and the one
// the preview shows for shared pictures. Other code compares against kLanguages[0] by pointer,
// which works because the loops take their pointers from this same array.
const char* const kLanguages[] = {"English", "Arabic"};

// cairo calls this repeatedly with successive pieces of the PNG, so it has to append. `closure` is
// the string passed to the write call.
cairo_status_t AppendBytes(void* closure, const unsigned char* data, unsigned int length) {
  static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
  return CAIRO_STATUS_SUCCESS;
}

// Draws one picture and returns it PNG-encoded (empty when cairo failed).
std::string Render(const Art& art, const Theme& theme, const Fonts& fonts, bool arabic) {
  // A new image surface is fully transparent, so whatever a picture leaves unpainted stays
  // see-through.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, art.width, art.height);
  cairo_t* cr = cairo_create(surface);
  art.draw({cr, double(art.width), double(art.height), theme, fonts, arabic});
  std::string png;
  // A cairo context keeps its first error and ignores later drawing, so one check at the end
  // covers the whole picture. It is read before the context is destroyed.
  const cairo_status_t drawn = cairo_status(cr);
  cairo_destroy(cr);
  // Encoding is skipped for a failed drawing. If the encoding itself fails, the bytes gathered so
  // far are thrown away, so that callers can take an empty string as the only sign of failure.
  if (drawn == CAIRO_STATUS_SUCCESS &&
      cairo_surface_write_to_png_stream(surface, AppendBytes, &png) != CAIRO_STATUS_SUCCESS)
    png.clear();
  cairo_surface_destroy(surface);
  if (drawn != CAIRO_STATUS_SUCCESS)
    std::fprintf(stderr, "generate_ui_art: drawing %s/%s failed: %s\n", theme.name, art.name,
                 cairo_status_to_string(drawn));
  return png;
}

bool WriteFile(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), std::streamsize(bytes.size()));
  // Closing before the check flushes the buffer, so an error that shows up only then, such as a
  // full disk, is reported as well.
  out.close();
  if (!out) {
    std::fprintf(stderr, "generate_ui_art: cannot write %s\n", file.string().c_str());
    return false;
  }
  return true;
}

// cairo hands out its contexts from a lock-free pool that ThreadSanitizer cannot see into, so
// under it every picture is drawn on one thread rather than reported as a race.
#if defined(__SANITIZE_THREAD__)
constexpr unsigned kMaxThreads = 1;
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
constexpr unsigned kMaxThreads = 1;
#else
constexpr unsigned kMaxThreads = 4;
#endif
#else
constexpr unsigned kMaxThreads = 4;
#endif

// Writes one picture of one theme into both language folders.
bool Generate(const fs::path& out, const Theme& theme, const Art& art, const Fonts& fonts) {
  // Drawn once before the loop and written twice. A picture with words leaves this empty and is
  // drawn inside the loop instead.
  std::string shared;
  if (!art.perLanguage) shared = Render(art, theme, fonts, false);
  for (const char* language : kLanguages) {
    // Anything but the first language counts as Arabic, so a third entry in kLanguages would get
    // the Arabic logo.
    const std::string own = art.perLanguage ? Render(art, theme, fonts, language != kLanguages[0]) : "";
    // Refers to whichever string holds the bytes, without a copy. The empty check comes before the
    // write, so a failed drawing never replaces a file.
    const std::string& png = art.perLanguage ? own : shared;
    if (png.empty() || !WriteFile(out / theme.name / language / "UI" / (std::string(art.name) + ".png"), png))
      return false;
  }
  return true;
}

// The pictures are independent, so a few threads share them out, biggest first; the
// backdrops alone are most of the work.
bool GenerateAll(const fs::path& out, const Fonts& fonts) {
  // Points into kThemes and kArt, which live as long as the program, so jobs are cheap to copy
  // while sorting.
  struct Job {
    const Theme* theme;
    const Art* art;
  };
  std::vector<Job> jobs;
  for (const Theme* theme : kThemes)
    for (const Art& art : kArt) jobs.push_back({theme, &art});
  // Ordered by pixel count: the backdrops have 2,304,000, the panel 540,000, the icons 20,736.
  // Starting with the large ones keeps a thread from being left alone with a backdrop at the end.
  // The order has no effect on what is written.
  std::stable_sort(jobs.begin(), jobs.end(), [](const Job& a, const Job& b) {
    return a.art->width * a.art->height > b.art->width * b.art->height;
  });
  std::atomic<size_t> next{0};
  std::atomic<bool> failed{false};
  // Each thread takes the next index until none are left. The atomic increment gives every job to
  // exactly one thread, so no two write the same file. After a failure no new job is started, but
  // those under way are finished.
  auto work = [&] {
    for (size_t i = next++; i < jobs.size() && !failed; i = next++)
      if (!Generate(out, *jobs[i].theme, *jobs[i].art, fonts)) failed = true;
  };
  {
    // hardware_concurrency may return 0 when it does not know, hence the lower bound of 1. The
    // number includes the calling thread, so a limit of 4 means three helpers.
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, kMaxThreads);
    std::vector<std::jthread> helpers;
    for (unsigned i = 1; i < threads; ++i) helpers.emplace_back(work);
    // The calling thread works as well. The helpers are joined when this block ends, so `failed`
    // is read, and `jobs` goes away, only after the last one is done.
    work();
  }
  return !failed;
}

// ---------------------------------------------------------------------------------------------
// Preview
// ---------------------------------------------------------------------------------------------

// One sheet per theme: each picture scaled into a cell of a dark checkerboard, which shows
// transparent margins, light rims and white glyphs alike, then every icon on its button.
bool WritePreview(const fs::path& resources, const fs::path& folder, const Theme& theme, const Font& label) {
  constexpr int kCell = 260, kColumns = 8;
  // A label and the files to lay over each other, from the bottom up. Nothing is drawn afresh: the
  // sheet reads the PNGs back, so it shows what was really written and needs GenerateAll to have
  // finished.
  std::vector<std::pair<std::string, std::vector<fs::path>>> cells;
  const fs::path ui = resources / theme.name;
  for (const Art& art : kArt) {
    for (const char* language : kLanguages) {
      // A shared picture is the same in every language folder, so one cell is enough; pictures
      // drawn for each language get a cell per language.
      if (!art.perLanguage && language != kLanguages[0]) continue;
      cells.push_back({std::string(art.name) + (art.perLanguage ? std::string(" ") + language : ""),
                       {ui / language / "UI" / (std::string(art.name) + ".png")}});
    }
  }
  for (const Art& art : kArt)
    if (std::string_view(art.name).starts_with("Icon"))
      cells.push_back(
          {std::string(art.name) + " on button",
           {ui / "English/UI/ButtonRound.png", ui / "English/UI" / (std::string(art.name) + ".png")}});
  // Rounds up, so a last row that is partly filled still counts: 65 cells in 8 columns give (65 +
  // 7) / 8 = 9 rows. Each row is the cell plus 24 for its label.
  const int rows = int(cells.size() + kColumns - 1) / kColumns;
  cairo_surface_t* sheet =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kColumns * kCell, rows * (kCell + 24));
  cairo_t* cr = cairo_create(sheet);
  for (int y = 0; y < rows * (kCell + 24); y += 20)
    for (int x = 0; x < kColumns * kCell; x += 20) {
      cairo_rectangle(cr, x, y, 20, 20);
      SetColour(cr, ((x + y) / 20) % 2 ? Hex(0x3A3D4A) : Hex(0x2C2E38));
      cairo_fill(cr);
    }
  // Used without TextPath's lock, which is fine only because the drawing threads have ended by
  // now.
  cairo_set_font_face(cr, label.face);
  cairo_set_font_size(cr, 14);
  bool ok = true;
  for (size_t i = 0; i < cells.size(); ++i) {
    const double x = double(i % kColumns) * kCell, y = double(i / kColumns) * (kCell + 24);
    for (const fs::path& file : cells[i].second) {
      // On failure cairo returns a surface in an error state and not a null pointer, so the status
      // is what has to be checked and the surface is released either way. The rest of the sheet is
      // still drawn, and the failure shows in the result.
      cairo_surface_t* picture = cairo_image_surface_create_from_png(file.string().c_str());
      if (cairo_surface_status(picture) != CAIRO_STATUS_SUCCESS) {
        std::fprintf(stderr, "generate_ui_art: cannot read %s\n", file.string().c_str());
        ok = false;
      } else {
        const double pw = cairo_image_surface_get_width(picture),
                     ph = cairo_image_surface_get_height(picture);
        // Shrinks to fit 240 pixels but never enlarges: a 1920 x 1200 backdrop gets k = 0.125 and
        // becomes 240 x 150, while an icon of 144 stays as it is. Pictures are centred, so an icon
        // lands in the middle of its button.
        const double k = std::min(1.0, std::min((kCell - 20) / pw, (kCell - 20) / ph));
        cairo_save(cr);
        cairo_translate(cr, x + (kCell - pw * k) / 2, y + (kCell - ph * k) / 2);
        cairo_scale(cr, k, k);
        cairo_set_source_surface(cr, picture, 0, 0);
        cairo_paint(cr);
        cairo_restore(cr);
      }
      cairo_surface_destroy(picture);
    }
    SetColour(cr, kWhite);
    cairo_move_to(cr, x + 8, y + kCell + 14);
    cairo_show_text(cr, cells[i].first.c_str());
  }
  cairo_destroy(cr);
  // The error is not looked at, because a folder that could not be made shows up as a failed write
  // just below.
  std::error_code error;
  fs::create_directories(folder, error);
  const fs::path file = folder / (std::string(theme.name) + ".png");
  if (cairo_surface_write_to_png(sheet, file.string().c_str()) != CAIRO_STATUS_SUCCESS) {
    std::fprintf(stderr, "generate_ui_art: cannot write %s\n", file.string().c_str());
    ok = false;
  }
  cairo_surface_destroy(sheet);
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// main
// ---------------------------------------------------------------------------------------------

int main(int argc, char** argv) {
  // Either both folders alone or both followed by --preview and its folder. A wrong call returns
  // 2, a failure in the work 1.
  if (argc != 3 && !(argc == 5 && std::string_view(argv[3]) == "--preview")) {
    std::fprintf(stderr, "usage: generate_ui_art <resource folder> <font dir> [--preview <folder>]\n");
    return 2;
  }
  const fs::path out = argv[1];
  const fs::path fontDir = argv[2];
  Fonts fonts;
  if (FT_Init_FreeType(&fonts.library) != 0) {
    std::fprintf(stderr, "generate_ui_art: FreeType start-up failed\n");
    return 1;
  }
  // From here on, errors are collected rather than returned at once, so that the clean-up at the
  // end runs in every case.
  int status = 0;
  if (!OpenFont(fonts, fontDir / "dejavu/DejaVuSans-Bold.ttf", fonts.latin) ||
      !OpenFont(fonts, fontDir / "noto/NotoNaskhArabic-Bold.ttf", fonts.arabic))
    status = 1;
  // All folders are made before any thread starts. A failure is not reported here; it comes out
  // when the first picture cannot be written.
  for (const Theme* theme : kThemes)
    for (const char* language : kLanguages) {
      std::error_code error;
      fs::create_directories(out / theme->name / language / "UI", error);
    }
  if (status == 0 && !GenerateAll(out, fonts)) status = 1;
  // Only after a complete run, as the preview reads the pictures back. A sheet that fails does not
  // keep the next theme from getting its own.
  if (status == 0 && argc == 5)
    for (const Theme* theme : kThemes)
      if (!WritePreview(out, argv[4], *theme, fonts.latin)) status = 1;
  // The order of these last steps matters: first our own references to the fonts, then those in
  // cairo's caches, and the FreeType library last, since closing a face needs it. By now every
  // cairo surface and context has been destroyed, which resetting cairo's static data requires.
  CloseFont(fonts.latin);
  CloseFont(fonts.arabic);
  // Drops cairo's font caches, which close the FreeType faces before the library goes.
  cairo_debug_reset_static_data();
  FT_Done_FreeType(fonts.library);
  return status;
}
