#include "narrator.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <limits>

namespace narration {

namespace {

struct Collector {
  Speech* speech;
  // every event that ends a word: the next word, a pause at a clause or sentence end, the end
  std::vector<size_t> boundaries;
};

// espeak-ng calls back with no context of its own when a block carries no events, and there is
// one synthesiser per process anyway.
Collector* collecting = nullptr;

int OnSynth(short* wav, int count, espeak_EVENT* events) {
  if (!collecting) return 0;
  if (wav && count > 0)
    collecting->speech->samples.insert(collecting->speech->samples.end(), wav, wav + count);
  for (espeak_EVENT* e = events; e && e->type != espeakEVENT_LIST_TERMINATED; ++e) {
    const size_t sample = size_t(std::max(0, e->sample));
    if (e->type == espeakEVENT_WORD) {
      // espeak counts characters from 1
      collecting->speech->words.push_back(
          {size_t(std::max(1, e->text_position)) - 1, size_t(std::max(0, e->length)), sample, sample});
      collecting->boundaries.push_back(sample);
    } else if (e->type == espeakEVENT_END || e->type == espeakEVENT_MSG_TERMINATED) {
      collecting->boundaries.push_back(sample);
    }
  }
  return 0;
}

}  // namespace

bool Narrator::Open(std::string& error) {
  sampleRate_ = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
  if (sampleRate_ <= 0) {
    error = "espeak-ng cannot start (is espeak-ng-data installed?)";
    return false;
  }
  espeak_SetSynthCallback(OnSynth);
  open_ = true;
  return true;
}

Narrator::~Narrator() {
  if (open_) espeak_Terminate();
}

bool Narrator::Speak(const std::string& text, bool arabic, Speech& speech, std::string& error) {
  speech = Speech{};
  speech.sampleRate = sampleRate_;
  if (!open_) {
    error = "the narrator is not open";
    return false;
  }
  const int voice = arabic ? 1 : 0;
  if (voice_ != voice) {
    if (espeak_SetVoiceByName(arabic ? "ar" : "en") != EE_OK) {
      error = std::string("espeak-ng has no ") + (arabic ? "Arabic" : "English") + " voice";
      return false;
    }
    voice_ = voice;
  }
  espeak_SetParameter(espeakRATE, kWordsPerMinute, 0);
  Collector collector{&speech, {}};
  collecting = &collector;
  const espeak_ERROR result =
      espeak_Synth(text.c_str(), text.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
  const bool synchronised = result == EE_OK && espeak_Synchronize() == EE_OK;
  collecting = nullptr;
  if (!synchronised) {
    error = "espeak-ng could not speak \"" + text + "\"";
    return false;
  }
  std::sort(collector.boundaries.begin(), collector.boundaries.end());
  collector.boundaries.push_back(speech.samples.size());
  for (SpokenWord& word : speech.words) {
    const auto next =
        std::upper_bound(collector.boundaries.begin(), collector.boundaries.end(), word.startSample);
    word.endSample =
        std::min(next == collector.boundaries.end() ? speech.samples.size() : *next, speech.samples.size());
    word.startSample = std::min(word.startSample, word.endSample);
  }
  if (speech.samples.empty()) {
    error = "espeak-ng said nothing for \"" + text + "\"";
    return false;
  }
  return true;
}

std::vector<content::WordTiming> TimeWords(const std::string& caption, const std::vector<SpokenWord>& spoken,
                                           int sampleRate, size_t totalSamples) {
  // The caption word each code point belongs to; spaces count for the word after them (the
  // voice may place a word's start there), trailing ones for the last word.
  const std::vector<uint32_t> text = content::CodePoints(caption);
  std::vector<size_t> wordAt(text.size());
  size_t words = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (!content::IsCaptionSpace(text[i]) && (i == 0 || content::IsCaptionSpace(text[i - 1]))) ++words;
    wordAt[i] = content::IsCaptionSpace(text[i]) ? words : words - 1;
  }
  const size_t none = std::numeric_limits<size_t>::max();
  std::vector<size_t> first(words, none), last(words, none);
  size_t reached = 0;
  for (const SpokenWord& s : spoken) {
    if (words == 0 || s.length == 0 || s.textPosition >= text.size() || s.textPosition < reached) continue;
    reached = s.textPosition;
    const size_t w = std::min(wordAt[s.textPosition], words - 1);
    if (first[w] == none || s.startSample < first[w]) first[w] = s.startSample;
    if (last[w] == none || s.endSample > last[w]) last[w] = s.endSample;
  }

  // a word's share of a spoken stretch: its letters, not its vowel marks
  std::vector<double> weight(words, 0);
  for (size_t i = 0; i < text.size(); ++i)
    if (!content::IsCaptionSpace(text[i]) && !(text[i] >= 0x064B && text[i] <= 0x0652) && text[i] != 0x0670)
      weight[wordAt[i]] += 1;

  const double rate = sampleRate > 0 ? sampleRate : 1;
  const double duration = double(totalSamples) / rate;
  std::vector<content::WordTiming> timings(words);
  double previousStart = 0, previousEnd = 0;
  for (size_t w = 0; w < words;) {
    size_t run = w + 1;  // the words after w that the voice ran into it
    while (run < words && first[run] == none) ++run;
    double from = previousEnd, to = previousEnd;
    if (first[w] != none) {
      from = double(first[w]) / rate;
      to = double(last[w]) / rate;
    } else {
      run = w + 1;  // nothing spoken yet: an empty moment where the reading stands
    }
    double total = 0;
    for (size_t k = w; k < run; ++k) total += std::max(1.0, weight[k]);
    double at = from;
    for (size_t k = w; k < run; ++k) {
      const double end = at + (to - from) * std::max(1.0, weight[k]) / total;
      content::WordTiming& t = timings[k];
      t.start = std::min(std::max(at, previousStart), duration);
      t.end = std::min(std::max(end, t.start), duration);
      previousStart = t.start;
      previousEnd = t.end;
      at = end;
    }
    w = run;
  }
  return timings;
}

}  // namespace narration
