/*
 * Takes a light's direction from its object's pose and registers its kinds and fields under their
 * names in data.
 */
#include "platform/engine/presentation/Light.hpp"

#include "platform/engine/core/SceneObject.hpp"

namespace rr {

void ReflectEnum(EnumBuilder<LightKind>& e) {
  e.Value("Directional", LightKind::Directional).Value("Point", LightKind::Point).Value("Spot", LightKind::Spot);
}

// Read from the transform on each call, so it follows a turning object.
Vec3 Light::Direction() const { return GetTransform().Forward(); }

void Light::Reflect(TypeBuilder<Light>& t) {
  t.Field("kind", &Light::kind)
      .Field("color", &Light::color)
      .Field("intensity", &Light::intensity)
      .Field("range", &Light::range)
      .Field("spotAngle", &Light::spotAngle)
      .Field("shadows", &Light::shadows);
}

}  // namespace rr
