#pragma once
// AudioCapture: the microphone. Opens the default capture device (16-bit mono; SDL
// converts whatever the hardware gives), gathers its samples on SDL's audio thread, and
// hands them back when stopped.
//
// Capture opens a device of its own: the mixer's output device is neither opened again nor
// touched, so sounds keep playing (or stay silent) as they were. Headless and in tests it
// runs on SDL's "disk" driver, which reads the raw samples of the file named by
// SDL_DISKAUDIOFILEIN (in the format opened here) at the pace of real time, or as fast as it
// can with SDL_DISKAUDIODELAY=0, and silence once the file ends; a missing file is a
// device that cannot be opened.
//
// At most `maxSeconds` of samples are kept, and never more than kMaxSamples whatever is
// asked: a microphone left open cannot fill memory. The room for them is taken at Start, so
// SDL's audio thread never allocates. Not copyable; the device closes with the object.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioCapture {
 public:
  static constexpr int kDefaultRate = 22050;  // samples per second: plenty for a voice
  static constexpr size_t kMaxSamples = size_t(600) * kDefaultRate;  // ten minutes; 26 MB

  AudioCapture();
  ~AudioCapture();
  AudioCapture(const AudioCapture&) = delete;
  AudioCapture& operator=(const AudioCapture&) = delete;

  // Opens the device and starts gathering, dropping whatever an earlier capture held.
  // False, with `error()` holding SDL's reason, when there is no device to open; a capture
  // already running is left running and Start returns true.
  bool Start(int rate = kDefaultRate, double maxSeconds = 60);
  // Closes the device and returns every sample gathered since Start (none when it was not
  // running). Safe to call at any time.
  std::vector<int16_t> Stop();

  bool capturing() const { return device_ != 0; }
  int rate() const { return rate_; }             // samples per second of the running capture
  size_t samplesCaptured() const;                // so far; from any thread
  bool full() const;                             // `maxSeconds` reached: later samples are dropped
  const std::string& error() const { return error_; }  // why the last Start failed

 private:
  struct Buffer;
  static void Gather(void* buffer, uint8_t* stream, int bytes);

  uint32_t device_ = 0;
  int rate_ = 0;
  std::string error_;
  std::unique_ptr<Buffer> buffer_;
};

}  // namespace engine
