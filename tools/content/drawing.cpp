// Every shape is drawn in its own frame: origin on the foot line, x to the right, y down,
// about 200 units tall, so one transform places, sizes and mirrors it. Fills get a darker
// outline of their own colour, which reads as a soft hand-inked line.
//
// Sections: colours and helpers; faces; characters; things; land and sky; pages.

#include "drawing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace content {
namespace {

constexpr double kPi = 3.14159265358979323846;

// ---------------------------------------------------------------------------------------------
// Colours and helpers

struct Rgb {
  // Channels run from 0 to 1, as cairo takes them. Shade with a factor above 1 can push one past
  // 1, and cairo clamps it when the colour is set.
  double r, g, b;
};

// Takes 0xRRGGBB and ignores the bits above: 0xE63946 gives a red of 230 / 255, about 0.9.
Rgb Hex(uint32_t c) { return {((c >> 16) & 255) / 255.0, ((c >> 8) & 255) / 255.0, (c & 255) / 255.0}; }
Rgb Shade(Rgb c, double k) { return {c.r * k, c.g * k, c.b * k}; }
// At t = 0 the result is a and at t = 1 it is b.
Rgb Mix(Rgb a, Rgb b, double t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }
void Set(cairo_t* cr, Rgb c, double alpha = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, alpha); }
// A colour of 0 means that none was chosen, which lets a Look leave parts open for each figure's
// own default. Pure black can therefore not be chosen; a very dark colour has to stand in for it.
uint32_t Or(uint32_t chosen, uint32_t fallback) { return chosen ? chosen : fallback; }

// Fills the current path and inks its outline.
void Ink(cairo_t* cr, Rgb fill, double line = 3.5) {
  Set(cr, fill);
  // The preserving call keeps the path for the stroke below; a plain fill would clear it and leave
  // nothing to outline. The stroke then clears it, so the next shape starts from an empty path.
  cairo_fill_preserve(cr);
  Set(cr, Shade(fill, 0.55));
  cairo_set_line_width(cr, line);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke(cr);
}
void InkHex(cairo_t* cr, uint32_t fill, double line = 3.5) { Ink(cr, Hex(fill), line); }
// For a shape built of overlapping pieces (wool, leaves): one outline around all of them,
// none across the inside.
void InkUnion(cairo_t* cr, Rgb fill, double line = 3.5) {
  // The stroke goes first and twice as wide. The fill then covers its inner half, together with
  // the lines where the pieces cross, and leaves an outline of the asked width outside the shape.
  Set(cr, Shade(fill, 0.55));
  cairo_set_line_width(cr, line * 2);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_stroke_preserve(cr);
  Set(cr, fill);
  cairo_fill(cr);
}
void Flat(cairo_t* cr, Rgb fill, double alpha = 1) {
  Set(cr, fill, alpha);
  cairo_fill(cr);
}

// Adds a unit circle under a stretched matrix. The points are transformed as they are added, so
// restoring the matrix keeps the path, and a later stroke has an even width instead of a stretched
// one. Neither radius may be 0, since cairo refuses a matrix that cannot be inverted.
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * kPi);
  cairo_restore(cr);
}
void Circle(cairo_t* cr, double cx, double cy, double r) {
  // Without a new sub-path cairo would draw a straight line from the last point to the start of
  // the arc. This lets callers collect several circles in one path.
  cairo_new_sub_path(cr);
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
}
// The arcs go round from the top right corner by way of the bottom, and cairo joins each to the
// last with a straight side. The radius should be at most half the shorter side, or the corners
// overlap.
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kPi / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kPi / 2);
  cairo_arc(cr, x + r, y + h - r, r, kPi / 2, kPi);
  cairo_arc(cr, x + r, y + r, r, kPi, 3 * kPi / 2);
  cairo_close_path(cr);
}
// Takes x, y, x, y and so on. The first pair is read without a check, so the list must not be
// empty, and a single number left at the end is ignored.
void Poly(cairo_t* cr, std::initializer_list<double> xy) {
  const double* p = xy.begin();
  cairo_move_to(cr, p[0], p[1]);
  for (size_t i = 2; i + 1 < xy.size(); i += 2) cairo_line_to(cr, p[i], p[i + 1]);
  cairo_close_path(cr);
}
// The stroke draws the whole current path, so a path still waiting to be inked would be drawn too;
// finish it first. Colour, width and round caps stay set on the context afterwards.
void Line(cairo_t* cr, Rgb c, double w, double x0, double y0, double x1, double y1) {
  Set(cr, c);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
}
// The curve starts at point 0 and ends at point 3. Points 1 and 2 only pull it towards them, so it
// does not reach as far as their coordinates suggest.
void Curve(cairo_t* cr, Rgb c, double w, double x0, double y0, double x1, double y1, double x2, double y2,
           double x3, double y3) {
  Set(cr, c);
  cairo_set_line_width(cr, w);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_move_to(cr, x0, y0);
  cairo_curve_to(cr, x1, y1, x2, y2, x3, y3);
  cairo_stroke(cr);
}

// Same scene, same sprinkle of clouds and grass: the numbers come from the book and page.
struct Dice {
  uint32_t state;
  explicit Dice(uint32_t seed) : state(seed * 2654435761u + 12345u) {}
  // The state wraps at 32 bits by design of the generator. The upper 24 bits are divided by 2 to
  // the 24th, which gives a value from 0 up to but not including 1.
  double Next() {
    state = state * 1664525u + 1013904223u;
    return double(state >> 8) / double(1u << 24);
  }
  // Each call moves the sequence on, so adding, removing or reordering a call changes everything
  // scattered after it on the same page.
  double In(double lo, double hi) { return lo + (hi - lo) * Next(); }
};

// This is the 32-bit FNV-1a hash. Unlike std::hash it gives the same number with every standard
// library, so a book keeps its scattered details. Reading the bytes as unsigned keeps the result
// independent of the sign of char.
uint32_t Hash(const std::string& s) {
  uint32_t h = 2166136261u;
  for (unsigned char ch : s) h = (h ^ ch) * 16777619u;
  return h;
}

const Rgb kInk = Hex(0x3A2A24);
const Rgb kWhite = Hex(0xFFFFFF);
const Rgb kCheek = Hex(0xFF8A8A);

// ---------------------------------------------------------------------------------------------
// Faces

void Eye(cairo_t* cr, double x, double y, double r, Mood mood) {
  if (mood == Mood::Sleepy || mood == Mood::Laughing) {
    Set(cr, kInk);
    cairo_set_line_width(cr, std::max(2.5, r * 0.45));
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_new_path(cr);
    // Angles grow clockwise because y points down. The sleepy arc is the lower part of a circle
    // and hangs like a closed lid; the laughing one is the upper part and arches up.
    if (mood == Mood::Sleepy)
      cairo_arc(cr, x, y - r * 0.3, r, 0.15 * kPi, 0.85 * kPi);
    else
      cairo_arc(cr, x, y + r * 0.5, r, 1.15 * kPi, 1.85 * kPi);
    cairo_stroke(cr);
    return;
  }
  // Surprise widens only the white, from r to 1.25 r. The pupil is still sized from r, so more
  // white shows around it.
  const double white = mood == Mood::Surprised ? r * 1.25 : r;
  Circle(cr, x, y, white);
  Set(cr, kWhite);
  cairo_fill_preserve(cr);
  Set(cr, kInk);
  cairo_set_line_width(cr, 2);
  cairo_stroke(cr);
  // The pupil sits a little to the right and the glint above it, so figures look right until
  // DrawShape mirrors them.
  Circle(cr, x + r * 0.15, y + r * 0.1, r * 0.62);
  Flat(cr, kInk);
  Circle(cr, x + r * 0.35, y - r * 0.2, r * 0.22);
  Flat(cr, kWhite);
  if (mood == Mood::Sad) Line(cr, kInk, 3, x - r, y - r * 1.6, x + r, y - r * 2.1);
}

// The width w scales everything, and the line never gets thinner than 2.5: a mouth of 14 would get
// 1.96 and takes 2.5, while one of 36 gets about 5.
void Mouth(cairo_t* cr, double x, double y, double w, Mood mood) {
  Set(cr, kInk);
  cairo_set_line_width(cr, std::max(2.5, w * 0.14));
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_new_path(cr);
  switch (mood) {
    case Mood::Happy:
      // This is the lower part of a circle whose centre lies above the mouth, so the corners turn
      // up. The sad mouth takes the upper part of a circle centred below.
      cairo_arc(cr, x, y - w * 0.35, w * 0.55, 0.2 * kPi, 0.8 * kPi);
      cairo_stroke(cr);
      break;
    case Mood::Laughing:
      cairo_arc(cr, x, y - w * 0.1, w * 0.5, 0, kPi);
      cairo_close_path(cr);
      Set(cr, Hex(0xC0392B));
      cairo_fill_preserve(cr);
      // The fill replaced the ink colour, so it is set again for the outline around the open
      // mouth.
      Set(cr, kInk);
      cairo_stroke(cr);
      break;
    case Mood::Sad:
      cairo_arc(cr, x, y + w * 0.45, w * 0.5, 1.2 * kPi, 1.8 * kPi);
      cairo_stroke(cr);
      break;
    case Mood::Surprised:
      Ellipse(cr, x, y, w * 0.2, w * 0.28);
      Flat(cr, kInk);
      break;
    case Mood::Sleepy:
      cairo_move_to(cr, x - w * 0.25, y);
      cairo_line_to(cr, x + w * 0.25, y);
      cairo_stroke(cr);
      break;
  }
}

// Both circles go into one path that is filled once. A figure seen from the side passes the same x
// twice, and its single cheek then still has the alpha of 0.55 instead of a doubled layer.
void Cheeks(cairo_t* cr, double x0, double x1, double y, double r) {
  Circle(cr, x0, y, r);
  Circle(cr, x1, y, r);
  Flat(cr, kCheek, 0.55);
}

// A round face: eyes, cheeks and mouth centred on (x, y) for a head of radius r.
void Face(cairo_t* cr, double x, double y, double r, Mood mood) {
  // Every offset is a share of r, so a face fits any head: with r = 45 the eyes sit about 17 units
  // to each side and are about 7.7 in radius.
  Eye(cr, x - r * 0.38, y - r * 0.12, r * 0.17, mood);
  Eye(cr, x + r * 0.38, y - r * 0.12, r * 0.17, mood);
  Cheeks(cr, x - r * 0.6, x + r * 0.6, y + r * 0.25, r * 0.14);
  Mouth(cr, x, y + r * 0.38, r * 0.4, mood);
}

// ---------------------------------------------------------------------------------------------
// Characters

void DrawKite(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb body = Hex(Or(look.main, 0xE63946)), accent = Hex(Or(look.accent, 0xFFD166));
  // the tail waves behind, with bows along it
  Curve(cr, kInk, 3, 0, -10, -40, 40, 40, 90, -10, 150);
  for (int i = 0; i < 3; ++i) {
    // The bows sit at t = 0.3, 0.6 and 0.9, which is y = 38, 86 and 134, so the tail hangs below
    // the foot line. Code that places a kite has to allow for this extra depth.
    const double t = 0.3 + i * 0.3;
    const double bx = -10 + std::sin(t * 5) * 22, by = -10 + t * 160;
    Poly(cr, {bx, by, bx - 16, by - 10, bx - 16, by + 10});
    InkHex(cr, i % 2 ? 0x4ECDC4 : 0xFFD166, 2);
    Poly(cr, {bx, by, bx + 16, by - 10, bx + 16, by + 10});
    InkHex(cr, i % 2 ? 0x4ECDC4 : 0xFFD166, 2);
  }
  Poly(cr, {0, -210, 75, -110, 0, -10, -75, -110});
  Ink(cr, body, 4);
  // The accent colours the upper right and lower left quarters. It is laid over the body half
  // transparent, so it blends with the main colour, and the two spars are drawn last to cover the
  // seams.
  Poly(cr, {0, -210, 75, -110, 0, -110});
  Flat(cr, accent, 0.55);
  Poly(cr, {0, -10, -75, -110, 0, -110});
  Flat(cr, accent, 0.55);
  Line(cr, Shade(body, 0.5), 2.5, 0, -210, 0, -10);
  Line(cr, Shade(body, 0.5), 2.5, -75, -110, 75, -110);
  Face(cr, 0, -120, 45, mood);
}

