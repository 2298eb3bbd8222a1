// UTILES tests and reordering for Arabic texts.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/scene_object.h"
#include "src/util/utiles.h"

namespace hikaya {
namespace {

// These four letters sit on both sides of the two range limits, so a limit that is off by one in
// either direction changes a result below.
const std::string kAlef = "\xD8\xA7";          // U+0627, first of the range
const std::string kAlefMaksura = "\xD9\x89";   // U+0649, last of the range
const std::string kHamza = "\xD8\xA1";         // U+0621, below the range
const std::string kYeh = "\xD9\x8A";           // U+064A, above the range
const std::string kNoBreakSpace = "\xC2\xA0";  // U+00A0
const std::string kIdeographicSpace = "\xE3\x80\x80";

// A text is localizable when it has a Latin letter and no Arabic one. "Play " plus an alef is
// therefore Arabic only, while digits and punctuation alone are neither.
TEST(UTILES, ArabicLettersAreTheAlefToAlefMaksuraRange) {
  struct Case {
    std::string text;
    bool arabic, localizable;
  } cases[] = {
      {"", false, false},
      {"Play", false, true},
      {"PLAY", false, true},
      {"123 !?", false, false},
      {kAlef, true, false},
      {kAlefMaksura, true, false},
      {"Play " + kAlef, true, false},
      {kHamza + kYeh, false, false},  // just outside the range, and no Latin letter
      {kYeh + "x", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UTILES::IsArabic(c.text), c.arabic) << c.text;
    EXPECT_EQ(UTILES::IsLocalizable(c.text), c.localizable) << c.text;
  }
}

// Trimming also covers Unicode spaces. Without it, the no-break space would stay attached to "a"
// and the ideographic one to "b", and both would end up inside the flipped text.
TEST(UTILES, FlipWordsReversesSpaceSeparatedPiecesAfterTrimming) {
  struct Case {
    std::string text, flipped;
  } cases[] = {
      {"one two three", "three two one"},
      {"  one two \t\n", "two one"},
      {"one  two", "two  one"},  // the empty piece between two spaces stays
      {"single", "single"},
      {"", ""},
      {" \t ", ""},
      {kNoBreakSpace + "a b" + kIdeographicSpace, "b a"},
      {kAlef + " " + kYeh, kYeh + " " + kAlef},
  };
  for (const Case& c : cases) EXPECT_EQ(UTILES::FlipWords(c.text), c.flipped) << '"' << c.text << '"';
}

TEST(UTILES, TextComponentIsTheFirstTextOnActiveObjectsBelowTheButton) {
  // There is no fixture here, so the test starts and stops the engine itself. Its checks are
  // EXPECT rather than ASSERT, which would return early and skip Shutdown.
  engine::Engine::Init();
  engine::SceneObject* button = engine::SceneObject::CreateUI("Button");
  engine::SceneObject* hidden = engine::SceneObject::CreateUI("Hidden", button->transform());
  hidden->AddComponent<engine::Text>();
  // The hidden object comes first and has a Text too, so a search that ignored the active state
  // would return the wrong component.
  hidden->SetActive(false);
  engine::SceneObject* label = engine::SceneObject::CreateUI("Label", button->transform());
  auto* text = label->AddComponent<engine::Text>();
  EXPECT_EQ(UTILES::TextComponent(button), text);
  EXPECT_EQ(UTILES::TextComponent(button->transform()), text);
  label->SetActive(false);
  EXPECT_EQ(UTILES::TextComponent(button), nullptr);
  // The cast selects the overload, as a bare nullptr would fit both the object and the transform
  // version.
  EXPECT_EQ(UTILES::TextComponent(static_cast<engine::SceneObject*>(nullptr)), nullptr);
  engine::Engine::Shutdown();
}

}  // namespace
}  // namespace hikaya
