#include "src/reader/book_page.h"

#include <string>
#include <vector>

#include "engine/reflect/clone.h"
#include "engine/render/texture.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/src/reader/reader_test.h"

namespace {

using hikaya::BookPage;
using reader_test::Rt;

class BookPageTest : public reader_test::ReaderTest {
 protected:
  void SetUp() override {
    ReaderTest::SetUp();
    scene = reader_test::BuildBookScene();
  }
  // A live page view cloned from the scene's template, as the controller makes them.
  BookPage* Clone() {
    auto* copy = engine::Instantiate(scene.pagePrefab->gameObject(), scene.left.nextRoot);
    copy->SetActive(true);
    return copy->GetComponent<BookPage>();
  }
  static std::vector<bool> Shown(engine::RectTransform* sheets) {
    std::vector<bool> out;
    for (int i = 0; i < sheets->childCount(); ++i)
      out.push_back(sheets->GetChild(i)->gameObject()->activeSelf());
    return out;
  }
  reader_test::BookScene scene;
};

TEST_F(BookPageTest, SetupLaysThePageOutForItsSideOfTheSpine) {
  struct Case {
    bool rightToLeft;
    int page;
    bool right;  // page lies right of the spine
    int sheets;
  };
  const Case cases[] = {
      {false, 3, true, 10},  // English: odd pages right, sheets still to come
      {false, 4, false, 2},  // a left page shows the sheets already read
      {true, 4, true, 2},    // Arabic: even pages right, sheets already read
      {true, 3, false, 10},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::to_string(k.rightToLeft) + " page " + std::to_string(k.page));
    BookPage* view = Clone();
    auto* texture = engine::Object::Create<engine::Texture>(2, 2);
    view->setup(texture, k.rightToLeft, k.page, 24);
    EXPECT_EQ(view->img->texture(), texture);
    EXPECT_EQ(view->leftImage->activeSelf(), k.right);
    EXPECT_EQ(view->rightImage->activeSelf(), !k.right);
    // The template's image area spans 0 .. 0.9 of the page; mirrored on a left page.
    auto* area = Rt(view->img->transform()->parent());
    EXPECT_NEAR(area->anchorMin().x, k.right ? 0.0f : 0.1f, 1e-6f);
    EXPECT_NEAR(area->anchorMax().x, k.right ? 0.9f : 1.0f, 1e-6f);
    auto* shown = k.right ? view->bookSheets->rightSheets.get() : view->bookSheets->leftSheets.get();
    auto* hidden = k.right ? view->bookSheets->leftSheets.get() : view->bookSheets->rightSheets.get();
    EXPECT_TRUE(shown->gameObject()->activeSelf());
    EXPECT_FALSE(hidden->gameObject()->activeSelf());
    int visible = 0;
    for (bool on : Shown(shown)) visible += on;
    EXPECT_EQ(visible, std::min(k.sheets, reader_test::kSheets));
    EXPECT_EQ(BookPage::SheetsCount(k.rightToLeft, k.page, 24), k.sheets);
  }
}

TEST_F(BookPageTest, APageWithoutImageIsLaidOutAllTheSame) {
  BookPage* view = Clone();
  view->setup(nullptr, false, 4, 24);
  EXPECT_EQ(view->img->texture(), nullptr);
  EXPECT_TRUE(view->rightImage->activeSelf());
  EXPECT_TRUE(view->bookSheets->leftSheets->gameObject()->activeSelf());
  EXPECT_EQ(Shown(view->bookSheets->leftSheets), (std::vector<bool>{true, true, false, false, false, false}));
}

TEST_F(BookPageTest, SheetsTakeTheColourTableFromItsEndAndTheRestAreHidden) {
  BookPage* view = Clone();
  hikaya::BookSheets* sheets = view->bookSheets;
  engine::RectTransform* container = sheets->rightSheets;
  // A nested graphic takes the colour too; an inactive one keeps its own.
  auto* first = container->GetChild(0);
  reader_test::Fill("Edge", first)->AddComponent<engine::Image>();
  auto* off = reader_test::Fill("Off", first);
  auto* offImage = off->AddComponent<engine::Image>();
  off->SetActive(false);
  sheets->coloringSheets(container, 2);
  EXPECT_EQ(Shown(container), (std::vector<bool>{true, true, false, false, false, false}));
  const auto colour = [&](int i) {
    return container->GetChild(i)->gameObject()->GetComponent<engine::Image>()->color();
  };
  EXPECT_EQ(colour(0), sheets->pagecolors[5]);
  EXPECT_EQ(colour(1), sheets->pagecolors[4]);
  EXPECT_EQ(first->Find("Edge")->gameObject()->GetComponent<engine::Image>()->color(), sheets->pagecolors[5]);
  EXPECT_EQ(offImage->color(), engine::Color::white());

  sheets->coloringSheets(sheets->leftSheets, 0);
  EXPECT_EQ(Shown(sheets->leftSheets), std::vector<bool>(6, false));
  // More sheets than colours: the ones beyond the table keep their colour, nothing breaks.
  sheets->pagecolors.resize(1);
  sheets->coloringSheets(sheets->rightSheets, 3);
  EXPECT_EQ(colour(2), engine::Color::white());
}

