// A light. A directional light (the sun, the moon) shines along its object's forward axis
// from infinitely far; point and spot lights sit at their object's position and reach `range`
// metres, a spot light within `spotAngle` degrees of its forward axis.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/LiveList.hpp"

namespace rr {

enum class LightKind { Directional, Point, Spot };
void ReflectEnum(EnumBuilder<LightKind>& e);

class Light : public Component {
 public:
  LightKind kind = LightKind::Directional;
  Color color = Color::White();
  float intensity = 1;
  float range = 10;
  float spotAngle = 30;
  bool shadows = true;

  Vec3 Direction() const;

  ~Light() override { LiveList<Light>::Remove(this); }
  void OnEnable() override { LiveList<Light>::Add(this); }
  void OnDisable() override { LiveList<Light>::Remove(this); }
  // The enabled lights, in creation order.
  static const std::vector<Light*>& AllEnabled() { return LiveList<Light>::Items(); }
  static void Reflect(TypeBuilder<Light>& t);

 private:
  friend class LiveList<Light>;
  LiveHook liveHook_;
};

}  // namespace rr