void Whiskers(cairo_t* cr, double x, double y, double len) {
  // Three hairs on each side start from one point a quarter of the length out and fan apart: with
  // a length of 62 the outer ones end 12.4 above and below the middle one.
  for (int side : {-1, 1})
    for (int i = -1; i <= 1; ++i) Line(cr, kInk, 1.6, x + side * len * 0.25, y, x + side * len, y + i * len * 0.2);
}

void DrawCat(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb fur = Hex(Or(look.main, 0xF4A259)), belly = Hex(Or(look.accent, 0xFFE8C2));
  // An open curve has no area to fill, so the tail is stroked twice: 20 wide in the dark shade and
  // 14 wide in fur, which leaves an edge of 3 on each side. Drawing it first lets the body cover
  // its root.
  Curve(cr, Shade(fur, 0.55), 20, -45, -25, -110, -30, -110, -110, -80, -140);
  Curve(cr, fur, 14, -45, -25, -110, -30, -110, -110, -80, -140);
  Ellipse(cr, 0, -62, 55, 62);
  Ink(cr, fur);
  Ellipse(cr, 5, -55, 30, 42);
  Flat(cr, belly);
  for (int side : {-1, 1}) {
    Ellipse(cr, side * 28, -8, 20, 11);
    Ink(cr, fur);
  }
  for (int side : {-1, 1}) {
    // The factors are written as doubles because the braces take doubles and reject a product of
    // two ints held in variables. The ears come before the head, which hides their lower edge.
    Poly(cr, {side * 18.0, -190, side * 46.0, -222, side * 48.0, -172});
    Ink(cr, fur);
    Poly(cr, {side * 26.0, -188, side * 42.0, -208, side * 42.0, -180});
    Flat(cr, Hex(0xFFB3B3));
  }
  Circle(cr, 0, -150, 50);
  Ink(cr, fur);
  // stripes on the forehead
  for (int i = -1; i <= 1; ++i) Line(cr, Shade(fur, 0.7), 4, i * 12, -196, i * 10, -180);
  Face(cr, 0, -148, 48, mood);
  Poly(cr, {-6, -145, 6, -145, 0, -138});
  Flat(cr, Hex(0xE56B6F));
  Whiskers(cr, 0, -136, 62);
}

void DrawRabbit(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb fur = Hex(Or(look.main, 0xF2EDE4)), inner = Hex(Or(look.accent, 0xFFB5C2));
  Circle(cr, -52, -40, 18);
  Ink(cr, kWhite);
  Ellipse(cr, 0, -58, 50, 58);
  Ink(cr, fur);
  for (int side : {-1, 1}) {
    Ellipse(cr, side * 24, -6, 24, 10);
    Ink(cr, fur);
  }
  for (int side : {-1, 1}) {
    cairo_save(cr);
    // The origin moves to the root of the ear before turning, so the ear pivots there. Its 0.18
    // radians, about 10 degrees, lean outwards on both sides because the sign follows the side.
    cairo_translate(cr, side * 20, -180);
    cairo_rotate(cr, side * 0.18);
    Ellipse(cr, 0, -45, 17, 52);
    Ink(cr, fur);
    Ellipse(cr, 0, -42, 8, 38);
    Flat(cr, inner);
    cairo_restore(cr);
  }
  Circle(cr, 0, -145, 46);
  Ink(cr, fur);
  Face(cr, 0, -143, 44, mood);
  Ellipse(cr, 0, -135, 7, 5);
  Flat(cr, inner);
  Whiskers(cr, 0, -132, 55);
}

void DrawBear(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb fur = Hex(Or(look.main, 0xA0673F)), muzzle = Hex(Or(look.accent, 0xE8C39E));
  Ellipse(cr, 0, -68, 64, 70);
  Ink(cr, fur);
  Ellipse(cr, 0, -60, 36, 44);
  Flat(cr, muzzle);
  for (int side : {-1, 1}) {
    Ellipse(cr, side * 32, -10, 26, 14);
    Ink(cr, fur);
    Ellipse(cr, side * 58, -90, 16, 30);
    Ink(cr, fur);
  }
  // The ears are drawn before the head and show only where they stick out beyond it. The muzzle
  // goes on after the head, and nose and mouth go on the muzzle.
  for (int side : {-1, 1}) {
    Circle(cr, side * 42, -200, 18);
    Ink(cr, fur);
    Circle(cr, side * 42, -200, 9);
    Flat(cr, muzzle);
  }
  Circle(cr, 0, -160, 54);
  Ink(cr, fur);
  Ellipse(cr, 0, -138, 24, 18);
  Flat(cr, muzzle);
  Eye(cr, -20, -170, 8, mood);
  Eye(cr, 20, -170, 8, mood);
  Cheeks(cr, -34, 34, -145, 8);
  Ellipse(cr, 0, -146, 9, 6);
  Flat(cr, kInk);
  Mouth(cr, 0, -128, 16, mood);
}

