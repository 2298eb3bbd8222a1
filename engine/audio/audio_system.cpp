/*
 * Opens the sound device through SDL_mixer and plays decoded clips on a fixed set of channels, all
 * sharing one MixerState. StartVoice opens the device on demand, decodes a clip once into its
 * backendData and returns the channel. The other voice calls take that channel with the clip and
 * go through Owns, so a stale number does nothing once another clip's chunk is there. Shutdown
 * releases the decoded clips before it closes the device.
 */
#include "engine/audio/audio_system.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/application.h"
#include "engine/platform/log.h"

namespace engine {

namespace {

struct MixerState {
  bool active = false;
  bool triedOnDemand = false;
  bool muted = false;
  // These are plain pointers: a decoded clip must go through ReleaseClip before it is destroyed,
  // or Shutdown would follow a dangling one.
  std::vector<AudioClip*> decoded;  // clips holding a chunk, so Shutdown can free them all
};

MixerState& State() {
  static MixerState state;
  return state;
}

constexpr int kChannels = 16;

Mix_Chunk* ChunkOf(const AudioClip* clip) {
  if (!clip) return nullptr;
  auto& data = const_cast<AudioClip*>(clip)->backendData();
  return static_cast<Mix_Chunk*>(data.get());
}

// True while the channel's most recent chunk is this clip's. Channel -1, a null clip and a closed
// mixer all give false, so callers need no checks of their own.
bool Owns(int voice, const AudioClip* clip) {
  if (!State().active || voice < 0 || voice >= kChannels) return false;
  Mix_Chunk* chunk = ChunkOf(clip);
  return chunk && Mix_GetChunk(voice) == chunk;
}

// Asked for in the environment, the way SDL itself reads it.
bool DiskDriverAsked() {
  const char* driver = std::getenv("SDL_AUDIODRIVER");
  return driver && std::strcmp(driver, "disk") == 0;
}

// From now on every frame ends no earlier, in real time, than its clock says.
void KeepFramesToRealTime() {
  if (!Engine::IsRunning()) return;
  const auto wallStart = std::chrono::steady_clock::now();
  const double clockStart = Time::unscaledTime();
  auto& present = Engine::Get().hooks().present;
  // Wraps the present hook, keeping the earlier one in the capture and running it first. If the
  // engine clock has advanced 2 s since the start but only 0.1 s of real time has passed, the
  // frame sleeps until the 2 s mark. Once the mixer is closed the wrapper only forwards.
  present = [previous = present, wallStart, clockStart] {
    if (previous) previous();
    if (!State().active) return;
    const auto due = wallStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                     std::chrono::duration<double>(Time::unscaledTime() - clockStart));
    std::this_thread::sleep_until(due);
  };
}

}  // namespace

bool AudioSystem::StartMixer() {
  MixerState& s = State();
  if (s.active) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Debug::LogWarning(std::string("AUDIO: no sound device (") + SDL_GetError() + "); sounds are silent");
    return false;
  }
  Mix_Init(MIX_INIT_OGG);
  if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
    Debug::LogWarning(std::string("AUDIO: cannot open the sound device (") + Mix_GetError() +
                      "); sounds are silent");
    // Undoes the two initialisations above, so a later call starts from a clean state.
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  Mix_AllocateChannels(kChannels);
  // Applies a setMuted made before the device was open, when only the flag could be stored.
  Mix_MasterVolume(s.muted ? 0 : MIX_MAX_VOLUME);
  s.active = true;
  return true;
}

void AudioSystem::Shutdown() {
  MixerState& s = State();
  s.triedOnDemand = false;  // a program (or test) that starts the engine again may try again
  if (!s.active) return;
  Mix_HaltChannel(-1);
  // Works on a copy because ReleaseClip erases from s.decoded, which would upset a loop over the
  // vector itself. active stays true until the end, since ReleaseClip halts channels only while it
  // is set.
  auto decoded = s.decoded;
  for (AudioClip* clip : decoded) ReleaseClip(*clip);
  s.decoded.clear();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  s.active = false;
}

bool AudioSystem::mixerActive() { return State().active; }

void AudioSystem::setMuted(bool muted) {
  MixerState& s = State();
  s.muted = muted;
  if (s.active) Mix_MasterVolume(muted ? 0 : MIX_MAX_VOLUME);
}

bool AudioSystem::muted() { return State().muted; }

int AudioSystem::StartVoice(AudioClip& clip, float volume, bool loop) {
  MixerState& s = State();
  // A program with a display that never opened the device gets it with its first sound;
  // headless runs and tests (no display) stay silent.
  if (!s.active && !s.triedOnDemand && !Application::isHeadless() && SDL_WasInit(SDL_INIT_VIDEO) != 0) {
    // Set before the attempt, so a device that fails to open is not tried again for each sound;
    // Shutdown clears it.
    s.triedOnDemand = true;
    StartMixer();
  }
  if (!s.active && !s.triedOnDemand && Application::isHeadless() && DiskDriverAsked()) {
    s.triedOnDemand = true;
    if (StartMixer()) KeepFramesToRealTime();
  }
  if (!s.active || clip.isGenerated() || clip.loadState() != AudioDataLoadState::Loaded) return -1;
  if (!clip.backendData()) {
    const std::string& bytes = clip.encodedData();
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    // The 1 makes SDL_mixer close rw itself, on failure too.
    Mix_Chunk* chunk = rw ? Mix_LoadWAV_RW(rw, 1) : nullptr;
    if (!chunk) {
      Debug::LogWarning("AUDIO: clip '" + clip.name() + "' cannot be decoded for the device (" +
                            Mix_GetError() + "); it plays silently",
                        &clip);
      // An empty marker so the failing decode is not retried (and logged) on every play.
      clip.backendData() = std::shared_ptr<void>(nullptr, [](void*) {});
      return -1;
    }
    clip.backendData() =
        std::shared_ptr<void>(chunk, [](void* c) { Mix_FreeChunk(static_cast<Mix_Chunk*>(c)); });
    s.decoded.push_back(&clip);
  }
  Mix_Chunk* chunk = ChunkOf(&clip);
  if (!chunk) return -1;
  int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
  if (channel < 0) return -1;  // every channel busy: this one goes unheard
  // Volume belongs to the channel and outlives the sound before, so it is set on each start. 0.5
  // gives 64 of 128; values outside 0..1 are clamped.
  Mix_Volume(channel, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
  return channel;
}

void AudioSystem::StopVoice(int voice, const AudioClip* clip) {
  if (Owns(voice, clip)) Mix_HaltChannel(voice);
}

void AudioSystem::SetVoiceVolume(int voice, const AudioClip* clip, float volume) {
  if (Owns(voice, clip)) Mix_Volume(voice, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void AudioSystem::PauseVoice(int voice, const AudioClip* clip, bool paused) {
  if (!Owns(voice, clip)) return;
  if (paused)
    Mix_Pause(voice);
  else
    Mix_Resume(voice);
}

void AudioSystem::ReleaseClip(AudioClip& clip) {
  MixerState& s = State();
  if (Mix_Chunk* chunk = ChunkOf(&clip); chunk && s.active) {
    // Halts each channel carrying the chunk before it is freed, as several voices may share one
    // clip.
    for (int c = 0; c < kChannels; ++c)
      if (Mix_GetChunk(c) == chunk) Mix_HaltChannel(c);
  }
  clip.backendData().reset();  // Mix_FreeChunk through the deleter
  std::erase(s.decoded, &clip);
}

}  // namespace engine
