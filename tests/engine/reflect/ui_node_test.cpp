// A "RectTransform" entry replaces an object's node, in data files and in clones.

#include <gtest/gtest.h>

#include "engine/reflect/clone.h"
#include "engine/reflect/data_file.h"
#include "engine/ui/rect_transform.h"
#include "tests/engine/reflect/data_test.h"
#include "tests/engine/reflect/gadgets.h"

namespace reflect_test {
namespace {

class UiNodeTest : public DataTest {};

TEST_F(UiNodeTest, RectTransformEntriesReplaceTheNodeAndSurviveCopiesAndRoundTrips) {
  std::string error;
  // The gadget's node field refers to the id "rt", so the reference must resolve to the
  // replacement node and not to the one the object had before. The child has a RectTransform entry
  // too, so the replacement is also tested below the root.
  auto roots = engine::DataFile::LoadObjects(R"({"objects": [ {"name": "Canvas", "components": [
      {"kind": "RectTransform", "id": "rt", "fields": {"sizeDelta": [800, 600], "anchoredPosition": [5, 7]}},
      {"kind": "Gadget", "fields": {"node": {"ref": "rt"}}} ],
      "children": [ {"name": "Panel", "components": [ {"kind": "RectTransform", "fields": {"anchorMin": [0.5, 0.5]}} ]} ]
    } ]})",
                                             "ui.json", nullptr, &error);
  ASSERT_EQ(roots.size(), 1u) << error;
  // The cast succeeds only if the object's own transform is now a RectTransform.
  auto* node = dynamic_cast<engine::RectTransform*>(roots[0]->transform());
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->sizeDelta(), glm::vec2(800, 600));
  EXPECT_EQ(node->anchoredPosition(), glm::vec2(5, 7));
  EXPECT_EQ(roots[0]->GetComponent<Gadget>()->node.get(), node);

  engine::SceneObject* copy = engine::Instantiate(roots[0]);
  auto* copyNode = dynamic_cast<engine::RectTransform*>(copy->transform());
  ASSERT_NE(copyNode, nullptr);
  EXPECT_EQ(copyNode->sizeDelta(), glm::vec2(800, 600));
  EXPECT_EQ(copyNode->anchoredPosition(), glm::vec2(5, 7));
  // A reference inside the copied tree must point at the copy's node; keeping the original's would
  // tie the two trees together.
  EXPECT_EQ(copy->GetComponent<Gadget>()->node.get(), copyNode);
  auto* copyPanel = dynamic_cast<engine::RectTransform*>(copy->transform()->GetChild(0));
  ASSERT_NE(copyPanel, nullptr);
  EXPECT_EQ(copyPanel->anchorMin(), glm::vec2(0.5f, 0.5f));

  // Comparing the text of two writes covers the whole tree without listing its fields. It needs
  // ids and order to come out the same after a reload.
  const std::string written = engine::DataFile::WriteScene({roots[0]});
  auto again = engine::DataFile::LoadObjects(written, "written.json", nullptr, &error);
  ASSERT_EQ(again.size(), 1u) << error;
  EXPECT_EQ(engine::DataFile::WriteScene({again[0]}), written);
}

}  // namespace
}  // namespace reflect_test
