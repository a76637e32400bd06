/*
 * Works out where the sun stands and which atmosphere is in force. Active searches the live list
 * that OnEnable and OnDisable keep up to date, and TowardsSun turns the chosen one's two angles
 * into a direction.
 */
#include "platform/engine/presentation/Atmosphere.hpp"

#include "platform/engine/core/World.hpp"

#include <cmath>

namespace rr {

Vec3 Atmosphere::TowardsSun() const {
  constexpr float kDeg = 3.14159265f / 180.0f;
  const float e = sunElevation * kDeg, h = sunHeading * kDeg;
  // Elevation 90 gives (0, 1, 0) whatever the heading; elevation 0 with heading 90 gives (1, 0,
  // 0), which is +X.
  return Normalize(Vec3{std::cos(e) * std::sin(h), std::sin(e), std::cos(e) * std::cos(h)});
}

Atmosphere* Atmosphere::Active() {
  if (!World::CurrentOrNull()) return nullptr;
  const auto& all = LiveList<Atmosphere>::Items();
  // Searched from the back, so the last enabled entry in the list wins.
  for (auto it = all.rbegin(); it != all.rend(); ++it)
    if ((*it)->IsActiveAndEnabled()) return *it;
  return nullptr;
}

void Atmosphere::Reflect(TypeBuilder<Atmosphere>& t) {
  t.Field("skyColor", &Atmosphere::skyColor)
      .Field("horizonColor", &Atmosphere::horizonColor)
      .Field("groundColor", &Atmosphere::groundColor)
      .Field("sunColor", &Atmosphere::sunColor)
      .Field("sunIntensity", &Atmosphere::sunIntensity)
      .Field("sunElevation", &Atmosphere::sunElevation)
      .Field("sunHeading", &Atmosphere::sunHeading)
      .Field("sunShadows", &Atmosphere::sunShadows)
      .Field("ambientSky", &Atmosphere::ambientSky)
      .Field("ambientGround", &Atmosphere::ambientGround)
      .Field("fogColor", &Atmosphere::fogColor)
      .Field("fogDensity", &Atmosphere::fogDensity)
      .Field("cloudCover", &Atmosphere::cloudCover)
      .Field("cloudColor", &Atmosphere::cloudColor)
      .Field("exposure", &Atmosphere::exposure);
}

}  // namespace rr
