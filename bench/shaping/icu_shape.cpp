// The yardstick for `hikaya shape` as a whole process: the same job done the plain way with
// ICU. Reads UTF-8 lines on standard input and writes, one per line, the line shaped into
// its Arabic presentation forms (lam-alef ligatures included) and reordered visually as a
// right-to-left paragraph with mirrored brackets.

#include <unicode/ubidi.h>
#include <unicode/ushape.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

int main() {
  UBiDi* bidi = ubidi_open();
  std::vector<UChar> text, shaped, reordered;
  std::vector<char> out;
  char* line = nullptr;
  size_t capacity = 0;
  ssize_t length;
  while ((length = getline(&line, &capacity, stdin)) >= 0) {
    if (length > 0 && line[length - 1] == '\n') --length;
    if (length > 0 && line[length - 1] == '\r') --length;
    UErrorCode err = U_ZERO_ERROR;
    const auto cap = static_cast<int32_t>(length) + 8;
    text.resize(static_cast<size_t>(cap));
    shaped.resize(static_cast<size_t>(cap) * 2);
    reordered.resize(static_cast<size_t>(cap) * 2);
    int32_t n = 0;
    u_strFromUTF8WithSub(text.data(), cap, &n, line, static_cast<int32_t>(length), 0xFFFD, nullptr, &err);
    const int32_t m = u_shapeArabic(text.data(), n, shaped.data(), cap * 2,
                                    U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL, &err);
    ubidi_setPara(bidi, shaped.data(), m, UBIDI_RTL, nullptr, &err);
    const int32_t r = ubidi_writeReordered(bidi, reordered.data(), cap * 2, UBIDI_DO_MIRRORING, &err);
    out.resize(static_cast<size_t>(r) * 3 + 1);
    int32_t bytes = 0;
    u_strToUTF8(out.data(), static_cast<int32_t>(out.size()), &bytes, reordered.data(), r, &err);
    if (U_FAILURE(err)) {
      std::fprintf(stderr, "icu_shape: %s\n", u_errorName(err));
      return 1;
    }
    out[static_cast<size_t>(bytes)] = '\n';
    std::fwrite(out.data(), 1, static_cast<size_t>(bytes) + 1, stdout);
  }
  std::free(line);
  ubidi_close(bidi);
  return std::fflush(stdout) == 0 ? 0 : 1;
}