void DrawHedgehog(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb spines = Hex(Or(look.main, 0x8D6346)), face = Hex(Or(look.accent, 0xF1D1A8));
  cairo_new_path(cr);
  const int n = 13;
  for (int i = 0; i <= n; ++i) {
    // The angle runs from the left over the top to the right, and the radius switches between 78
    // and 100, so the odd points become spikes. Closing the path draws the flat underside.
    const double a = kPi + kPi * i / n;
    const double r = (i % 2) ? 100 : 78;
    const double x = -15 + std::cos(a) * r, y = -10 + std::sin(a) * r * 0.95;
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  cairo_close_path(cr);
  Ink(cr, spines);
  // The face covers the front of the spines, and the snout then covers the edge of the face, so
  // the order runs from back to front.
  Ellipse(cr, 38, -50, 50, 42);
  Ink(cr, face);
  Poly(cr, {75, -62, 120, -40, 78, -28});
  Ink(cr, face);
  Circle(cr, 121, -40, 8);
  Flat(cr, kInk);
  Eye(cr, 55, -62, 8, mood);
  Cheeks(cr, 50, 50, -38, 7);
  Mouth(cr, 90, -32, 14, mood);
  for (int x : {-40, 30}) {
    Ellipse(cr, x, -6, 16, 9);
    Ink(cr, face);
  }
}

void DrawTurtle(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb shell = Hex(Or(look.main, 0x52B788)), skin = Hex(Or(look.accent, 0xB7E4A7));
  for (int x : {-55, 45}) {
    Ellipse(cr, x, -10, 18, 14);
    Ink(cr, skin);
  }
  Poly(cr, {-95, -30, -125, -24, -95, -18});
  Ink(cr, skin);
  Circle(cr, 100, -75, 36);
  Ink(cr, skin);
  cairo_new_path(cr);
  cairo_move_to(cr, -100, -20);
  // The control points lie at y = -150, but the curve rises only to three quarters of the way from
  // the base at -20, which is -117.5. Move the controls further than the height you want to gain.
  cairo_curve_to(cr, -100, -150, 100, -150, 100, -20);
  cairo_close_path(cr);
  Ink(cr, shell);
  Set(cr, Shade(shell, 0.7));
  cairo_set_line_width(cr, 3);
  for (double cx : {-45.0, 0.0, 45.0}) {
    cairo_new_path(cr);
    // The middle plate sits 25 units higher than the other two, to follow the dome of the shell.
    const double cy = cx == 0 ? -80 : -55;
    for (int i = 0; i < 6; ++i) {
      const double a = kPi / 3 * i;
      const double x = cx + std::cos(a) * 22, y = cy + std::sin(a) * 20;
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    cairo_close_path(cr);
    cairo_stroke(cr);
  }
  Ellipse(cr, 0, -20, 104, 10);
  Ink(cr, Shade(shell, 0.8));
  Eye(cr, 106, -84, 8, mood);
  Cheeks(cr, 118, 118, -64, 6);
  Mouth(cr, 116, -62, 14, mood);
}

// Ducks, chicks and owls share one round bird body.
void DrawDuck(cairo_t* cr, const Look& look, Mood mood, bool chick) {
  const Rgb body = Hex(Or(look.main, 0xFFD23F)), beak = Hex(Or(look.accent, 0xF77F00));
  // The chick is the duck at 0.7 of its size, scaled about the foot line so that its feet stay on
  // the ground. It lacks the tail and has a tuft on its head instead. The mood shows only in the
  // eyes, since a beak takes the place of the mouth.
  const double k = chick ? 0.7 : 1;
  cairo_save(cr);
  cairo_scale(cr, k, k);
  for (int x : {-20, 20}) {
    Line(cr, beak, 5, x, -30, x, -6);
    Ellipse(cr, x + 8, -5, 14, 6);
    Ink(cr, beak, 2);
  }
  if (!chick) {
    Poly(cr, {-80, -80, -110, -105, -95, -60});
    Ink(cr, body);
  }
  Ellipse(cr, -5, -75, 78, 52);
  Ink(cr, body);
  Ellipse(cr, -20, -78, 38, 24);
  Ink(cr, Shade(body, 0.9));
  Circle(cr, 40, -150, 44);
  Ink(cr, body);
  if (chick) Curve(cr, Shade(body, 0.6), 3, 35, -192, 30, -212, 45, -215, 48, -200);
  Poly(cr, {76, -150, 112, -140, 76, -128});
  Ink(cr, beak);
  Eye(cr, 50, -162, 10, mood);
  Cheeks(cr, 62, 62, -135, 8);
  cairo_restore(cr);
}

void DrawOwl(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb feathers = Hex(Or(look.main, 0x9C6644)), front = Hex(Or(look.accent, 0xEDE0D4));
  Ellipse(cr, 0, -90, 62, 88);
  Ink(cr, feathers);
  for (int side : {-1, 1}) {
    Poly(cr, {side * 30.0, -160, side * 58.0, -200, side * 55.0, -140});
    Ink(cr, feathers);
    Ellipse(cr, side * 58, -80, 16, 46);
    Ink(cr, Shade(feathers, 0.85));
  }
  Ellipse(cr, 0, -70, 40, 55);
  Flat(cr, front);
  // Three rows of three half circles, open at the top, mark the feathers. Each is stroked on its
  // own so that no line runs from one to the next.
  for (int i = 0; i < 3; ++i)
    for (int j = -1; j <= 1; ++j) {
      cairo_new_path(cr);
      cairo_arc(cr, j * 18, -90 + i * 20, 7, 0, kPi);
      Set(cr, Shade(front, 0.75));
      cairo_set_line_width(cr, 2);
      cairo_stroke(cr);
    }
  // The pale ring has a radius of 22 and the eye one of 12. Even the widened white of a surprised
  // eye, at 15, stays inside it.
  for (int side : {-1, 1}) {
    Circle(cr, side * 24, -140, 22);
    Ink(cr, Hex(0xFFF3B0), 2.5);
    Eye(cr, side * 24, -140, 12, mood);
  }
  Poly(cr, {-8, -124, 8, -124, 0, -106});
  InkHex(cr, 0xF4A261, 2);
  for (int x : {-18, 18}) {
    Ellipse(cr, x, -4, 12, 6);
    InkHex(cr, 0xF4A261, 2);
  }
}

void DrawFrog(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb skin = Hex(Or(look.main, 0x6AB547)), belly = Hex(Or(look.accent, 0xD8F3A8));
  for (int side : {-1, 1}) {
    Ellipse(cr, side * 58, -25, 36, 26);
    Ink(cr, skin);
    Ellipse(cr, side * 70, -4, 28, 8);
    Ink(cr, skin);
  }
  Ellipse(cr, 0, -60, 62, 55);
  Ink(cr, skin);
  Ellipse(cr, 0, -45, 36, 34);
  Flat(cr, belly);
  Ellipse(cr, 0, -122, 72, 44);
  Ink(cr, skin);
  // The eyes sit on bumps drawn after the head, so the outline of each bump runs over the head
  // instead of vanishing behind it.
  for (int side : {-1, 1}) {
    Circle(cr, side * 38, -160, 26);
    Ink(cr, skin);
    Eye(cr, side * 38, -162, 15, mood);
  }
  Cheeks(cr, -52, 52, -112, 10);
  Mouth(cr, 0, -108, 36, mood);
}

void DrawElephant(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb skin = Hex(Or(look.main, 0x9FB1C4)), ear = Hex(Or(look.accent, 0xF4B6C2));
  Curve(cr, Shade(skin, 0.55), 6, -85, -90, -110, -80, -112, -60, -118, -50);
  for (int x : {-60, -25, 35, 70}) {
    RoundRect(cr, x - 17, -60, 34, 60, 10);
    Ink(cr, skin);
  }
  Ellipse(cr, -5, -95, 92, 62);
  Ink(cr, skin);
  // The ear is drawn before the head, which covers its front part; what stays visible lies behind
  // the cheek and over the body.
  Ellipse(cr, 55, -150, 52, 62);
  Ink(cr, Shade(skin, 0.92));
  Ellipse(cr, 50, -150, 34, 44);
  Flat(cr, ear, 0.8);
  Circle(cr, 95, -150, 50);
  Ink(cr, skin);
  // the trunk, curled up in greeting
  cairo_new_path(cr);
  cairo_move_to(cr, 125, -140);
  cairo_curve_to(cr, 170, -120, 160, -60, 140, -50);
  Set(cr, Shade(skin, 0.55));
  cairo_set_line_width(cr, 26);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  // Keeping the path allows a second, narrower stroke along the same curve: 26 wide in the dark
  // shade and 20 in skin colour leave an edge of 3 on each side.
  cairo_stroke_preserve(cr);
  Set(cr, skin);
  cairo_set_line_width(cr, 20);
  cairo_stroke(cr);
  Eye(cr, 103, -165, 9, mood);
  Cheeks(cr, 118, 118, -136, 8);
  Mouth(cr, 110, -120, 16, mood);
}

void DrawCamel(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb fur = Hex(Or(look.main, 0xD4A373)), saddle = Hex(Or(look.accent, 0xE76F51));
  for (int x : {-55, -30, 35, 60}) {
    RoundRect(cr, x - 9, -75, 18, 75, 8);
    Ink(cr, Shade(fur, 0.92));
  }
  Curve(cr, Shade(fur, 0.55), 5, -85, -100, -100, -90, -100, -70, -104, -60);
  cairo_new_path(cr);
  // Back, hump and belly form one closed path, so a single outline runs round them. The hump's
  // control points at -175 lift it to about -164.
  cairo_move_to(cr, -90, -80);
  cairo_curve_to(cr, -100, -120, -70, -120, -50, -130);
  cairo_curve_to(cr, -20, -175, 20, -175, 30, -130);
  cairo_curve_to(cr, 60, -120, 95, -110, 90, -80);
  cairo_curve_to(cr, 60, -62, -60, -62, -90, -80);
  cairo_close_path(cr);
  Ink(cr, fur);
  RoundRect(cr, -26, -150, 46, 30, 10);
  Ink(cr, saddle, 2.5);
  // neck and head
  cairo_new_path(cr);
  cairo_move_to(cr, 70, -110);
  cairo_curve_to(cr, 100, -140, 95, -180, 110, -200);
  cairo_line_to(cr, 135, -195);
  cairo_curve_to(cr, 125, -160, 115, -120, 90, -90);
  cairo_close_path(cr);
  // Neck and head overlap the body and are inked later, which places them in front. The small ear
  // above is inked last and so lies over the edge of the head.
  Ink(cr, fur);
  Ellipse(cr, 130, -205, 34, 22);
  Ink(cr, fur);
  Ellipse(cr, 108, -225, 8, 12);
  Ink(cr, fur);
  Eye(cr, 126, -212, 7, mood);
  Mouth(cr, 150, -196, 12, mood);
  Circle(cr, 160, -208, 3);
  Flat(cr, kInk);
}

// One body serves children, parents and grandparents. The flag girl picks dress and hair style,
// grown enlarges the figure, and grey gives pale hair and glasses. In the Look, main is the skin,
// accent the hair and detail the clothes.
void DrawPerson(cairo_t* cr, const Look& look, Mood mood, bool girl, bool grown, bool grey) {
  const Rgb skin = Hex(Or(look.main, 0xC68B59)), hair = Hex(Or(look.accent, grey ? 0xDDDDDD : 0x3B2417));
  const Rgb clothes = Hex(Or(look.detail, girl ? 0xF15BB5 : 0x3A86FF));
  // Grown figures are 1.25 times as large, scaled about the foot line, so they stand on the same
  // ground as the children.
  const double k = grown ? 1.25 : 1;
  cairo_save(cr);
  cairo_scale(cr, k, k);
  // legs and shoes
  for (int side : {-1, 1}) {
    Line(cr, Shade(skin, 0.8), 13, side * 14, -60, side * 16, -12);
    Ellipse(cr, side * 18, -8, 16, 9);
    InkHex(cr, 0x5E3023, 2.5);
  }
  // arms, waving a little
  Line(cr, Shade(skin, 0.8), 11, -34, -118, -58, -70);
  Line(cr, Shade(skin, 0.8), 11, 34, -118, 60, -150);
  Circle(cr, -58, -68, 9);
  Ink(cr, skin, 2);
  // This is the raised hand. DrawPicture ties the kite's string to it with the numbers 61 and 153,
  // so they have to change together with this circle.
  Circle(cr, 61, -153, 9);
  Ink(cr, skin, 2);
  if (girl)
    Poly(cr, {-26, -130, 26, -130, 50, -52, -50, -52});
  else {
    // The shirt is inked once, the trousers go over its lower part, and then a shirt shortened
    // from 62 to 58 is laid out again. The Ink call after both branches draws that second shirt,
    // or the dress, so the clothes end above the trousers.
    RoundRect(cr, -34, -130, 68, 62, 14);
    Ink(cr, clothes);
    RoundRect(cr, -30, -76, 60, 20, 6);
    Ink(cr, Hex(0x2B4162));
    RoundRect(cr, -34, -130, 68, 58, 14);
  }
  Ink(cr, clothes);
  if (grey && !girl) Line(cr, Shade(clothes, 0.7), 3, 0, -128, 0, -76);
  // head and hair
  if (girl && !grown) {
    // The bunches are drawn before the head so that they seem to grow from behind it. Their yellow
    // ties follow at once, and the head may cover part of them.
    for (int side : {-1, 1}) {
      Circle(cr, side * 48, -176, 16);
      Ink(cr, hair);
      Circle(cr, side * 40, -186, 7);
      InkHex(cr, 0xFFD166, 2);
    }
  }
  if (girl && grown) {
    // Long hair is a larger oval behind the head, of which a rim of hair stays visible at the
    // sides.
    Ellipse(cr, 0, -160, 50, 56);
    Ink(cr, hair);
  }
  Circle(cr, 0, -175, 42);
  Ink(cr, skin);
  // Each branch leaves only a path, and the shared Ink call below colours it: two tufts at the
  // sides, a bun above a cap, or a cap with a fringe. The new sub-paths keep the separate pieces
  // from being joined by a line.
  cairo_new_path(cr);
  if (grey && !girl) {
    cairo_arc(cr, -36, -185, 14, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 36, -185, 14, 0, 2 * kPi);
  } else if (girl && grey) {
    cairo_arc(cr, 0, -222, 20, 0, 2 * kPi);
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, -185, 43, kPi * 1.05, kPi * 1.95);
  } else {
    cairo_arc(cr, 0, -180, 44, kPi * 1.02, kPi * 1.98);
    cairo_curve_to(cr, 30, -195, -10, -200, -44, -178);
  }
  Ink(cr, hair);
  Face(cr, 0, -172, 42, mood);
  if (grey) {
    Set(cr, kInk);
    cairo_set_line_width(cr, 2.5);
    Circle(cr, -16, -179, 10);
    Circle(cr, 16, -179, 10);
    cairo_stroke(cr);
    // The bridge fills the gap between the rims exactly: centres at 16 to each side and a radius
    // of 10 leave -6 to 6.
    Line(cr, kInk, 2.5, -6, -179, 6, -179);
  }
  cairo_restore(cr);
}

void DrawDog(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb fur = Hex(Or(look.main, 0xE9C46A)), ear = Hex(Or(look.accent, 0x8D5B3A));
  // The tail is stroked twice along one curve, 14 and then 8 wide, so an edge of 3 remains on each
  // side.
  Curve(cr, Shade(fur, 0.55), 14, -50, -60, -80, -80, -85, -110, -70, -125);
  Curve(cr, fur, 8, -50, -60, -80, -80, -85, -110, -70, -125);
  for (int x : {-40, -15, 25, 50}) {
    RoundRect(cr, x - 9, -55, 18, 55, 8);
    Ink(cr, fur);
  }
  Ellipse(cr, 5, -75, 68, 38);
  Ink(cr, fur);
  Circle(cr, 68, -125, 40);
  Ink(cr, fur);
  Ellipse(cr, 95, -112, 22, 16);
  // The muzzle takes the fur colour moved 40 percent towards white, so it stays lighter than the
  // fur whatever colour the book chooses.
  Ink(cr, Mix(fur, kWhite, 0.4));
  Circle(cr, 112, -118, 7);
  Flat(cr, kInk);
  Ellipse(cr, 40, -120, 14, 30);
  Ink(cr, ear);
  Eye(cr, 72, -138, 8, mood);
  Mouth(cr, 98, -100, 14, mood);
}

void DrawFish(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb scales = Hex(Or(look.main, 0xFF7F50)), fin = Hex(Or(look.accent, 0xFFD166));
  Poly(cr, {-60, -60, -100, -95, -100, -25});
  Ink(cr, fin);
  Ellipse(cr, 0, -60, 65, 42);
  Ink(cr, scales);
  Poly(cr, {-10, -98, 20, -120, 30, -95});
  Ink(cr, fin);
  for (int i = 0; i < 3; ++i) {
    cairo_new_path(cr);
    // Each scale is the right half of a circle, stroked by itself; the new path keeps the three
    // from being connected.
    cairo_arc(cr, -20 + i * 20, -60, 14, -kPi / 2, kPi / 2);
    Set(cr, Shade(scales, 0.75));
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
  }
  Eye(cr, 35, -70, 9, mood);
  Mouth(cr, 52, -48, 12, mood);
}

void DrawSnail(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb shell = Hex(Or(look.main, 0xE9A178)), body = Hex(Or(look.accent, 0xC9D99E));
  cairo_new_path(cr);
  cairo_move_to(cr, -70, 0);
  cairo_curve_to(cr, -70, -20, 60, -20, 70, -30);
  cairo_line_to(cr, 70, -80);
  cairo_curve_to(cr, 95, -80, 95, -40, 80, 0);
  cairo_close_path(cr);
  Ink(cr, body);
  Line(cr, Shade(body, 0.55), 3, 75, -78, 70, -105);
  Line(cr, Shade(body, 0.55), 3, 85, -78, 95, -102);
  Circle(cr, 70, -106, 5);
  Circle(cr, 95, -103, 5);
  Flat(cr, kInk);
  Circle(cr, -5, -60, 50);
  Ink(cr, shell);
  cairo_new_path(cr);
  for (int i = 0; i < 60; ++i) {
    // The spiral makes about two turns, 59 * 0.22 = 13 radians, while its radius shrinks from 42
    // to about 3.7. More than 64 steps would make the radius negative and turn the line outwards
    // again.
    const double a = i * 0.22, r = 42 - i * 0.65;
    const double x = -5 + std::cos(a) * r, y = -60 + std::sin(a) * r;
    if (i == 0)
      cairo_move_to(cr, x, y);
    else
      cairo_line_to(cr, x, y);
  }
  Set(cr, Shade(shell, 0.6));
  cairo_set_line_width(cr, 3);
  cairo_stroke(cr);
  Eye(cr, 78, -55, 6, mood);
  Mouth(cr, 85, -38, 10, mood);
}

// The bee ignores the Look and always has the same colours. Its wings are slightly transparent and
// go behind the body, and it has an eye but no mouth.
void DrawBee(cairo_t* cr, const Look&, Mood mood) {
  for (int side : {-1, 1}) {
    Ellipse(cr, side * 14, -72, 16, 24);
    Set(cr, Hex(0xDFF6FF), 0.85);
    cairo_fill_preserve(cr);
    Set(cr, Hex(0x7FA7B8));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
  }
  Ellipse(cr, 0, -40, 34, 24);
  InkHex(cr, 0xFFC300, 3);
  for (int x : {-12, 6}) {
    RoundRect(cr, x, -62, 8, 44, 3);
    Flat(cr, kInk);
  }
  Eye(cr, 22, -46, 5, mood);
}

// There is no face, so the mood has no effect. The lower wings are a fifth brighter than the upper
// ones, and bright wing colours reach their limit there.
void DrawButterfly(cairo_t* cr, const Look& look, Mood) {
  const Rgb wing = Hex(Or(look.main, 0xB5179E)), spot = Hex(Or(look.accent, 0xFFD60A));
  for (int side : {-1, 1}) {
    Ellipse(cr, side * 24, -62, 24, 22);
    Ink(cr, wing, 2.5);
    Ellipse(cr, side * 20, -32, 16, 14);
    Ink(cr, Shade(wing, 1.2), 2.5);
    Circle(cr, side * 26, -64, 7);
    Flat(cr, spot);
  }
  Ellipse(cr, 0, -45, 5, 24);
  Flat(cr, kInk);
  Curve(cr, kInk, 2, 0, -68, -4, -80, -10, -86, -14, -88);
  Curve(cr, kInk, 2, 0, -68, 4, -80, 10, -86, 14, -88);
}

void DrawBird(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb body = Hex(Or(look.main, 0x4EA8DE)), belly = Hex(Or(look.accent, 0xFFE5B4));
  Poly(cr, {-30, -40, -62, -58, -56, -30});
  Ink(cr, body, 2.5);
  Ellipse(cr, 0, -40, 36, 26);
  Ink(cr, body, 2.5);
  Ellipse(cr, 8, -32, 20, 14);
  Flat(cr, belly);
  Circle(cr, 28, -64, 20);
  Ink(cr, body, 2.5);
  Poly(cr, {45, -68, 62, -62, 45, -56});
  InkHex(cr, 0xF4A261, 2);
  // The wing goes over both the body and the pale belly, so its outline stays whole.
  Ellipse(cr, -8, -46, 20, 12);
  Ink(cr, Shade(body, 0.85), 2.5);
  Eye(cr, 32, -68, 5, mood);
  for (int x : {-6, 8}) Line(cr, Hex(0xF4A261), 3, x, -16, x, -2);
}

void DrawMouse(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb fur = Hex(Or(look.main, 0xB8B8C8)), inner = Hex(Or(look.accent, 0xFFC2D1));
  Curve(cr, inner, 4, -40, -15, -80, -10, -85, -40, -70, -55);
  Ellipse(cr, 0, -35, 45, 32);
  Ink(cr, fur, 2.5);
  Circle(cr, 40, -62, 24);
  Ink(cr, fur, 2.5);
  Circle(cr, 28, -88, 16);
  Ink(cr, fur, 2.5);
  Circle(cr, 28, -88, 9);
  Flat(cr, inner);
  Circle(cr, 64, -58, 5);
  Flat(cr, Hex(0xE56B6F));
  Eye(cr, 46, -66, 5, mood);
  Whiskers(cr, 62, -56, 26);
}

void DrawSquirrel(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb fur = Hex(Or(look.main, 0xC0652B)), belly = Hex(Or(look.accent, 0xF6D7B0));
  cairo_new_path(cr);
  // The tail is one closed outline that rises, curls at the tip and comes back along the inside.
  // It is drawn first, so its root disappears behind the body.
  cairo_move_to(cr, -20, -10);
  cairo_curve_to(cr, -110, -20, -120, -150, -50, -150);
  cairo_curve_to(cr, -20, -150, -30, -110, -55, -110);
  cairo_curve_to(cr, -80, -100, -60, -40, -10, -40);
  cairo_close_path(cr);
  Ink(cr, fur);
  Ellipse(cr, 10, -42, 32, 40);
  Ink(cr, fur);
  Ellipse(cr, 16, -38, 18, 26);
  Flat(cr, belly);
  Circle(cr, 24, -95, 26);
  Ink(cr, fur);
  Poly(cr, {10, -115, 16, -135, 26, -117});
  Ink(cr, fur, 2.5);
  Eye(cr, 32, -100, 6, mood);
  Mouth(cr, 40, -84, 10, mood);
}

void DrawSheep(cairo_t* cr, const Look& look, Mood mood) {
  const Rgb wool = Hex(Or(look.main, 0xFAF7F0)), face = Hex(Or(look.accent, 0x4A4E69));
  for (int x : {-35, -12, 25, 45}) Line(cr, face, 10, x, -50, x, -6);
  // Seven circles, every second one 12 lower, and an oval collect in one path. InkUnion needs them
  // together to draw one woolly outline without lines across the fleece.
  for (int i = 0; i < 7; ++i) Circle(cr, -50 + i * 17, -78 + (i % 2) * 12, 30);
  Ellipse(cr, 0, -70, 62, 34);
  InkUnion(cr, wool, 2.5);
  Ellipse(cr, 72, -95, 24, 30);
  Ink(cr, face, 2.5);
  Ellipse(cr, 52, -110, 14, 8);
  Ink(cr, face, 2.5);
  Eye(cr, 78, -100, 6, mood);
  for (int i = 0; i < 3; ++i) {
    // The curls go on after the face, because they hang over the forehead.
    Circle(cr, 60 + i * 11, -124, 9);
    Ink(cr, wool, 2);
  }
}

// ---------------------------------------------------------------------------------------------
// Things

void Leaves(cairo_t* cr, Rgb green, double cx, double cy, double r) {
  // Three overlapping circles make the crown, and all sizes follow r. It reaches 1.05 r above the
  // centre, so the tree with r = 95 around y = -210 ends near -310, well above the usual height.
  Circle(cr, cx - r * 0.55, cy + r * 0.15, r * 0.65);
  Circle(cr, cx + r * 0.55, cy + r * 0.15, r * 0.65);
  Circle(cr, cx, cy - r * 0.3, r * 0.75);
  InkUnion(cr, green);
  Circle(cr, cx - r * 0.2, cy - r * 0.5, r * 0.3);
  Flat(cr, Mix(green, kWhite, 0.25), 0.6);
}

void DrawTree(cairo_t* cr, uint32_t colour, bool apples) {
  RoundRect(cr, -16, -150, 32, 150, 8);
  InkHex(cr, 0x8B5A2B);
  Leaves(cr, Hex(Or(colour, 0x5AAE61)), 0, -210, 95);
  if (apples)
    for (auto [x, y] : {std::pair{-50, -190}, {30, -240}, {55, -180}, {-10, -170}, {-40, -250}}) {
      // The apples have fixed places chosen for this crown. A change to the crown's centre or
      // radius has to move them too.
      Circle(cr, x, y, 11);
      InkHex(cr, 0xE63946, 2);
    }
}

void DrawPalm(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, -12, 0);
  cairo_curve_to(cr, -10, -100, 10, -180, 30, -240);
  cairo_line_to(cr, 48, -236);
  cairo_curve_to(cr, 30, -170, 14, -100, 14, 0);
  cairo_close_path(cr);
  InkHex(cr, 0xA9744F);
  for (int i = 0; i < 6; ++i) {
    const double a = -kPi + i * kPi / 5 + (i > 2 ? 0.3 : -0.3) * 0;
    const double ex = 38 + std::cos(a) * 110, ey = -240 + std::sin(a) * 50 + 40;
    cairo_new_path(cr);
    cairo_move_to(cr, 38, -240);
    // Each frond leaves the top of the trunk along a high arch and returns along a lower one, so
    // the two curves enclose a leaf that is thick in the middle and pointed at the tip.
    cairo_curve_to(cr, 38 + std::cos(a) * 60, -280, ex, ey - 30, ex, ey);
    cairo_curve_to(cr, ex - std::cos(a) * 30, ey - 10, 38 + std::cos(a) * 40, -250, 38, -236);
    InkHex(cr, 0x40916C, 2.5);
  }
  for (int x : {26, 46}) {
    Circle(cr, x, -228, 10);
    InkHex(cr, 0x7F4F24, 2);
  }
}

