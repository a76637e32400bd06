// Tweens on the frame loop: counters with thousands separators, sequences in order, repeats,
// delays and time scale, stopping, destroyed targets and the data-authored animation.
#include "platform/engine/motion/TweenAnimation.hpp"
#include "platform/engine/motion/Tweens.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Text.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    label = t.Create("Coins")->AddComponent<Text>();
    label->text = "0";
  }
  Vec3 ScaleOf(const char* name) { return t.Find(name)->transform.LocalScale(); }
  TestWorld t;
  Text* label = nullptr;
};

TEST_F(TweenTest, CounterReachesItsEndOnTheFrameItsTimeIsUp) {
  int done = 0;
  Tweens::CountTo(*label, 0, 500, 2).WhenDone([&] { ++done; });
  t.Step(1);
  EXPECT_EQ(label->text, "5");  // 0.02 s of 2 s, at an even pace
  t.Step(49);
  EXPECT_EQ(label->text, "250");
  t.Step(49);
  EXPECT_EQ(label->text, "495");
  EXPECT_EQ(done, 0);
  t.Step(1);  // the 100th frame: 2 s have passed
  EXPECT_EQ(label->text, "500");
  EXPECT_EQ(done, 1);
  t.Advance(1);
  EXPECT_EQ(done, 1);
  EXPECT_EQ(Tweens::ActiveCount(), 0);
}

TEST_F(TweenTest, CounterShowsThousandsSeparatorsOnTheWay) {
  Tweens::CountTo(*label, 0, 1500000, 2);
  t.Step(1);
  EXPECT_EQ(label->text, "15,000");
  t.Step(49);
  EXPECT_EQ(label->text, "750,000");
  t.Step(50);
  EXPECT_EQ(label->text, "1,500,000");
}

TEST_F(TweenTest, SequenceRunsItsStepsInOrder) {
  SceneObject* o = &label->Owner();
  std::vector<std::string> journal;
  Tweens::Sequence()
      .Then(Tweens::ScaleTo(*o, {1.5f, 1.5f, 1.3f}, 0.7f).WhenDone([&] { journal.push_back("grown " + label->text); }))
      .ThenCall([&] { journal.push_back("between"); })
      .Then(Tweens::ScaleTo(*o, {1, 1, 1}, 0.7f).WhenDone([&] { journal.push_back("back"); }))
      .With(Tweens::CountTo(*label, 0, 10, 0.35f).WhenDone([&] { journal.push_back("counted"); }))
      .WhenDone([&] { journal.push_back("sequence"); });
  t.Advance(0.7);
  EXPECT_EQ(ScaleOf("Coins"), (Vec3{1.5f, 1.5f, 1.3f}));
  EXPECT_EQ(journal, (std::vector<std::string>{"grown 0", "between"}));
  t.Advance(0.34);
  EXPECT_EQ(label->text, "10");  // the counter ran alongside the second step
  Vec3 mid = ScaleOf("Coins");
  EXPECT_GT(mid.x, 1.0f);
  EXPECT_LT(mid.x, 1.5f);  // the second step starts from where the first ended
  t.Advance(0.36);
  EXPECT_EQ(ScaleOf("Coins"), (Vec3{1, 1, 1}));
  EXPECT_EQ(journal, (std::vector<std::string>{"grown 0", "between", "counted", "back", "sequence"}));
}

