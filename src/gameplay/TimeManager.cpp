/*
 * Dresses the scene to match the saved weather choice. OnStart applies the fixed choices once,
 * while Update rereads the key each frame and runs Cycle for "auto". A change to "auto" during
 * play therefore takes hold at the next frame, whereas a change to another value stops the cycle
 * but sets no sky until the next start.
 */
#include "gameplay/TimeManager.hpp"

#include "core/SavedProgress.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/SkySettings.hpp"
#include "platform/engine/time/Clock.hpp"

#include <algorithm>
#include <string>

namespace {
constexpr const char* kWeatherKey = "weather_Selected";
constexpr float kEffectDelay = 2.3f;
}  // namespace

void TimeManager::SetSky(const rr::AssetRef<rr::Material>& sky) {
  if (rr::SkySettings* s = rr::SkySettings::Active()) s->SetSkyMaterial(sky);
}

void TimeManager::Day() { SetSky(sunny_skybox); }
void TimeManager::Night() { SetSky(night_skybox); }

void TimeManager::OnStart() {
  const std::string weather = SavedProgress::GetString(kWeatherKey);
  if (weather == "day") {
    Day();
  } else if (weather == "night") {
    Night();
  } else if (weather == "raining") {
    SetSky(rainy_skybox);
    StartRoutine(SwitchOnEffect("rain"));
  } else if (weather == "snowfall") {
    SetSky(rainy_skybox);  // snow falls under the rain sky
    StartRoutine(SwitchOnEffect("snow"));
  }
}

rr::Routine TimeManager::SwitchOnEffect(std::string_view tagView) {
  // Copied before the wait: a view does not keep its characters alive while the routine is
  // suspended.
  const std::string tag(tagView);
  co_await rr::Wait(kEffectDelay);
  // Looked up after the wait, so the object need not exist at the start. The result is stored even
  // when it is null.
  rr::SceneObject* found = rr::World::Current().FindWithTag(tag);
  (tag == "rain" ? rain : snow) = found;
  rr::SceneObject* effect = found ? found->transform.Child(0) : nullptr;
  if (!effect) {
    rr::Log::Warn("No object tagged \"{}\" with an effect child", tag);
    co_return;
  }
  effect->SetActive(true);
}

void TimeManager::Update() {
  if (SavedProgress::GetString(kWeatherKey) == "auto") Cycle(rr::Clock::Delta());
}

void TimeManager::Cycle(float dt) {
  time_of_day += dt * orbit_speed;
  // The wrap lands on exactly 0 and drops the excess, which is what lets the day-density test
  // below succeed.
  if (time_of_day > 24) time_of_day = 0;
  const float t = std::clamp(time_of_day / 24, 0.0f, 1.0f);
  const float a = 360 * t;
  if (rr::Light* s = sun.Get()) s->GetTransform().SetRotation(rr::Quat::Euler({a, 0, 0}));
  // At 6 hours t is 0.25 and a is 90, so the sun stands at 90° and the moon at -90 + 0.25 * 450 =
  // 22.5°.
  if (rr::Light* m = moon.Get()) m->GetTransform().SetRotation(rr::Quat::Euler({-a + t * (360 + a), 0, 0}));
  if (time_of_day == 0 || time_of_day >= 23.5f) target_fog_density = day_fog_density_value;
  if (time_of_day >= 13) target_fog_density = night_fog_density_value;
  rr::SkySettings* sky = rr::SkySettings::Active();
  // Closes a share of the remaining gap: 4% in a frame of 0.02 s. The clamp makes a frame longer
  // than half a second land on the target instead of passing it.
  if (sky && sky->fogDensity != target_fog_density)
    sky->fogDensity += (target_fog_density - sky->fogDensity) * std::clamp(2 * dt, 0.0f, 1.0f);
}

void TimeManager::Reflect(rr::TypeBuilder<TimeManager>& t) {
  t.Field("time_of_day", &TimeManager::time_of_day)
      .Field("orbit_speed", &TimeManager::orbit_speed)
      .Field("day_fog_density_value", &TimeManager::day_fog_density_value)
      .Field("night_fog_density_value", &TimeManager::night_fog_density_value)
      .Field("target_fog_density", &TimeManager::target_fog_density)
      .Field("sun", &TimeManager::sun)
      .Field("moon", &TimeManager::moon)
      .Field("sunny_skybox", &TimeManager::sunny_skybox)
      .Field("night_skybox", &TimeManager::night_skybox)
      .Field("rainy_skybox", &TimeManager::rainy_skybox)
      .Field("rain", &TimeManager::rain)
      .Field("snow", &TimeManager::snow);
}
