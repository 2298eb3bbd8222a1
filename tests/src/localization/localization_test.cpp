// The localization table: lookups, stores, cleanup marks and the two-sided language change.
#include "src/localization/localization.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "engine/platform/log.h"
#include "src/util/utiles.h"
#include "tests/src/localization/localization_fixture.h"

namespace hikaya::testing {
namespace {

using Table_ = LocalizationTest;

TEST_F(Table_, LooksKeysUpPerLanguageAndShowsMissingKeysAsThemselves) {
  Localization* table = Table();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(Localization::Instance(), table);
  // Three authored items. The miss on "book" below makes four and the miss on "Moon" five, while
  // the empty key adds none.
  const size_t authored = table->Items.size();

  EXPECT_EQ(Localization::GetString("Book", "", Languages::English), "Book");
  EXPECT_EQ(Localization::GetString("Book", "", Languages::Arabic), "كتاب");
  EXPECT_EQ(Localization::GetString("book", "", Languages::English), "book");  // exact equality only

  // An empty key is nothing and leaves no trace.
  EXPECT_EQ(Localization::GetString("", "/Canvas/Empty", Languages::Arabic), "");
  // A missing key shows itself; one placeholder remembers who asked, however often.
  const size_t withCaseMiss = table->Items.size();
  EXPECT_EQ(withCaseMiss, authored + 1);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(Localization::GetString("Moon", "/Canvas/Title", Languages::Arabic), "Moon");
  ASSERT_EQ(table->Items.size(), authored + 2);
  // A reference into the vector, used only until the next lookup; a miss that appends an item
  // could move the storage under it.
  const LocalizationItem& placeholder = table->Items.back();
  EXPECT_EQ(placeholder.Key, "Moon");
  EXPECT_EQ(placeholder.Description, "/Canvas/Title");
  // The key fills three texts, one more than there are languages. Three texts equal to the key are
  // what NeedCleanup later recognizes as never translated.
  EXPECT_EQ(placeholder.Strings, (std::vector<std::string>{"Moon", "Moon", "Moon"}));

  // An item written without Arabic falls back to its English text, with a warning.
  engine::LogCapture log;
  EXPECT_EQ(Localization::GetString("Lonely", "", Languages::Arabic), "Only English");
  EXPECT_TRUE(log.contains("Localization: \"Lonely\" has no Arabic text"));
}

TEST_F(Table_, WithoutTheAssetEveryKeyShowsAsItself) {
  // Table() is not called here, so the scratch folder holds no Localization.json and the static
  // lookups have to cope with a null instance.
  EXPECT_EQ(Localization::Instance(), nullptr);
  EXPECT_EQ(Localization::GetString("Book", "/Canvas"), "Book");
  EXPECT_FALSE(Localization::PutString("Book", {"Book", "كتاب"}, ""));
}

TEST_F(Table_, PutStringAddsNewKeysAndReportsEachChangedText) {
  Localization* table = Table();
  ASSERT_NE(table, nullptr);
  engine::LogCapture log;

  EXPECT_TRUE(Localization::PutString("Moon", {"Moon", "قمر", "Moon"}, "/Canvas/Sky"));
  EXPECT_EQ(table->Items.back().Strings, (std::vector<std::string>{"Moon", "قمر", "Moon"}));
  EXPECT_EQ(table->Items.back().Description, "/Canvas/Sky");
  // Fewer than three texts: the missing ones repeat the key, as placeholders do.
  EXPECT_TRUE(Localization::PutString("Sun", {"Sun", "شمس"}, ""));
  EXPECT_EQ(table->Items.back().Strings, (std::vector<std::string>{"Sun", "شمس", "Sun"}));
  // Adding a key is silent, even when a text had to be filled in; only replacing an existing text
  // warns.
  EXPECT_TRUE(log.entries().empty());

  EXPECT_TRUE(Localization::PutString("Book", {"Book", "الكتاب"}, ""));
  // One warning for two texts: the English one is the same as before, so only the Arabic one is
  // reported, with its old and new value.
  EXPECT_EQ(log.messages(engine::LogLevel::Warning),
            (std::vector<std::string>{"Book - old:كتاب new:الكتاب"}));
  EXPECT_EQ(Localization::GetString("Book", "", Languages::Arabic), "الكتاب");
  // The same texts again, or none at all, change nothing.
  EXPECT_FALSE(Localization::PutString("Book", {"Book", "الكتاب"}, ""));
  EXPECT_FALSE(Localization::PutString("Book", {}, ""));
  // A text past the item's end extends it rather than writing outside it.
  EXPECT_TRUE(Localization::PutString("Lonely", {"Only English", "وحيد"}, ""));
  // The item had a single text, so index 1 did not exist before the call. Now that it does, the
  // lookup no longer falls back to English.
  EXPECT_EQ(Localization::GetString("Lonely", "", Languages::Arabic), "وحيد");

  engine::LogCapture errors;
  // Unlike "Book" above, this key is not in the table, and with no text there is nothing to make
  // an item from.
  EXPECT_FALSE(Localization::PutString("Nothing", {}, ""));
  EXPECT_TRUE(errors.contains("Localization: PutString needs a key and at least one text"));
}

// Works on items built by hand, so it needs neither the fixture nor a running engine. The rows
// separate the two reasons for cleanup, an Arabic key and three texts equal to the key, from their
// near misses.
TEST(LocalizationItem, NeedsCleanupWhenItCarriesNoTranslation) {
  struct Case {
    const char* key;
    std::vector<std::string> strings;
    bool needs;
  };
  const Case cases[] = {
      {"Book", {"Book", "كتاب"}, false},
      {"Moon", {"Moon", "Moon", "Moon"}, true},  // a placeholder never translated
      {"<b>Moon</b>", {"x", "x", "x"}, false},   // markup keys are kept on purpose
      {"كتاب", {"Book", "كتاب"}, true},          // an Arabic key
      {"ءآأؤإئ", {"a", "b"}, false},             // letters before alef do not count
      {"Moon", {"Moon", "Moon"}, false},         // two texts cannot be three equal ones
  };
  for (const Case& c : cases) {
    LocalizationItem item{c.key, c.strings, "", false, {}};
    EXPECT_EQ(item.NeedCleanup(), c.needs) << c.key;
  }
}

// The stored number is the language's index, 0 for English and 1 for Arabic. It wins over the
// asset's default when it names a language; otherwise the default applies, with a warning if the
// number was out of range.
TEST_F(Table_, TheStoredLanguageIsReadOnceWithTheAssetsDefault) {
  struct Case {
    const char* defaultLanguage;
    int stored;  // -1: nothing stored
    Languages expected;
    bool warned;
  };
  const Case cases[] = {
      {"Arabic", -1, Languages::Arabic, false},
      {"English", 1, Languages::Arabic, false},
      {"Arabic", 0, Languages::English, false},
      {"English", 7, Languages::English, true},  // no such language
  };
  // A table keeps the language it has read, so each case needs a new one. The cache is emptied and
  // the engine restarted, then Table() rewrites the asset with the case's default before loading
  // it.
  for (const Case& c : cases) {
    engine::Resources::ClearCache();
    engine::Engine::Shutdown();
    engine::Engine::Init();
    engine::InstallDataFileLoading();
    engine::SettingsStore::Get().DeleteKey(Localization::kLanguageKey);
    // A stored value of -1 in a case leaves the key absent instead of writing -1, which would be
    // an unknown language and not a missing one.
    if (c.stored >= 0) engine::SettingsStore::Get().SetInt(Localization::kLanguageKey, c.stored);
    Localization* table = Table(c.defaultLanguage);
    ASSERT_NE(table, nullptr);
    // The capture starts after loading and before the first CurrentLanguage() call, since that
    // call is what reads the store and gives the warning.
    engine::LogCapture log;
    EXPECT_EQ(table->CurrentLanguage(), c.expected) << c.stored;
    EXPECT_EQ(log.containsText("is unknown"), c.warned) << c.stored;
    // Read once: later changes of the store behind its back are not seen.
    engine::SettingsStore::Get().SetInt(Localization::kLanguageKey, 1 - int(c.expected));
    EXPECT_EQ(table->CurrentLanguage(), c.expected);
    EXPECT_EQ(table->CurrentLanguageIndex(), int(c.expected));
  }
}

TEST_F(Table_, TheCommandLinesLanguageIsStoredBeforeStartWithoutAnyEvent) {
  struct Case {
    const char* code;
    bool valid;
    Languages language;
  };
  const Case cases[] = {{"en", true, Languages::English},
                        {"ar", true, Languages::Arabic},
                        {"Arabic", true, Languages::Arabic},
                        {"fr", false, Languages::English},
                        {"", false, Languages::English}};
  for (const Case& c : cases) {
    Languages parsed = Languages::English;
    EXPECT_EQ(Localization::ParseLanguageCode(c.code, parsed), c.valid) << c.code;
    // For an unknown code only the false result is checked; what the output argument then holds is
    // left open.
    if (c.valid) {
      EXPECT_EQ(parsed, c.language) << c.code;
    }
  }
  Localization* table = Table();
  ASSERT_NE(table, nullptr);
  int events = 0;
  table->OnLanguageChanged.AddListener([&] { ++events; });
  // Reads the language before the start language is set, so the table has already settled on
  // English. The Arabic result below therefore shows that SetStartLanguage reaches a loaded table
  // and not just the store.
  EXPECT_EQ(table->CurrentLanguage(), Languages::English);
  Localization::SetStartLanguage(Languages::Arabic);
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(table->CurrentLanguage(), Languages::Arabic);
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(journal.empty());
}

// A transition that keeps its capture callback until the test takes the picture.
struct PendingCapture {
  // One entry per transition started, in order, holding the side the old picture leaves by. It is
  // not cleared by Take().
  std::vector<int> exits;
  std::function<void()> capture;
  void Install() {
    // The lambda holds this object's address, so the object must stay in place while a change can
    // be requested. TearDown resets the hook after the test's locals are gone.
    Localization::StartLanguageTransition = [this](int exit, std::function<void()> onCaptured) {
      exits.push_back(exit);
      capture = std::move(onCaptured);
    };
  }
  void Take() {
    // The callback is moved out before it runs, so a transition started from inside it could store
    // a new one without being overwritten. Clearing the member makes a second Take() without a new
    // transition fail the assertion, as a moved-from function has no defined content.
    auto take = std::move(capture);
    capture = nullptr;
    ASSERT_TRUE(take);
    take();
  }
};

// A change has two halves. The request announces the coming language and hands a callback to the
// transition; running the callback switches the language, stores it, tells the listeners and logs
// the event, in that order.
TEST_F(Table_, ALanguageChangeShowsTheOldLanguageUntilTheCaptureThenStoresAnnouncesAndLogs) {
  Localization* table = Table();
  ASSERT_NE(table, nullptr);
  PendingCapture transition;
  transition.Install();
  // The listeners write to the same journal as analytics, so one comparison of the vector checks
  // the order across both.
  table->OnPreLanguageChanged.AddListener(
      [&](Languages v) { journal.push_back("pre " + std::string(LanguageName(v))); });
  table->OnLanguageChanged.AddListener([&] {
    // Reads the current and the stored language from inside the event, which shows that both are
    // already updated when listeners run.
    journal.push_back("changed: current " + std::string(LanguageName(table->CurrentLanguage())) +
                      ", stored " + std::to_string(Stored()));
  });

  table->setCurrentLanguage(Languages::Arabic);
  EXPECT_EQ(journal, (std::vector<std::string>{"pre Arabic"}));
  EXPECT_EQ(transition.exits, (std::vector<int>{Localization::kExitLeft}));
  // Passing frames do not complete the change; only the capture does. Until then lookups without a
  // language still give English, and the store stays at -1.
  for (int frame = 0; frame < 3; ++frame) {
    Step();
    EXPECT_EQ(table->CurrentLanguage(), Languages::English);
    EXPECT_EQ(Stored(), -1);
    EXPECT_EQ(Localization::GetString("Book", ""), "Book");
  }

  transition.Take();
  EXPECT_EQ(journal, (std::vector<std::string>{"pre Arabic", "changed: current Arabic, stored 1",
                                               "analytics Arabic"}));
  EXPECT_EQ(Localization::GetString("Book", ""), "كتاب");

  // Back to English slides the other way.
  journal.clear();
  table->setCurrentLanguageIndex(0);
  // The list still holds the first exit, so the second entry is the new one: left towards Arabic,
  // right towards English.
  EXPECT_EQ(transition.exits, (std::vector<int>{Localization::kExitLeft, Localization::kExitRight}));
  // Still Arabic's index, because the second change waits for its own capture.
  EXPECT_EQ(Stored(), 1);
  transition.Take();
  EXPECT_EQ(journal, (std::vector<std::string>{"pre English", "changed: current English, stored 0",
                                               "analytics English"}));
}

TEST_F(Table_, RequestsThatChangeNothingStartNothing) {
  // Stored before the table is loaded. The request for Arabic must read this value first; compared
  // with the asset's default, English, it would look like a change.
  engine::SettingsStore::Get().SetInt(Localization::kLanguageKey, 1);
  Localization* table = Table();
  ASSERT_NE(table, nullptr);
  PendingCapture transition;
  transition.Install();
  int pre = 0;
  table->OnPreLanguageChanged.AddListener([&](Languages) { ++pre; });

  // Arabic is stored though nothing has read it yet: asking for Arabic is no change.
  table->setCurrentLanguage(Languages::Arabic);
  // An index of -1 means no selection and is ignored. The next index, 2, is one past Arabic and is
  // refused with a message.
  table->setCurrentLanguageIndex(-1);
  engine::LogCapture log;
  table->setCurrentLanguageIndex(2);
  EXPECT_TRUE(log.contains("Localization: no language 2"));
  EXPECT_EQ(pre, 0);
  EXPECT_TRUE(transition.exits.empty());
  EXPECT_TRUE(journal.empty());
  EXPECT_EQ(table->CurrentLanguage(), Languages::Arabic);
}

TEST_F(Table_, WithoutACaptureTransitionTheChangeIsCommittedAtOnce) {
  Localization* table = Table();
  ASSERT_NE(table, nullptr);
  // SetUp left the transition hook empty, so there is no picture to wait for and both halves run
  // within this call.
  table->setCurrentLanguage(Languages::Arabic);
  EXPECT_EQ(table->CurrentLanguage(), Languages::Arabic);
  EXPECT_EQ(Stored(), 1);
  EXPECT_EQ(journal, (std::vector<std::string>{"analytics Arabic"}));
}

TEST_F(Table_, ACaptureArrivingAfterTheTableIsGoneDoesNothing) {
  Localization* table = Table();
  ASSERT_NE(table, nullptr);
  PendingCapture transition;
  transition.Install();
  table->setCurrentLanguage(Languages::Arabic);
  // The change is still waiting when the table is destroyed. The callback held by the transition
  // outlives it and has to notice that, so nothing is stored, announced or logged; the test does
  // not use the pointer again either.
  engine::Resources::ClearCache();
  engine::Object::DestroyImmediate(table);
  transition.Take();
  EXPECT_EQ(Stored(), -1);
  EXPECT_TRUE(journal.empty());
}

// The shipped table: every key the interface uses has a readable English and Arabic text.
TEST_F(Table_, TheShippedTableHasBothLanguagesForEveryKey) {
  // Replaces the scratch folder with the source tree's resources. This must come before the first
  // Instance() call, and TearDown removes it again.
  engine::Paths::SetResourcesOverride(std::string(HIKAYA_SOURCE_DIR) + "/resources");
  Localization* table = Localization::Instance();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->DefaultLanguage, Languages::English);
  std::set<std::string> keys;
  for (const LocalizationItem& item : table->Items) {
    SCOPED_TRACE(item.Key);
    EXPECT_TRUE(keys.insert(item.Key).second) << "duplicate key";
    EXPECT_TRUE(UTILES::IsLocalizable(item.Key)) << "a label holding this key would never look it up";
    // An assertion and not an expectation, because the lines below index the first two texts. A
    // third text is not required here.
    ASSERT_GE(item.Strings.size(), 2u);
    EXPECT_FALSE(item.Strings[0].empty());
    EXPECT_FALSE(item.NeedCleanup());
    // The entry naming English is exempt, since a language tab shows each language's name in its
    // own script.
    if (item.Key != "English") {
      EXPECT_TRUE(UTILES::IsArabic(item.Strings[1])) << item.Strings[1];
    }
  }
  for (const char* key : {"Book", "Page", "Next", "Previous", "Back", "Stories", "Animals", "About",
                          "Profile", "Sign in", "Sign out", "Guest", "English", "Arabic"})
    EXPECT_TRUE(keys.count(key)) << key;
}

}  // namespace
}  // namespace hikaya::testing
