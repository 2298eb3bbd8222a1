#pragma once
// Template body of CurlTurn (included by flipper_curl_path.h).

#include <utility>

#include "engine/routine/routine.h"

namespace hikaya {

template <class Book>
engine::Routine CurlTurn(engine::Ref<Book> book, CurlPath path, BookPageDirection side, bool realTime,
                         std::function<void(bool)> driving) {
  if (!book || !path.usable()) co_return;
  const bool right = side == BookPageDirection::RightToLeft;
  float x = right ? path.xc + path.xl : path.xc - path.xl;
  if (driving) driving(true);
  if (right) book->DragRightPageToPoint(path.point(x));
  else book->DragLeftPageToPoint(path.point(x));
  if (!book->pageDragging) {  // the book refused the drag: there is nothing to carry
    if (driving) driving(false);
    co_return;
  }
  for (int i = 0; i < path.frames; ++i) {
    if (right) book->UpdateBookRTLToPoint(path.point(x));
    else book->UpdateBookLTRToPoint(path.point(x));
    if (realTime) co_await engine::WaitForRealSeconds{path.frameTime};
    else co_await engine::WaitForSeconds{path.frameTime};
    if (!book) co_return;
    // The drag ended under the curl (the book was shown again and put itself at rest, say):
    // carrying on would pull the pieces it put back under the masks again.
    if (!book->pageDragging) break;
    x = right ? x - path.dx : x + path.dx;
  }
  if (driving) driving(false);
  book->ReleasePage();  // nothing when the drag has ended already
  // A named wait: GCC 12 may destroy a co_await operand's temporaries twice.
  engine::WaitWhile tweening{[book] { return book && book->currentCoroutine.running(); }};
  co_await std::move(tweening);
}

}  // namespace hikaya