void DrawFlower(cairo_t* cr, uint32_t colour) {
  Line(cr, Hex(0x4F9D69), 5, 0, 0, 0, -60);
  Ellipse(cr, 12, -28, 12, 6);
  Flat(cr, Hex(0x4F9D69));
  const Rgb petal = Hex(Or(colour, 0xFF70A6));
  for (int i = 0; i < 6; ++i) {
    const double a = i * kPi / 3;
    // The six petals sit on a ring of 15 around the centre, 60 degrees apart; with a radius of 11
    // they overlap, and the yellow middle covers the place where they meet.
    Circle(cr, std::cos(a) * 15, -70 + std::sin(a) * 15, 11);
    Ink(cr, petal, 2);
  }
  Circle(cr, 0, -70, 9);
  InkHex(cr, 0xFFD23F, 2);
}

void DrawHouse(cairo_t* cr, uint32_t colour) {
  const Rgb wall = Hex(Or(colour, 0xF6BD60));
  RoundRect(cr, -110, -170, 220, 170, 6);
  Ink(cr, wall);
  Poly(cr, {-135, -165, 0, -270, 135, -165});
  InkHex(cr, 0xD1495B);
  // The chimney comes after the roof and stands in front of it.
  RoundRect(cr, 60, -265, 30, 60, 4);
  InkHex(cr, 0xB5838D);
  RoundRect(cr, -30, -100, 60, 100, 28);
  InkHex(cr, 0x8E5B3E);
  // Here x is the left edge of a window 42 wide, so the bars at x + 21 and y = -119 cross in its
  // middle.
  for (int x : {-85, 45}) {
    RoundRect(cr, x, -140, 42, 42, 6);
    InkHex(cr, 0xBDE0FE);
    Line(cr, Hex(0x6C757D), 2.5, x + 21, -140, x + 21, -98);
    Line(cr, Hex(0x6C757D), 2.5, x, -119, x + 42, -119);
  }
  Circle(cr, 18, -50, 4);
  Flat(cr, Hex(0xFFD166));
}

void DrawFence(cairo_t* cr) {
  for (int i = 0; i < 7; ++i) {
    Poly(cr, {-150.0 + i * 50, 0, -150.0 + i * 50, -70, -138.0 + i * 50, -85, -126.0 + i * 50, -70, -126.0 + i * 50, 0});
    InkHex(cr, 0xFFF1E6, 2.5);
  }
  RoundRect(cr, -160, -58, 320, 10, 3);
  InkHex(cr, 0xFFF1E6, 2.5);
}

void DrawBoat(cairo_t* cr, uint32_t colour) {
  Line(cr, Hex(0x7F5539), 6, 0, -40, 0, -230);
  Poly(cr, {6, -225, 6, -60, 110, -60});
  InkHex(cr, 0xFFFCF2);
  Poly(cr, {-6, -200, -6, -70, -80, -70});
  InkHex(cr, 0xFFE5EC);
  Poly(cr, {0, -238, 0, -256, 30, -247});
  InkHex(cr, 0xE63946, 2);
  // The hull comes last and hides the foot of the mast, which starts at -40 while the hull reaches
  // up to -50.
  cairo_new_path(cr);
  cairo_move_to(cr, -140, -50);
  cairo_line_to(cr, 140, -50);
  cairo_curve_to(cr, 120, 0, -100, 0, -120, -10);
  cairo_close_path(cr);
  InkHex(cr, Or(colour, 0x3D5A80));
  for (int x : {-60, 0, 60}) {
    Circle(cr, x, -30, 8);
    InkHex(cr, 0xFFFFFF, 2);
  }
}

