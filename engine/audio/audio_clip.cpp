/*
 * Works out the length, channels and rate of sound files and holds their encoded bytes while
 * loaded. A file clip goes through readAndMeasure, which reads the whole file, has
 * ReadAudioFileInfo choose a reader by the leading bytes, then keeps or drops the data. Unloading
 * leaves the measured numbers in place, so length still answers and a later LoadAudioData reads
 * the file afresh. A clip with an empty path counts as generated and skips the disk when loading.
 */
#include "engine/audio/audio_clip.h"

#include <SDL.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

#include "engine/audio/audio_system.h"
#include "engine/platform/file_io.h"
#include "engine/platform/log.h"

namespace engine {

const char* ToString(AudioDataLoadState state) {
  switch (state) {
    case AudioDataLoadState::Unloaded:
      return "Unloaded";
    case AudioDataLoadState::Loading:
      return "Loading";
    case AudioDataLoadState::Loaded:
      return "Loaded";
    case AudioDataLoadState::Failed:
      return "Failed";
  }
  return "Unloaded";
}

namespace {

// The top byte is widened before its shift because a value of 128 or more would overflow a signed
// int. Bytes 22 56 00 00 in hex give 22050.
uint32_t Le32(const unsigned char* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); }
int64_t Le64(const unsigned char* p) {
  uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return static_cast<int64_t>(v);
}

bool ReadWav(const std::string& bytes, AudioFileInfo* info, std::string* error) {
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  SDL_AudioSpec format;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  // The argument 1 hands rw to SDL, which closes it.
  if (!rw || !SDL_LoadWAV_RW(rw, 1, &format, &buffer, &length)) {
    *error = std::string("not a WAV file SDL can read (") + SDL_GetError() + ")";
    return false;
  }
  SDL_FreeWAV(buffer);
  // Bytes for one sample of every channel: 16-bit stereo gives 16 / 8 * 2 = 4, so 176,400 bytes
  // are 44,100 frames.
  int frameBytes = SDL_AUDIO_BITSIZE(format.format) / 8 * format.channels;
  if (format.freq <= 0 || frameBytes <= 0) {
    *error = "a WAV file without a sample rate or channels";
    return false;
  }
  info->format = AudioFileInfo::Format::Wav;
  info->channels = format.channels;
  info->frequency = format.freq;
  info->samples = length / static_cast<Uint32>(frameBytes);
  return true;
}

// Ogg Vorbis: the identification header in the first page gives channels and rate; the
// granule position of the last page is the stream's length in sample frames.
bool ReadOgg(const std::string& bytes, AudioFileInfo* info, std::string* error) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  size_t n = bytes.size();
  const char kId[] = "\x01vorbis";
  size_t id = bytes.find(std::string(kId, 7));
  // The 16 bytes needed are the marker (7), a version (4), the channel count (1) and the rate (4),
  // which gives the offsets 11 and 12 below.
  if (id == std::string::npos || id > 512 || id + 16 > n) {
    *error = "an Ogg stream without a Vorbis identification header";
    return false;
  }
  int channels = p[id + 11];
  int rate = static_cast<int>(Le32(p + id + 12));
  // A rate too large for an int turns negative in the cast and is refused here too.
  if (channels <= 0 || rate <= 0) {
    *error = "a Vorbis stream without a sample rate or channels";
    return false;
  }
  size_t last = bytes.rfind("OggS");
  // The position is 8 bytes long and starts 6 into the page header, hence 14.
  if (last == std::string::npos || last + 14 > n) {
    *error = "an Ogg stream cut short";
    return false;
  }
  int64_t granule = Le64(p + last + 6);
  if (granule < 0) granule = 0;
  info->format = AudioFileInfo::Format::OggVorbis;
  info->channels = channels;
  info->frequency = rate;
  info->samples = granule;
  return true;
}

}  // namespace

