#pragma once
// A silent 16-bit PCM mono WAV, the smallest clip the engine's audio reads: what suites
// need where only a clip's presence and length matter.

#include <cstdint>
#include <string>

namespace testing_support {

inline std::string SilentWav(uint32_t samples, int rate = 8000) {
  std::string out;
  auto put = [&out](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
  };
  const uint32_t dataBytes = samples * 2;
  out += "RIFF";
  put(36 + dataBytes, 4);
  out += "WAVEfmt ";
  put(16, 4);
  put(1, 2);  // PCM
  put(1, 2);  // mono
  put(uint32_t(rate), 4);
  put(uint32_t(rate) * 2, 4);  // bytes a second
  put(2, 2);                   // bytes a frame
  put(16, 2);
  out += "data";
  put(dataBytes, 4);
  out.append(dataBytes, '\0');
  return out;
}

}  // namespace testing_support