TEST_F(BookPageTest, MirroringAnchorsReflectsThemAboutTheCentreLine) {
  struct Case {
    glm::vec2 min, max, newMin, newMax;
  };
  const Case cases[] = {
      {{0, 0}, {0.9f, 1}, {0.1f, 0}, {1, 1}},
      {{0.2f, 0.1f}, {0.5f, 0.7f}, {0.5f, 0.1f}, {0.8f, 0.7f}},
      {{0, 0}, {1, 1}, {0, 0}, {1, 1}},
  };
  for (const Case& k : cases) {
    auto* rect = Rt(reader_test::Fill("R", scene.canvasObject->transform()));
    rect->setAnchorMin(k.min);
    rect->setAnchorMax(k.max);
    BookPage::FlipAnchorHorizontaly(rect);
    EXPECT_NEAR(rect->anchorMin().x, k.newMin.x, 1e-6f);
    EXPECT_NEAR(rect->anchorMin().y, k.newMin.y, 1e-6f);
    EXPECT_NEAR(rect->anchorMax().x, k.newMax.x, 1e-6f);
    EXPECT_NEAR(rect->anchorMax().y, k.newMax.y, 1e-6f);
  }
  BookPage::FlipAnchorHorizontaly(nullptr);
}

TEST_F(BookPageTest, ATapOpensThePreviewUnlessATurnIsRunningAndATapOnItClosesIt) {
  BookPage* view = Clone();
  auto* texture = engine::Object::Create<engine::Texture>(2, 2);
  view->setup(texture, false, 3, 24);
  engine::PointerEventData tap;
  bool turning = true;
  BookPage::TapBlocked() = [&] { return turning; };
  view->OnPointerClick(tap);
  EXPECT_FALSE(scene.preview->gameObject()->activeSelf());
  turning = false;
  view->OnPointerClick(tap);
  EXPECT_TRUE(scene.preview->gameObject()->activeSelf());
  EXPECT_EQ(scene.preview->img->texture(), texture);
  EXPECT_EQ(hikaya::BookPagePreview::Instance(), scene.preview);
  scene.preview->OnPointerClick(tap);
  EXPECT_FALSE(scene.preview->gameObject()->activeSelf());
  EXPECT_EQ(scene.preview->img->texture(), texture);  // keeps the last texture it showed
}

// Through the event system: a press and release on the page with the pointer moved in
// between. A page view handles no drag, so the event system delivers the click however far
// the pointer went; a finger that swiped across the page must not open the preview.
TEST_F(BookPageTest, OnlyAPressReleasedWithinTheDragThresholdOpensThePreview) {
  struct Case {
    int threshold;  // the event system's pixelDragThreshold
    float moved;    // pixels between press and release
    bool opens;
  };
  const Case cases[] = {
      {10, 0, true},     // a tap
      {10, 6, true},     // a finger that wobbles a little
      {10, 10, false},   // as far as the threshold: a drag for every other handler
      {10, 300, false},  // a swipe that starts and ends on this page
      {30, 20, true},    // the scene's threshold decides
      {30, 30, false},
  };
  auto* events = engine::SceneObject::Create("EventSystem")->AddComponent<engine::EventSystem>();
  scene.label->setRaycastTarget(false);  // the page label lies over the whole canvas
  BookPage* view = Clone();
  view->setup(engine::Object::Create<engine::Texture>(2, 2), false, 3, 24);
  // The fixture's sheet edges fill the page; in the scenes they are thin strips that take
  // no hits.
  std::vector<engine::Graphic*> graphics;
  view->gameObject()->GetComponentsInChildren<engine::Graphic>(graphics, true);
  for (engine::Graphic* g : graphics) g->setRaycastTarget(g == view->img.get());
  Step();  // layout, for the hit test
  const glm::vec2 press{200, 400};  // on the left page's image, origin bottom left
  ASSERT_EQ(engine::EventSystem::RaycastTopmost(press).gameObject.get(), view->img->gameObject());
  for (const Case& k : cases) {
    SCOPED_TRACE("threshold " + std::to_string(k.threshold) + ", moved " + std::to_string(k.moved));
    scene.preview->gameObject()->SetActive(false);
    events->pixelDragThreshold = k.threshold;
    const glm::vec2 release = press + glm::vec2(k.moved, 0);
    events->ProcessPointers({engine::PointerSample{-1, press, true}});
    events->ProcessPointers({engine::PointerSample{-1, (press + release) / 2.0f, true}});
    events->ProcessPointers({engine::PointerSample{-1, release, true}});
    events->ProcessPointers({engine::PointerSample{-1, release, false}});
    EXPECT_EQ(scene.preview->gameObject()->activeSelf(), k.opens);
  }
}

TEST_F(BookPageTest, TheLastPreviewCreatedIsTheInstanceUntilItIsDestroyed) {
  auto* second = reader_test::Fill("SecondPreview", scene.canvasObject->transform());
  second->SetActive(false);
  auto* preview = second->AddComponent<hikaya::BookPagePreview>();
  EXPECT_EQ(hikaya::BookPagePreview::Instance(), preview);
  engine::Object::DestroyImmediate(second);
  EXPECT_EQ(hikaya::BookPagePreview::Instance(), nullptr);
}

}  // namespace
