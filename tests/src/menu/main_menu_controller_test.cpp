/*
 * Drives the menu's input lock on a small canvas and watches the blocker object that carries it:
 * its active flag is the lock, and its sibling place decides what it covers. The lock is set
 * through the menu and by name through the registry, and read through the menu and through the
 * callable that BookFlipper holds. That callable follows the current menu, so the tests also pin
 * down when the instance changes and when it becomes null.
 */
#include "src/menu/main_menu_controller.h"

#include <gtest/gtest.h>

#include "engine/core/transform.h"
#include "engine/platform/log.h"
#include "engine/reflect/registry.h"
#include "src/reader/book_flipper.h"
#include "tests/support/engine_test.h"

namespace hikaya {
namespace {

// A menu with its blocker between two other screens, blocker first so that a move to the
// last place shows.
class MainMenuControllerTest : public testing_support::EngineTest {
 protected:
  // The blocker is created first and switched off, so each test starts unlocked with the blocker
  // at place 0.
  void SetUp() override {
    EngineTest::SetUp();
    root = engine::SceneObject::Create("Canvas");
    locker = engine::SceneObject::Create("InputLocker", root->transform());
    engine::SceneObject::Create("Shelf", root->transform());
    engine::SceneObject::Create("Reader", root->transform());
    locker->SetActive(false);
    menu = root->AddComponent<MainMenuController>();
    menu->inputLocker = locker;
  }
  int LockerPlace() const { return locker->transform()->GetSiblingIndex(); }

  engine::SceneObject* root = nullptr;
  engine::SceneObject* locker = nullptr;
  MainMenuController* menu = nullptr;
};

// Destroying the newer menu leaves no instance at all; the older one is still alive but does not
// take over.
TEST_F(MainMenuControllerTest, TheLastMenuConstructedIsTheInstanceUntilItIsDestroyed) {
  EXPECT_EQ(MainMenuController::Instance(), menu);
  auto* second = engine::SceneObject::Create("Other")->AddComponent<MainMenuController>();
  EXPECT_EQ(MainMenuController::Instance(), second);
  engine::Object::DestroyImmediate(second->gameObject());
  EXPECT_EQ(MainMenuController::Instance(), nullptr);
}

// Locking gives Shelf, Reader, blocker. Moving Shelf last then puts the blocker at 1, where the
// repeated lock leaves it; unlocking is a real change and moves it to 2 again.
TEST_F(MainMenuControllerTest, LockingActivatesTheBlockerAndDrawsItLastOnce) {
  EXPECT_FALSE(menu->LockInput());
  menu->setLockInput(true);
  EXPECT_TRUE(menu->LockInput());
  EXPECT_TRUE(locker->activeSelf());
  EXPECT_EQ(LockerPlace(), 2);

  // A second lock while another screen was moved on top leaves the order alone.
  root->transform()->GetChild(0)->SetAsLastSibling();
  menu->setLockInput(true);
  EXPECT_EQ(LockerPlace(), 1);

  menu->setLockInput(false);
  EXPECT_FALSE(menu->LockInput());
  EXPECT_FALSE(locker->activeSelf());
  EXPECT_EQ(LockerPlace(), 2);
}

TEST_F(MainMenuControllerTest, UnlockingWhenUnlockedChangesNothing) {
  menu->setLockInput(false);
  EXPECT_FALSE(locker->activeSelf());
  EXPECT_EQ(LockerPlace(), 0);
}

// With the root inactive the blocker is inactive in the hierarchy, yet its own flag still counts
// as locked.
TEST_F(MainMenuControllerTest, TheLockIsTheBlockersOwnFlagNotItsStateInTheHierarchy) {
  locker->SetActive(true);
  root->SetActive(false);
  EXPECT_TRUE(menu->LockInput());
}

// The whole warning list is compared, so a second warning from the second attempt would fail.
TEST_F(MainMenuControllerTest, WithoutABlockerInputIsNeverLockedAndThatIsReportedOnce) {
  engine::LogCapture log;
  menu->inputLocker = nullptr;
  menu->setLockInput(true);
  menu->setLockInput(true);
  EXPECT_FALSE(menu->LockInput());
  EXPECT_EQ(log.messages(engine::LogLevel::Warning),
            std::vector<std::string>{"MainMenuController: no input locker set; input cannot be locked"});
}

// Destroying the root takes the menu and blocker with it, so neither pointer may be used after
// that.
TEST_F(MainMenuControllerTest, TheBookFlipperSeesTheLockOfTheCurrentMenu) {
  auto& locked = BookFlipper::InputLocked();
  ASSERT_TRUE(locked);
  EXPECT_FALSE(locked());
  menu->setLockInput(true);
  EXPECT_TRUE(locked());
  engine::Object::DestroyImmediate(root);
  EXPECT_FALSE(locked()) << "no menu, no lock";
}

// An active blocker shows that setting by name has the setter's effect and does not merely store a
// value.
TEST_F(MainMenuControllerTest, TheLockCanBeSetByNameFromData) {
  ASSERT_TRUE(engine::Registry::Set(menu, "LockInput", engine::Value(true)));
  EXPECT_TRUE(locker->activeSelf());
  EXPECT_NE(engine::Registry::Find("MainMenuController")->FindField("categoryTextKey"), nullptr);
}

}  // namespace
}  // namespace hikaya
