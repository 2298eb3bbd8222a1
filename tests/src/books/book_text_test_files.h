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

namespace book_text_test {

// A silent mono WAV lasting `seconds` at `rate` samples per second.
inline std::string WavBytes(double seconds, int rate = 8000) {
  const auto samples = uint32_t(seconds * rate + 0.5);
  std::string out;
  auto u32 = [&out](uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  };
  auto u16 = [&out](uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
  };
  const uint32_t dataBytes = samples * 2;
  out += "RIFF";
  u32(36 + dataBytes);
  out += "WAVEfmt ";
  u32(16);
  u16(1);  // PCM
  u16(1);  // mono
  u32(uint32_t(rate));
  u32(uint32_t(rate) * 2);
  u16(2);
  u16(16);
  out += "data";
  u32(dataBytes);
  out.append(dataBytes, '\0');
  return out;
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
