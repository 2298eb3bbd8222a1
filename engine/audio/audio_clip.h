#pragma once
// Audio clips: a sound's description (length, channels, rate) and, while loaded, its data.
//
// A clip made from a file measures itself at once (the length is known before any data is
// loaded: it is what callers time their sounds by) and loads its data lazily: at
// creation when preloadAudioData is set, otherwise on LoadAudioData or the first play.
// UnloadAudioData releases the data; the clip stays valid, keeps its length and loads
// again when next needed. A file that is missing, unreadable or not a sound we know leaves
// a silent clip in state Failed, with one warning; playing it plays nothing, for zero
// seconds. WAV (PCM, through SDL's reader) and Ogg Vorbis are understood. Loads are
// synchronous: Loading is only ever seen from inside the read.

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/object.h"

namespace engine {

enum class AudioDataLoadState { Unloaded, Loading, Loaded, Failed };
const char* ToString(AudioDataLoadState state);

enum class AudioClipLoadType { DecompressOnLoad, CompressedInMemory, Streaming };

class AudioClip : public Object {
 public:
  explicit AudioClip(std::string name = {});
  ~AudioClip() override;

  // A clip of the file at `filePath` (absolute), named `name`. Never null.
  static AudioClip* FromFile(const std::string& name, const std::string& filePath,
                             bool preloadAudioData = true);
  // A clip of silence: `lengthSamples` sample frames of `channels` at `frequency` per
  // second (the "EmptyAudioClip" is 1 sample, 1 channel, 1024 per second). Always loaded.
  static AudioClip* Create(const std::string& name, int lengthSamples, int channels, int frequency,
                           bool stream);

  // Description ----------------------------------------------------------------------------
  float length() const;  // seconds; 0 for a failed clip
  int samples() const { return samples_; }
  int channels() const { return channels_; }
  int frequency() const { return frequency_; }
  const std::string& filePath() const { return filePath_; }
  bool isGenerated() const { return filePath_.empty(); }
  AudioClipLoadType loadType = AudioClipLoadType::DecompressOnLoad;
  bool preloadAudioData = true;

  // Data -----------------------------------------------------------------------------------
  AudioDataLoadState loadState() const { return state_; }
  // Loads the data now (nothing to do when loaded). False when the file cannot be read or
  // understood (state Failed, warning logged).
  bool LoadAudioData();
  // Releases the data; a generated clip has none to release and stays loaded. True on success.
  bool UnloadAudioData();
  // The file's bytes while loaded (empty for a generated clip).
  const std::string& encodedData() const { return encoded_; }

  // What the playing backend keeps for this clip while it is loaded (a decoded chunk).
  std::shared_ptr<void>& backendData() { return backendData_; }

 private:
  bool readAndMeasure(bool keepData);

  std::string filePath_;
  int samples_ = 0;
  int channels_ = 0;
  int frequency_ = 0;
  AudioDataLoadState state_ = AudioDataLoadState::Unloaded;
  std::string encoded_;
  std::shared_ptr<void> backendData_;
  bool warned_ = false;
};

// What a sound file holds, read from its bytes without decoding all of it.
struct AudioFileInfo {
  enum class Format { Wav, OggVorbis };
  Format format = Format::Wav;
  int channels = 0;
  int frequency = 0;
  int64_t samples = 0;  // sample frames
};
// False with `error` when the bytes are not a WAV or Ogg Vorbis stream we can play.
bool ReadAudioFileInfo(const std::string& bytes, AudioFileInfo* info, std::string* error);

}  // namespace engine
