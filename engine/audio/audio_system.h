#pragma once
// Where sound goes. Until StartMixer succeeds the silent backend is in use: sources keep
// their timing (a clip "plays" for its length) and nothing is heard. That is the state of
// headless runs and tests. With a display, main calls StartMixer, which opens the device
// through SDL_mixer (or, when it did not, the first sound played while a display is open
// does); a machine without a sound device stays silent, with one warning.
//
// A headless run told to use SDL's disk driver (SDL_AUDIODRIVER=disk: the mix is written to
// the file SDL_DISKAUDIOFILE names, in real time) opens the device with its first sound too,
// and from then on its frames keep to real time: a headless clock outruns the wall clock, and
// a voice must last as long in the file as it does on the clock, not be cut off by the next.

namespace engine {

class AudioClip;

class AudioSystem {
 public:
  static bool StartMixer();
  // Stops every voice, frees every decoded clip and closes the device.
  static void Shutdown();
  static bool mixerActive();
  // Silences every voice, playing or started later, without stopping any (their timing is
  // unchanged): the microphone must not hear the book while a parent records. Kept across
  // StartMixer and Shutdown; the silent backend has nothing to silence.
  static void setMuted(bool muted);
  static bool muted();

  // Voices, for AudioSource --------------------------------------------------------------
  // Starts `clip` (decoding it for the device on first use); -1 when silent (no mixer, a
  // generated clip, or data the device cannot decode: the last is logged once per clip).
  static int StartVoice(AudioClip& clip, float volume, bool loop);
  // Only stops the voice while it still plays this clip: a channel that finished may
  // already carry another sound.
  static void StopVoice(int voice, const AudioClip* clip);
  static void SetVoiceVolume(int voice, const AudioClip* clip, float volume);
  static void PauseVoice(int voice, const AudioClip* clip, bool paused);
  // Frees what the device holds for `clip` (stopping its voices first).
  static void ReleaseClip(AudioClip& clip);
};

}  // namespace engine
