/*
 * Finds the sky settings in force by walking the live list, which OnEnable adds to and OnDisable
 * and the destructor remove from. The first active and enabled entry wins, so list order decides
 * between several.
 */
#include "platform/engine/presentation/SkySettings.hpp"

#include "platform/engine/core/World.hpp"

namespace rr {

SkySettings* SkySettings::Active() {
  if (!World::CurrentOrNull()) return nullptr;
  for (SkySettings* s : LiveList<SkySettings>::Items())
    if (s->IsActiveAndEnabled()) return s;
  return nullptr;
}

void SkySettings::Reflect(TypeBuilder<SkySettings>& t) {
  t.Field("skyMaterial", &SkySettings::skyMaterial)
      .Field("ambient", &SkySettings::ambient)
      .Field("fog", &SkySettings::fog)
      .Field("fogDensity", &SkySettings::fogDensity)
      .Field("fogColor", &SkySettings::fogColor)
      .Op("SetFogDensity", &SkySettings::SetFogDensity);
}

}  // namespace rr
