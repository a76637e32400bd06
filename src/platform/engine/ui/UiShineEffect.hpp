// A band of light that sweeps across a UI element again and again (the newest level's button
// gleams): each sweep takes `duration` seconds of real time, then the band rests for `pause`
// seconds. It runs while the component is enabled and starts a fresh sweep each time it is
// enabled. `Position` is how far the band has crossed (0..1) during a sweep.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>

namespace rr {

class UiShineEffect : public Component {
 public:
  Color color{1, 1, 1, 0.6f};
  float width = 0.25f;  // of the element's width
  float angle = 20;     // degrees from vertical
  float duration = 1;
  float pause = 2;
  bool loop = true;

  void OnEnable() override { Restart(); }
  void Update() override;

  void Restart();
  bool IsSweeping() const;
  float Position() const;
  int SweepCount() const { return sweeps_; }

  static void Reflect(TypeBuilder<UiShineEffect>& t);

 private:
  int64_t timeUs_ = 0;  // into the present sweep and rest
  int sweeps_ = 0;
  bool done_ = false;
};

}  // namespace rr
