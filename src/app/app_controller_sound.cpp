// The application controller's sound-effect entry points: one player per scene, cloned
// from the "SFXPlayer" template the first time a sound is asked for in that scene.

#include "engine/core/scene_object.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/resources.h"
#include "src/app/app_controller.h"
#include "src/app/sound_player.h"
#include "src/util/utiles.h"

namespace hikaya {

void AppController::playOneSound(engine::AudioClip* clip) {
  if (!audioPlayer) {
    auto* prefab = engine::Resources::Load<SoundPlayer>(kSoundPlayerTemplate);
    SoundPlayer* player = prefab ? UTILES::ClonePrefab(prefab) : nullptr;
    // The resource folder has already warned about a missing template; the next sound
    // asks again.
    if (!player) return;
    audioPlayer = player;
  }
  audioPlayer->playOneSound(clip);
}

void AppController::PlayOneSound(engine::AudioClip* clip) {
  if (AppController* app = Instance()) app->playOneSound(clip);
}

void AppController::stopSounds() {
  if (audioPlayer) audioPlayer->Stop();
}

void AppController::StopSounds() {
  if (AppController* app = Instance()) app->stopSounds();
}

// The player's face has no data of its own; registering it lets the registry see that
// the players derive from a behaviour.
HIKAYA_REFLECT(SoundPlayer, engine::Behaviour) {}

}  // namespace hikaya
