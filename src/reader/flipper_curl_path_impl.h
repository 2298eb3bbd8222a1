#pragma once
// Template body of CurlTurn (included by flipper_curl_path.h).

#include <algorithm>
#include <utility>

#include "engine/core/time.h"
#include "engine/routine/routine.h"

namespace hikaya {

template <class Book>
engine::Routine CurlTurn(engine::Ref<Book> book, CurlPath path, BookPageDirection side, bool realTime,
                         std::function<void(bool)> driving) {
  if (!book || !path.usable()) co_return;
  const bool right = side == BookPageDirection::RightToLeft;
  const float x0 = right ? path.xc + path.xl : path.xc - path.xl;
  const float towards = right ? -1.0f : 1.0f;
  auto now = [realTime] { return realTime ? engine::Time::unscaledTime() : engine::Time::time(); };
  if (driving) driving(true);
  if (right) book->DragRightPageToPoint(path.point(x0));
  else book->DragLeftPageToPoint(path.point(x0));
  if (!book->pageDragging) {  // the book refused the drag: there is nothing to carry
    if (driving) driving(false);
    co_return;
  }
  // The corner is placed from the time elapsed since the turn began, on every frame: a
  // fixed step per wait would tie the speed to the frame rate (a 25 ms step waits two
  // 60 Hz frames, so the curl moved on every second frame and took half as long again).
  // The path and its last point are those of `frames` steps of `dx`; the release comes when
  // the whole `frames · frameTime` has gone by.
  const double begun = now();
  const float duration = path.frameTime * float(path.frames);
  const float travel = path.dx * float(path.frames - 1);
  for (;;) {
    const float elapsed = float(now() - begun);
    const float share = duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
    const float x = x0 + towards * travel * share;
    if (right) book->UpdateBookRTLToPoint(path.point(x));
    else book->UpdateBookLTRToPoint(path.point(x));
    if (share >= 1.0f) break;
    co_await engine::NextFrame{};
    if (!book) co_return;
    // The drag ended under the curl (the book was shown again and put itself at rest, say):
    // carrying on would pull the pieces it put back under the masks again.
    if (!book->pageDragging) break;
  }
  if (driving) driving(false);
  book->ReleasePage();  // nothing when the drag has ended already
  // A named wait: GCC 12 may destroy a co_await operand's temporaries twice.
  engine::WaitWhile tweening{[book] { return book && book->currentCoroutine.running(); }};
  co_await std::move(tweening);
}

}  // namespace hikaya
