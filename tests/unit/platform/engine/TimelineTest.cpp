// The timeline player: signals at their times, activation and transform tracks, played and
// stopped notifications that name the player, stopping early, looping and bad signal data.
#include "Probes.hpp"
#include "platform/engine/motion/TimelinePlayer.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

constexpr const char* kTimeline = R"({ "type": "TimelineAsset", "fields": { "duration": 2,
  "activations": [ { "target": "Banner", "clips": [ { "start": 0.5, "end": 1.5 } ] } ],
  "transforms": [ { "target": "mover", "keys": [ { "time": 2, "position": [10, 0, 0] }, { "time": 0, "position": [0, 0, 0] } ] } ],
  "signals": [ { "target": "", "type": "Counter", "keys": [
      { "time": 1, "call": "Add", "arg": "10" }, { "time": 0, "call": "Increment" }, { "time": 2, "call": "SetLabel", "arg": "end" } ] } ] } })";

constexpr const char* kScene = R"({ "objects": [
  { "id": "mover", "name": "Mover" },
  { "name": "Director",
    "components": [ { "type": "TimelinePlayer", "fields": { "timeline": { "asset": "data/intro.json" },
                                                            "bindings": [ { "name": "mover", "object": { "ref": "mover" } } ] } },
                    { "type": "Counter" } ],
    "children": [ { "name": "Banner", "active": false } ] } ] })";

class TimelineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProbes();
    t.WriteAsset("data/intro.json", kTimeline);
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(kScene, &errors)) << (errors.empty() ? "" : errors[0]);
    player = t.Find("Director")->GetComponent<TimelinePlayer>();
    counter = t.Find("Director")->GetComponent<Counter>();
    player->played.Add([this](TimelinePlayer& p) { journal.push_back("played " + p.Owner().Name()); });
    player->stopped.Add([this](TimelinePlayer& p) {
      journal.push_back("stopped " + p.Owner().Name() + " at frame " + std::to_string(t.world().Clock().frame));
    });
  }
  std::vector<std::string> journal;
  TestWorld t{TestWorldOptions{.realAssets = false}};
  TimelinePlayer* player = nullptr;
  Counter* counter = nullptr;
};

TEST_F(TimelineTest, PlaysSignalsAndTracksAtTheirTimesAndReportsTheEnd) {
  EXPECT_DOUBLE_EQ(player->Duration(), 2.0);
  player->Play();
  EXPECT_EQ(journal, (std::vector<std::string>{"played Director"}));
  EXPECT_EQ(counter->count, 1);  // the signal at 0 fires at once
  SceneObject* banner = t.Find("Director/Banner");
  t.Step(24);
  EXPECT_FALSE(banner->ActiveSelf());
  t.Step(1);  // 0.5 s
  EXPECT_TRUE(banner->ActiveSelf());
  t.Step(24);
  EXPECT_EQ(counter->count, 1);
  t.Step(1);  // 1 s
  EXPECT_EQ(counter->count, 11);
  EXPECT_NEAR(t.Find("Mover")->transform.LocalPosition().x, 5, 1e-4);
  t.Advance(0.5);
  EXPECT_FALSE(banner->ActiveSelf());
  EXPECT_TRUE(player->IsPlaying());
  t.Step(24);
  EXPECT_EQ(counter->label, "start");
  t.Step(1);  // 2 s
  EXPECT_EQ(counter->label, "end");
  EXPECT_EQ(t.Find("Mover")->transform.LocalPosition(), (Vec3{10, 0, 0}));
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_EQ(journal, (std::vector<std::string>{"played Director", "stopped Director at frame 100"}));
  t.Advance(1);
  EXPECT_EQ(journal.size(), 2u);
}

TEST_F(TimelineTest, StoppingBeforeTheEndStillReportsStoppedOnce) {
  player->Play();
  player->Play();  // already playing: nothing
  t.Advance(0.3);
  player->Stop();
  player->Stop();
  EXPECT_EQ(journal, (std::vector<std::string>{"played Director", "stopped Director at frame 15"}));
  t.Advance(3);
  EXPECT_EQ(counter->count, 1);
  EXPECT_EQ(counter->label, "start");

  // Switched off while playing: also a stop.
  player->Play();
  t.Step(1);
  t.Find("Director")->SetActive(false);
  EXPECT_EQ(journal.back(), "stopped Director at frame 166");
  EXPECT_EQ(journal.size(), 4u);

  // Destroyed while playing (its scene ends): it stops without a notification.
  t.Find("Director")->SetActive(true);
  player->Play();
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [] })"));
  EXPECT_EQ(journal.size(), 5u);
  EXPECT_EQ(journal.back(), "played Director");
}

TEST_F(TimelineTest, StartedDuringAFrameItsTimeMovesFromTheNextFrame) {
  auto* starter = t.Create("Starter")->AddComponent<Probe>();
  starter->onUpdate = [this](Probe&) {
    if (!player->IsPlaying() && counter->count == 0) player->Play();
  };
  t.Step(1);  // plays during this frame's updates
  EXPECT_EQ(counter->count, 1);
  t.Step(49);
  EXPECT_EQ(counter->count, 1);
  t.Step(1);  // the 50th frame after the one it started in
  EXPECT_EQ(counter->count, 11);
}

