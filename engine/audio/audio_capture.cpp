/*
 * Records mono 16-bit sound through SDL into a buffer whose limit is set at Start. SDL's thread
 * appends in Gather while other threads ask for the count or fullness, each under the buffer's
 * mutex. Stop closes the device and moves the samples out, so a second Stop returns nothing until
 * another Start succeeds.
 */
#include "engine/audio/audio_capture.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <mutex>

namespace engine {

// Filled by SDL's audio thread, read by ours.
struct AudioCapture::Buffer {
  mutable std::mutex mutex;
  std::vector<int16_t> samples;
  size_t limit = 0;
};

AudioCapture::AudioCapture() : buffer_(std::make_unique<Buffer>()) {}

AudioCapture::~AudioCapture() { Stop(); }

void AudioCapture::Gather(void* userdata, uint8_t* stream, int bytes) {
  auto* buffer = static_cast<Buffer*>(userdata);
  const size_t count = size_t(std::max(bytes, 0)) / sizeof(int16_t);
  std::lock_guard<std::mutex> lock(buffer->mutex);
  // The inner min keeps the unsigned subtraction from wrapping. With a limit of 1000 and 900 held,
  // room is 100, so a block of 1024 keeps its first 100 samples.
  const size_t room = buffer->limit - std::min(buffer->limit, buffer->samples.size());
  const size_t kept = std::min(count, room);
  if (kept == 0) return;
  const size_t at = buffer->samples.size();
  // Within the capacity reserved at Start: the audio thread never allocates.
  buffer->samples.resize(at + kept);
  std::memcpy(buffer->samples.data() + at, stream, kept * sizeof(int16_t));
}

bool AudioCapture::Start(int rate, double maxSeconds) {
  if (device_ != 0) return true;
  error_.clear();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error_ = SDL_GetError();
    return false;
  }
  {
    std::lock_guard<std::mutex> lock(buffer_->mutex);
    buffer_->samples.clear();
    const double asked = std::max(0.0, maxSeconds) * std::max(rate, 1);
    // Compared as a double first, since casting a huge product to size_t would be undefined. 60
    // seconds at 22050 give 1,323,000.
    buffer_->limit = asked < double(kMaxSamples) ? size_t(asked) : kMaxSamples;
    buffer_->samples.reserve(buffer_->limit);
  }
  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 1024;
  want.callback = &AudioCapture::Gather;
  want.userdata = buffer_.get();
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts the hardware's format to exactly this one.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (device == 0) {
    error_ = SDL_GetError();
    // Balances the init above; device_ stays 0, so Stop will not quit again.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  device_ = device;
  rate_ = rate;
  // SDL opens devices paused, so gathering begins only here.
  SDL_PauseAudioDevice(device, 0);
  return true;
}

std::vector<int16_t> AudioCapture::Stop() {
  if (device_ == 0) return {};
  // Closing waits for the audio thread to leave the callback, so the buffer is ours after.
  SDL_CloseAudioDevice(device_);
  device_ = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  std::vector<int16_t> out;
  out.swap(buffer_->samples);
  return out;
}

size_t AudioCapture::samplesCaptured() const {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  return buffer_->samples.size();
}

bool AudioCapture::full() const {
  std::lock_guard<std::mutex> lock(buffer_->mutex);
  // True before the first Start, when both sides are zero.
  return buffer_->samples.size() >= buffer_->limit;
}

}  // namespace engine
