// Word timings from the voice's word events, the narration clips, and the voice itself.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "narrator.h"
#include "ogg_file.h"
#include "text_layer.h"

namespace narration {
namespace {

// Seconds, in a plain pair so that the expected timings can be written as brace lists.
struct Span {
  double start, end;
};

// Spoken words at a rate of 100 samples a second, so sample counts read as hundredths.
std::vector<Span> Times(const std::string& caption, const std::vector<SpokenWord>& spoken,
                        size_t total = 1000) {
  std::vector<Span> out;
  for (const content::WordTiming& t : TimeWords(caption, spoken, 100, total)) out.push_back({t.start, t.end});
  return out;
}

// The sizes must match before the loop indexes both lists. The assertion leaves only this helper,
// so the calling test goes on to its next case.
void ExpectSpans(const std::vector<Span>& got, const std::vector<Span>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_NEAR(got[i].start, want[i].start, 1e-9) << "word " << i;
    EXPECT_NEAR(got[i].end, want[i].end, 1e-9) << "word " << i;
  }
}

// In "It was 1999 then." the spoken words at 7 and 9 both start inside "1999", which therefore
// runs from 0.4 to 1.0. In "on the hill" nothing starts inside "the", so the 0.5 s of "on the" is
// split 2 to 3 by letters: 0.2 s and 0.3 s.
TEST(TimeWords, MapsTheVoicesWordsOntoTheCaptionsByWhereTheyStart) {
  const struct {
    const char* what;
    const char* caption;
    // Positions count code points, not bytes: the opening quote mark takes one place, so "Hi"
    // starts at 1.
    std::vector<SpokenWord> spoken;  // position, length, start and end sample
    std::vector<Span> want;
    // The default is 10 s, longer than any case speaks; the last case sets 2 s to cut off a word
    // that ends at 9 s.
    size_t total = 1000;  // samples in the clip
  } cases[] = {
      {"one spoken word each, a pause after the sentence",
       "Hi there. Bye.",
       {{0, 2, 0, 40}, {3, 5, 40, 90}, {10, 3, 120, 160}},
       {{0, 0.4}, {0.4, 0.9}, {1.2, 1.6}}},
      {"a start on the quote mark or the space before a word counts for that word",
       "“Hi,” she said.",
       {{1, 2, 10, 50}, {5, 3, 50, 80}, {9, 4, 80, 120}},
       {{0.1, 0.5}, {0.5, 0.8}, {0.8, 1.2}}},
      {"a caption word the voice split in two spans both",
       "It was 1999 then.",
       {{0, 2, 0, 20}, {3, 3, 20, 40}, {7, 2, 40, 70}, {9, 2, 70, 100}, {12, 4, 100, 130}},
       {{0, 0.2}, {0.2, 0.4}, {0.4, 1.0}, {1.0, 1.3}}},
      {"words run together share the time by their letters",
       "on the hill",
       {{0, 2, 0, 50}, {7, 4, 50, 90}},  // "on the" spoken as one word
       {{0, 0.2}, {0.2, 0.5}, {0.5, 0.9}}},
      {"vowel marks weigh nothing in the share",
       "فِي الْبَيْتِ",
       {{0, 3, 0, 60}},  // two letters and five letters, marks aside
       {{0, 0.6 * 2 / 7}, {0.6 * 2 / 7, 0.6}}},
      {"a step back in the text and an empty word are passed over",
       "We go home.",
       {{0, 2, 0, 40}, {6, 5, 50, 90}, {3, 2, 90, 95}, {10, 0, 95, 99}},
       {{0, 0.2}, {0.2, 0.4}, {0.5, 0.9}}},
      {"a word before anything is spoken waits at the start",
       "— Go!",
       {{2, 3, 20, 60}},
       {{0, 0}, {0.2, 0.6}}},
      {"nothing is past the clip's end",
       "Go now.",
       {{0, 2, 0, 50}, {3, 4, 50, 900}},
       {{0, 0.5}, {0.5, 2.0}},
       200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::vector<Span> got = Times(c.caption, c.spoken, c.total);
    // Compared with the caption splitter too, so a row whose expected list miscounts the words is
    // noticed.
    EXPECT_EQ(got.size(), content::CaptionWords(c.caption).size());
    ExpectSpans(got, c.want);
  }
}

TEST(TimeWords, GivesEveryWordATimeEvenWhenTheVoiceReportsNone) {
  // With no spoken words at all, each caption word still gets a timing, resting at 0.
  ExpectSpans(Times("Three silent words", {}), {{0, 0}, {0, 0}, {0, 0}});
  // The reverse: a spoken word with no caption to belong to yields nothing.
  EXPECT_TRUE(Times("", {{0, 1, 0, 10}}).empty());
}

TEST(OggFile, KeepsTheClipsLengthAndRefusesWhatItCannotWrite) {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "narration_ogg_file_test.ogg";
  // One and a half seconds, and not a multiple of the writer's 4096-sample chunk, so a short last
  // chunk is covered.
  std::vector<int16_t> samples(22050 * 3 / 2);
  // A sawtooth from -1000 to 999. The subtraction is unsigned and wraps below zero; the cast to 16
  // bits brings the negative value back, so i = 0 gives -1000.
  for (size_t i = 0; i < samples.size(); ++i) samples[i] = int16_t((i * 37) % 2000 - 1000);
  std::string error;
  ASSERT_TRUE(WriteOgg(samples, 22050, file, error)) << error;
  EXPECT_NEAR(OggDuration(file), 1.5, 0.001);
  std::filesystem::remove(file);

  // The folder does not exist, so opening the file fails, and the message has to name the path.
  EXPECT_FALSE(WriteOgg(samples, 22050, "/nonexistent/folder/x.ogg", error));
  EXPECT_NE(error.find("/nonexistent/folder/x.ogg"), std::string::npos) << error;
  EXPECT_LT(OggDuration("/nonexistent/folder/x.ogg"), 0);
}

// The real voice: its words must land inside the caption, in order, for both languages,
// with the marks of a vowelled Arabic caption counted as characters of their words.
TEST(Narrator, SpeaksBothLanguagesWithWordsWhereTheCaptionHasThem) {
  // One Narrator speaks both cases, so the change from the English to the Arabic voice is tested
  // as well.
  Narrator narrator;
  std::string error;
  ASSERT_TRUE(narrator.Open(error)) << error;
  const struct {
    bool arabic;
    const char* caption;
  } cases[] = {{false, "“Hello, kite!” sang a blue bird."}, {true, "قَالَتْ مِشْمِشُ: «أَبْحَثُ عَنْ كُرَتِي!»"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caption);
    Speech speech;
    ASSERT_TRUE(narrator.Speak(c.caption, c.arabic, speech, error)) << error;
    EXPECT_GT(speech.sampleRate, 0);
    EXPECT_GT(speech.samples.size(), size_t(speech.sampleRate)) << "a sentence takes over a second";
    // Word positions are in code points, so the limit is the code point count; the UTF-8 byte
    // length would be too generous.
    const std::vector<uint32_t> text = content::CodePoints(c.caption);
    ASSERT_FALSE(speech.words.empty());
    for (const SpokenWord& w : speech.words) {
      EXPECT_LT(w.textPosition, text.size());
      EXPECT_LE(w.startSample, w.endSample);
      EXPECT_LE(w.endSample, speech.samples.size());
    }
    // The voice's own events go through the same mapping as the table cases above, but here each
    // word must last longer than zero.
    const std::vector<content::WordTiming> times =
        TimeWords(c.caption, speech.words, speech.sampleRate, speech.samples.size());
    ASSERT_EQ(times.size(), content::CaptionWords(c.caption).size());
    for (size_t i = 0; i < times.size(); ++i)
      EXPECT_LT(times[i].start, times[i].end) << "word " << i << " is heard";
  }
}

}  // namespace
}  // namespace narration