TEST_F(TimelineTest, LoopingFiresTheSignalsEveryRound) {
  player->wrap = TimelineWrap::Loop;
  player->Play();
  t.Advance(4.5);
  EXPECT_EQ(counter->count, 3 + 20);  // rounds starting at 0, 2 and 4; two signals at 1 s
  EXPECT_TRUE(player->IsPlaying());
  EXPECT_NEAR(player->Time(), 0.5, 1e-9);
}

// A smooth track passes through every key, leaves the first and reaches the last at rest
// (eased), passes an inner key at the speed from its neighbour before to its neighbour after,
// and curves its rotation through the euler angles as written (past 180 degrees). A straight
// track between the same keys is a straight line at even speed.
TEST_F(TimelineTest, SmoothTracksCurveThroughTheirKeysAndEaseAtTheEnds) {
  t.WriteAsset("data/fly.json", R"({ "type": "TimelineAsset", "fields": { "transforms": [
      { "target": "", "rotation": true, "smooth": true, "keys": [
          { "time": 0, "position": [0, 0, 0], "euler": [0, 0, 0] },
          { "time": 1, "position": [10, 0, 0], "euler": [0, 90, 0] },
          { "time": 3, "position": [10, 0, 20], "euler": [0, 270, 0] } ] },
      { "target": "Straight", "keys": [ { "time": 0, "position": [0, 0, 0] }, { "time": 1, "position": [10, 0, 0] } ] } ] } })");
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Cam", "components": [
      { "type": "TimelinePlayer", "fields": { "timeline": { "asset": "data/fly.json" } } } ],
      "children": [ { "name": "Straight" } ] } ] })"));
  SceneObject* cam = t.Find("Cam");
  auto* fly = cam->GetComponent<TimelinePlayer>();
  auto at = [&](double time) {
    fly->Stop();
    fly->Play();
    if (time > 0) t.Advance(time);
    return cam->transform.LocalPosition();
  };
  // Through every key.
  EXPECT_EQ(at(0), (Vec3{0, 0, 0}));
  Vec3 k1 = at(1);
  EXPECT_NEAR(k1.x, 10, 1e-4);
  EXPECT_NEAR(k1.z, 0, 1e-4);
  // Eased out of the first key: after a tenth of the first second it has gone less than a
  // tenth of the way, while the straight track has gone exactly a tenth.
  Vec3 early = at(0.1);
  EXPECT_GT(early.x, 0);
  EXPECT_LT(early.x, 0.5f);
  EXPECT_NEAR(t.Find("Cam/Straight")->transform.LocalPosition().x, 1, 1e-4);
  // At the inner key it moves at (key after - key before) / 3 s = (10, 0, 20) / 3 per second,
  // so it is already heading on towards +z, not stopping.
  Vec3 a = at(0.98), b = at(1.02);
  Vec3 speed = (b - a) * (1 / 0.04f);
  EXPECT_NEAR(speed.x, 10.0f / 3, 0.2f);
  EXPECT_NEAR(speed.z, 20.0f / 3, 0.2f);
  // Reaches the last key at rest.
  Vec3 late = at(2.98), last = at(3);
  EXPECT_NEAR(last.z, 20, 1e-4);
  EXPECT_LT(Length(last - late), 0.05f);
  // The rotation turns on through 180 degrees: half-way between 90 and 270 it faces -z.
  at(2);
  Vec3 forward = cam->transform.Forward();
  EXPECT_LT(forward.z, -0.85f);
}

TEST_F(TimelineTest, UnknownOperationsAreDataErrors) {
  t.WriteAsset("data/bad.json", R"({ "type": "TimelineAsset", "fields": { "signals": [
      { "type": "Counter", "keys": [ { "time": 1, "call": "Jump" }, { "time": 1, "call": "Add", "arg": "many" } ] },
      { "type": "Nothing", "keys": [ { "time": 1, "call": "Go" } ] } ] } })");
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "D", "components": [
      { "type": "TimelinePlayer", "fields": { "timeline": { "asset": "data/bad.json" } } }, { "type": "Counter" } ] } ] })"));
  t.world().ClearDataErrors();
  t.Find("D")->GetComponent<TimelinePlayer>()->Play();
  EXPECT_EQ(t.world().DataErrors(),
            (std::vector<std::string>{"data/bad.json: /fields/signals/0/keys/0/call: unknown operation Counter.Jump",
                                      "data/bad.json: /fields/signals/0/keys/1/arg: Add takes a int, not \"many\"",
                                      "data/bad.json: /fields/signals/1/type: unknown component type Nothing"}));
  EXPECT_FALSE(t.Find("D")->GetComponent<TimelinePlayer>()->IsPlaying());
}

}  // namespace
}  // namespace rr::test
