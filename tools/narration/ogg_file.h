// Narration clips written as Ogg Vorbis with libvorbisenc: a library's worth of speech as WAV
// would be tens of megabytes in every build tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace narration {

// Writes mono 16-bit `samples` at `sampleRate` as an Ogg Vorbis file. False with `error`
// naming the file when it cannot be written or encoded.
bool WriteOgg(const std::vector<int16_t>& samples, int sampleRate, const std::filesystem::path& file,
              std::string& error);

// The duration in seconds of the Ogg Vorbis file, or a negative number when it is not one.
double OggDuration(const std::filesystem::path& file);

}  // namespace narration
