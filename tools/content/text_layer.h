// A book's text layer: the file beside its page images that gives the reader each page's
// caption, its translation and the narration clip with a start and end for every word. The
// pages themselves carry no text, so the reader can draw it, light it word by word and show
// both languages.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "library.h"

namespace content {

// The code points of UTF-8 `s`; a broken sequence reads as U+FFFD and moves on a byte.
std::vector<uint32_t> CodePoints(const std::string& s);

// True for the characters that part a caption's words.
inline bool IsCaptionSpace(uint32_t c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// The caption's words as the reader counts them: maximal runs of non-whitespace, so
// punctuation and vowel marks stay with their word.
std::vector<std::string> CaptionWords(const std::string& text);

// True when `word` holds Arabic letters without enough vowel marks for a beginning reader:
// none at all, or fewer than half as many marks as letters (rounded down). Long vowels and the
// article's alif carry none, but every other letter does, so a fully vowelled word has that many.
bool LacksVowelMarks(const std::string& word);

struct WordTiming {
  double start = 0, end = 0;  // seconds from the start of the clip
};

// The narration of one page: its clip's file name in the book's folder and one timing per
// caption word.
struct PageNarration {
  std::string clip;
  std::vector<WordTiming> words;
};

// "Narration_07.ogg": numbered like the page images, two digits under 100 pages.
std::string NarrationName(const Book& book, int page);

// The "Text.json" of `book`: an entry per story page (the cover has none) with its caption
// and translation, and its narration where `narrations[page - 1]` names a clip. `narrations`
// is empty or holds one entry per story page.
std::string TextLayerJson(const Book& book, const std::vector<PageNarration>& narrations);

}  // namespace content
