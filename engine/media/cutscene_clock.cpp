#include "engine/media/cutscene_clock.h"

void CutsceneClock::StartCutsceneClock(double firstPictureSeconds, const platform::FilmSound* sound) {
  sound_ = sound && sound->IsPlaying() ? sound : nullptr;
  lastSeconds_ = sound_ ? sound_->Clock() : firstPictureSeconds;
  lastWall_ = Clock::now();
}

double CutsceneClock::GetCutsceneTime() {
  const Clock::time_point now = Clock::now();
  if (sound_) {
    lastSeconds_ = sound_->Clock();
    lastWall_ = now;
    // Once the sound is over the pictures go on at their own pace from where it ended.
    if (sound_->Finished()) sound_ = nullptr;
    return lastSeconds_;
  }
  return lastSeconds_ + std::chrono::duration<double>(now - lastWall_).count();
}
