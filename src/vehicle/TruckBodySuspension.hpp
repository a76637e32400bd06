// Pulls a truck's body toward the mean position of its wheels every physics step, for a soft
// sway of the body on its wheels: a spring term (mean - body) x strength less a damping term
// (mean - wheel 0's previous position) x damping, applied as an acceleration. A body at rest is
// left alone and its stored wheel positions are not refreshed. Missing wheels are skipped;
// with none left it does nothing.
//
// Shipped on no truck: with the wheels below the body's origin, as on every truck here, the
// spring term is a constant pull down (0.1 m below gives 50 m/s^2, five times gravity) and the
// damping term, from wheel 0's offset from the mean, a constant push sideways.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/physics/RigidBody.hpp"

#include <vector>

class TruckBodySuspension : public rr::Component {
 public:
  std::vector<rr::Ref<rr::SceneObject>> wheelTransforms;
  rr::Ref<rr::RigidBody> truckBody;
  float suspensionStrength = 500;
  float suspensionDamping = 50;
  std::vector<rr::Vec3> previousWheelPositions;

  void OnStart() override;
  void FixedUpdate() override;

  // The force of this step (as an acceleration); false when there is none to apply.
  bool StepForce(rr::Vec3& force) const;

  static void Reflect(rr::TypeBuilder<TruckBodySuspension>& t);

 private:
  std::vector<rr::Vec3> WheelPositions() const;
};
