#pragma once
// The path along which the flippers carry a page corner when they turn a page without a
// drag: a parabola over the book, from near the bottom outer corner of the turning side,
// over the spine at the height of the panel's pivot, down near the far corner.
//
// Shared by BookFlipper (the reader) and AutoFlipBookGO (the sprite book): both compute
// the same parameters from the book's bottom corners and run the same animation, one with
// waits of real time and one with waits of game time.
//
//   CurlPath path = CurlPath::ForBook(book->ebr, book->ebl, PageFlipTime, AnimationFramesCount);
//   StartRoutine(CurlTurn(Ref<BookGO>(book), path, BookPageDirection::RightToLeft, false));

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/object.h"
#include "engine/routine/routine.h"
#include "src/reader/page_curl.h"

namespace hikaya {

struct CurlPath {
  float xc = 0;         // x of the spine in panel space
  float xl = 0;         // half the width the corner travels (90 % of a page width)
  float h = 0;          // how far below the pivot the corner starts and ends (90 % of the drop)
  float frameTime = 0;  // seconds between two steps
  float dx = 0;         // x travelled per step
  int frames = 0;       // number of steps

  // xc = (ebr.x + ebl.x)/2, xl = 0.9·(ebr.x − ebl.x)/2, h = 0.9·|ebr.y|,
  // frameTime = flipTime / frames, dx = 2·xl / frames.
  static CurlPath ForBook(const glm::vec3& ebr, const glm::vec3& ebl, float flipTime, int frames);

  // Geometry that can carry a corner: the book has been laid out (its corners lie apart)
  // and there is at least one step. A path that is not usable would divide by zero.
  bool usable() const;

  // y(x) = −h / xl² · (x − xc)²: −h at xc ± xl, 0 over the spine.
  float y(float x) const;
  glm::vec3 point(float x) const { return {x, y(x), 0.0f}; }
};

// One automatic turn of `side` (RightToLeft turns the right page): a drag started at the
// near end of the path, `path.frames` updates along it with a wait of `path.frameTime`
// between them (real time when `realTime`, else game time), then the release, which finds
// the corner past the spine so the book tweens forward and completes the turn. The routine
// ends when the book's release tween has ended, so a caller awaiting it knows the turn is
// over whether it completed or not. A drag that ends under it (the book put itself back at
// rest) ends the carrying there, with no release of its own.
//
// While the routine carries the corner the book must not also follow the pointer (its
// per-frame update would pull the corner towards wherever the pointer rests between two
// steps, and could even make the release cancel the turn): `driving`, when given, is
// called with true before the drag starts and with false before the release, and also with
// false when the book refuses the drag.
//
// Book needs: DragRightPageToPoint, DragLeftPageToPoint, UpdateBookRTLToPoint,
// UpdateBookLTRToPoint (panel-space points), ReleasePage, pageDragging, currentCoroutine.
template <class Book>
engine::Routine CurlTurn(engine::Ref<Book> book, CurlPath path, BookPageDirection side, bool realTime,
                         std::function<void(bool)> driving = {});

}  // namespace hikaya

#include "src/reader/flipper_curl_path_impl.h"
