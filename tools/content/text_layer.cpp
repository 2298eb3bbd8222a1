/*
 * Decodes and splits caption text, judges whether a word is vowelled, and writes a book's pages as
 * JSON. The vowel check works on decoded code points, while word splitting can stay on bytes
 * because multi-byte UTF-8 characters contain no ASCII bytes. The JSON writer pairs pages with
 * narrations by index.
 */
#include "text_layer.h"

#include <cstdint>
#include <cstdio>

#include "catalogue.h"

namespace content {

std::vector<uint32_t> CodePoints(const std::string& s) {
  std::vector<uint32_t> out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    // The lead byte's top bits give the length; 0 marks a byte that cannot start a character.
    const int length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool whole = length > 0 && i + size_t(length) <= s.size();
    for (int k = 1; whole && k < length; ++k)
      whole = (static_cast<unsigned char>(s[i + size_t(k)]) & 0xC0) == 0x80;
    if (!whole) {
      out.push_back(0xFFFD);
      // Skipping one byte, not the announced length, keeps a good character that follows a broken
      // lead.
      ++i;
      continue;
    }
    // The mask strips the length bits: for D8 A8, D8 & 1F is 18, and adding the follower's 28
    // gives 0x628.
    uint32_t cp = length == 1 ? c : c & (0x7F >> length);
    for (int k = 1; k < length; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + size_t(k)]) & 0x3F);
    out.push_back(cp);
    i += size_t(length);
  }
  return out;
}

std::vector<std::string> CaptionWords(const std::string& text) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && IsCaptionSpace(static_cast<unsigned char>(text[i]))) ++i;
    const size_t start = i;
    while (i < text.size() && !IsCaptionSpace(static_cast<unsigned char>(text[i]))) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

bool LacksVowelMarks(const std::string& word) {
  int letters = 0, marks = 0;
  for (uint32_t cp : CodePoints(word)) {
    if ((cp >= 0x064B && cp <= 0x0652) || cp == 0x0670)
      ++marks;
    else if ((cp >= 0x0621 && cp <= 0x063A) || (cp >= 0x0641 && cp <= 0x064A) || cp == 0x0671)
      ++letters;
  }
  // The test for no marks matters for a single letter, where letters / 2 is 0 and the comparison
  // alone would pass it.
  return letters > 0 && (marks == 0 || marks < letters / 2);
}

std::string NarrationName(const Book& book, int page) {
  char buf[32];
  std::snprintf(buf, sizeof buf, book.pagesCount() < 100 ? "Narration_%02d.ogg" : "Narration_%03d.ogg", page);
  return buf;
}

std::string TextLayerJson(const Book& book, const std::vector<PageNarration>& narrations) {
  std::string json = "{\n  \"pages\": [\n";
  for (size_t i = 0; i < book.pages.size(); ++i) {
    const Page& page = book.pages[i];
    json += i ? ",\n" : "";
    json += "    {\"page\": " + std::to_string(i + 1) + ",\n     \"caption\": " + JsonString(page.text) +
            ",\n     \"translation\": " + JsonString(page.translation);
    // The size check lets an empty list stand for no narration at all.
    if (i < narrations.size() && !narrations[i].clip.empty()) {
      json += ",\n     \"narration\": " + JsonString(narrations[i].clip) + ",\n     \"words\": [";
      for (size_t w = 0; w < narrations[i].words.size(); ++w) {
        char pair[64];
        std::snprintf(pair, sizeof pair, "%s[%.3f, %.3f]", w ? ", " : "", narrations[i].words[w].start,
                      narrations[i].words[w].end);
        json += pair;
      }
      json += "]";
    }
    json += "}";
  }
  return json + "\n  ]\n}\n";
}

}  // namespace content