void DrawCloud(cairo_t* cr, Rgb colour, double alpha = 1) {
  // All the puffs are filled as one path. Filled one by one, their overlaps would show as denser
  // patches whenever alpha is below 1.
  Circle(cr, -50, -30, 32);
  Circle(cr, 0, -50, 45);
  Circle(cr, 50, -30, 35);
  RoundRect(cr, -82, -40, 167, 40, 20);
  Set(cr, colour, alpha);
  cairo_fill(cr);
}

void DrawRainbow(cairo_t* cr) {
  const uint32_t bands[] = {0xE63946, 0xF4A261, 0xFFD166, 0x52B788, 0x4EA8DE, 0x9D4EDD};
  for (int i = 0; i < 6; ++i) {
    cairo_new_path(cr);
    // Each band is 18 wide and its radius is 18 smaller than the last, so they touch without a
    // gap: the first covers 251 to 269 and the second 233 to 251.
    cairo_arc(cr, 0, 0, 260 - i * 18, kPi, 2 * kPi);
    Set(cr, Hex(bands[i]), 0.8);
    cairo_set_line_width(cr, 18);
    // Flat caps end the bands on the foot line. They are set here because Line and Curve leave
    // round caps on the context.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
    cairo_stroke(cr);
  }
}

void StarPath(cairo_t* cr, double cx, double cy, double r) {
  cairo_new_path(cr);
  for (int i = 0; i < 10; ++i) {
    // Ten points start at the top and switch between the full radius and 0.45 of it, which gives
    // five tips.
    const double a = -kPi / 2 + i * kPi / 5, rr = i % 2 ? r * 0.45 : r;
    if (i == 0)
      cairo_move_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
    else
      cairo_line_to(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
  }
  cairo_close_path(cr);
}

void DrawBalloon(cairo_t* cr, uint32_t colour) {
  // a hot-air balloon: the envelope with stripes, ropes and a basket
  const Rgb a = Hex(Or(colour, 0xE63946));
  for (int x : {-30, 30}) Line(cr, Hex(0x7F5539), 2.5, x * 1.4, -120, x, -40);
  RoundRect(cr, -35, -45, 70, 45, 8);
  InkHex(cr, 0xB07D48);
  cairo_new_path(cr);
  cairo_move_to(cr, -42, -120);
  cairo_curve_to(cr, -130, -200, -100, -330, 0, -330);
  cairo_curve_to(cr, 100, -330, 130, -200, 42, -120);
  cairo_close_path(cr);
  Ink(cr, a);
  cairo_save(cr);
  // The envelope is built a second time because Ink used up the first path. Here it becomes the
  // clip that cuts the stripes, which reach from -340 to -100 and would stick out at both ends.
  // The outline must match the one above, and restoring the context lifts the clip.
  cairo_new_path(cr);
  cairo_move_to(cr, -42, -120);
  cairo_curve_to(cr, -130, -200, -100, -330, 0, -330);
  cairo_curve_to(cr, 100, -330, 130, -200, 42, -120);
  cairo_close_path(cr);
  cairo_clip(cr);
  for (int x : {-60, 30}) {
    Ellipse(cr, x + 15, -220, 18, 120);
    Flat(cr, Hex(0xFFD166), 0.9);
  }
  cairo_restore(cr);
}

void DrawCake(cairo_t* cr) {
  Ellipse(cr, 0, -5, 90, 14);
  InkHex(cr, 0xFFFFFF, 2.5);
  RoundRect(cr, -70, -90, 140, 82, 12);
  InkHex(cr, 0xF7B2BD);
  RoundRect(cr, -70, -92, 140, 26, 12);
  InkHex(cr, 0xFFF1F1);
  for (int i = 0; i < 4; ++i) {
    Circle(cr, -45 + i * 30, -50, 6);
    Flat(cr, Hex(i % 2 ? 0xE63946 : 0x4EA8DE));
  }
  for (int x : {-30, 0, 30}) {
    // A candle is 38 tall from -130 and so ends at -92, the top edge of the icing.
    RoundRect(cr, x - 5, -130, 10, 38, 3);
    InkHex(cr, 0x90E0EF, 2);
    Ellipse(cr, x, -140, 6, 10);
    Flat(cr, Hex(0xFFB703));
  }
}

void DrawGift(cairo_t* cr, uint32_t colour) {
  RoundRect(cr, -45, -80, 90, 80, 6);
  InkHex(cr, Or(colour, 0x8338EC));
  RoundRect(cr, -8, -80, 16, 80, 2);
  Flat(cr, Hex(0xFFD166));
  for (int side : {-1, 1}) {
    Ellipse(cr, side * 18, -92, 20, 12);
    InkHex(cr, 0xFFD166, 2.5);
  }
}

void DrawTent(cairo_t* cr) {
  Poly(cr, {-130, 0, 0, -190, 130, 0});
  InkHex(cr, 0xF4A261);
  Poly(cr, {-35, 0, 0, -120, 35, 0});
  InkHex(cr, 0x9C6644);
  Line(cr, Hex(0x7F5539), 5, 0, -190, 0, -215);
  Poly(cr, {0, -215, 30, -205, 0, -195});
  InkHex(cr, 0xE63946, 2);
}

void DrawCampfire(cairo_t* cr) {
  for (int side : {-1, 1}) {
    cairo_save(cr);
    // Each log turns from the saved matrix. Without saving, the second turn would only undo the
    // first and the logs would not cross.
    cairo_rotate(cr, side * 0.35);
    RoundRect(cr, -50, -14, 100, 16, 6);
    InkHex(cr, 0x8B5A2B, 2.5);
    cairo_restore(cr);
  }
  cairo_new_path(cr);
  cairo_move_to(cr, -35, -10);
  cairo_curve_to(cr, -45, -60, -5, -70, 0, -110);
  cairo_curve_to(cr, 10, -70, 45, -60, 35, -10);
  cairo_close_path(cr);
  InkHex(cr, 0xF77F00, 2.5);
  cairo_new_path(cr);
  cairo_move_to(cr, -18, -12);
  cairo_curve_to(cr, -22, -40, 0, -50, 0, -70);
  cairo_curve_to(cr, 6, -50, 22, -40, 18, -12);
  cairo_close_path(cr);
  Flat(cr, Hex(0xFFD166));
}

void DrawBasket(cairo_t* cr, uint32_t fruit) {
  cairo_new_path(cr);
  cairo_arc(cr, 0, -60, 40, kPi, 2 * kPi);
  Set(cr, Hex(0x9C6644));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  for (int x : {-25, 0, 25}) {
    Circle(cr, x, -62, 14);
    InkHex(cr, Or(fruit, 0xE63946), 2);
  }
  // The basket is drawn after the fruit and hides everything below -60, so the apples, centred on
  // -62, look half sunk into it.
  Poly(cr, {-55, -60, 55, -60, 40, 0, -40, 0});
  InkHex(cr, 0xD4A373);
  for (int y : {-45, -25}) Line(cr, Hex(0x9C6644), 2.5, -48, y, 48, y);
}

void DrawMountain(cairo_t* cr, uint32_t colour) {
  Poly(cr, {-220, 0, -20, -300, 200, 0});
  InkHex(cr, Or(colour, 0x8E9AAF));
  // The outer points of the snow cap follow the slopes of the mountain: at y = -218 the left slope
  // is at about x = -75, just where the cap ends. Move the peak or the foot and these points have
  // to move as well.
  Poly(cr, {-20, -300, -75, -218, -45, -228, -20, -205, 10, -228, 37, -220});
  Flat(cr, kWhite);
}

void DrawPond(cairo_t* cr) {
  Ellipse(cr, 0, -10, 170, 45);
  InkHex(cr, 0x5FA8D3);
  Ellipse(cr, -30, -18, 90, 16);
  Flat(cr, Hex(0xA9D6E5), 0.7);
}

void DrawIsland(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, -170, 0);
  cairo_curve_to(cr, -120, -70, 120, -70, 170, 0);
  cairo_close_path(cr);
  InkHex(cr, 0xF2CC8F);
  cairo_save(cr);
  // The palm's foot goes to -45 and the sand is about 52 high at its middle, so the trunk starts
  // inside the sand and does not float.
  cairo_translate(cr, 20, -45);
  cairo_scale(cr, 0.6, 0.6);
  DrawPalm(cr);
  cairo_restore(cr);
}

void DrawLantern(cairo_t* cr) {
  Line(cr, Hex(0x6C584C), 3, 0, -110, 0, -95);
  RoundRect(cr, -28, -95, 56, 80, 10);
  InkHex(cr, 0xFFD166);
  RoundRect(cr, -18, -80, 36, 50, 8);
  Flat(cr, Hex(0xFFF3B0));
  RoundRect(cr, -34, -18, 68, 18, 5);
  InkHex(cr, 0xB5651D);
}

void DrawYarn(cairo_t* cr, uint32_t colour) {
  const Rgb wool = Hex(Or(colour, 0xE5383B));
  Curve(cr, wool, 4, 30, -20, 80, 0, 110, -10, 160, 0);
  Circle(cr, 0, -34, 34);
  Ink(cr, wool);
  for (int i = 0; i < 4; ++i) Curve(cr, Shade(wool, 0.7), 2.5, -28, -50 + i * 10, -5, -70 + i * 14, 10, -10 + i * 2, 28, -40 + i * 12);
}

void DrawNest(cairo_t* cr, bool eggs) {
  // Eggs come before the nest, whose rim covers their lower halves. Without them the same drawing
  // is the empty nest.
  if (eggs)
    for (int x : {-22, 0, 22}) {
      Ellipse(cr, x, -40, 14, 19);
      InkHex(cr, 0xFFF8E7, 2);
    }
  Ellipse(cr, 0, -20, 60, 24);
  InkHex(cr, 0xA47148);
  for (int i = 0; i < 5; ++i) Line(cr, Hex(0x7F5539), 2.5, -50 + i * 20, -30, -35 + i * 20, -8);
}

void DrawSprout(cairo_t* cr) {
  Ellipse(cr, 0, -2, 40, 10);
  InkHex(cr, 0x8B5E34, 2.5);
  Line(cr, Hex(0x4F9D69), 5, 0, -4, 0, -40);
  for (int side : {-1, 1}) {
    Ellipse(cr, side * 14, -44, 15, 8);
    InkHex(cr, 0x74C69D, 2);
  }
}

void DrawTomato(cairo_t* cr) {
  Line(cr, Hex(0x4F9D69), 5, 0, 0, 0, -120);
  for (int side : {-1, 1}) Line(cr, Hex(0x4F9D69), 4, 0, -70 - side * 15, side * 35, -95 - side * 15);
  for (auto [x, y] : {std::pair{-22, -60}, {24, -85}, {-14, -115}}) {
    Circle(cr, x, y, 16);
    InkHex(cr, 0xE63946, 2);
    // The pair holds ints, and the braces of Poly accept no narrowing from them, so each value is
    // turned into a double first.
    Poly(cr, {double(x) - 6, double(y) - 15, double(x), double(y) - 10, double(x) + 6, double(y) - 15});
    Flat(cr, Hex(0x2D6A4F));
  }
}

void DrawWatering(cairo_t* cr) {
  RoundRect(cr, -40, -70, 80, 70, 10);
  InkHex(cr, 0x4EA8DE);
  Poly(cr, {35, -40, 95, -85, 100, -78, 40, -20});
  InkHex(cr, 0x4EA8DE, 2.5);
  cairo_new_path(cr);
  cairo_arc(cr, -40, -40, 24, kPi * 0.5, kPi * 1.5);
  Set(cr, Hex(0x2C7DA0));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  for (int i = 0; i < 4; ++i) {
    Ellipse(cr, 105 + i * 8, -65 + i * 18, 3, 6);
    Flat(cr, Hex(0x90E0EF));
  }
}

