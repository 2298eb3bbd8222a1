/*
 * Builds a complete mono 16-bit WAV file in memory, header first and then samples, and Write hands
 * those bytes to FileIO in one call.
 */
#include "engine/audio/wav_writer.h"

#include "engine/platform/file_io.h"

namespace engine {

namespace {

// Low byte first, whatever the machine's byte order: 0x1234 becomes 34 12.
void Put16(std::string& out, uint16_t v) {
  out.push_back(char(v & 0xff));
  out.push_back(char(v >> 8));
}

void Put32(std::string& out, uint32_t v) {
  Put16(out, uint16_t(v & 0xffff));
  Put16(out, uint16_t(v >> 16));
}

}  // namespace

std::string WavWriter::Encode(const std::vector<int16_t>& samples, int rate) {
  constexpr uint16_t kChannels = 1, kBits = 16, kBlock = kChannels * kBits / 8;
  const uint32_t dataBytes = uint32_t(samples.size()) * kBlock;
  std::string out;
  out.reserve(44 + dataBytes);
  out += "RIFF";
  // The RIFF size leaves out its own 8 leading bytes, hence 36 rather than 44.
  Put32(out, 36 + dataBytes);
  out += "WAVEfmt ";
  Put32(out, 16);
  Put16(out, 1);  // PCM
  Put16(out, kChannels);
  Put32(out, uint32_t(rate));
  // Bytes per second: 44100 Hz gives 88200.
  Put32(out, uint32_t(rate) * kBlock);
  Put16(out, kBlock);
  Put16(out, kBits);
  out += "data";
  Put32(out, dataBytes);
  for (int16_t s : samples) Put16(out, uint16_t(s));
  return out;
}

bool WavWriter::Write(const std::string& path, const std::vector<int16_t>& samples, int rate,
                      std::string* error) {
  return FileIO::WriteFileAtomically(path, Encode(samples, rate), error);
}

}  // namespace engine
