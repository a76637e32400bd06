// The sky and weather choice: fixed skies, rain and snow switched on after 2.3 s, and the
// automatic day-night cycle with its fog.
#include "core/SavedProgress.hpp"
#include "gameplay/TimeManager.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/SkySettings.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace rr::test {
namespace {

// Each test builds a Rig for one saved weather choice, lets the world run, and reads the sky, fog
// and hour that TimeManager leaves behind. Rig saves the choice before it creates any object, so
// the manager finds it when the first frame starts it. The materials are all empty, so a sky is
// recognised by the path it is given here. The fixed choices leave clock and fog alone, while
// "auto" moves both.
AssetRef<Material> Sky(const char* name) { return AssetRef<Material>(std::make_shared<Material>(), name); }

struct Rig {
  TestWorld t;
  SkySettings* sky = nullptr;
  TimeManager* tm = nullptr;
  SceneObject* rainFx = nullptr;
  SceneObject* snowFx = nullptr;

  // The weather key written first (none when empty); rain and snow objects with their
  // effect child switched off, unless left out.
  explicit Rig(const char* weather, bool withSnow = true) {
    if (*weather) SavedProgress::SetString("weather_Selected", weather);
    sky = t.Create("Sky")->AddComponent<SkySettings>();
    sky->SetSkyMaterial(Sky("authored"));
    sky->fogDensity = 0.01f;
    SceneObject* rain = t.Create("Rain");
    // The tagged object stays on; what the weather switches on is its child, which is why the
    // child starts switched off.
    rain->SetTag("rain");
    rainFx = t.Create("Drops", rain);
    rainFx->SetActive(false);
    if (withSnow) {
      SceneObject* snow = t.Create("Snow");
      snow->SetTag("snow");
      snowFx = t.Create("Flakes", snow);
      snowFx->SetActive(false);
    }
    SceneObject* sunObj = t.Create("Sun");
    SceneObject* moonObj = t.Create("Moon");
    tm = t.Create("Time")->AddComponent<TimeManager>();
    tm->sun = sunObj->AddComponent<Light>();
    tm->moon = moonObj->AddComponent<Light>();
    tm->sunny_skybox = Sky("sunny");
    tm->night_skybox = Sky("night");
    tm->rainy_skybox = Sky("rainy");
    tm->time_of_day = 6;
    // One hour per second, so in the automatic cycle the hour is 6 plus the seconds run.
    tm->orbit_speed = 1;
    tm->day_fog_density_value = 0.005f;
    tm->night_fog_density_value = 0.02f;
  }
  std::string SkyName() const { return sky->skyMaterial.Path(); }
};

// Names are matched to the letter, so "Day" leaves the authored sky just as a missing key does,
// and "snowfall" shares the rainy sky. The 3 s run is longer than the 2.3 s weather delay, so a
// late change would show as well.
TEST(TimeManagerTest, FixedChoicesSetTheirSkyAndNothingElseMoves) {
  const std::pair<const char*, const char*> cases[] = {{"", "authored"},   {"Day", "authored"},  {"day", "sunny"},
                                                       {"night", "night"}, {"raining", "rainy"}, {"snowfall", "rainy"}};
  for (auto [weather, expected] : cases) {
    Rig r(weather);
    r.t.Advance(3);
    EXPECT_EQ(r.SkyName(), expected) << weather;
    EXPECT_FLOAT_EQ(r.sky->fogDensity, 0.01f) << weather;
    EXPECT_EQ(r.tm->time_of_day, 6) << weather;
    EXPECT_EQ(r.tm->sun->GetTransform().Rotation().ToEuler().x, 0) << weather;
  }
}

TEST(TimeManagerTest, RainAndSnowSwitchOnTheirEffectAfterTwoPointThreeSeconds) {
  for (const char* weather : {"raining", "snowfall"}) {
    Rig r(weather);
    SceneObject* fx = std::string(weather) == "raining" ? r.rainFx : r.snowFx;
    SceneObject* other = fx == r.rainFx ? r.snowFx : r.rainFx;
    // With frames of 20 ms, 2.28 s and 2.32 s lie one frame either side of 2.3 s.
    r.t.Advance(2.28);
    EXPECT_FALSE(fx->ActiveSelf()) << weather << " at 2.28 s";
    r.t.Advance(0.04);
    EXPECT_TRUE(fx->ActiveSelf()) << weather << " at 2.32 s";
    EXPECT_FALSE(other->ActiveSelf()) << weather;
  }
}

TEST(TimeManagerTest, SnowWithoutASnowObjectWarnsAndDoesNothing) {
  Rig r("snowfall", false);
  r.t.Advance(3);
  EXPECT_EQ(r.t.log().Count("No object tagged \"snow\" with an effect child"), 1);
  EXPECT_FALSE(r.rainFx->ActiveSelf());
  // The sky is set even though the snow effect is missing.
  EXPECT_EQ(r.SkyName(), "rainy");
}

TEST(TimeManagerTest, AutoCycleFogAimsAtZeroUntilThirteenThenAtNight) {
  Rig r("auto");
  // Until 13 h the cycle leaves the target as it finds it, so this 0 is what the fog moves toward
  // from its authored 0.01.
  r.tm->target_fog_density = 0;
  r.t.Advance(6.9);  // 12.9 h
  EXPECT_EQ(r.tm->target_fog_density, 0);
  EXPECT_LT(r.sky->fogDensity, 0.001f) << "moved toward 0";
  r.t.Advance(0.2);  // 13.1 h
  EXPECT_FLOAT_EQ(r.tm->target_fog_density, 0.02f);
  r.t.Advance(5);
  EXPECT_NEAR(r.sky->fogDensity, 0.02f, 0.001f);
}

TEST(TimeManagerTest, AStepPastTwentyFourWrapsToZero) {
  Rig r("auto");
  r.tm->time_of_day = 23.9f;
  r.tm->orbit_speed = 15;  // 0.3 h per 20 ms frame
  r.t.Step(2);             // the first frame starts the component, both run the cycle
  // The first frame wraps 24.2 to 0 and the second adds 0.3. Carrying the remainder over would
  // give 0.2 and then 0.5, which this bound rejects.
  EXPECT_LT(r.tm->time_of_day, 0.31f);
  r.tm->time_of_day = 23.9f;
  r.t.Step();
  EXPECT_EQ(r.tm->time_of_day, 0) << "23.9 + 0.3 = 24.2 becomes 0, not 0.2";
  EXPECT_FLOAT_EQ(r.tm->target_fog_density, 0.005f) << "the day value, only at the wrap";
}

}  // namespace
}  // namespace rr::test
