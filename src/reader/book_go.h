#pragma once
// BookGO: a self-contained page-curl book of sprite pages taken straight from the resource
// folder, without a catalogue record, a profile or a language. It always reads left to
// right; `currentPage` is the index of the right-hand page and the left-hand page is
// currentPage − 1. The pages are the sprites of four images — no page views, no content
// holders:
//
//   curl piece (PageCurlRig)   this book
//   right moving face          Right
//   left moving face           Left
//   right static page          RightNext
//   left static page           LeftNext
//   right-turn shadow          Shadow
//   left-turn shadow           ShadowLTR
//
// The geometry is the reader's (PageCurl); drags, releases and the finishing tween follow
// the reader's scheme, except that the tween waits in game time (it stands still while the
// time scale is 0) and the geometry is laid out once, on the first frame.
//
// SpriteBookGO is the same book over an array of sprites handed to it in code (the page-turn
// screen transition shows a screenshot on every page). AutoFlipBookGO (auto_flip_book_go.h)
// turns the pages of either on its own.
//
// A page without a sprite (outside the book with no `background`, or a missing file) is not
// drawn at all, so whatever lies under the book shows through.
//
// Scene wiring: the hot spots' pointer-down events call OnMouseDragRightPage or
// OnMouseDragLeftPage, their pointer-up events OnMouseRelease.

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/component.h"
#include "engine/core/event.h"
#include "engine/core/object.h"
#include "engine/reflect/registry.h"
#include "engine/routine/routine.h"
#include "src/reader/page_curl.h"

namespace engine {
class Canvas;
class Image;
class RectTransform;
class Sprite;
}  // namespace engine

namespace hikaya {

using FlipMode = BookPageDirection;  // RightToLeft = 0 turns right pages, LeftToRight = 1 left ones

class BookGO : public engine::Behaviour, public PageCurl {
 public:
  static constexpr float kTurnSeconds = 0.15f;  // release tween
  static constexpr float kTweenStep = 0.025f;   // seconds of game time per tween step

  // Scene-set ---------------------------------------------------------------------------------
  engine::Ref<engine::Canvas> canvas;            // only its scale factor is read; may be none
  engine::Ref<engine::RectTransform> BookPanel;  // panel space; parent of the pieces at rest
  engine::Ref<engine::Sprite> background;        // shown wherever a page index is outside the book
  bool interactable = true;                      // dragging allowed
  bool enableShadowEffect = true;                // curl shadow during a turn
  int currentPage = 0;                           // right-hand page; changed only by Flip
  // Resource name of a page: "{0}" receives page index + 1; "{0:00}" pads it with zeros
  // to at least as many digits as there are zeros.
  std::string pageFormat = "1_Page_{0:00}";
  std::string resPath = "series1/A walk to the park/";  // resource folder of the pages
  int TotalPageCount = 0;                               // pages 0 .. TotalPageCount − 1
  engine::Ref<engine::Image> ClippingPlane;             // spine-side mask
  engine::Ref<engine::Image> NextPageClip;              // outer-side mask
  engine::Ref<engine::Image> Shadow;                    // curl shadow of a right-page turn
  engine::Ref<engine::Image> ShadowLTR;                 // curl shadow of a left-page turn
  engine::Ref<engine::Image> Left;                      // moving face on the left
  engine::Ref<engine::Image> LeftNext;                  // static left page
  engine::Ref<engine::Image> Right;                     // moving face on the right
  engine::Ref<engine::Image> RightNext;                 // static right page
  engine::UIEvent<> OnFlip;                             // after every completed turn
  BookPageDirection bookDirection = BookPageDirection::RightToLeft;  // read only by RightToLeftDirection

  // Run-time state ----------------------------------------------------------------------------
  bool pageDragging = false;               // a drag is in progress
  engine::RoutineHandle currentCoroutine;  // the tween last started

  // Pages -------------------------------------------------------------------------------------
  // The sprite of page PageIndex: resPath + pageFormat(PageIndex + 1); none when missing.
  virtual engine::Sprite* getPage(int PageIndex);
  // Pages in the book (TotalPageCount here; the array's length for SpriteBookGO).
  virtual int PageCount() const { return TotalPageCount; }
  bool RightToLeftDirection() const { return bookDirection == BookPageDirection::RightToLeft; }
  // The first frame's set-up has run; laidOut: and it found every piece in place.
  bool setUpDone() const { return setUpDone_; }
  bool laidOut() const { return laidOut_; }

  // Geometry ----------------------------------------------------------------------------------
  glm::vec3 EndBottomLeft() const { return ebl; }
  glm::vec3 EndBottomRight() const { return ebr; }
  // Height, transformPoint, the point updates and UpdateBook (one frame of pointer
  // following) are the curl's, on these pieces.
  PageCurlRig rig() const override;

  // Turning -------------------------------------------------------------------------------------
  void UpdateSprites();                               // both static pages from currentPage
  void DragRightPageToPoint(const glm::vec3& point);  // allowed while currentPage < page count
  void DragLeftPageToPoint(const glm::vec3& point);   // allowed while currentPage > 0
  void OnMouseDragRightPage();  // if interactable: drag at the pointer
  void OnMouseDragLeftPage();
  void OnMouseRelease();  // if interactable: ReleasePage
  void ReleasePage();     // tween forward (nearer the far corner, or halfway) or back
  void TweenForward();
  void TweenBack();
  // Steps of 0.025 s of game time towards `to`; duration ÷ 0.025 steps, the last of which
  // calls onFinish instead of moving.
  engine::Routine TweenTo(glm::vec3 to, float duration, std::function<void()> onFinish);
  void Flip();  // a completed turn: currentPage ± 2, OnFlip

  // Formats a page name: "{0}" and "{0:000}" placeholders ("{{" and "}}" are braces).
  static std::string FormatPageName(const std::string& format, int number);

 protected:
  void Start() override;
  void Update() override;

 private:
  HIKAYA_REFLECT_FRIEND(BookGO);
  engine::Sprite* PageOrBackground(int index);
  void Show(const engine::Ref<engine::Image>& image, engine::Sprite* sprite);
  void CancelTurn();

  bool setUpDone_ = false;
  bool laidOut_ = false;
  // The drag was started by the pointer: only then does the book follow the pointer. A drag
  // started from code (a flipper) is carried by its caller.
  bool pointerDrag_ = false;
};

// The book over an array of sprites: page i is bookPages[i], the page count is the array's
// length, and nothing is loaded from the resource folder.
class SpriteBookGO : public BookGO {
 public:
  std::vector<engine::Ref<engine::Sprite>> bookPages;

  engine::Sprite* getPage(int PageIndex) override;
  int PageCount() const override { return int(bookPages.size()); }
};

}  // namespace hikaya
