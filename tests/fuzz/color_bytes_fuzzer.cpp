// Colour array bytes (a 16-bit count, then r, g, b, a singles per colour) on arbitrary
// bytes: fewer than two bytes give nothing; otherwise exactly `count` colours, the ones the
// bytes hold read bit for bit and the rest transparent black; and what reads whole writes
// back to the same bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/platform/log.h"
#include "src/util/utiles.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  engine::Debug::SetTerminalEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using hikaya::UTILES;
  const std::vector<uint8_t> bytes(data, data + size);
  const auto colors = UTILES::DeserializeColor(bytes);
  if (size < 2) {
    FUZZ_CHECK(!colors.has_value(), "no count, no colours");
    return 0;
  }
  FUZZ_CHECK(colors.has_value(), "a count gives colours");
  const size_t count = size_t(data[0]) | size_t(data[1]) << 8;
  FUZZ_CHECK(colors->size() == count, "as many colours as the count says");

  // Colours are four packed singles, so the array compares to the bytes as one block: the
  // colours the bytes hold bit for bit, then all-zero bits (positive zeros) for the rest.
  static_assert(sizeof(engine::Color) == 16);
  const size_t held = std::min(count, (size - 2) / 16);
  const auto* read = reinterpret_cast<const uint8_t*>(colors->data());
  static const std::vector<uint8_t> zeros(16 * 65535, 0);
  if (count > 0) {  // an empty array may hold no buffer at all
    FUZZ_CHECK(std::memcmp(read, data + 2, 16 * held) == 0, "a colour held in the bytes is read bit for bit");
    FUZZ_CHECK(std::memcmp(read + 16 * held, zeros.data(), 16 * (count - held)) == 0,
               "a colour past the bytes is transparent black");
  }

  const size_t whole = 2 + 16 * count;
  if (size >= whole && count <= size_t(UTILES::kMaxSerializedColors)) {
    const auto out = UTILES::Serialize(*colors);
    FUZZ_CHECK(out.has_value() && out->size() == whole, "colours that read whole write back");
    FUZZ_CHECK(std::memcmp(out->data(), data, whole) == 0, "and give the same bytes");  // whole >= 2
  }
  return 0;
}
