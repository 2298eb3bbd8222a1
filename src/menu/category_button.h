#pragma once
// CategoryButton: a button of the category page that names a category. A tap selects the
// category in the main menu and moves on to its shelf.

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace hikaya {

class UITextLocalizer;

class CategoryButton : public engine::Behaviour {
 public:
  int categoryId = 0;                          // matched against BookItem::seriesIndex
  engine::Ref<UITextLocalizer> categoryLabel;  // its key is the category's name key

  // The tap, wired to the button's click in the scene.
  void OnClick();
  // The name key of a category, from the category buttons of the loaded scenes; empty
  // when no button names it.
  static std::string KeyOf(int categoryId);
};

}  // namespace hikaya
