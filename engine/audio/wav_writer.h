#pragma once
// WavWriter: 16-bit PCM mono samples as a RIFF WAV file, the format AudioClip reads back.
//
// The file is written beside its final name and renamed over it once complete and on disk
// (FileIO::WriteFileAtomically): a full disk or any failed write leaves the file that was
// there before exactly as it was, and says why.

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

class WavWriter {
 public:
  // The whole file's bytes: a 44-byte header, then the samples little-endian.
  static std::string Encode(const std::vector<int16_t>& samples, int rate);
  // False with `error` ("cannot write <path>: <reason>") when the file could not be written;
  // missing folders are created.
  static bool Write(const std::string& path, const std::vector<int16_t>& samples, int rate,
                    std::string* error = nullptr);
};

}  // namespace engine
