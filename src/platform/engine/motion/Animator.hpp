// Plays an authored animation on its object and the objects below it, over and over: the
// animation is a TimelineAsset whose track targets are paths below the animator's object
// (its signals are animation events that call operations). It runs while the component is
// enabled; disabling it freezes the pose where it is, and enabling it again goes on from
// there. Speed scales its time; without `loop` it stops at the end.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/motion/TimelineAsset.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <cstdint>
#include <memory>

namespace rr {

class Animator : public Component {
 public:
  AssetRef<TimelineAsset> animation;
  float speed = 1;
  bool loop = true;
  bool playOnEnable = true;
  bool realTime = false;

  void OnEnable() override;
  void Update() override;

  // From the start.
  void Play();
  void Stop();
  void SetSpeed(float s) { speed = s; }
  bool IsPlaying() const { return playing_; }
  double Time() const { return time_; }

  static void Reflect(TypeBuilder<Animator>& t);

 private:
  bool Span(double from, double to, bool includeFrom);
  double time_ = 0;
  uint64_t playFrame_ = UINT64_MAX;
  bool playing_ = false;
  uint64_t run_ = 0;
  std::weak_ptr<TimelineAsset> checked_;  // the animation whose signals were checked
  bool usable_ = true;
};

}  // namespace rr
