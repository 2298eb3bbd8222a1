/*
 * Writes a book's text layer and narration clips into a scratch resource folder, loads them and
 * checks the captions, translations and word timings that come out. Faults are met one at a time:
 * a bad narration or translation costs the page just that part, a bad caption or page number costs
 * the entry, and a file that is no text layer leaves the book with an empty one. The closing tests
 * cover the splitting of text into words and the removal of vowel marks.
 */
#include "src/books/book_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "engine/platform/paths.h"
#include "engine/reflect/resources.h"
#include "tests/src/books/book_text_test_files.h"
#include "tests/support/scratch_dir.h"

namespace hikaya {
namespace {

using book_text_test::WriteBookFile;
using book_text_test::WriteClip;
using book_text_test::WriteTextLayer;

// Six pages means numbers 0 to 5, so page 6 in the fault cases is the first one past the end.
BookItem Pip() {
  BookItem b;
  b.Name = "Pip";
  b.pagesCount = 6;
  b.seriesIndex = 1;
  b.ResourceName = "Pip";
  b.Language = Languages::English;
  return b;
}

class BookTextTest : public ::testing::Test {
 protected:
  // Has to come before a load, which then looks for the book's files under the scratch folder.
  void SetUp() override { engine::Paths::SetResourcesOverride(resources.str()); }
  void TearDown() override {
    // Cached resources are dropped so that a later test does not get one loaded from this test's
    // folder.
    engine::Resources::ClearCache();
    engine::Paths::SetResourcesOverride("");
  }
  std::vector<std::string> Errors() const { return log.messages(engine::LogLevel::Error); }

  // Members are destroyed in reverse order and after TearDown, so the folder outlasts the capture
  // and is still there while the override is lifted.
  testing_support::ScratchDir resources{"hikaya-book-text"};
  engine::LogCapture log;
};

TEST_F(BookTextTest, LoadsCaptionTranslationAndNarrationOfAPage) {
  const BookItem book = Pip();
  // The clip has to exist before the load, because its length is taken from the file and the
  // timings are checked against it; the last word ends at 1.9 s of 2.
  WriteClip(resources.str(), book, "Narration_01.wav", 2.0);
  // The layer carries a comment inside the JSON, and the load must accept it. The caption has
  // stray spaces and a tab but still three words, as many as there are timings.
  WriteTextLayer(resources.str(), book, R"({"pages": [
    // the cover has no entry
    {"page": 1, "caption": " Pip  woke\tup. ", "translation": "اِسْتَيْقَظَ بيب.",
     "narration": "Narration_01.wav", "words": [[0, 0.4], [0.4, 0.7], [0.7, 1.9]]},
    {"page": 3, "caption": "The end."}
  ]})");

  const BookText text = BookText::Load(book);
  // The streamed part runs only when the check fails, so front is not called on an empty list.
  EXPECT_TRUE(Errors().empty()) << Errors().front();
  ASSERT_EQ(text.pages().size(), 2u);
  const PageText* one = text.Page(1);
  ASSERT_NE(one, nullptr);
  // Drawn with single spaces, so the words drawn are the words timed.
  EXPECT_EQ(one->caption, "Pip woke up.");
  EXPECT_EQ(one->translation, "اِسْتَيْقَظَ بيب.");
  EXPECT_TRUE(one->hasNarration());
  EXPECT_EQ(one->narrationFile, (book_text_test::BookFolder(resources.str(), book) / "Narration_01.wav").string());
  EXPECT_FLOAT_EQ(one->narrationLength, 2.0f);
  ASSERT_EQ(one->words.size(), 3u);
  EXPECT_FLOAT_EQ(one->words[2].start, 0.7f);
  EXPECT_FLOAT_EQ(one->words[2].end, 1.9f);

  const PageText* three = text.Page(3);
  ASSERT_NE(three, nullptr);
  EXPECT_FALSE(three->hasNarration());
  EXPECT_EQ(three->translation, "");
  // A page without an entry gives null, whether it lies between two entries or is the cover.
  EXPECT_EQ(text.Page(2), nullptr);
  EXPECT_EQ(text.Page(0), nullptr);
}

