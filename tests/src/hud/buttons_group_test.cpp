// Button groups report clicks by position; tab groups keep one selected, unpressable tab.
#include "src/hud/buttons_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "src/hud/tab_buttons_group.h"
#include "tests/support/engine_test.h"

namespace hikaya {
namespace {

class Groups : public testing_support::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    engine::Canvas::SetScreenSize({800, 600});
    canvas = engine::SceneObject::CreateUI("Canvas");
    canvas->AddComponent<engine::Canvas>()->UpdateRect();
  }
  // Children of an inactive row, by pattern: 'b' a button, '-' a child without one.
  engine::SceneObject* Row(const std::string& pattern, std::vector<engine::Button*>& buttons) {
    auto* row = engine::SceneObject::CreateUI("Row", canvas->transform());
    row->SetActive(false);
    for (size_t i = 0; i < pattern.size(); ++i) {
      auto* child = engine::SceneObject::CreateUI("Child" + std::to_string(i), row->transform());
      if (pattern[i] == 'b') buttons.push_back(child->AddComponent<engine::Button>());
    }
    return row;
  }
  static std::vector<bool> Pressable(const std::vector<engine::Button*>& buttons) {
    std::vector<bool> out;
    for (auto* b : buttons) out.push_back(b->interactable());
    return out;
  }

  engine::SceneObject* canvas = nullptr;
};

TEST_F(Groups, ClicksAreReportedByPositionAmongTheButtonsOnly) {
  std::vector<engine::Button*> buttons;
  auto* row = Row("b-bb", buttons);
  auto* group = row->AddComponent<ButtonsGroup>();
  std::vector<int> clicks;
  group->OnItemClick.AddListener([&](int i) { clicks.push_back(i); });
  row->SetActive(true);
  Step();  // the listeners are attached on the first frame

  ASSERT_EQ(group->m_BtnChildren.size(), 3u);
  ASSERT_EQ(group->m_RectChildren.size(), 3u);
  EXPECT_EQ(group->m_BtnChildren[1].get(), buttons[1]);  // the child without a button takes no place
  EXPECT_EQ(group->m_RectChildren[1].get(), buttons[1]->transform());
  EXPECT_TRUE(group->ValidIndex(2));
  EXPECT_FALSE(group->ValidIndex(3));
  EXPECT_FALSE(group->ValidIndex(-1));

  buttons[2]->Press();
  buttons[0]->Press();
  buttons[1]->Press();
  EXPECT_EQ(clicks, (std::vector<int>{2, 0, 1}));

  // A button added later is collected but raises nothing.
  auto* late = engine::SceneObject::CreateUI("Late", row->transform())->AddComponent<engine::Button>();
  group->GetAllChildren();
  EXPECT_EQ(group->m_BtnChildren.size(), 4u);
  late->Press();
  EXPECT_EQ(clicks.size(), 3u);
  group->ClearLists();
  EXPECT_TRUE(group->m_BtnChildren.empty());
  EXPECT_TRUE(group->m_RectChildren.empty());
}

TEST_F(Groups, TheStartTabIsSelectedOnTheFirstFrameAndAnnouncedOnce) {
  std::vector<engine::Button*> tabs;
  auto* row = Row("b-b", tabs);
  auto* group = row->AddComponent<TabButtonsGroup>();
  group->StartIndex = 1;
  std::vector<int> changes;
  group->onIndexChanged.AddListener([&](int i) { changes.push_back(i); });
  row->SetActive(true);
  Step();
  EXPECT_EQ(group->Index(), 1);
  EXPECT_EQ(Pressable(tabs), (std::vector<bool>{true, false}));
  EXPECT_EQ(changes, (std::vector<int>{1}));

  // Clicks select; the selected tab cannot be pressed again.
  tabs[0]->Press();
  tabs[0]->Press();
  EXPECT_EQ(changes, (std::vector<int>{1, 0}));
  EXPECT_EQ(Pressable(tabs), (std::vector<bool>{false, true}));
}

TEST_F(Groups, WritingTheIndexAnnouncesOnlyChanges) {
  std::vector<engine::Button*> tabs;
  auto* row = Row("bb", tabs);
  auto* group = row->AddComponent<TabButtonsGroup>();
  std::vector<int> changes;
  group->onIndexChanged.AddListener([&](int i) { changes.push_back(i); });
  // Selected before the first frame: the start selection is not announced again.
  group->setIndex(0);
  row->SetActive(true);
  Step();
  EXPECT_EQ(changes, (std::vector<int>{0}));

  struct Case {
    int index;
    std::vector<int> changes;
    std::vector<bool> pressable;
  };
  const Case cases[] = {
      {0, {0}, {false, true}},        // the same index raises nothing
      {-1, {0, -1}, {true, true}},    // none selected
      {5, {0, -1, 5}, {true, true}},  // past the list: none shown selected
      {1, {0, -1, 5, 1}, {true, false}},
  };
  for (const Case& c : cases) {
    group->setIndex(c.index);
    EXPECT_EQ(changes, c.changes) << c.index;
    EXPECT_EQ(Pressable(tabs), c.pressable) << c.index;
  }
}

}  // namespace
}  // namespace hikaya
