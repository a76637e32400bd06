// Jitters its object's local position for a moment each time it is switched on (twice at the
// very first switch-on: once as it is enabled, once as it starts), within `magnitude` metres
// sideways and up, for `duration` seconds, then puts it back exactly where it rested. Each
// switch-on also gives the device's standard vibration.
//
// The rest position is taken when a shake starts with none running; a shake started while
// another runs takes over from it with the same rest position. Switching the component or its
// object off mid-shake puts the object back at rest at once.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class ShakeCamera : public rr::Component {
 public:
  float duration = 1;
  float magnitude = 0.05f;

  void OnEnable() override;
  void OnStart() override;
  void OnDisable() override;
  void Update() override;

  void StartShake(float shakeDuration, float shakeMagnitude);
  bool IsShaking() const { return shaking_; }
  rr::Vec3 RestPosition() const { return rest_; }

  static void Reflect(rr::TypeBuilder<ShakeCamera>& t);

 private:
  void Settle();

  bool shaking_ = false;
  rr::Vec3 rest_;
  float elapsed_ = 0;
  float shakeDuration_ = 0;
  float shakeMagnitude_ = 0;
};