bool ReadAudioFileInfo(const std::string& bytes, AudioFileInfo* info, std::string* error) {
  std::string ignored;
  // The readers write through error unchecked, so a null one is pointed at a scratch string.
  if (!error) error = &ignored;
  if (bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
      std::memcmp(bytes.data() + 8, "WAVE", 4) == 0)
    return ReadWav(bytes, info, error);
  if (bytes.size() >= 4 && std::memcmp(bytes.data(), "OggS", 4) == 0) return ReadOgg(bytes, info, error);
  *error = "neither a WAV nor an Ogg Vorbis file";
  return false;
}

AudioClip::AudioClip(std::string name) : Object(std::move(name)) {}

AudioClip::~AudioClip() {
  // The backend lets go of its copy first, so nothing plays from freed data.
  if (backendData_) AudioSystem::ReleaseClip(*this);
}

AudioClip* AudioClip::FromFile(const std::string& name, const std::string& filePath, bool preload) {
  auto* clip = Object::Create<AudioClip>(name);
  clip->filePath_ = filePath;
  clip->preloadAudioData = preload;
  // The file is read in full even without preload; only keeping the bytes differs.
  clip->readAndMeasure(preload);
  return clip;
}

AudioClip* AudioClip::Create(const std::string& name, int lengthSamples, int channels, int frequency,
                             bool stream) {
  auto* clip = Object::Create<AudioClip>(name);
  // Out-of-range arguments are replaced rather than refused, so the rate is always above zero.
  clip->samples_ = lengthSamples > 0 ? lengthSamples : 0;
  clip->channels_ = channels > 0 ? channels : 1;
  clip->frequency_ = frequency > 0 ? frequency : 44100;
  clip->loadType = stream ? AudioClipLoadType::Streaming : AudioClipLoadType::DecompressOnLoad;
  clip->state_ = AudioDataLoadState::Loaded;
  return clip;
}

float AudioClip::length() const {
  if (state_ == AudioDataLoadState::Failed || frequency_ <= 0) return 0;
  // Divided as double because a float cannot hold every large sample count exactly: 66,150 at
  // 44,100 is 1.5 seconds.
  return static_cast<float>(static_cast<double>(samples_) / frequency_);
}

bool AudioClip::readAndMeasure(bool keepData) {
  state_ = AudioDataLoadState::Loading;
  std::string error;
  std::optional<std::string> bytes = FileIO::ReadFile(filePath_, &error);
  AudioFileInfo info;
  // Dropping the bytes sends an unrecognised file down the same failure path as an unreadable one.
  if (bytes && !ReadAudioFileInfo(*bytes, &info, &error)) bytes.reset();
  if (!bytes) {
    state_ = AudioDataLoadState::Failed;
    samples_ = 0;
    encoded_.clear();
    // One warning per clip: a broken file asked for every frame must not flood the log.
    if (!warned_) Debug::LogWarning("AUDIO: clip '" + name() + "' is silent: " + error, this);
    warned_ = true;
    return false;
  }
  channels_ = info.channels;
  frequency_ = info.frequency;
  // Clamped because samples_ is an int while an Ogg position has 64 bits.
  samples_ = static_cast<int>(std::min<int64_t>(info.samples, INT32_MAX));
  if (keepData) {
    encoded_ = std::move(*bytes);
    state_ = AudioDataLoadState::Loaded;
  } else {
    encoded_.clear();
    state_ = AudioDataLoadState::Unloaded;
  }
  return true;
}

bool AudioClip::LoadAudioData() {
  if (state_ == AudioDataLoadState::Loaded) return true;
  if (isGenerated()) {
    state_ = AudioDataLoadState::Loaded;
    return true;
  }
  // A Failed clip reads its file again on each call, so it can recover once the file is good.
  return readAndMeasure(true);
}

bool AudioClip::UnloadAudioData() {
  if (isGenerated()) return true;
  if (backendData_) AudioSystem::ReleaseClip(*this);
  backendData_.reset();
  encoded_.clear();
  // clear alone would keep the string's capacity allocated.
  encoded_.shrink_to_fit();
  // A Failed clip stays Failed.
  if (state_ == AudioDataLoadState::Loaded) state_ = AudioDataLoadState::Unloaded;
  return true;
}

}  // namespace engine
