#pragma once
// The page-curl geometry shared by the book reader and the sprite book.
//
// A page is turned by lifting a bottom outer corner and carrying it across the spine. The
// effect is made of flat UI rectangles and two rectangular masks: `ClippingPlane` shows what
// lies on the spine side of the fold line, `NextPageClip` what lies on the outer side. On
// every update the static page of the turning side goes under the outer mask, both faces of
// the turning sheet under the spine-side mask, and the back face is turned about the lifted
// corner.
//
// All points are in the panel space of `BookPanel`: its local 2D coordinates, x right, y up,
// origin at its pivot, z always 0. Angles handed to the engine are degrees, counter-clockwise
// on screen; the geometry itself works in radians.
//
// PageCurl holds the state of the geometry (reference points, radii, corner, follow target,
// turning side); the scene pieces it moves are handed in as a PageCurlRig on every call, so
// the book controller (page views under content holders) and the sprite book (sprites on
// the four images) drive the same code with their own pieces. Each book also hands its
// pieces over through `rig()`, so the release rule, the release tween and the return of the
// pieces to the panel are written once, here, for both.

#include <cstdint>
#include <functional>
#include <glm/glm.hpp>

#include "engine/routine/routine.h"

namespace engine {
class Canvas;
class RectTransform;
}  // namespace engine

namespace hikaya {

// Which side is being turned. RightToLeft: the right page goes over to the left (its
// bottom-right corner is lifted). LeftToRight: the left page goes over to the right.
enum class BookPageDirection : int32_t { RightToLeft = 0, LeftToRight = 1 };

// The scene pieces one update moves. Every piece is needed except `canvas` (scale 1 without
// one); a rig with a piece missing is refused with a logged error and nothing moves.
struct PageCurlRig {
  engine::Canvas* canvas = nullptr;                // only its scale factor is read
  engine::RectTransform* BookPanel = nullptr;      // defines panel space; parent at rest
  engine::RectTransform* ClippingPlane = nullptr;  // spine-side mask
  engine::RectTransform* NextPageClip = nullptr;   // outer-side mask
  // Left side: moving face, static page, shadow.
  engine::RectTransform* leftTransform = nullptr;
  engine::RectTransform* leftPageNext = nullptr;
  engine::RectTransform* leftShadow = nullptr;
  // Right side: moving face, static page, shadow.
  engine::RectTransform* rightTransform = nullptr;
  engine::RectTransform* rightPageNext = nullptr;
  engine::RectTransform* rightShadow = nullptr;
  // Optional: the shadow the lifted sheet casts on the page it uncovers, a child of that
  // side's static page (which clips it to itself), laid along the fold on every update.
  engine::RectTransform* leftCastShadow = nullptr;
  engine::RectTransform* rightCastShadow = nullptr;

  // Every piece but the canvas and the cast shadows is set (and alive: callers build rigs from Refs).
  bool complete() const;
};

class PageCurl {
 public:
  static constexpr float kRadToDeg = 57.29578f;

  virtual ~PageCurl() = default;
  // The pieces of this book as the curl sees them, built afresh on every call (pieces may
  // be destroyed while a turn runs). A bare curl has none; the books supply theirs.
  virtual PageCurlRig rig() const { return {}; }

  // Geometry state ----------------------------------------------------------------------------
  BookPageDirection mode = BookPageDirection::RightToLeft;
  float radius1 = 0;    // spine bottom to a bottom outer corner: the page's bottom edge
  float radius2 = 0;    // the page diagonal
  glm::vec3 sb{0.0f};   // spine bottom
  glm::vec3 st{0.0f};   // spine top
  glm::vec3 c{0.0f};    // the lifted corner now
  glm::vec3 ebr{0.0f};  // bottom-right corner of the book
  glm::vec3 ebl{0.0f};  // bottom-left corner of the book
  glm::vec3 f{0.0f};    // where the corner is heading

