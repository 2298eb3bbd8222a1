#pragma once
// A reader scene built in code, page images written into a scratch resource folder, and a
// way to read back what a content holder shows. Header-only: the reader tests and the
// reader benchmark share it.

#include <filesystem>
#include <fstream>
#include <glm/glm.hpp>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "engine/render/texture.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/mask.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "src/books/book_item.h"
#include "src/reader/book_controller.h"
#include "src/reader/book_page.h"

namespace reader_test {

inline engine::RectTransform* Rt(engine::SceneObject* o) {
  return dynamic_cast<engine::RectTransform*>(o->transform());
}
inline engine::RectTransform* Rt(engine::Transform* t) { return dynamic_cast<engine::RectTransform*>(t); }

// A UI object placed by anchors, pivot, position and size.
inline engine::SceneObject* MakeUI(const std::string& name, engine::Transform* parent, glm::vec2 anchorMin,
                                   glm::vec2 anchorMax, glm::vec2 pivot, glm::vec2 position, glm::vec2 size) {
  auto* o = engine::SceneObject::CreateUI(name, parent);
  auto* rt = Rt(o);
  rt->setAnchorMin(anchorMin);
  rt->setAnchorMax(anchorMax);
  rt->setPivot(pivot);
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(position);
  return o;
}
// Filling its parent.
inline engine::SceneObject* Fill(const std::string& name, engine::Transform* parent) {
  return MakeUI(name, parent, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
}

inline hikaya::BookItem MakeBook(hikaya::Languages language, int pagesCount,
                                 const std::string& folder = "Test") {
  hikaya::BookItem item;
  item.Name = folder + (language == hikaya::Languages::Arabic ? " (ar)" : " (en)");
  item.pagesCount = pagesCount;
  item.seriesIndex = 1;
  item.ResourceName = folder;
  item.Language = language;
  return item;
}

// Writes the page images of `book` below `resourceRoot` (pages in `missing` are left out).
// Each page is a w × h picture whose bottom row is red and the rest a grey that encodes
// the page index, so decoding orientation and identity can both be checked.
inline void WritePages(const std::string& resourceRoot, const hikaya::BookItem& book, int w, int h,
                       const std::set<int>& missing = {}) {
  for (int i = 0; i < book.pagesCount; ++i) {
    if (missing.count(i)) continue;
    const std::filesystem::path file = std::filesystem::path(resourceRoot) / (book.PagePath(i) + ".png");
    std::filesystem::create_directories(file.parent_path());
    auto* texture = engine::Object::Create<engine::Texture>(w, h, engine::TextureFormat::RGBA32, false);
    std::vector<engine::Color32> pixels(size_t(w) * size_t(h),
                                        engine::Color32{uint8_t(i), uint8_t(i), uint8_t(i), 255});
    for (int x = 0; x < w; ++x) pixels[size_t(x)] = {255, 0, 0, 255};
    texture->SetPixels32(pixels);
    const std::vector<uint8_t> png = texture->EncodeToPNG();
    engine::Object::DestroyImmediate(texture);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  }
}

struct Side {
  engine::RectTransform* root;
  engine::RectTransform* transform;
  engine::RectTransform* hotSpot;
  engine::RectTransform* nextRoot;
  engine::RectTransform* pageNext;
  engine::RectTransform* shadow;
};

struct BookScene {
  engine::SceneObject* canvasObject = nullptr;
  engine::Canvas* canvas = nullptr;
  engine::RectTransform* panel = nullptr;
  engine::SceneObject* readerObject = nullptr;  // inactive until Open
  hikaya::BookController* book = nullptr;
  hikaya::BookPagePreview* preview = nullptr;
  hikaya::BookPage* pagePrefab = nullptr;
  engine::RectTransform* firstCover = nullptr;
  engine::RectTransform* lastCover = nullptr;
  engine::Text* label = nullptr;
  Side left{}, right{};

  // Hands the book over and shows the reader; the controller lays out one frame later.
  void Open(const hikaya::BookItem& item, int storedPage) {
    book->book = item;
    book->setCurrentPage(storedPage);
    readerObject->SetActive(true);
  }
};

inline constexpr int kSheets = 6;

// A landscape book of two 500 × 600 pages centred on a screen-space canvas.
inline BookScene BuildBookScene(glm::vec2 panelSize = {1000, 600}) {
  BookScene s;
  s.canvasObject = engine::SceneObject::CreateUI("Canvas");
  s.canvas = s.canvasObject->AddComponent<engine::Canvas>();
  s.canvas->UpdateRect();
  engine::Transform* canvasNode = s.canvasObject->transform();

  auto* panelObject =
      MakeUI("BookPanel", canvasNode, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, panelSize);
  s.panel = Rt(panelObject);
  const glm::vec2 pageSize{panelSize.x / 2, panelSize.y};

  auto makeSide = [&](const std::string& tag, bool isRight) {
    Side side{};
    auto* next = MakeUI(tag + "Next", s.panel, {isRight ? 0.5f : 0.0f, 0}, {isRight ? 0.5f : 0.0f, 0}, {0, 0},
                        {0, 0}, pageSize);
    next->AddComponent<engine::Image>();
    side.pageNext = Rt(next);
    side.nextRoot = Rt(Fill(tag + "NextRoot", side.pageNext));
    auto* face = MakeUI(tag, s.panel, {0, 0}, {0, 0}, {0, 0}, {0, 0}, pageSize);
    face->AddComponent<engine::Image>();
    side.transform = Rt(face);
    side.root = Rt(Fill(tag + "Root", side.transform));
    face->SetActive(false);
    auto* shadow = MakeUI(tag + "Shadow", s.panel, {0, 0}, {0, 0}, {0.5f, 0.2f}, {0, 0}, {50, 50});
    shadow->AddComponent<engine::Image>()->setRaycastTarget(false);
    shadow->SetActive(false);
    side.shadow = Rt(shadow);
    const float x = isRight ? 1.0f : 0.0f;
    auto* hot = MakeUI(tag + "HotSpot", s.panel, {x, 0}, {x, 0}, {x, 0}, {0, 0}, {100, 100});
    hot->AddComponent<engine::Image>()->setColor({1, 1, 1, 0});
    side.hotSpot = Rt(hot);
    return side;
  };
  s.left = makeSide("Left", false);
  s.right = makeSide("Right", true);
  for (const char* name : {"ClippingPlane", "NextPageClip"}) {
    auto* mask = MakeUI(name, s.panel, {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 100});
    mask->AddComponent<engine::Image>();
    mask->AddComponent<engine::Mask>()->setShowMaskGraphic(false);
  }

  // Covers and the page view template wait inactive beside the book.
  auto* first = Fill("FirstCover", canvasNode);
  first->AddComponent<engine::Image>();
  first->SetActive(false);
  s.firstCover = Rt(first);
  auto* last = Fill("LastCover", canvasNode);
  last->AddComponent<engine::Image>();
  last->SetActive(false);
  s.lastCover = Rt(last);

  auto* previewObject = Fill("Preview", canvasNode);
  s.preview = previewObject->AddComponent<hikaya::BookPagePreview>();
  s.preview->img = Fill("PreviewImage", previewObject->transform())->AddComponent<engine::RawImage>();
  previewObject->SetActive(false);

  auto* view = Fill("PageView", canvasNode);
  view->SetActive(false);
  s.pagePrefab = view->AddComponent<hikaya::BookPage>();
  auto* area = MakeUI("ImageArea", view->transform(), {0, 0}, {0.9f, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0});
  s.pagePrefab->img = Fill("Image", area->transform())->AddComponent<engine::RawImage>();
  s.pagePrefab->leftImage = Fill("LeftDecoration", view->transform());
  s.pagePrefab->rightImage = Fill("RightDecoration", view->transform());
  s.pagePrefab->bookPagePreview = s.preview;
  auto* sheetsObject = Fill("Sheets", view->transform());
  auto* sheets = sheetsObject->AddComponent<hikaya::BookSheets>();
  for (int i = 0; i < kSheets; ++i) sheets->pagecolors.push_back({float(i) / 10, 0, 0, 1});
  for (const char* name : {"LeftSheets", "RightSheets"}) {
    auto* container = Fill(name, sheetsObject->transform());
    for (int i = 0; i < kSheets; ++i)
      Fill("Sheet" + std::to_string(i), container->transform())->AddComponent<engine::Image>();
    (std::string(name) == "LeftSheets" ? sheets->leftSheets : sheets->rightSheets) = Rt(container);
  }
  s.pagePrefab->bookSheets = sheets;

  s.label = Fill("PageLabel", canvasNode)->AddComponent<engine::Text>();

  s.readerObject = Fill("Reader", canvasNode);
  s.readerObject->SetActive(false);
  s.book = s.readerObject->AddComponent<hikaya::BookController>();
  auto& b = *s.book;
  b.canvas = s.canvas;
  b.BookPanel = s.panel;
  b.firstCoverPage = s.firstCover;
  b.lastCoverPage = s.lastCover;
  b.bookPagePrefab = s.pagePrefab;
  b.page = s.label;
  auto fillSide = [](hikaya::PageElements& e, const Side& side) {
    e.root = side.root;
    e.transform = side.transform;
    e.HotSpot = side.hotSpot;
    e.nextRoot = side.nextRoot;
    e.PageNext = side.pageNext;
    e.Shadow = side.shadow;
  };
  fillSide(b._LeftPage, s.left);
  fillSide(b._RightPage, s.right);
  b.ClippingPlane = s.panel->Find("ClippingPlane")->gameObject()->GetComponent<engine::Image>();
  b.NextPageClip = s.panel->Find("NextPageClip")->gameObject()->GetComponent<engine::Image>();
  return s;
}

// What a content holder shows: "p<index>" for a page view with its image, "blank" for a page
// view without one, the object's name for anything else (the cover clones), "" when empty,
// and "x<n>" when it holds n > 1 objects (a holder must never keep old content).
inline std::string Shows(const engine::RectTransform* holder) {
  if (!holder || holder->childCount() == 0) return "";
  if (holder->childCount() > 1) return "x" + std::to_string(holder->childCount());
  engine::SceneObject* child = holder->GetChild(0)->gameObject();
  if (auto* view = child->GetComponent<hikaya::BookPage>()) {
    engine::Texture* texture = view->img ? view->img->texture() : nullptr;
    if (!texture) return "blank";
    const std::string& name = texture->name();
    const auto at = name.rfind('_');
    return "p" + std::to_string(std::stoi(name.substr(at + 1)));
  }
  return child->name();
}

}  // namespace reader_test
