// A chase camera: moves its object to a place behind and above the target vehicle, looking at
// it, closing the gap smoothly, and drives the field of view of an engine Camera (its own, or
// the first one below it, unless one is given) towards `targetFieldOfView`.
//
// The field of view eases in Update and the pose in LateUpdate, so a routine that writes the
// camera's field of view directly (a kick during a boost) shows as written for that frame and
// the camera eases back from there. A writer that needs the field of view for longer than its
// own writes (a kick that holds its widest view for a while) holds it: while any hold is on,
// Update leaves the field of view alone. Holds are counted, so overlapping kicks each hold it.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Camera.hpp"

namespace rr {

class FollowCamera : public Component {
 public:
  Ref<SceneObject> target;
  Ref<Camera> camera;
  float distance = 10;           // metres behind the target
  float height = 4;              // metres above it
  float lookHeight = 1.5f;       // the point looked at, above the target's origin
  float followSharpness = 5;     // per second: how fast it closes the gap to its place
  float turnSharpness = 8;       // per second: how fast it turns to look at the target
  float targetFieldOfView = 60;  // degrees
  float fieldOfViewSharpness = 3;

  // The engine camera it drives, or null.
  Camera* DrivenCamera() const;
  void SetTarget(Ref<SceneObject> t);
  // Jumps to its place behind the target at once.
  void Snap();
  void HoldFieldOfView() { ++fieldOfViewHolds_; }
  void ReleaseFieldOfView() {
    if (fieldOfViewHolds_ > 0) --fieldOfViewHolds_;
  }
  bool FieldOfViewHeld() const { return fieldOfViewHolds_ > 0; }

  void OnStart() override;
  void Update() override;
  void LateUpdate() override;

  static void Reflect(TypeBuilder<FollowCamera>& t);

 private:
  bool Place(Vec3& position, Quat& rotation);
  Vec3 heading_{0, 0, 1};
  int fieldOfViewHolds_ = 0;
};

}  // namespace rr
