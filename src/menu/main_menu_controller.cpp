#include "src/menu/main_menu_controller.h"

#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "src/reader/book_flipper.h"

namespace hikaya {

namespace {
engine::Ref<MainMenuController>& InstanceSlot() {
  static engine::Ref<MainMenuController> instance;
  return instance;
}
}  // namespace

MainMenuController::MainMenuController() {
  InstanceSlot() = this;
  // The reader sits below the menu and cannot ask it directly; the menu tells the flipper
  // where the lock is.
  BookFlipper::InputLocked() = [] {
    MainMenuController* menu = MainMenuController::Instance();
    return menu && menu->LockInput();
  };
}

MainMenuController* MainMenuController::Instance() { return InstanceSlot().get(); }

bool MainMenuController::LockInput() const {
  engine::SceneObject* locker = inputLocker.get();
  return locker && locker->activeSelf();
}

void MainMenuController::setLockInput(bool locked) {
  engine::SceneObject* locker = inputLocker.get();
  if (!locker) {
    if (!warnedNoLocker_) {
      warnedNoLocker_ = true;
      engine::Debug::LogWarning("MainMenuController: no input locker set; input cannot be locked", this);
    }
    return;
  }
  if (locker->activeSelf() == locked) return;
  locker->SetActive(locked);
  locker->transform()->SetAsLastSibling();
}

HIKAYA_REFLECT(MainMenuController, engine::Behaviour) {
  kind.field("inputLocker", &MainMenuController::inputLocker)
      .field("categoryId", &MainMenuController::categoryId)
      .field("categoryTextKey", &MainMenuController::categoryTextKey)
      .property("LockInput", &MainMenuController::LockInput, &MainMenuController::setLockInput);
}

}  // namespace hikaya