TEST_F(BookTextTest, ABookWithoutATextLayerHasAnEmptyOneAndSaysNothing) {
  const BookText text = BookText::Load(Pip());
  EXPECT_TRUE(text.empty());
  // Checks all captured entries, where Errors would let a warning through.
  EXPECT_TRUE(log.entries().empty());
}

// Every fault is one error naming the book and the page; the faulty entry loses what the
// fault touches and the sound entry before it (page 2) loads whatever happened to page 1.
TEST_F(BookTextTest, EachFaultIsOneClearErrorAndTheRestOfTheBookLoads) {
  // What should be left of page 1. The NoTranslation case has no narration either, because its
  // entry names none.
  enum class Page1 { Whole, NoNarration, NoTranslation, Absent };
  // The clip lasts 2 s. A last word ending at 2.04 s is let through and one ending at 2.2 s is
  // not. Order is judged by the starts: 0.5 after 0.5 is fine, while 0.3 after 0.6 is refused,
  // though each of those words is a sound span by itself. The number of timings must equal the
  // number of caption words, so two timings for a caption of three words fail.
  struct Case {
    const char* fault;
    const char* entry;  // the entry of page 1 (or anything in its place)
    Page1 page1;
    // Null marks an error whose ending is not fixed here; the loop compares its beginning only.
    const char* error;  // exactly; "" for none
  } cases[] = {
      {"sound", R"({"page": 1, "caption": "Pip woke up.", "narration": "N.wav", "words": [[0, 0.5], [0.5, 1], [1, 2]]})",
       Page1::Whole, ""},
      {"last word within the clip's end slack",
       R"({"page": 1, "caption": "Pip woke up.", "narration": "N.wav", "words": [[0, 0.5], [0.5, 1], [1, 2.04]]})",
       Page1::Whole, ""},
      {"words sharing a start", R"({"page": 1, "caption": "Pip woke up.", "narration": "N.wav", "words": [[0, 0.5], [0.5, 0.5], [0.5, 1]]})",
       Page1::Whole, ""},
      {"missing clip", R"({"page": 1, "caption": "Pip woke up.", "narration": "Gone.wav", "words": [[0, 0.5], [0.5, 1], [1, 2]]})",
       Page1::NoNarration, "BookText: book 'Pip', page 1: narration 'Gone.wav' is missing; the page has no narration"},
      {"unreadable clip", R"({"page": 1, "caption": "Pip woke up.", "narration": "Junk.wav", "words": [[0, 0.5], [0.5, 1], [1, 2]]})",
       Page1::NoNarration, nullptr},  // the reason comes from the audio reader
      {"timings out of order",
       R"({"page": 1, "caption": "Pip woke up.", "narration": "N.wav", "words": [[0, 0.5], [0.6, 0.9], [0.3, 1]]})",
       Page1::NoNarration,
       "BookText: book 'Pip', page 1: timings out of order: word 3 starts at 0.30 s, before word 2 (0.60 s); the page "
       "has no narration"},
      {"a word ending before it starts",
       R"({"page": 1, "caption": "Pip woke up.", "narration": "N.wav", "words": [[0, 0.5], [0.9, 0.6], [1, 1.2]]})",
       Page1::NoNarration,
       "BookText: book 'Pip', page 1: word 2 runs from 0.90 s to 0.60 s, which is no span of the clip; the page has no "
       "narration"},
      {"a word before the clip",
       R"({"page": 1, "caption": "Pip woke up.", "narration": "N.wav", "words": [[-0.1, 0.5], [0.5, 1], [1, 1.2]]})",
       Page1::NoNarration,
       "BookText: book 'Pip', page 1: word 1 runs from -0.10 s to 0.50 s, which is no span of the clip; the page has no "
       "narration"},
      {"past the clip's end",
       R"({"page": 1, "caption": "Pip woke up.", "narration": "N.wav", "words": [[0, 0.5], [0.5, 1], [1, 2.2]]})",
       Page1::NoNarration,
       "BookText: book 'Pip', page 1: word 3 ends at 2.20 s, past the end of 'N.wav' (2.00 s); the page has no "
       "narration"},
      {"wrong count", R"({"page": 1, "caption": "Pip woke up.", "narration": "N.wav", "words": [[0, 0.5], [0.5, 1]]})",
       Page1::NoNarration,
       "BookText: book 'Pip', page 1: 2 word timings for a caption of 3 words; the page has no narration"},
      {"no timings", R"({"page": 1, "caption": "Pip woke up.", "narration": "N.wav"})", Page1::NoNarration,
       "BookText: book 'Pip', page 1: a narration needs its word timings: member 'words' is missing; the page has no "
       "narration"},
      {"a timing that is no pair",
       R"({"page": 1, "caption": "Pip woke up.", "narration": "N.wav", "words": [[0, 0.5], [0.5], [1, 2]]})",
       Page1::NoNarration,
       "BookText: book 'Pip', page 1: word timing 2 must be two numbers [start, end]; the page has no narration"},
      {"a clip outside the book's folder",
       R"({"page": 1, "caption": "Pip woke up.", "narration": "../N.wav", "words": [[0, 0.5], [0.5, 1], [1, 2]]})",
       Page1::NoNarration,
       "BookText: book 'Pip', page 1: narration '../N.wav' must be a file name in the book's folder; the page has no "
       "narration"},
      {"a narration that is no text", R"({"page": 1, "caption": "Pip woke up.", "narration": 7})", Page1::NoNarration,
       "BookText: book 'Pip', page 1: member 'narration' must be a string, not a number; the page has no narration"},
      {"a translation that is no text", R"({"page": 1, "caption": "Pip woke up.", "translation": ["Pip"]})",
       Page1::NoTranslation,
       "BookText: book 'Pip', page 1: member 'translation' must be a string, not an array; the page shows no "
       "translation"},
      {"a page the book does not have", R"({"page": 6, "caption": "After the end."})", Page1::Absent,
       "BookText: book 'Pip', page 6: the book has no such page (its pages are 0 to 5); the entry is left out"},
      {"a negative page", R"({"page": -1, "caption": "Before the cover."})", Page1::Absent,
       "BookText: book 'Pip', page -1: the book has no such page (its pages are 0 to 5); the entry is left out"},
      {"a second entry for a page", R"({"page": 2, "caption": "Again."})", Page1::Absent,
       "BookText: book 'Pip', page 2: the page has a second entry; only the first is kept"},
      {"no caption", R"({"page": 1})", Page1::Absent,
       "BookText: book 'Pip', page 1: member 'caption' is missing; the entry is left out"},
      {"a caption that is no text", R"({"page": 1, "caption": 12})", Page1::Absent,
       "BookText: book 'Pip', page 1: member 'caption' must be a string, not a number; the entry is left out"},
      {"an empty caption", R"({"page": 1, "caption": " \n "})", Page1::Absent,
       "BookText: book 'Pip', page 1: the caption is empty; the entry is left out"},
      {"no page number", R"({"caption": "Lost."})", Page1::Absent,
       "BookText: book 'Pip': entry 2 of 'pages': member 'page' is missing; it is left out"},
      {"an entry that is no object", R"("page one")", Page1::Absent,
       "BookText: book 'Pip': entry 2 of 'pages' must be an object, not a string; it is left out"},
  };
  const BookItem book = Pip();
  // One clip serves the cases that name N.wav. Gone.wav is not written at all, and Junk.wav exists
  // but holds plain text, so missing and unreadable stay separate faults.
  WriteClip(resources.str(), book, "N.wav", 2.0);
  WriteBookFile(resources.str(), book, "Junk.wav", "not a sound at all");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    // The capture lives as long as the fixture, so without this the errors of earlier cases would
    // be counted again.
    log.clear();
    // The sound page is put first, which makes the entry under test the second; messages about an
    // entry with no page number therefore say entry 2. It also claims page 2 first, so in the
    // duplicate case its caption must survive.
    WriteTextLayer(resources.str(), book,
                   std::string(R"({"pages": [{"page": 2, "caption": "Sound page."}, )") + c.entry + "]}");
    const BookText text = BookText::Load(book);

    const std::vector<std::string> errors = Errors();
    // Null is tested first, since the next branch reads the first character of the text.
    if (!c.error) {
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors[0].rfind("BookText: book 'Pip', page 1: narration 'Junk.wav' cannot be read (", 0), 0u)
          << errors[0];
    } else if (*c.error) {
      // Comparing whole lists also proves that the fault gave one error and no follow-up.
      EXPECT_EQ(errors, std::vector<std::string>{c.error});
    } else {
      EXPECT_TRUE(errors.empty()) << errors.front();
    }

    ASSERT_NE(text.Page(2), nullptr);
    EXPECT_EQ(text.Page(2)->caption, "Sound page.");
    const PageText* one = text.Page(1);
    if (c.page1 == Page1::Absent) {
      EXPECT_EQ(one, nullptr);
      continue;
    }
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->caption, "Pip woke up.");
    EXPECT_EQ(one->hasNarration(), c.page1 == Page1::Whole);
    if (c.page1 == Page1::NoNarration) {
      // A dropped narration leaves nothing behind that could be played or lit.
      EXPECT_EQ(one->narration, "");
      EXPECT_TRUE(one->words.empty());
    }
    if (c.page1 == Page1::NoTranslation) {
      EXPECT_EQ(one->translation, "");
    }
  }
}

