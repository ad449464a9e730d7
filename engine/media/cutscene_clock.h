#pragma once
// The clock a cut-scene's pictures follow, in film seconds: the sound's while the film's
// sound plays, so that pictures and sound stay together whatever the machine's load; the
// film's own (wall time from its first picture) when it has none, and from where the sound
// left off once the sound has ended before the pictures.
#include <chrono>

#include "platform/film_sound.h"

class CutsceneClock {
public:
  // sound: the film's sound when it plays, else null.
  void StartCutsceneClock(double firstPictureSeconds, const platform::FilmSound* sound);
  double GetCutsceneTime();
  // True while the sound sets the pace: pictures that fall behind it are left out.
  bool FollowsSound() const { return sound_ != nullptr; }

private:
  using Clock = std::chrono::steady_clock;
  const platform::FilmSound* sound_ = nullptr;
  double lastSeconds_ = 0.0;
  Clock::time_point lastWall_{};
};
