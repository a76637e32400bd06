// The five stunt levels' intro flyovers as authored: followed frame by frame, each one's camera
// is the main camera from its first frame to its last, starting over the finish and ending
// behind the start; the truck stays off and the HUD hidden meanwhile, the title card and a
// blast show, a slow-motion stretch stretches it to 6 to 8 s, and at its end the time scale is
// back to 1, the follow camera has the view and the objectives show.
#include "core/SavedProgress.hpp"
#include "gameplay/CutsceneManager.hpp"
#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "menus/LevelsUiManager.hpp"
#include "platform/engine/audio/AudioSource.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/vehicle/FollowCamera.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using rr::test::TestWorld;

class LevelIntroTest : public ::testing::TestWithParam<int> {};

TEST_P(LevelIntroTest, FliesFromTheFinishToTheStartThenShowsTheObjectives) {
  const int level = GetParam();
  TestWorld t;
  SavedProgress::SetString("modeSelected", "stunts");
  LevelsUiManager::levelNo = level;
  ASSERT_TRUE(t.world().Scenes().LoadNow("game"));
  t.Step(1);
  LevelManager& lm = *LevelManager::instance;
  const std::string content = "LevelAssets/StuntsLevel" + std::to_string(level) + "(copy)";
  const Level* script = t.Find(content)->GetComponent<Level>();
  ASSERT_TRUE(script && script->cutsceneManager);
  CutsceneManager& intro = *script->cutsceneManager;
  rr::SceneObject* camObj = t.Find(content + "/Cutscene/Timeline/Camera");
  rr::SceneObject* title = t.Find(content + "/Cutscene/Timeline/TitleCard");
  rr::SceneObject* finish = t.Find(content + "/FinishArea/FinishPoint");
  ASSERT_TRUE(camObj && title && finish && intro.blastAudio);
  const rr::Camera* cam = camObj->GetComponent<rr::Camera>();
  ASSERT_TRUE(intro.isPlaying);
  EXPECT_LT(rr::Distance(camObj->transform.Position(), finish->transform.Position()), 60.0f);

  int frames = 0, otherCamera = 0, truckOn = 0, hudOn = 0;
  bool titleShown = false, blasted = false;
  float slowest = rr::Clock::Scale();
  while (intro.isPlaying && frames < 1000) {
    if (rr::Camera::Main() != cam) ++otherCamera;
    if (lm.currentPlayer->ActiveSelf()) ++truckOn;
    if (lm.gameplayPanel->ActiveSelf()) ++hudOn;
    titleShown = titleShown || title->ActiveInHierarchy();
    blasted = blasted || intro.blastAudio->IsPlaying();
    slowest = std::min(slowest, rr::Clock::Scale());
    const rr::Vec3 last = camObj->transform.Position();
    t.Step(1);
    // Its last view is from behind the start line, where the truck waits.
    if (!intro.isPlaying) {
      EXPECT_LT(rr::Distance(last, lm.currentPlayer->transform.Position()), 20.0f);
    }
    ++frames;
  }
  EXPECT_EQ(otherCamera, 0);
  EXPECT_EQ(truckOn, 0);
  EXPECT_EQ(hudOn, 0);
  EXPECT_TRUE(titleShown);
  EXPECT_TRUE(blasted);
  EXPECT_LT(slowest, 1.0f);
  const double seconds = frames * 0.02;
  EXPECT_GE(seconds, 6.0);
  EXPECT_LE(seconds, 8.0);

  EXPECT_FLOAT_EQ(rr::Clock::Scale(), 1.0f);
  EXPECT_FALSE(camObj->ActiveInHierarchy());
  EXPECT_EQ(rr::Camera::Main(), lm.vehicleCamera->DrivenCamera());
  EXPECT_TRUE(lm.objectivesPanel->ActiveSelf());
  EXPECT_FALSE(lm.currentPlayer->ActiveSelf());
}

INSTANTIATE_TEST_SUITE_P(Stunts, LevelIntroTest, ::testing::Values(1, 2, 3, 4, 5),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level" + std::to_string(i.param); });

}  // namespace
