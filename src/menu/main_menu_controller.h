#pragma once
// The main menu component. Besides the menu's page flow it holds three small pieces of
// state that the reader and the shelf read: the singleton, the selected category and the
// input lock.
//
//   if (auto* menu = hikaya::MainMenuController::Instance(); menu && menu->LockInput()) return;
//
// The input lock is a full-screen blocker object: while it is active, touches do not reach
// the interface below it, and the book flipper also ignores its swipes and page buttons
// (every menu constructed installs BookFlipper::InputLocked to ask it).

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/scene_object.h"

namespace hikaya {

class MainMenuController : public engine::Behaviour {
 public:
  // Every menu stores itself here when it is constructed (the last one constructed wins),
  // so the singleton exists before the menu is enabled. Null before any menu exists and
  // once the last one constructed is destroyed.
  MainMenuController();
  static MainMenuController* Instance();

  // Scene-set ---------------------------------------------------------------------------
  engine::Ref<engine::SceneObject> inputLocker;  // full-screen blocker; active = input locked

  // Set by the category buttons -------------------------------------------------------------
  int categoryId = 0;           // matched against BookItem::seriesIndex
  std::string categoryTextKey;  // localization key of the category's name

  // Input lock ---------------------------------------------------------------------------
  // The blocker's own active flag (not its state in the hierarchy); false without a blocker.
  bool LockInput() const;
  // A change activates or deactivates the blocker and moves it to the last sibling place,
  // so it is drawn over its siblings and catches every touch. Setting the present value
  // does nothing at all: the menu sets the lock every frame, and re-ordering then would
  // fight every other sibling that asks to be drawn last.
  void setLockInput(bool locked);

 private:
  bool warnedNoLocker_ = false;  // the missing blocker is reported once, not every frame
};

}  // namespace hikaya