TEST_F(BookTextTest, AFileThatIsNoTextLayerGivesOneErrorAndAnEmptyLayer) {
  // Broken syntax is reported with the file name and the place, the other faults by the member or
  // type that is wrong. Each gives a single error, with no further complaint about single pages.
  struct Case {
    const char* json;
    const char* error;  // the start of the message
  } cases[] = {
      {R"({"pages": [{"page": 1, "caption": "Pip")", "BookText: book 'Pip': the text layer is not valid JSON: Text.json:1:"},
      {R"({"pages": {"page": 1}})", "BookText: book 'Pip': member 'pages' must be an array, not an object"},
      {R"({"page": 1, "caption": "Pip"})", "BookText: book 'Pip': member 'pages' is missing"},
      {R"([{"page": 1, "caption": "Pip"}])", "BookText: book 'Pip': the text layer must be an object, not an array"},
  };
  const BookItem book = Pip();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    log.clear();
    WriteTextLayer(resources.str(), book, c.json);
    EXPECT_TRUE(BookText::Load(book).empty());
    const std::vector<std::string> errors = Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind(c.error, 0), 0u) << errors[0];
  }
}

TEST(BookTextWords, WordsAreRunsOfNonSpaceWithTheirPunctuationAndMarks) {
  // A word is whatever stands between white space, so punctuation and vowel marks stay attached to
  // it. The literal with the no-break space is in two pieces because the hex escape would
  // otherwise take the b as one more digit.
  struct Case {
    const char* text;
    std::vector<std::string> words;
  } cases[] = {
      {"Pip woke up.", {"Pip", "woke", "up."}},
      {"  \"Hello,\"  said\tPip\n", {"\"Hello,\"", "said", "Pip"}},
      {"فِي الصَّحْرَاءِ، جَمَلٌ", {"فِي", "الصَّحْرَاءِ،", "جَمَلٌ"}},
      {"a\xC2\xA0" "b", {"a", "b"}},  // a no-break space parts words too
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(BookText::Words(c.text), c.words) << c.text;
  // Joining puts one space between words and none at the ends, the form in which a loaded caption
  // is kept.
  EXPECT_EQ(BookText::JoinWords("  a \n b\t"), "a b");
}

TEST(BookTextWords, VowelMarksComeOffArabicLettersOnly) {
  // The marks are characters of their own after the letters, so taking them out shortens the text
  // and leaves the letters as they were.
  EXPECT_EQ(BookText::WithoutVowelMarks("جَمَلٌ صَغِيرٌ"), "جمل صغير");
  EXPECT_EQ(BookText::WithoutVowelMarks("هٰذَا"), "هذا");                  // the dagger alef, U+0670
  EXPECT_EQ(BookText::WithoutVowelMarks("الصَّحْرَاءِ"), "الصحراء");       // shadda and sukun
  EXPECT_EQ(BookText::WithoutVowelMarks("café, Pip!"), "café, Pip!");  // other marks stay
  EXPECT_EQ(BookText::WithoutVowelMarks("آمنة"), "آمنة");              // a letter with madda is one letter
}

}  // namespace
}  // namespace hikaya
