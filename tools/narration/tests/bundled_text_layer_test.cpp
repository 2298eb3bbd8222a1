// The text layer and narration of the bundled library as the build wrote them, read back the
// way the reader takes them: every story page has its caption, translation and clip, and
// the words' timings fit the caption and the clip.

#include <cairo.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "catalogue.h"
#include "drawing.h"
#include "ogg_file.h"
#include "text_layer.h"

namespace narration {
namespace {

namespace fs = std::filesystem;

// The folder is fixed at compile time, so the tests read the resources of the build tree they were
// compiled for.
fs::path Resources() { return fs::path(HIKAYA_BINARY_DIR) / "resources"; }

// A file that cannot be opened gives an empty string, which then fails to parse as JSON and so is
// reported by the callers' checks.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Keeps `folder / clip` directly inside the book's folder: "p1.ogg" passes, "a/p1.ogg" and ".." do
// not.
bool OneFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

// Everything wrong with one book's text layer, checked as the reader checks it.
std::vector<std::string> Faults(const content::Book& book, const fs::path& folder) {
  // Faults are gathered rather than stopping at the first. An entry is left early only when its
  // later checks need the piece that is missing.
  std::vector<std::string> faults;
  rapidjson::Document doc;
  doc.Parse(ReadFile(folder / "Text.json").c_str());
  // The order matters: members may be looked up only on an object, and only once they are known to
  // exist.
  if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("pages") || !doc["pages"].IsArray())
    return {"Text.json is not a text layer"};
  std::set<int> seen;
  for (const auto& entry : doc["pages"].GetArray()) {
    if (!entry.IsObject() || !entry.HasMember("page") || !entry["page"].IsInt()) {
      faults.push_back("an entry without a page number");
      continue;
    }
    const int page = entry["page"].GetInt();
    const std::string at = "page " + std::to_string(page) + ": ";
    if (page < 0 || page >= book.pagesCount()) faults.push_back(at + "the book has no such page");
    if (!seen.insert(page).second) faults.push_back(at + "listed twice");
    // An empty string counts as missing, here and for the translation.
    if (!entry.HasMember("caption") || !entry["caption"].IsString() || !*entry["caption"].GetString()) {
      faults.push_back(at + "no caption");
      continue;
    }
    const std::string caption = entry["caption"].GetString();
    if (!entry.HasMember("translation") || !entry["translation"].IsString() ||
        !*entry["translation"].GetString())
      faults.push_back(at + "no translation");
    if (!entry.HasMember("narration") || !entry["narration"].IsString()) {
      faults.push_back(at + "no narration");
      continue;
    }
    const std::string clip = entry["narration"].GetString();
    if (!OneFileName(clip)) {
      faults.push_back(at + "the narration is not a file of the book's folder");
      continue;
    }
    // An unreadable clip gives a negative duration. The timings are still checked then, except
    // against the clip's end.
    const double duration = OggDuration(folder / clip);
    if (duration <= 0) faults.push_back(at + clip + " is not a clip");
    if (!entry.HasMember("words") || !entry["words"].IsArray()) {
      faults.push_back(at + "no word timings");
      continue;
    }
    const auto& words = entry["words"];
    // A wrong count is reported, and the pairs that are there are still checked one by one.
    if (words.Size() != content::CaptionWords(caption).size())
      faults.push_back(at + std::to_string(words.Size()) + " timings for " +
                       std::to_string(content::CaptionWords(caption).size()) + " words");
    // Only starts are compared from word to word, so overlapping words pass. A malformed pair
    // leaves both values as they were.
    double previousStart = 0, lastEnd = 0;
    for (rapidjson::SizeType w = 0; w < words.Size(); ++w) {
      const auto& pair = words[w];
      if (!pair.IsArray() || pair.Size() != 2 || !pair[0].IsNumber() || !pair[1].IsNumber()) {
        faults.push_back(at + "word " + std::to_string(w) + " is not [start, end]");
        continue;
      }
      const double start = pair[0].GetDouble(), end = pair[1].GetDouble();
      // Equal start and end are allowed: TimeWords gives such a timing to a word that comes before
      // anything is spoken.
      if (!(start >= 0 && start <= end))
        faults.push_back(at + "word " + std::to_string(w) + " ends before it starts");
      if (start < previousStart)
        faults.push_back(at + "word " + std::to_string(w) + " starts before the one before it");
      previousStart = start;
      lastEnd = end;
    }
    // Allows 0.05 s of slack: for a clip of 2 s the last word may end at 2.05 s.
    if (duration > 0 && lastEnd > duration + 0.05) faults.push_back(at + "the words run past the clip's end");
  }
  // Page 0 may have an entry but needs none; the story pages count from 1.
  for (int page = 1; page < book.pagesCount(); ++page)
    if (!seen.count(page)) faults.push_back("page " + std::to_string(page) + " has no entry");
  return faults;
}

// A book without Text.json ends the whole test, while faults inside a text layer are added one by
// one and the next book is still checked.
TEST(BundledLibrary, EveryStoryPageHasItsCaptionTranslationAndNarration) {
  for (const content::Book& book : content::Library()) {
    SCOPED_TRACE(book.name);
    const fs::path folder = Resources() / content::BookFolder(book);
    ASSERT_TRUE(fs::exists(folder / "Text.json")) << folder;
    for (const std::string& fault : Faults(book, folder)) ADD_FAILURE() << fault;
  }
}

// A beginning reader of Arabic reads by the vowels: every word of an Arabic caption carries
// them, on the page of an Arabic book and in the translation of an English one.
TEST(BundledLibrary, ArabicCaptionsAndTranslationsAreVowelled) {
  for (const content::Book& book : content::Library()) {
    rapidjson::Document doc;
    doc.Parse(ReadFile(Resources() / content::BookFolder(book) / "Text.json").c_str());
    ASSERT_TRUE(doc.IsObject() && doc.HasMember("pages")) << book.name;
    for (const auto& entry : doc["pages"].GetArray()) {
      // The Arabic text is the caption in an Arabic book and the translation in any other. The
      // fields are read without checks, so this relies on the entries having the shape that Faults
      // looks for.
      const std::string arabic = entry[book.arabic ? "caption" : "translation"].GetString();
      for (const std::string& word : content::CaptionWords(arabic))
        EXPECT_FALSE(content::LacksVowelMarks(word))
            << book.name << " page " << entry["page"].GetInt() << ": " << word;
    }
  }
}

// The reader sets the caption over the lower part of the page; the picture leaves it plain
// paper there, with nothing drawn in it but the page number in its outer corner.
TEST(BundledLibrary, PagesLeaveTheCaptionBandPlain) {
  // The area checked is inset from the band on every side; the 70 pixels left out at the left and
  // right keep the page number's corner out of the count.
  const int left = 70, right = content::kPageWidth - 70, top = int(content::kBandTop) + 14,
            bottom = content::kPageHeight - 12;
  const uint32_t paper = 0xFFF8EC;
  for (const content::Book& book : content::Library()) {
    for (int page = 1; page < book.pagesCount(); ++page) {
      const fs::path file =
          Resources() / content::BookFolder(book) / (content::PageName(book, page) + ".png");
      cairo_surface_t* image = cairo_image_surface_create_from_png(file.string().c_str());
      // A failed load still returns a surface, but one without pixels, so the test must stop
      // before reading its data.
      ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << file;
      const unsigned char* data = cairo_image_surface_get_data(image);
      const int stride = cairo_image_surface_get_stride(image);
      int off = 0;
      for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
          // The stride is in bytes, so the row is found on the byte pointer before the cast to
          // 32-bit pixels.
          const uint32_t p = reinterpret_cast<const uint32_t*>(data + y * stride)[x];
          // The shifts pick blue, green and red, and leave the top byte out. Each may differ from
          // the paper by 4: blue is 236 there, so 232 to 240 pass. The break counts a pixel once
          // however many channels are off.
          for (int shift : {0, 8, 16})
            if (std::abs(int((p >> shift) & 255) - int((paper >> shift) & 255)) > 4) {
              ++off;
              break;
            }
        }
      cairo_surface_destroy(image);
      EXPECT_EQ(off, 0) << file << ": pixels in the caption band that are not paper";
    }
  }
}

}  // namespace
}  // namespace narration