void DrawBridge(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, -170, 0);
  cairo_curve_to(cr, -80, -60, 80, -60, 170, 0);
  Set(cr, Hex(0x9C6644));
  cairo_set_line_width(cr, 16);
  cairo_stroke(cr);
  for (int i = 0; i < 7; ++i) {
    // The height follows the same curve as the deck, whose control points at -60 give -180 * t *
    // (1 - t): 60 * 4 * 0.75 is 180, and the middle of both lies at -45. The posts therefore stand
    // on the deck; change the two together.
    const double t = i / 6.0, x = -150 + 300 * t, y = -60 * 4 * t * (1 - t) * 0.75;
    Line(cr, Hex(0x7F5539), 5, x, y, x, y - 50);
  }
  Curve(cr, Hex(0x7F5539), 4, -150, -50, -80, -110, 80, -110, 150, -50);
}

void DrawMap(cairo_t* cr) {
  Poly(cr, {-60, -90, -20, -80, 20, -90, 60, -80, 60, 0, 20, -10, -20, 0, -60, -10});
  InkHex(cr, 0xFFF1D0, 2.5);
  const double dashes[] = {6, 6};
  cairo_set_dash(cr, dashes, 2, 0);
  Curve(cr, Hex(0xD62828), 3, -45, -25, -20, -60, 10, -20, 35, -60);
  // The dash pattern stays on the context until it is cleared. Left on, it would break up the
  // cross below and the lines that follow.
  cairo_set_dash(cr, nullptr, 0, 0);
  Line(cr, Hex(0xD62828), 4, 30, -66, 42, -54);
  Line(cr, Hex(0xD62828), 4, 42, -66, 30, -54);
}

void DrawCard(cairo_t* cr) {
  cairo_save(cr);
  // The card leans about 7 degrees to the left around its foot, and the heart turns with it
  // because it is drawn before the restore.
  cairo_rotate(cr, -0.12);
  RoundRect(cr, -50, -120, 100, 120, 6);
  InkHex(cr, 0xFFFCF2, 2.5);
  cairo_new_path(cr);
  cairo_move_to(cr, 0, -40);
  cairo_curve_to(cr, -40, -70, -25, -105, 0, -85);
  cairo_curve_to(cr, 25, -105, 40, -70, 0, -40);
  InkHex(cr, 0xE63946, 2);
  cairo_restore(cr);
}

void DrawCup(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_arc(cr, 30, -35, 16, -kPi / 2, kPi / 2);
  Set(cr, Hex(0x4EA8DE));
  cairo_set_line_width(cr, 6);
  cairo_stroke(cr);
  // The cup covers the ends of the handle, which is only a half circle stroked beside it.
  Poly(cr, {-30, -60, 30, -60, 24, 0, -24, 0});
  InkHex(cr, 0x4EA8DE);
  Curve(cr, Hex(0xFFFFFF), 3, -8, -70, -14, -85, 0, -90, -6, -105);
  Curve(cr, Hex(0xFFFFFF), 3, 10, -70, 4, -85, 18, -90, 12, -105);
}

void DrawCastle(cairo_t* cr) {
  // a sand castle on the beach
  RoundRect(cr, -70, -60, 140, 60, 6);
  InkHex(cr, 0xE9C46A);
  for (int x : {-60, 30}) {
    // The towers reach down to -55 and the wall up to -60, so they overlap a little and leave no
    // gap.
    RoundRect(cr, x, -110, 30, 55, 4);
    InkHex(cr, 0xE9C46A);
  }
  Line(cr, Hex(0x7F5539), 3, 45, -110, 45, -150);
  Poly(cr, {45, -150, 70, -140, 45, -130});
  InkHex(cr, 0xE63946, 2);
  RoundRect(cr, -12, -30, 24, 30, 10);
  Flat(cr, Hex(0xB08968));
}

void DrawBlanket(cairo_t* cr) {
  Poly(cr, {-150, 0, -110, -50, 150, -50, 170, 0});
  InkHex(cr, 0xE63946, 3);
  for (int i = 0; i < 5; ++i) Line(cr, Hex(0xFFFFFF), 5, -120 + i * 65, -48, -135 + i * 70, -2);
}

void DrawWave(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, -120, 0);
  cairo_curve_to(cr, -80, -60, -20, -90, 30, -60);
  cairo_curve_to(cr, 0, -60, -10, -30, 20, -25);
  cairo_curve_to(cr, 60, -20, 90, -10, 120, 0);
  cairo_close_path(cr);
  InkHex(cr, 0x4EA8DE);
  Curve(cr, kWhite, 4, -90, -20, -60, -60, -10, -80, 25, -62);
}

void DrawDune(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, -220, 0);
  cairo_curve_to(cr, -120, -110, 60, -130, 220, 0);
  cairo_close_path(cr);
  InkHex(cr, 0xE9B872, 3);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Shapes

