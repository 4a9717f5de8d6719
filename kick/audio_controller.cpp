/*
 * Plays clips on three sources and does nothing for a source that is not set. Initialize and
 * EffectsOn read the profile's switches at the time of the call and count a missing profile as
 * off.
 */
#include "kick/audio_controller.h"

#include "core/game_model.h"
#include "platform/audio.h"

namespace Code::Game {

bool AudioController::EffectsOn() {
  const GameModel& game = GameModel::Instance();
  return game.PlayerData && game.PlayerData->Settings.SoundEffectsOn;
}

void AudioController::Initialize() {
  const GameModel& game = GameModel::Instance();
  if (game.PlayerData && game.PlayerData->Settings.MusicOn) PlayBGMusic();
}

// Does not look at the music switch itself; Initialize does that before calling, so other callers
// have to decide for themselves.
void AudioController::PlayBGMusic() {
  if (!BGSource) return;
  BGSource->Clip = BGMusic;
  BGSource->Play();
}

void AudioController::StopBGMusic() {
  if (BGSource) BGSource->Stop();
}

void AudioController::PlayBounceEffect(const std::shared_ptr<AudioClip>& clip) {
  if (!EffectsOn() || !BounceEffectSource) return;
  BounceEffectSource->Clip = clip;
  BounceEffectSource->Play();
}

void AudioController::PlayCheerEffect(const std::shared_ptr<AudioClip>& clip) {
  if (!EffectsOn() || !CheerEffectSource) return;
  CheerEffectSource->Clip = clip;
  CheerEffectSource->Play();
}

void AudioController::StopCheerEffect() {
  if (CheerEffectSource) CheerEffectSource->Stop();
}

}  // namespace Code::Game
