// Turns its object every physics step to face a target (world up): the main camera, the first
// object tagged "Player", or the first object with `targetTag`. The target is looked up once,
// when the component starts; without one it does nothing, and on top of its target or right
// below or above it it keeps its last turn. A health bar over a truck faces the camera with
// it, and the stunt levels' finish banners turn to the camera.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>
#include <string>

enum class TargetType : int32_t { Player = 0, Non_Player = 1 };
enum class Target_Type : int32_t { Camera = 0, Transform = 1 };
void ReflectEnum(rr::EnumBuilder<TargetType>& e);
void ReflectEnum(rr::EnumBuilder<Target_Type>& e);

class LookAt : public rr::Component {
 public:
  static inline rr::Ref<LookAt> instance;  // the last one created

  TargetType currentTargetType = TargetType::Player;
  Target_Type currentTarget_Type = Target_Type::Camera;
  std::string targetTag;
  rr::Ref<rr::SceneObject> target;  // found when the component starts

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
  void FixedUpdate() override;

  static void Reflect(rr::TypeBuilder<LookAt>& t);
};
