/*
 * A tap stores the category's number and name key in the main menu before asking for the shelf;
 * while input is locked it is dropped before anything is written. The reverse lookup finds the key
 * when no tap chose the category, as for a book opened at start.
 */
#include "src/menu/category_button.h"

#include "engine/core/engine.h"
#include "engine/reflect/registry.h"
#include "src/localization/ui_text_localizer.h"
#include "src/menu/main_menu_controller.h"

namespace hikaya {

void CategoryButton::OnClick() {
  MainMenuController* menu = MainMenuController::Instance();
  if (!menu || menu->LockInput()) return;
  menu->categoryId = categoryId;
  if (UITextLocalizer* label = categoryLabel.get()) menu->categoryTextKey = label->key();
  menu->ShowSubBooks();
}

std::string CategoryButton::KeyOf(int categoryId) {
  for (CategoryButton* button : engine::Engine::Get().FindObjectsOfType<CategoryButton>(true)) {
    if (button->categoryId != categoryId) continue;
    UITextLocalizer* label = button->categoryLabel.get();
    // A matching button without a label does not end the search: a later one with the same number
    // may still give the key.
    if (!label) continue;
    // A label never shown yet has not taken its key from its text: the scene's text is it.
    if (!label->key().empty()) return label->key();
    if (engine::Text* text = label->text()) return text->text();
  }
  return {};
}

HIKAYA_REFLECT(CategoryButton, engine::Behaviour) {
  kind.field("categoryId", &CategoryButton::categoryId)
      .field("categoryLabel", &CategoryButton::categoryLabel)
      .method("OnClick", &CategoryButton::OnClick);
}

}  // namespace hikaya