void DrawShape(cairo_t* cr, Shape shape, const Look& look, float x, float y, float size, bool flip, Mood mood,
               float tilt) {
  cairo_save(cr);
  cairo_translate(cr, x, y);
  cairo_rotate(cr, tilt);
  // Points are scaled first, then turned, then moved, so x and y place the foot of the shape and
  // it grows, leans and mirrors around that point. Because the flip is innermost, a tilt in
  // radians leans the same way for mirrored shapes. The size must not be 0, which cairo refuses.
  cairo_scale(cr, flip ? -size : size, size);
  const uint32_t colour = look.main;
  // There is no default case, so a shape without a case of its own draws nothing. The figures take
  // the whole Look, most things take just its main colour, and 0 picks the colour written beside
  // each.
  switch (shape) {
    case Shape::Kite: DrawKite(cr, look, mood); break;
    case Shape::Cat: DrawCat(cr, look, mood); break;
    case Shape::Rabbit: DrawRabbit(cr, look, mood); break;
    case Shape::Bear: DrawBear(cr, look, mood); break;
    case Shape::Hedgehog: DrawHedgehog(cr, look, mood); break;
    case Shape::Turtle: DrawTurtle(cr, look, mood); break;
    case Shape::Duck: DrawDuck(cr, look, mood, false); break;
    case Shape::Chick: DrawDuck(cr, look, mood, true); break;
    case Shape::Owl: DrawOwl(cr, look, mood); break;
    case Shape::Frog: DrawFrog(cr, look, mood); break;
    case Shape::Elephant: DrawElephant(cr, look, mood); break;
    case Shape::Camel: DrawCamel(cr, look, mood); break;
    case Shape::Boy: DrawPerson(cr, look, mood, false, false, false); break;
    case Shape::Girl: DrawPerson(cr, look, mood, true, false, false); break;
    // Grown-ups differ from each other in the flags and in the clothes they wear when the Look
    // names none; a chosen detail colour wins over these.
    case Shape::Grandpa: DrawPerson(cr, {look.main, look.accent, Or(look.detail, 0x6D597A)}, mood, false, true, true); break;
    case Shape::Grandma: DrawPerson(cr, {look.main, look.accent, Or(look.detail, 0x2A9D8F)}, mood, true, true, true); break;
    case Shape::Mum: DrawPerson(cr, {look.main, look.accent, Or(look.detail, 0xE76F51)}, mood, true, true, false); break;
    case Shape::Dad: DrawPerson(cr, {look.main, look.accent, Or(look.detail, 0x2A9D8F)}, mood, false, true, false); break;
    case Shape::Dog: DrawDog(cr, look, mood); break;
    case Shape::Fish: DrawFish(cr, look, mood); break;
    case Shape::Snail: DrawSnail(cr, look, mood); break;
    case Shape::Bee: DrawBee(cr, look, mood); break;
    case Shape::Butterfly: DrawButterfly(cr, look, mood); break;
    case Shape::Bird: DrawBird(cr, look, mood); break;
    case Shape::Mouse: DrawMouse(cr, look, mood); break;
    case Shape::Squirrel: DrawSquirrel(cr, look, mood); break;
    case Shape::Sheep: DrawSheep(cr, look, mood); break;
    case Shape::Tree: DrawTree(cr, colour, false); break;
    case Shape::AppleTree: DrawTree(cr, colour, true); break;
    case Shape::PalmTree: DrawPalm(cr); break;
    case Shape::Bush: Leaves(cr, Hex(Or(colour, 0x6A994E)), 0, -45, 55); break;
    case Shape::Flower: DrawFlower(cr, colour); break;
    case Shape::Mushroom:
      RoundRect(cr, -16, -50, 32, 50, 10);
      InkHex(cr, 0xFFF1E6);
      cairo_new_path(cr);
      // The cap is the upper half of a circle. Closing the path draws its flat underside, which
      // lies over the top of the stem.
      cairo_arc(cr, 0, -45, 50, kPi, 2 * kPi);
      cairo_close_path(cr);
      InkHex(cr, Or(colour, 0xE63946));
      for (auto [sx, sy] : {std::pair{-25, -62}, {5, -80}, {28, -58}}) {
        Circle(cr, sx, sy, 7);
        Flat(cr, kWhite);
      }
      break;
    case Shape::Rock:
      cairo_new_path(cr);
      cairo_move_to(cr, -60, 0);
      cairo_curve_to(cr, -70, -60, 50, -75, 65, 0);
      cairo_close_path(cr);
      InkHex(cr, Or(colour, 0xADB5BD));
      break;
    case Shape::Cloud: DrawCloud(cr, Hex(Or(colour, 0xFFFFFF))); break;
    case Shape::Rainbow: DrawRainbow(cr); break;
    case Shape::Star:
      StarPath(cr, 0, -30, 30);
      InkHex(cr, Or(colour, 0xFFD60A), 2.5);
      break;
    case Shape::House: DrawHouse(cr, colour); break;
    case Shape::Fence: DrawFence(cr); break;
    case Shape::Boat: DrawBoat(cr, colour); break;
    case Shape::Ball:
      Circle(cr, 0, -32, 32);
      InkHex(cr, Or(colour, 0xFF595E));
      cairo_new_path(cr);
      // The right half of the ball is filled again in yellow, over the inner half of the outline
      // on that side.
      cairo_arc(cr, 0, -32, 32, -kPi / 2, kPi / 2);
      cairo_close_path(cr);
      Flat(cr, Hex(0xFFCA3A));
      Circle(cr, -10, -45, 8);
      Flat(cr, kWhite, 0.7);
      break;
    case Shape::Balloon: DrawBalloon(cr, colour); break;
    case Shape::Apple:
      Circle(cr, 0, -25, 25);
      InkHex(cr, Or(colour, 0xE63946));
      Line(cr, Hex(0x7F5539), 4, 0, -48, 4, -60);
      Ellipse(cr, 14, -56, 10, 5);
      Flat(cr, Hex(0x52B788));
      break;
    case Shape::Carrot:
      Poly(cr, {-16, -70, 16, -70, 0, 0});
      InkHex(cr, 0xF77F00, 2.5);
      for (int i = -1; i <= 1; ++i) Line(cr, Hex(0x52B788), 5, 0, -70, i * 14, -95);
      break;
    case Shape::Cake: DrawCake(cr); break;
    case Shape::Gift: DrawGift(cr, colour); break;
    case Shape::Tent: DrawTent(cr); break;
    case Shape::Campfire: DrawCampfire(cr); break;
    case Shape::Basket: DrawBasket(cr, colour); break;
    case Shape::Leaf:
      cairo_new_path(cr);
      cairo_move_to(cr, 0, 0);
      cairo_curve_to(cr, -90, -40, -60, -160, 0, -180);
      cairo_curve_to(cr, 60, -160, 90, -40, 0, 0);
      InkHex(cr, Or(colour, 0x70C1B3));
      Line(cr, Hex(0x2D6A4F), 3, 0, 0, 0, -170);
      break;
    case Shape::Shell:
      cairo_new_path(cr);
      cairo_move_to(cr, -30, 0);
      cairo_curve_to(cr, -40, -40, 40, -40, 30, 0);
      cairo_close_path(cr);
      InkHex(cr, Or(colour, 0xFFB4A2), 2.5);
      for (int i = -1; i <= 1; ++i) Line(cr, Hex(0xE5989B), 2, 0, -2, i * 16, -26);
      break;
    case Shape::Puddle:
      Ellipse(cr, 0, -8, 80, 14);
      InkHex(cr, 0x90E0EF, 2.5);
      break;
    case Shape::Mountain: DrawMountain(cr, colour); break;
    case Shape::Pond: DrawPond(cr); break;
    case Shape::Island: DrawIsland(cr); break;
    case Shape::Lantern: DrawLantern(cr); break;
    case Shape::Yarn: DrawYarn(cr, colour); break;
    case Shape::Nest: DrawNest(cr, false); break;
    case Shape::Egg: DrawNest(cr, true); break;
    case Shape::Sprout: DrawSprout(cr); break;
    case Shape::Tomato: DrawTomato(cr); break;
    case Shape::Watering: DrawWatering(cr); break;
    case Shape::Bridge: DrawBridge(cr); break;
    case Shape::Map: DrawMap(cr); break;
    case Shape::Card: DrawCard(cr); break;
    case Shape::Cup: DrawCup(cr); break;
    case Shape::Dune: DrawDune(cr); break;
    case Shape::Wave: DrawWave(cr); break;
    case Shape::Moon:
      cairo_new_path(cr);
      cairo_arc(cr, 0, -50, 50, 0, 2 * kPi);
      cairo_new_sub_path(cr);
      cairo_arc_negative(cr, 22, -62, 42, 2 * kPi, 0);
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
      Flat(cr, Hex(Or(colour, 0xFFF3B0)));
      cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
      break;
    case Shape::Sun:
      for (int i = 0; i < 12; ++i) {
        const double a = i * kPi / 6;
        // The twelve rays run from 62 to 80 units from the centre and leave a gap around the disc,
        // whose radius is 50.
        Line(cr, Hex(0xFFB703), 7, std::cos(a) * 62, -60 + std::sin(a) * 62, std::cos(a) * 80, -60 + std::sin(a) * 80);
      }
      Circle(cr, 0, -60, 50);
      InkHex(cr, Or(colour, 0xFFD60A), 3);
      Face(cr, 0, -60, 45, mood);
      break;
    case Shape::Reeds:
      for (int i = 0; i < 5; ++i) {
        const double rx = -30 + i * 15;
        // The stalks fan out: the tip moves 6 units sideways for each place from the middle stalk,
        // so the outer two lean by 12, and every second one is 20 taller. The first, third and
        // fifth carry a brown head.
        Curve(cr, Hex(0x588157), 5, rx, 0, rx - 4, -50, rx + 6, -90, rx + (i - 2) * 6, -120 - (i % 2) * 20);
        if (i % 2 == 0) {
          RoundRect(cr, rx + (i - 2) * 6 - 6, -150 - (i % 2) * 20, 12, 36, 6);
          InkHex(cr, 0x7F5539, 2);
        }
      }
      break;
    case Shape::Bucket:
      Poly(cr, {-35, -60, 35, -60, 28, 0, -28, 0});
      InkHex(cr, Or(colour, 0xFFB703));
      cairo_new_path(cr);
      cairo_arc(cr, 0, -60, 34, kPi, 2 * kPi);
      Set(cr, Hex(0x6C757D));
      cairo_set_line_width(cr, 3);
      cairo_stroke(cr);
      break;
    case Shape::Castle: DrawCastle(cr); break;
    case Shape::Blanket: DrawBlanket(cr); break;
  }
  // Restoring also drops the colours, widths and caps set while drawing, so one shape cannot
  // affect the next.
  cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------------
// Land and sky

namespace {

// The sky's gradient ends at this height, and the hills, the sea and the trees are placed relative
// to it.
constexpr double kHorizon = 500;

struct SkyColours {
  Rgb top, bottom;
};

SkyColours SkyOf(Sky sky) {
  switch (sky) {
    case Sky::Day: return {Hex(0x7EC8F2), Hex(0xDFF3FF)};
    case Sky::Morning: return {Hex(0x9BD3F0), Hex(0xFFE3C7)};
    case Sky::Evening: return {Hex(0x8D6CAB), Hex(0xFFB482)};
    case Sky::Night: return {Hex(0x1D2D5C), Hex(0x3F5E96)};
    case Sky::Rain: return {Hex(0x8A9BB0), Hex(0xC9D3DD)};
    case Sky::Cloudy: return {Hex(0xA7C5DA), Hex(0xE4EEF3)};
  }
  // This is reached only by a value outside the enumerators listed above, and it gives the colours
  // of the day.
  return {Hex(0x7EC8F2), Hex(0xDFF3FF)};
}

// Ground shades darken a little at night and in the rain.
Rgb Dim(Rgb c, Sky sky) {
  // Night first darkens and then pulls 30 percent towards blue, so different greens move closer
  // together: a red of 155 falls to 85 and ends near 73. Evening adds some orange without
  // darkening first, and day and morning leave the colour alone.
  if (sky == Sky::Night) return Mix(Shade(c, 0.55), Hex(0x2B3A67), 0.3);
  if (sky == Sky::Rain || sky == Sky::Cloudy) return Shade(c, 0.88);
  if (sky == Sky::Evening) return Mix(c, Hex(0xFF9E6D), 0.15);
  return c;
}

// Fills everything from a wavy edge down to the foot of the page, so hills must be drawn from back
// to front, and a later one hides all of the earlier ones below its edge. A positive amplitude is
// subtracted because y points down, and the phase keeps the crests of neighbouring hills apart.
void Hill(cairo_t* cr, double y0, double amp, double phase, Rgb c) {
  cairo_new_path(cr);
  cairo_move_to(cr, 0, kPageHeight);
  for (int x = 0; x <= kPageWidth; x += 10)
    cairo_line_to(cr, x, y0 - amp * std::sin(x / 780.0 * kPi * 1.4 + phase));
  cairo_line_to(cr, kPageWidth, kPageHeight);
  cairo_close_path(cr);
  Flat(cr, c);
}

void DrawSky(cairo_t* cr, Sky sky, Dice& dice, bool arabic, bool ownSun) {
  const SkyColours colours = SkyOf(sky);
  // The gradient reaches its lower colour at the horizon. The rectangle is as high as the page,
  // and below the horizon cairo goes on with that last colour.
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, kHorizon);
  cairo_pattern_add_color_stop_rgb(gradient, 0, colours.top.r, colours.top.g, colours.top.b);
  cairo_pattern_add_color_stop_rgb(gradient, 1, colours.bottom.r, colours.bottom.g, colours.bottom.b);
  cairo_rectangle(cr, 0, 0, kPageWidth, kPageHeight);
  cairo_set_source(cr, gradient);
  cairo_fill(cr);
  // The context keeps a reference of its own to the pattern while it is the source, so giving up
  // this one here only ensures that nothing leaks.
  cairo_pattern_destroy(gradient);
  // the sun or moon keeps to the corner the reading starts from
  const double cx = arabic ? 640 : 140, cy = 120;
  if (sky == Sky::Night) {
    for (int i = 0; i < 40; ++i) {
      // The stars stay at least 60 units above the horizon, out of the hills.
      const double x = dice.In(10, 770), y = dice.In(10, kHorizon - 60), r = dice.In(1.5, 4);
      Circle(cr, x, y, r);
      Flat(cr, Hex(0xFFF8DC), dice.In(0.5, 1));
    }
    Circle(cr, cx, cy, 80);
    Flat(cr, Hex(0xFFF3B0), 0.18);
    // The moon's centre lies 50 units above its foot, so the foot goes to cy + 50 to put the moon
    // in the middle of its glow.
    DrawShape(cr, Shape::Moon, {}, float(cx), float(cy + 50), 1, false, Mood::Happy);
  } else if (!ownSun && (sky == Sky::Day || sky == Sky::Morning || sky == Sky::Evening)) {
    const Rgb glow = sky == Sky::Evening ? Hex(0xFF9F1C) : Hex(0xFFE066);
    // The evening sun stands at 440, just above the horizon, the morning sun at 180 and the day's
    // at 120. The land is drawn afterwards and may cover a low sun.
    const double sy = sky == Sky::Evening ? kHorizon - 60 : sky == Sky::Morning ? 180 : cy;
    // The glow fades from 0.45 at a radius of 40 to nothing at 150. The disc of 52 is drawn over
    // it and hides the inner edge.
    cairo_pattern_t* halo = cairo_pattern_create_radial(cx, sy, 40, cx, sy, 150);
    cairo_pattern_add_color_stop_rgba(halo, 0, glow.r, glow.g, glow.b, 0.45);
    cairo_pattern_add_color_stop_rgba(halo, 1, glow.r, glow.g, glow.b, 0);
    cairo_set_source(cr, halo);
    Circle(cr, cx, sy, 150);
    cairo_fill(cr);
    cairo_pattern_destroy(halo);
    Circle(cr, cx, sy, 52);
    Flat(cr, sky == Sky::Evening ? Hex(0xFF8C42) : Hex(0xFFD93D));
  }
  const int clouds = sky == Sky::Night ? 1 : sky == Sky::Rain || sky == Sky::Cloudy ? 5 : 3;
  for (int i = 0; i < clouds; ++i) {
    cairo_save(cr);
    // The clouds spread evenly over 560 units and then shift by up to 50: three of them start from
    // 120, 400 and 680. At night there is a single cloud, and the lower limit of 1 prevents a
    // division by zero that would give it no valid position.
    const double x = 120 + i * (560.0 / std::max(1, clouds - 1)) + dice.In(-50, 50);
    const double y = dice.In(90, 300), s = dice.In(0.6, 1.1);
    cairo_translate(cr, x, y);
    cairo_scale(cr, s, s);
    const Rgb c = sky == Sky::Rain ? Hex(0x9AA5B1) : sky == Sky::Night ? Hex(0x5A6C9C) : Hex(0xFFFFFF);
    // The clouds are filled with an alpha below 1, so stars and sun shine through faintly. They
    // come last in the sky and therefore pass in front of both.
    DrawCloud(cr, c, sky == Sky::Night ? 0.7 : 0.92);
    cairo_restore(cr);
  }
}

void DrawLand(cairo_t* cr, Land land, Sky sky, Dice& dice) {
  // Scatters 26 tufts of three blades each, the outer two leaning away from the middle one. They
  // reach 20 units past kBandTop, because the caption band has a wavy edge that dips up to 10
  // units below that height and would otherwise show bare ground.
  auto tufts = [&](Rgb c, double yFrom) {
    for (int i = 0; i < 26; ++i) {
      const double x = dice.In(0, kPageWidth), y = dice.In(yFrom, kBandTop + 20);
      for (int k = -1; k <= 1; ++k)
        Curve(cr, c, 2.5, x + k * 3, y, x + k * 3, y - 6, x + k * 7, y - 10 + std::abs(k) * 3, x + k * 12,
              y - 14 + std::abs(k) * 5);
    }
  };
  switch (land) {
    case Land::Meadow:
    case Land::Garden:
    case Land::Pond:
    case Land::Hills: {
      // The mountains are drawn before the hills and so stand behind them. The second one is paler
      // and flattened, which makes it look further away.
      if (land == Land::Hills) {
        cairo_save(cr);
        cairo_translate(cr, 560, kHorizon + 20);
        DrawMountain(cr, 0x9AA7C7);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, 240, kHorizon + 30);
        cairo_scale(cr, 0.8, 0.7);
        DrawMountain(cr, 0xA9B4D0);
        cairo_restore(cr);
      }
      // Three hills follow from back to front, each lower on the page, flatter and in a deeper
      // green. The tufts then start at 120 below the horizon, in the nearer part of the meadow.
      Hill(cr, kHorizon + 10, 35, 0.3, Dim(Hex(0x9BCB6C), sky));
      Hill(cr, kHorizon + 70, 25, 2.0, Dim(Hex(0x7DBB5A), sky));
      Hill(cr, kHorizon + 150, 12, 4.0, Dim(Hex(0x6AAE4B), sky));
      tufts(Dim(Hex(0x4F8A3A), sky), kHorizon + 120);
      if (land == Land::Garden) {
        for (int i = 0; i < 9; ++i) {
          // The nine flowers stand 90 units apart and shift by at most 10, so the row looks uneven
          // but no two change places. Their colours repeat every three.
          const double x = 30 + i * 90 + dice.In(-10, 10);
          cairo_save(cr);
          cairo_translate(cr, x, kHorizon + 90);
          cairo_scale(cr, 0.5, 0.5);
          DrawFlower(cr, i % 3 == 0 ? 0xFF70A6 : i % 3 == 1 ? 0xFFD23F : 0xB983FF);
          cairo_restore(cr);
        }
      }
      if (land == Land::Pond) {
        cairo_save(cr);
        cairo_translate(cr, 390, kHorizon + 150);
        // The pond is 170 units wide to each side of its centre, so at twice that width it covers
        // 50 to 730 across the page.
        cairo_scale(cr, 2.0, 1.6);
        DrawPond(cr);
        cairo_restore(cr);
      }
      break;
    }
    case Land::Forest: {
      for (int i = 0; i < 9; ++i) {
        cairo_save(cr);
        cairo_translate(cr, i * 95 + dice.In(-20, 20), kHorizon + 40);
        const double s = dice.In(0.6, 0.85);
        cairo_scale(cr, s, s);
        // Trees take a leaf colour and no sky, so the darker green for the night is chosen here
        // instead of by Dim.
        DrawTree(cr, sky == Sky::Night ? 0x2D5A3D : 0x3F8F4F, false);
        cairo_restore(cr);
      }
      Hill(cr, kHorizon + 60, 15, 1.0, Dim(Hex(0x7DBB5A), sky));
      Hill(cr, kHorizon + 150, 10, 3.0, Dim(Hex(0x6AAE4B), sky));
      tufts(Dim(Hex(0x4F8A3A), sky), kHorizon + 100);
      break;
    }
    case Land::Desert: {
      // The dunes work like the meadow's hills, each nearer one lower on the page and in a
      // stronger sand colour.
      Hill(cr, kHorizon + 10, 30, 0.7, Dim(Hex(0xF2CC8F), sky));
      Hill(cr, kHorizon + 90, 30, 2.6, Dim(Hex(0xEBB86B), sky));
      Hill(cr, kHorizon + 170, 15, 4.2, Dim(Hex(0xE3A857), sky));
      for (int i = 0; i < 30; ++i) {
        Circle(cr, dice.In(0, kPageWidth), dice.In(kHorizon + 120, kBandTop + 20), dice.In(1.5, 3));
        Flat(cr, Dim(Hex(0xC98D3F), sky), 0.6);
      }
      break;
    }
    case Land::Beach:
    case Land::Sea: {
      cairo_rectangle(cr, 0, kHorizon - 20, kPageWidth, kPageHeight);
      Flat(cr, Dim(Hex(0x48A9D8), sky));
      for (int i = 0; i < 18; ++i) {
        // At sea the ripples go down to the caption band. On a beach they stop 90 units below the
        // horizon, around where the sand begins.
        const double x = dice.In(0, kPageWidth), y = dice.In(kHorizon, land == Land::Sea ? kBandTop : kHorizon + 90);
        Curve(cr, Dim(Hex(0xBDE8F7), sky), 3, x - 20, y, x - 10, y - 8, x + 10, y - 8, x + 20, y);
      }
      if (land == Land::Beach) {
        cairo_new_path(cr);
        cairo_move_to(cr, 0, kHorizon + 110);
        cairo_curve_to(cr, 250, kHorizon + 70, 500, kHorizon + 130, kPageWidth, kHorizon + 90);
        cairo_line_to(cr, kPageWidth, kPageHeight);
        cairo_line_to(cr, 0, kPageHeight);
        cairo_close_path(cr);
        Flat(cr, Dim(Hex(0xF6D8A8), sky));
        // The foam repeats the curve that forms the edge of the sand, so its four points have to
        // stay the same as in the path above.
        Curve(cr, Hex(0xFFFFFF), 5, 0, kHorizon + 110, 250, kHorizon + 70, 500, kHorizon + 130, kPageWidth,
              kHorizon + 90);
      }
      break;
    }
  }
}