  // Set-up ------------------------------------------------------------------------------------
  // Reference points and radii from the panel's rectangle and the canvas scale, then the
  // sizes of the masks and shadows. Run each time the book is enabled; a later change of
  // panel size or canvas scale is not followed until the next run. False (logged) for an
  // incomplete rig.
  bool Setup(const PageCurlRig& rig);

  // Pure geometry -----------------------------------------------------------------------------
  // A world point in the panel's local space, z dropped. Without a panel: the point itself.
  static glm::vec3 transformPoint(const engine::RectTransform* panel, const glm::vec3& global);
  // Sets `f` and returns the corner position that keeps the sheet attached at the spine:
  // no farther than radius1 from sb (strictly inside, else on the circle) and no farther
  // than radius2 from st (on or inside, else on that circle).
  glm::vec3 Calc_C_Position(const glm::vec3& followLocation);
  // The fold line for corner `c` resting at `bookCorner`: its foot on the bottom edge in
  // `t1` and its direction from the midpoint down to the foot, in degrees (−180, 180].
  float Calc_T0_T1_Angle(const glm::vec3& c, const glm::vec3& bookCorner, glm::vec3& t1) const;
  // Keeps the fold foot on the corner's side of the spine (a foot exactly on it is kept).
  static float normalizeT1X(float t1, const glm::vec3& corner, const glm::vec3& sb);

  // Updates -----------------------------------------------------------------------------------
  // One geometry update of a right-page / left-page turn with the corner heading for
  // `followLocation` (panel space). Re-parents keep world placement; no objects are made.
  void UpdateBookRTLToPoint(const PageCurlRig& rig, const glm::vec3& followLocation);
  void UpdateBookLTRToPoint(const PageCurlRig& rig, const glm::vec3& followLocation);
  // One frame of pointer following: `f` covers min(1, 10·frameSeconds) of its distance to
  // the pointer (world position, screen pixels), then the update of the current mode.
  void FollowPointer(const PageCurlRig& rig, const glm::vec3& pointerWorld, float frameSeconds);

  // Mask pivots of a drag start for the side about to be turned.
  static void SetMaskPivots(const PageCurlRig& rig, BookPageDirection side);

  // The same on this book's own pieces --------------------------------------------------------
  float Height() const;  // the panel's height; 0 without one
  glm::vec3 transformPoint(const glm::vec3& global) const;
  void UpdateBookRTLToPoint(const glm::vec3& followLocation);
  void UpdateBookLTRToPoint(const glm::vec3& followLocation);
  void UpdateBook();  // one frame of pointer following, at the pointer and the frame's time

  // Release -----------------------------------------------------------------------------------
  // Whether a sheet let go of now goes back where it was lifted from: its corner lies
  // nearer the side it left. Equal distances turn the page.
  bool ReleaseGoesBack() const;
  // Where the release tween carries the corner: the far bottom corner when the page turns,
  // the one it was lifted from when it goes back.
  glm::vec3 ForwardTarget() const;
  glm::vec3 BackTarget() const;
  // The release tween: duration ÷ stepSeconds steps towards `to`, the last of which calls
  // onFinish instead of moving, with a wait of stepSeconds of real time (`realTime`) or of
  // game time after each move.
  engine::Routine TweenCorner(glm::vec3 to, float duration, float stepSeconds, bool realTime,
                              std::function<void()> onFinish);
  // The pieces back under the panel as a completed turn leaves them: left static page, left
  // face, right face, right static page, in this order. Missing pieces are skipped.
  static void AllToPanel(const PageCurlRig& rig);
  // Only the turning side's static page and face, as a cancelled turn leaves them.
  static void SideToPanel(const PageCurlRig& rig, BookPageDirection side);

 private:
  // Logs an incomplete rig once per book: the scene is wrong as a whole, and a line on
  // every frame of a drag would bury everything else.
  bool checkRig(const PageCurlRig& rig);
  bool reportedIncomplete_ = false;
};

}  // namespace hikaya
