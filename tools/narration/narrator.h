// Speech for the books' narration, spoken by espeak-ng's library at build time: the samples of
// a page's caption and where each word the voice speaks begins, which become the word timings
// the reader lights the caption by.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "text_layer.h"

namespace narration {

// A word as the voice met it: the code point of the caption it starts at (from 0) and the
// sample it starts at, up to the sample where the voice moved on (the next word, or a pause).
struct SpokenWord {
  size_t textPosition = 0;
  size_t length = 0;  // code points; the voice also reports empty words, at places already spoken
  size_t startSample = 0, endSample = 0;
};

struct Speech {
  int sampleRate = 0;
  std::vector<int16_t> samples;  // mono
  std::vector<SpokenWord> words;
};

// A calm pace for a child listening along; espeak's own default (175) runs ahead of a finger.
constexpr int kWordsPerMinute = 140;

// espeak-ng keeps one synthesiser per process, so there is one Narrator, used from one thread.
class Narrator {
 public:
  // Starts espeak-ng with its installed voice data; `error` says why when it cannot.
  bool Open(std::string& error);
  ~Narrator();

  // Speaks `text` with the English or the Arabic voice. False with `error` set when the voice
  // is missing or the synthesiser fails.
  bool Speak(const std::string& text, bool arabic, Speech& speech, std::string& error);

 private:
  bool open_ = false;
  int sampleRate_ = 0;
  int voice_ = -1;  // 0 English, 1 Arabic: the voice last set
};

// One timing per word of `caption` (content::CaptionWords), from the words the voice spoke.
// The voice may split a caption word (a number, a dash) or run short words together ("on the"
// is one word to it), so each caption word takes the spoken words that start inside it: its
// start is the first one's, its end the last one's. Words the voice ran into the one before
// them share that one's time by their length. Empty spoken words, and words that step back in
// the text, are not the voice reading on and are passed over. Timings never go backwards and
// end within the clip.
std::vector<content::WordTiming> TimeWords(const std::string& caption, const std::vector<SpokenWord>& spoken,
                                           int sampleRate, size_t totalSamples);

}  // namespace narration
