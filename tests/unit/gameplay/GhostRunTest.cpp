// The ghost of a level's best run: kept only by a completed run that beats the best, and
// replayed beside the truck on the next run's clock, without a body, unless switched off.
#include "core/GhostFiles.hpp"
#include "gameplay/GhostTruck.hpp"
#include "gameplay/LevelManager.hpp"
#include "core/SavedProgress.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/engine/scene/FileWriter.hpp"
#include "support/TestWorld.hpp"
#include "LevelRig.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <functional>
#include <memory>

namespace {

using rr::test::LevelRig;
using rr::test::TestWorld;

std::string Bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// One run of level 1 in a fresh scene: the truck (a box) drives down +x at `speed` m/s from the
// start of the level for `seconds`, then the run completes (or fails). The checks run each frame.
struct GhostRun {
  GhostRun(TestWorld& t, float speed, float seconds, bool complete = true,
           const std::function<void(LevelManager&, float x)>& eachFrame = {}) {
    EXPECT_TRUE(t.LoadScene(R"({ "objects": [] })"));
    LevelRig rig(t);
    rig.lm->currentLevelIndex = 1;
    rig.Start();
    rr::SceneObject* truck = t.Create("Truck");
    truck->AddComponent<rr::MeshRenderer>();
    rig.lm->currentPlayer = truck;
    rig.lm->StartLevel();
    for (int frame = 1; float(frame) * 0.02f <= seconds + 1e-4f; ++frame) {
      const float x = speed * 0.02f * float(frame);
      truck->transform.SetPosition({x, 0, 0});
      t.Step(1);
      if (eachFrame) eachFrame(*rig.lm, x);
    }
    if (complete) rig.lm->OnLevelCompleted();
    else rig.lm->ShowLevelFailPanel();
    t.world().Files().Wait();  // the ghost is written off the frame thread
    ghost = rig.lm->Ghost().Get() != nullptr;
  }
  bool ghost = false;
};

TEST(GhostRunTest, OnlyACompletedRunThatBeatsTheBestKeepsItsGhost) {
  TestWorld t;
  const std::filesystem::path file = GhostFiles::PathFor(t.world().DataDir(), "best_stunts_1");
  GhostRun(t, 10, 5);
  const std::string first = Bytes(file);
  std::string why;
  std::optional<GhostRecording> rec = GhostRecording::Decode(first, why);
  ASSERT_TRUE(rec) << why;
  EXPECT_NEAR(rec->poses.back().position.x, 50, 0.01);
  EXPECT_NEAR(rec->DurationSeconds(), SavedProgress::GetFloat("best_stunts_1"), 1e-5);
  // Slower, or failed even though faster: the ghost stays as it was.
  GhostRun(t, 8, 6);
  GhostRun(t, 20, 2, false);
  EXPECT_EQ(Bytes(file), first);
  // Faster: replaced.
  GhostRun(t, 12, 4);
  rec = GhostRecording::Decode(Bytes(file), why);
  ASSERT_TRUE(rec) << why;
  EXPECT_NEAR(rec->DurationSeconds(), 4, 0.021);
  // Each challenge keeps its own.
  EXPECT_FALSE(std::filesystem::exists(GhostFiles::PathFor(t.world().DataDir(), "best_stunts_1_time_attack")));
}

TEST(GhostRunTest, TheNextRunShowsTheGhostWhereTheBestRunWasAtEachMoment) {
  TestWorld t;
  EXPECT_FALSE(GhostRun(t, 10, 5).ghost);  // nothing to show yet
  // The next run drives slower; the ghost keeps the best run's pace, then waits at its finish.
  int frames = 0;
  GhostRun next(t, 6, 7, true, [&](LevelManager& lm, float) {
    const rr::Ref<GhostTruck> ghost = lm.Ghost();
    ASSERT_TRUE(ghost);
    const float expected = std::min(10 * lm.RunTime(), 50.0f);
    EXPECT_NEAR(ghost->Owner().transform.Position().x, expected, 0.002f) << lm.RunTime();
    // A shape to see, in the ghost's see-through colour, and nothing to collide with.
    EXPECT_FALSE(ghost->Owner().GetComponentInChildren<rr::RigidBody>(true));
    EXPECT_FALSE(ghost->Owner().GetComponentInChildren<rr::Collider>(true));
    rr::MeshRenderer* look = ghost->Owner().GetComponentInChildren<rr::MeshRenderer>(true);
    ASSERT_TRUE(look);
    EXPECT_LT(look->ShownMaterial()->GetColor("_Color").a, 0.5f);
    ++frames;
  });
  EXPECT_TRUE(next.ghost);
  EXPECT_EQ(frames, 350);
  EXPECT_EQ(t.log().CountPrefix("Ghost: replaying "), 1);
  // Switched off in the settings: no ghost.
  SavedProgress::SetInt("showGhost", 0);
  EXPECT_FALSE(GhostRun(t, 10, 1).ghost);
}

}  // namespace
