// The scene's sky and weather, chosen by the saved "weather_Selected": a fixed day or night
// sky, rain or snow (the rain sky plus the first child of the object tagged "rain" or "snow",
// switched on 2.3 s after the start), or "auto", a day-night cycle that turns the sun and the
// moon and moves the fog toward the day or the night density. Without the key the scene keeps
// its authored sky, lights and fog.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Light.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/time/Routine.hpp"

#include <string_view>

class TimeManager : public rr::Component {
 public:
  float time_of_day = 0;  // hours, 0..24
  float orbit_speed = 0;  // hours per second
  float day_fog_density_value = 0;
  float night_fog_density_value = 0.15f;
  float target_fog_density = 0;
  rr::Ref<rr::Light> sun;
  rr::Ref<rr::Light> moon;
  rr::AssetRef<rr::Material> sunny_skybox;
  rr::AssetRef<rr::Material> night_skybox;
  rr::AssetRef<rr::Material> rainy_skybox;
  rr::Ref<rr::SceneObject> rain;
  rr::Ref<rr::SceneObject> snow;

  void OnStart() override;
  void Update() override;

  static void Reflect(rr::TypeBuilder<TimeManager>& t);

 private:
  void SetSky(const rr::AssetRef<rr::Material>& sky);
  void Day();
  void Night();
  void Cycle(float dt);
  rr::Routine SwitchOnEffect(std::string_view tag);
};
