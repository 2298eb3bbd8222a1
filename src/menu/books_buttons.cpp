/*
 * Fills the shelf with buttons for the books of the current language and category, starting after
 * the first startIndex_ of them and adding one at a time. Enabling the shelf, a language change
 * and an arrow press that moves the start all lead to CreateBtns, which stops the walk in progress
 * and starts iCreateBtns afresh. The arrows swap roles with the language, so btnLeft_ and
 * btnRight_ mean previous and next, not screen sides. The count behind the arrows and the walk
 * itself both use Matches, which keeps them in agreement.
 */
#include "src/menu/books_buttons.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "engine/tween/tween_scale.h"
#include "engine/ui/grid_layout_group.h"
#include "engine/ui/scroll_rect.h"
#include "src/app/app_controller.h"
#include "src/books/books_collection.h"
#include "src/localization/font_localizer.h"
#include "src/localization/ui_text_localizer.h"
#include "src/menu/book_button.h"
#include "src/menu/main_menu_controller.h"
#include "src/reader/book_controller.h"
#include "src/util/utiles.h"

namespace hikaya {


void BooksButtons::ShowText(engine::Text* text, const std::string& value) {
  if (!text) return;
  text->setText(value);
  if (FontLocalizer* fonts = FontLocalizer::Instance()) {
    Languages script = UTILES::IsArabic(value) ? Languages::Arabic : Languages::English;
    if (engine::Font* font = fonts->LocalizedFont(script, text->font())) text->setFont(font);
  }
}

void BooksButtons::Awake() {
  // Rebuilds follow the language for the life of the shelf, shown or not: a hidden shelf
  // only re-wires its arrows.
  languageListener_.Listen(this, &BooksButtons::onLanguageChanged);
  if (engine::RectTransform* reader = bookRoot.get()) reader->gameObject()->SetActive(false);
  btnLeft_ = defaultBtnLeft;
  btnRight_ = defaultBtnRight;
}

void BooksButtons::OnEnable() {
  // The covers of the shelf shown before are released before this one loads its own.
  engine::Engine::Get().UnloadUnusedAssets();
  if (UITextLocalizer* label = categoryLabel.get())
    if (MainMenuController* menu = MainMenuController::Instance()) label->setKey(menu->categoryTextKey);
  // Set directly, not through setStartIndex, which could start a build of its own;
  // onLanguageChanged below starts the one that is needed.
  startIndex_ = 0;
  if (engine::RectTransform* container = root.get())
    if (auto* scroll = container->gameObject()->GetComponentInParent<engine::ScrollRect>()) scroll->ResetPosition();
  onLanguageChanged();
}

bool BooksButtons::Arabic() const {
  Localization* table = Localization::Instance();
  return table && table->CurrentLanguage() == Languages::Arabic;
}

// Without a menu the category is 0 and without a table the language is English, so the test still
// has an answer while those objects are absent.
bool BooksButtons::Matches(const BookItem& book) const {
  MainMenuController* menu = MainMenuController::Instance();
  int category = menu ? menu->categoryId : 0;
  Localization* table = Localization::Instance();
  Languages language = table ? table->CurrentLanguage() : Languages::English;
  return book.Language == language && book.seriesIndex == category;
}

int BooksButtons::elementsCount() const {
  BooksCollection* catalogue = BooksCollection::Instance();
  if (!catalogue) return 0;
  return int(std::count_if(catalogue->books.begin(), catalogue->books.end(),
                           [this](const BookItem& book) { return Matches(book); }));
}

void BooksButtons::setStartIndex(int value) {
  if (value == startIndex_) return;
  startIndex_ = value;
  CreateBtns();
}

void BooksButtons::CreateBtns() {
  // An inactive shelf starts no walk; OnEnable builds it when it is shown.
  if (!gameObject()->activeInHierarchy()) return;
  // Two walks at once would both add buttons to the same container, so the old one is stopped
  // first.
  if (creatingBtns) StopRoutine(creatingBtns);
  creatingBtns = StartRoutine(iCreateBtns());
}

void BooksButtons::onLanguageChanged() {
  CreateBtns();
  bool arabic = Arabic();
  btnLeft_ = arabic ? defaultBtnRight : defaultBtnLeft;
  btnRight_ = arabic ? defaultBtnLeft : defaultBtnRight;
  engine::Ref<BooksButtons> self(this);
  // Both buttons are cleared first, since this runs again on each enable and language change: an
  // old listener left on a button would shift twice, or shift both ways after a swap.
  for (engine::Button* button : {defaultBtnLeft.get(), defaultBtnRight.get()})
    if (button) button->onClick().RemoveAllListeners();
  if (engine::Button* previous = btnLeft_.get())
    previous->onClick().AddListener([self] {
      if (BooksButtons* shelf = self.get()) shelf->shiftIndex(-1);
    }, this);
  if (engine::Button* next = btnRight_.get())
    next->onClick().AddListener([self] {
      if (BooksButtons* shelf = self.get()) shelf->shiftIndex(+1);
    }, this);
  if (engine::RectTransform* container = root.get())
    if (auto* grid = container->gameObject()->GetComponent<engine::GridLayoutGroup>())
      grid->setStartCorner(arabic ? engine::GridLayoutGroup::Corner::UpperRight : engine::GridLayoutGroup::Corner::UpperLeft);
  UpdateArrows();
}

void BooksButtons::UpdateArrows() {
  // With 6 books and four columns, for instance, next shows while startIndex_ is below 2 and
  // previous once it is above 0; in portrait both are hidden.
  int count = elementsCount();
  bool portrait = AppController::Portrait();
  if (engine::Button* next = btnRight_.get()) next->gameObject()->SetActive(!portrait && startIndex_ < count - kColumns);
  if (engine::Button* previous = btnLeft_.get()) previous->gameObject()->SetActive(!portrait && startIndex_ > 0);
}

void BooksButtons::shiftIndex(int shiftValue) {
  // The floor of 0 keeps the bounds of clamp in order, which it requires: 2 books in four columns
  // would otherwise give an upper bound of -2.
  int last = std::max(0, elementsCount() - kColumns);
  int value = std::clamp(startIndex_ + shiftValue, 0, last);
  if (value != startIndex_) {
    startIndex_ = value;
    CreateBtns();
  }
  UpdateArrows();
}

// Moves a row of fewer than four books toward the middle. With four columns, two books take slots
// 3 and 2, whose left edges 0.75 and 0.5 become 0.5 and 0.25, so the pair spans 0.25 to 0.75.
float BooksButtons::RowOffset(int count) {
  switch (count) {
    case 1:
      return -0.5f;  // not -0.375: a single book sits one slot in from the reading side
    case 2:
      return -0.25f;
    case 3:
      return -0.125f;
    default:
      return 0.0f;
  }
}

// Gives a slot its share of the parent's width, worked out for Arabic, where the first book stands
// rightmost. With four columns and no offset, slot 3 spans 0.75 to 1, mirrored to 0 to 0.25 for
// other languages; slot -1 spans -0.25 to 0, mirrored to 1 to 1.25, just past the far edge.
void BooksButtons::SlotAnchors(int slot, float rowOffset, bool arabic, glm::vec2& anchorMin, glm::vec2& anchorMax) {
  int column = slot % kColumns;  // C++'s remainder keeps the sign of the slot, as the walk expects
  anchorMin = glm::vec2(rowOffset + float(column) / kColumns, 0.0f);
  anchorMax = anchorMin + glm::vec2(1.0f / kColumns, 1.0f);
  if (!arabic) {
    // Mirrored left to right, as UTILES::FlipAnchorHorizontaly mirrors a rectangle.
    float minX = 1.0f - anchorMax.x;
    // Computed before anchorMin.x is overwritten, since it needs the old value.
    float maxX = 1.0f - anchorMin.x;
    anchorMin.x = minX;
    anchorMax.x = maxX;
  }
}

engine::Routine BooksButtons::iCreateBtns() {
  engine::Ref<engine::RectTransform> container = root;
  if (container) UTILES::ClearChildren(container.get());
  if (engine::SceneObject* note = emptyNote.get()) note->SetActive(false);
  co_await engine::NextFrame{};

  int freeSlots = kColumns;
  int counter = 0;
  const int count = elementsCount();
  const float rowOffset = RowOffset(count);
  const bool arabic = Arabic();
  MainMenuController* menu = MainMenuController::Instance();
  const int category = menu ? menu->categoryId : 0;
  if (engine::SceneObject* note = emptyNote.get()) note->SetActive(count == 0);

  // A copy: the catalogue may be reloaded while the walk waits between buttons.
  std::vector<BookItem> books;
  if (BooksCollection* catalogue = BooksCollection::Instance()) books = catalogue->books;
  for (const BookItem& book : books) {
    if (!Matches(book)) continue;
    ++counter;
    // Books before the start are counted but not built, so the numbers stay shelf positions: with
    // startIndex_ at 2 the first button is Book3 with bookIndex 3.
    if (counter <= startIndex_) continue;
    // Looked up again for every button, because either object may be gone after a wait.
    BookButton* model = buttonTemplate.get();
    engine::RectTransform* parent = container.get();
    if (!model || !parent) break;
    // The first button gets slot kColumns - 1; past the last column the slots turn negative.
    int slot = --freeSlots;
    BookButton* button = UTILES::Clone(model);
    if (!button) break;
    engine::SceneObject* go = button->gameObject();
    // Named by its number, so scripts and the scene dump tell the buttons apart.
    go->setName("Book" + std::to_string(counter));
    go->transform()->SetParent(parent, false);
    button->bookCtrl = bookCtrl;
    button->book = book;
    button->bookIndex = counter;
    if (engine::RawImage* cover = button->img.get()) cover->setTexture(book.getPage(0));
    ShowText(button->bookTitle1.get(), book.Name);
    if (engine::Text* series = button->textSeries.get()) {
      UITextLocalizer* label = categoryLabel.get();
      engine::Text* shown = label ? label->text() : nullptr;
      ShowText(series, shown ? shown->text() : std::string());
    }
    ShowText(button->bookNumber.get(), Localization::GetString("Book", "") + " " + std::to_string(counter));
    if (engine::Text* title = button->bookTitle1.get()) {
      bool white = category == 1;
      title->setColor(white ? engine::Color(1, 1, 1, 1) : engine::Color(0, 0, 0, 1));
      if (engine::Image* band = button->titleBand.get())
        band->setColor(white ? engine::Color(0.17f, 0.24f, 0.36f, 0.85f) : engine::Color(1, 0.98f, 0.92f, 0.85f));
    }
    // The book is assigned before activation because OnEnable runs ShowProgress, which looks up
    // the progress by book.Name.
    go->SetActive(true);
    if (auto* rect = go->GetComponent<engine::RectTransform>()) {
      glm::vec2 anchorMin, anchorMax;
      SlotAnchors(slot, rowOffset, arabic, anchorMin, anchorMax);
      rect->setAnchorMin(anchorMin);
      rect->setAnchorMax(anchorMax);
      rect->setAnchoredPosition(glm::vec2(0.0f));
      rect->setSizeDelta(glm::vec2(0.0f));
    }
    go->transform()->setLocalScale(glm::vec3(0.0f));
    if (auto* pop = engine::TweenScale::Begin(go, kPopInSeconds, glm::vec3(1.0f))) pop->animationCurve = animationCurve;
    co_await engine::WaitForSeconds{kButtonInterval};
  }
  // The walk is over, also after a break, so the next CreateBtns has no finished routine to stop.
  creatingBtns = {};
}

HIKAYA_REFLECT(BooksButtons, engine::Behaviour) {
  kind.field("bookCtrl", &BooksButtons::bookCtrl)
      .field("bookRoot", &BooksButtons::bookRoot)
      .field("root", &BooksButtons::root)
      .field("buttonTemplate", &BooksButtons::buttonTemplate)
      .field("defaultBtnLeft", &BooksButtons::defaultBtnLeft)
      .field("defaultBtnRight", &BooksButtons::defaultBtnRight)
      .field("categoryLabel", &BooksButtons::categoryLabel)
      .field("animationCurve", &BooksButtons::animationCurve)
      .field("canvas", &BooksButtons::canvas)
      .field("emptyNote", &BooksButtons::emptyNote)
      .property("StartIndex", &BooksButtons::StartIndex, &BooksButtons::setStartIndex)
      .method("shiftIndex", &BooksButtons::shiftIndex)
      .method("CreateBtns", &BooksButtons::CreateBtns)
      .method("onLanguageChanged", &BooksButtons::onLanguageChanged);
}

}  // namespace hikaya
