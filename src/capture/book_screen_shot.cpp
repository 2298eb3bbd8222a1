/*
 * Hides a change of interface behind a turning page that shows a picture of the old one. Create
 * clones the template, notes the display settings, stops game time and lays the book out unseen.
 * The first OnGUI pass takes the picture, restores those settings, starts the turn and raises the
 * event. Update then waits for the flipper to finish and destroys the object, while OnDestroy
 * covers an earlier end. The captured_ flag separates the two phases.
 */
#include "src/capture/book_screen_shot.h"

#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/reflect/resources.h"
#include "engine/render/sprite.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "src/capture/screen_capture.h"
#include "src/reader/auto_flip_book_go.h"
#include "src/reader/book_go.h"
#include "src/util/utiles.h"

namespace hikaya {

namespace {
void SetMirror(const engine::Ref<engine::Image>& image, bool on) {
  if (!image) return;
  if (auto* mirror = image->gameObject()->GetComponent<engine::HorizontalMirror>()) {
    mirror->setEnabled(on);
  } else if (on) {
    image->gameObject()->AddComponent<engine::HorizontalMirror>();
  }
  // Marked after either change, so the image's mesh is rebuilt with the mirror's new state.
  image->SetVerticesDirty();
}

// The picture and the sprite over it belong to the transition alone.
void DestroyPicture(engine::Ref<engine::Texture>& picture, SpriteBookGO* book) {
  if (book) {
    for (auto& page : book->bookPages)
      if (page) engine::Object::Destroy(page.get());
    book->bookPages.clear();
  }
  if (picture) engine::Object::Destroy(picture.get());
  picture.reset();
}
}  // namespace

BookScreenShot* BookScreenShot::Create(bool rightToLeft) {
  auto* prefab = engine::Resources::Load<BookScreenShot>(kTemplate);
  if (!prefab) {
    engine::Debug::LogError(std::string("BookScreenShot: no template \"") + kTemplate +
                            "\" with a BookScreenShot in the resource folder; no transition");
    return nullptr;
  }
  BookScreenShot* transition = UTILES::ClonePrefab(prefab);
  if (!transition) {
    engine::Debug::LogError("BookScreenShot: the template could not be cloned; no transition");
    return nullptr;
  }
  if (!transition->book || !transition->autoFlip || !transition->canvasGroup ||
      !transition->book->BookPanel) {
    engine::Debug::LogError(
        "BookScreenShot: the template needs its book (with a panel), auto flipper and canvas group; no "
        "transition");
    engine::Object::DestroyImmediate(transition->gameObject());
    return nullptr;
  }
  // Both settings are read before the clock stops, because OnGUI, or OnDestroy for the time scale,
  // writes these values back.
  transition->timeScale = engine::Time::timeScale();
  transition->oldAntiAliasingSettings = ScreenCapture::AntiAliasing();
  engine::Time::setTimeScale(0);
  transition->Init(rightToLeft);
  return transition;
}

void BookScreenShot::FitToScreen() {
  auto* canvas = gameObject()->GetComponent<engine::Canvas>();
  if (!canvas) return;  // a template without its own canvas keeps its authored layout
  // Scale and rect are brought up to date before the area is read, since every size below derives
  // from it.
  if (auto* scaler = gameObject()->GetComponent<engine::CanvasScaler>()) scaler->Apply();
  canvas->UpdateRect();
  const engine::Rect area = canvas->rectTransform()->rect();
  engine::RectTransform* panel = book->BookPanel.get();
  panel->setSizeDelta({2 * area.width, area.height});
  // With centred anchors and a canvas 800 wide, the panel is 1600 wide and moves by 400. It then
  // spans -400 to 1200, so its left half lies exactly over the screen.
  panel->setAnchoredPosition({area.width / 2, 0});
  for (const auto* page : {&book->LeftNext, &book->RightNext, &book->Left, &book->Right})
    if (*page) (*page)->rectTransform()->setSizeDelta({area.width, area.height});
}

void BookScreenShot::Init(bool toLeft) {
  // This must run before the right-to-left branch, which negates the position set here: 400
  // becomes -400, bringing the right half over the screen.
  FitToScreen();
  // The overlay stays invisible until the capture, or it would appear in its own picture.
  canvasGroup->setAlpha(0);
  rightToLeft = toLeft;
  if (rightToLeft) {
    // The panel moves over so that its right page, not its left one, covers the screen;
    // the back of a right-page turn is the `Right` face, which then reads mirrored.
    engine::RectTransform* panel = book->BookPanel.get();
    panel->setAnchoredPosition(-panel->anchoredPosition());
    SetMirror(book->Right, true);
    SetMirror(book->Left, false);
  }
  transform()->SetAsLastSibling();
  engine::Object::DontDestroyOnLoad(gameObject());
}

void BookScreenShot::OnGUI() {
  if (captured_) return;
  // Set before the work, so later passes return early and Update may finish the transition even
  // when the capture gave nothing.
  captured_ = true;
  engine::Texture* texture = ScreenCapture::CaptureFullScreen();
  ScreenCapture::SetAntiAliasing(oldAntiAliasingSettings);
  engine::Time::setTimeScale(timeScale);
  screenshot = texture;
  if (texture && book && autoFlip) {
    engine::Sprite* picture = engine::Sprite::Create(texture, {0.0f, 0.0f}, "BookScreenShot");
    std::vector<engine::Ref<engine::Sprite>> pages(kPageCount);
    // All the entries share one sprite over the one texture, so whichever face the turn shows
    // carries the same picture.
    UTILES::Populate(pages, [picture] { return engine::Ref<engine::Sprite>(picture); });
    book->bookPages = std::move(pages);
    book->currentPage = kCapturePage;
    // Once the book has laid itself out its static pages must show the picture now; before
    // that its own first frame does it.
    if (book->laidOut()) book->UpdateSprites();
    canvasGroup->setAlpha(1);
    if (rightToLeft)
      autoFlip->FlipRightPage();
    else
      autoFlip->FlipLeftPage();
  }
  // Raised last, when the picture already covers the screen and the clock runs again. It is raised
  // without a picture too, so the caller's change still happens.
  OnScreenShotTaken.Invoke();
}

void BookScreenShot::Update() {
  // Before the capture the flipper is idle, which would otherwise look like a finished turn and
  // destroy the object too early.
  if (!captured_) return;
  // Without a picture (the capture failed, logged) there is nothing to turn: go at once.
  if (screenshot && autoFlip && autoFlip->isFlipping) return;
  // OnDestroy makes the same call; the cleared page list and the reset reference leave it nothing
  // to release twice.
  DestroyPicture(screenshot, book.get());
  engine::Object::DestroyImmediate(gameObject());
  ScreenCapture::FreeMemory();  // `this` is gone
}

void BookScreenShot::OnDestroy() {
  // After the capture the scale has already been put back, and writing it again could undo a value
  // set since.
  if (!captured_) engine::Time::setTimeScale(timeScale);
  DestroyPicture(screenshot, book.get());
}

HIKAYA_REFLECT(BookScreenShot, engine::Behaviour) {
  kind.field("book", &BookScreenShot::book)
      .field("canvasGroup", &BookScreenShot::canvasGroup)
      .field("autoFlip", &BookScreenShot::autoFlip)
      .field("screenshot", &BookScreenShot::screenshot)
      .field("timeScale", &BookScreenShot::timeScale)
      .field("rightToLeft", &BookScreenShot::rightToLeft)
      .field("oldAntiAliasingSettings", &BookScreenShot::oldAntiAliasingSettings)
      .field("OnScreenShotTaken", &BookScreenShot::OnScreenShotTaken);
}

}  // namespace hikaya