TEST_F(TweenTest, RepeatsDelaysAndTimeScale) {
  SceneObject* a = t.Create("A");
  SceneObject* b = t.Create("B");
  Tweens::ScaleTo(*a, {3, 3, 3}, 0.5f).WithEasing(Easing::Linear).Repeat(2, RepeatMode::Yoyo);
  Tweens::MoveLocalTo(*b, {10, 0, 0}, 1).WithEasing(Easing::Linear).After(0.5f).OnRealTime();
  t.Advance(0.5);
  EXPECT_EQ(ScaleOf("A"), (Vec3{3, 3, 3}));
  EXPECT_EQ(b->transform.LocalPosition(), (Vec3{}));  // still waiting
  Clock::SetScale(0);
  t.Advance(0.5);
  EXPECT_EQ(ScaleOf("A"), (Vec3{3, 3, 3}));              // scaled time stands still
  EXPECT_NEAR(b->transform.LocalPosition().x, 5, 1e-4);  // real time does not
  Clock::SetScale(1);
  t.Advance(0.5);
  EXPECT_EQ(ScaleOf("A"), (Vec3{1, 1, 1}));  // there and back
  EXPECT_EQ(b->transform.LocalPosition(), (Vec3{10, 0, 0}));

  SceneObject* c = t.Create("C");
  Tween spin = Tweens::RotateLocalTo(*c, {0, 90, 0}, 0.5f)
                   .AsOffset()
                   .WithEasing(Easing::Linear)
                   .Repeat(-1, RepeatMode::Incremental);
  t.Advance(1.0);
  EXPECT_NEAR(Angle(c->transform.LocalRotation(), Quat::Euler(0, 180, 0)), 0, 0.05);
  EXPECT_TRUE(spin.IsRunning());
  spin.Stop(true);  // an endless tween ends at the end of the cycle it is in
  EXPECT_FALSE(spin.IsActive());
}

TEST_F(TweenTest, StoppingAndDestroyedTargets) {
  SceneObject* o = t.Create("O");
  int done = 0;
  Tween jump = Tweens::ScaleTo(*o, {2, 2, 2}, 1).WhenDone([&] { ++done; });
  Tween cut = Tweens::MoveLocalTo(*o, {5, 5, 5}, 1).WhenDone([&] { ++done; });
  t.Advance(0.2);
  jump.Stop(true);
  cut.Stop();
  EXPECT_EQ(ScaleOf("O"), (Vec3{2, 2, 2}));
  EXPECT_EQ(done, 1);
  Vec3 at = o->transform.LocalPosition();
  t.Advance(1);
  EXPECT_EQ(o->transform.LocalPosition(), at);

  Tweens::ScaleTo(*o, {4, 4, 4}, 1).WhenDone([&] { ++done; });
  Tweens::CountTo(*label, 0, 9, 1).WhenDone([&] { ++done; });
  EXPECT_EQ(Tweens::StopOf(*o), 1);
  t.world().Destroy(&label->Owner());
  t.Advance(2);
  EXPECT_EQ(done, 1);  // neither the stopped tween nor the one whose label went away completed
  EXPECT_EQ(Tweens::ActiveCount(), 0);

  // A tween bound to an owner ends with it.
  SceneObject* owner = t.Create("Owner");
  Tweens::Float(0, 1, 1, [&](float) { ++done; }).BoundTo(*owner);
  t.Step(1);
  int steps = done;
  t.world().Destroy(owner);
  t.Advance(1);
  EXPECT_EQ(done, steps + 1);  // the frame of the destroy still ran the tween
  Tweens::ScaleTo(*o, {9, 9, 9}, 1);
  Tweens::Clear();
  t.Advance(1);
  EXPECT_EQ(ScaleOf("O"), (Vec3{2, 2, 2}));
}

TEST_F(TweenTest, AuthoredAnimationPlaysFromItsRestValueEachTime) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "Alert", "transform": { "scale": [1, 1, 1] },
      "components": [ { "type": "TweenAnimation", "fields": { "kind": "Scale", "to": [2, 2, 2], "duration": 0.5,
        "easing": "Linear", "repeats": 2, "repeatMode": "Yoyo" } } ] } ] })"));
  auto* anim = t.Find("Alert")->GetComponent<TweenAnimation>();
  t.world().Call(*anim, "Play");
  t.Step(10);
  EXPECT_NEAR(ScaleOf("Alert").x, 1.4f, 1e-4);
  t.world().Call(*anim, "Play");  // again, from the rest value
  t.Step(1);
  EXPECT_NEAR(ScaleOf("Alert").x, 1.04f, 1e-4);
  t.Advance(1);
  EXPECT_EQ(ScaleOf("Alert"), (Vec3{1, 1, 1}));
  EXPECT_FALSE(anim->IsPlaying());
}

}  // namespace
}  // namespace rr::test
