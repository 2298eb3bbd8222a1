#pragma once
// Text layers for tests: a book's Text.json and its narration clips (silent 16-bit PCM mono
// WAV of a chosen length) written into a scratch resource folder. Shared by the text layer's
// own tests and the reader's.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "src/books/book_item.h"
#include "src/books/book_text.h"
#include "tests/support/silent_wav.h"

namespace book_text_test {

// A silent mono WAV lasting `seconds` at `rate` samples per second.
inline std::string WavBytes(double seconds, int rate = 8000) {
  return testing_support::SilentWav(uint32_t(seconds * rate + 0.5), rate);
}

inline std::filesystem::path BookFolder(const std::string& resourceRoot, const hikaya::BookItem& book) {
  return std::filesystem::path(resourceRoot) / hikaya::BookText::FolderPath(book);
}

inline void WriteBookFile(const std::string& resourceRoot, const hikaya::BookItem& book, const std::string& name,
                          const std::string& bytes) {
  const std::filesystem::path file = BookFolder(resourceRoot, book) / name;
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

inline void WriteTextLayer(const std::string& resourceRoot, const hikaya::BookItem& book, const std::string& json) {
  WriteBookFile(resourceRoot, book, hikaya::BookText::kFileName, json);
}

inline void WriteClip(const std::string& resourceRoot, const hikaya::BookItem& book, const std::string& name,
                      double seconds) {
  WriteBookFile(resourceRoot, book, name, WavBytes(seconds));
}

}  // namespace book_text_test
