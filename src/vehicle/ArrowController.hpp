// Turns a HUD arrow to point from the player toward a target on the map's plane: world +x is
// 0 degrees, +z 90 degrees, about the screen's z axis; the camera's heading plays no part. An
// unset `player` is the object tagged "Player" (the truck is made when the level starts, so
// data cannot name it). Only one lives at a time: a second one removes its own object.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/UiRect.hpp"

class ArrowController : public rr::Component {
 public:
  static inline rr::Ref<ArrowController> Instance;

  rr::Ref<rr::SceneObject> player;
  rr::Ref<rr::SceneObject> target;
  rr::Ref<rr::UiRect> arrow;

  void OnCreate() override;
  void OnDestroy() override;
  void Update() override;

  // Degrees from world +x toward +z of the way from one point to another.
  static float Heading(rr::Vec3 from, rr::Vec3 to);

  static void Reflect(rr::TypeBuilder<ArrowController>& t);
};
