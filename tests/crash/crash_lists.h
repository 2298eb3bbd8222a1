#pragma once
// The two profiles the save loop alternates between. Both are large enough that a save
// takes a while, so a kill often lands in the middle of one, and they differ in every
// record, so a file that mixed them would not read as either.
#include <string>
#include <vector>

#include "src/books/book_progress.h"

namespace crash_test {

constexpr const char* kPlayerId = "crash-player";

inline std::vector<hikaya::BookProgress> List(int which) {
  std::vector<hikaya::BookProgress> records;
  const int count = which == 0 ? 300 : 340;
  for (int i = 0; i < count; ++i) {
    hikaya::BookProgress r;
    r.name = (which == 0 ? "Old book " : "New \xD9\x83\xD8\xAA\xD8\xA7\xD8\xA8 ") + std::to_string(i);
    r.pageCount = 24 + which;
    r.currentPage = i % 24;
    r.readPageCount = (i + which) % 25;
    r.language = which == 0 ? "English" : "Arabic";
    r.reviewStars = (i + 3 * which) % 6;
    records.push_back(std::move(r));
  }
  return records;
}

}  // namespace crash_test