void DrawRain(cairo_t* cr, Dice& dice) {
  for (int i = 0; i < 90; ++i) {
    // The drops start above the caption band and fall 22 down and 6 to the left. A drop that
    // starts low can still end a little inside the band.
    const double x = dice.In(0, kPageWidth), y = dice.In(0, kBandTop);
    Line(cr, Hex(0xDDEBF5), 2.5, x, y, x - 6, y + 22);
  }
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Pages

void DrawPicture(cairo_t* cr, const Book& book, int page) {
  // The seed mixes the book's folder name with the page number, so every page has its own
  // scattered details and keeps them when it is drawn again. Renaming the resource changes them
  // throughout the book.
  Dice dice(Hash(book.resourceName) + uint32_t(page) * 7919u);
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
  if (page == 0) {
    // The cover: a bright sky over the book's land, the hero large and glad in the middle.
    const Sky sky = book.land == Land::Forest ? Sky::Morning : Sky::Day;
    DrawSky(cr, sky, dice, book.arabic, false);
    DrawLand(cr, book.land, sky, dice);
    // Heroes differ in build (a camel is wide, a kite trails its tail), so each is measured
    // and fitted into the space under the title.
    cairo_surface_t* probe = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, nullptr);
    // A recording surface without given bounds stores the drawing instead of painting it, and can
    // then tell how far the ink reaches, outlines included. The hero is drawn here with the same
    // look, flip and mood as on the cover, so that the measured box fits the real one.
    cairo_t* pc = cairo_create(probe);
    DrawShape(pc, book.hero, book.look, 0, 0, 1, book.arabic, Mood::Laughing);
    cairo_destroy(pc);
    double x0, y0, w, h;
    cairo_recording_surface_ink_extents(probe, &x0, &y0, &w, &h);
    cairo_surface_destroy(probe);
    const double boxLeft = 60, boxTop = 310, boxWidth = 660, boxHeight = 600;
    // The tightest of the three limits wins. A hero whose ink is 300 x 250 could grow 2.2 times in
    // width and 2.4 in height, so it gets 2.2; a small one stops at 2.8 instead of filling the
    // space.
    const double scale = std::min({2.8, boxWidth / w, boxHeight / h});
    // The measured corner x0, y0 is relative to the hero's foot and mostly negative, so it is
    // subtracted to turn the wanted ink position into a foot position. In the same example, with
    // x0 = -150 and y0 = -250, the foot lands on x = 390 and y = 910, centred and on the lower
    // edge of the box.
    const double x = boxLeft + (boxWidth - w * scale) / 2 - x0 * scale;
    const double y = boxTop + (boxHeight - h * scale) - y0 * scale;
    DrawShape(cr, book.hero, book.look, float(x), float(y), float(scale), book.arabic, Mood::Laughing);
    return;
  }
  // Page 0 is the cover, so page 1 is the first entry. A number beyond the book, or a negative
  // one, makes at() throw instead of reading past the pages.
  const Page& p = book.pages.at(size_t(page - 1));
  // When the page places a sun of its own, the sky leaves its sun out so that there are not two.
  const bool ownSun = std::any_of(p.things.begin(), p.things.end(), [](const Thing& t) { return t.shape == Shape::Sun; });
  DrawSky(cr, p.sky, dice, book.arabic, ownSun);
  // A negative land on the page means that it has none of its own and takes the book's.
  DrawLand(cr, p.land >= 0 ? Land(p.land) : book.land, p.sky, dice);
  // Things stand in front of one another from the back of the scene forward; a kite flies
  // in front of everything on the ground, and things marked `front` (a squirrel in a tree)
  // come last.
  // Scenery (a mountain, a rainbow, a pond, the sun) is backdrop, whatever its foot line.
  auto scenery = [](Shape s) {
    return s == Shape::Mountain || s == Shape::Rainbow || s == Shape::Pond || s == Shape::Island ||
           s == Shape::Dune || s == Shape::Sun || s == Shape::Moon || s == Shape::Cloud || s == Shape::Star;
  };
  // Scenery is drawn in the order of the table, before the hero and everything else, and neither
  // its y nor its front mark changes that.
  for (const Thing& t : p.things)
    if (scenery(t.shape)) DrawShape(cr, t.shape, {t.colour, 0, 0}, t.x, t.y, t.size, t.flip, Mood::Happy);
  // The pointers refer to the page's own list, which must not change while they are in use.
  std::vector<const Thing*> order;
  for (const Thing& t : p.things)
    if (!t.front && !scenery(t.shape)) order.push_back(&t);
  // A smaller y is higher on the page and so further back. Things on the same line keep their
  // table order, which lets the table decide which of them is in front.
  std::stable_sort(order.begin(), order.end(), [](const Thing* a, const Thing* b) { return a->y < b->y; });
  // These are added after the sorting, so they stay at the end in table order whatever their y.
  for (const Thing& t : p.things)
    if (t.front && !scenery(t.shape)) order.push_back(&t);
  const bool flies = book.hero == Shape::Kite;
  // Arabic books mirror the hero, so the page's flip and the language cancel out when both are
  // set: an unflipped hero is drawn as it is in English and mirrored in Arabic. The things on the
  // page use their flip alone.
  const bool facing = p.hero.flip != book.arabic;
  auto hero = [&] {
    DrawShape(cr, book.hero, book.look, p.hero.x, p.hero.y, p.hero.size, facing, p.hero.mood, p.hero.tilt);
  };
  bool heroDrawn = false;
  for (const Thing* t : order) {
    // The hero goes in just before the first thing that stands nearer or is marked front. With the
    // hero at 800 and things at 700, 800 and 850, it comes after the second, so on an equal line
    // it stands in front. A kite waits for the end of the loop.
    if (!heroDrawn && !flies && (t->front || t->y > p.hero.y)) {
      hero();
      heroDrawn = true;
    }
    const Look look{t->colour, 0, 0};
    DrawShape(cr, t->shape, look, t->x, t->y, t->size, t->flip, Mood::Happy);
    if (flies && (t->shape == Shape::Girl || t->shape == Shape::Boy)) {
      // the kite's string runs from the child's raised hand
      const double hx = t->x + (t->flip ? -61 : 61) * t->size, hy = t->y - 153 * t->size;
      // The string ends 110 units above the kite's foot, at the crossing of its spars. The kite is
      // drawn after the loop and covers that end.
      const double kx = p.hero.x, ky = p.hero.y - 110 * p.hero.size;
      Curve(cr, Hex(0xFFFFFF), 2.5, hx, hy, hx + (kx - hx) * 0.3, hy - 20, kx - (kx - hx) * 0.3, ky + 120, kx, ky);
    }
  }
  // This draws the kite, and any hero that stands in front of all the things or on a page without
  // them.
  if (!heroDrawn) hero();
  // The rain comes last so that it falls in front of everything in the picture.
  if (p.sky == Sky::Rain) DrawRain(cr, dice);
}

// Fills the foot of the page below a wavy edge and outlines it. The sides and the bottom of the
// path lie on the border of the page, so the line shows mainly along the top. DrawPicture does not
// call this, and since the fill is opaque, the band has to be drawn after the picture and before
// any text on it.
void DrawCaptionBand(cairo_t* cr) {
  cairo_new_path(cr);
  cairo_move_to(cr, 0, kBandTop + 10);
  cairo_curve_to(cr, 260, kBandTop - 12, 520, kBandTop + 22, kPageWidth, kBandTop - 2);
  cairo_line_to(cr, kPageWidth, kPageHeight);
  cairo_line_to(cr, 0, kPageHeight);
  cairo_close_path(cr);
  Set(cr, Hex(0xFFF8EC));
  cairo_fill_preserve(cr);
  Set(cr, Hex(0xE8C9A0));
  cairo_set_line_width(cr, 4);
  cairo_stroke(cr);
}

}  // namespace content
