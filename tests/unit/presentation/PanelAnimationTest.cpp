// Panel slides: the eased slide with its shake and bounce at the end and the one completion,
// the plain linear slide on real time, the delayed panel, and the speed factors that would
// never finish a slide.
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Canvas.hpp"
#include "platform/engine/ui/UiRect.hpp"
#include "presentation/UIAnimationManager.hpp"
#include "presentation/UIAnimatorPanelsManager.hpp"
#include "presentation/UiAnimation.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using rr::test::TestWorld;
using Dir = UIAnimationManager::SlideDirection;

// Manager and Plain each build a switched-off panel and count its completions; a test sets the
// fields, switches the panel on and steps frames of 20 ms. `rect` follows the newest element only,
// and `completions` is shared by all of them, so tests that loop set it back to 0.
class PanelAnimationTest : public ::testing::Test {
 protected:
  // A 400 x 200 element resting at (100, 50) from the middle of a 1920 x 1080 canvas, created
  // switched off so a test sets the animation up before its first enable. A frame runs first,
  // so the enable sees a frame's time, as it does in a game.
  rr::SceneObject* Element() {
    t.Step(1);
    rr::SceneObject* canvas = t.Create("Canvas");
    t.Add<rr::Canvas>(canvas);
    rr::SceneObject* o = t.Create("Panel", canvas);
    o->SetActive(false);
    rect = t.Add<rr::UiRect>(o);
    rect->sizeDelta = {400, 200};
    rect->anchoredPosition = {100, 50};
    return o;
  }
  UIAnimationManager* Manager(Dir dir) {
    rr::SceneObject* o = Element();
    UIAnimationManager* m = t.Add<UIAnimationManager>(o);
    m->currentSlideDirection = dir;
    // The listener is added while the panel is still off, so that no completion can come before it
    // is counted.
    m->onAnimationComplete.AddListener([this] { ++completions; });
    return m;
  }
  UiAnimation* Plain(UiAnimation::SlideType type) {
    rr::SceneObject* o = Element();
    UiAnimation* a = t.Add<UiAnimation>(o);
    a->slideType = type;
    a->onAnimationComplete.AddListener([this] { ++completions; });
    return a;
  }
  // Frames of 20 ms until `done`, at most `limit`; the count.
  template <class F>
  int FramesUntil(F done, int limit = 1000) {
    int n = 0;
    while (!done() && n < limit) t.Step(1), ++n;
    return n;
  }
  rr::Vec2 At() const { return rect->anchoredPosition; }

  TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  rr::UiRect* rect = nullptr;
  int completions = 0;
};

TEST_F(PanelAnimationTest, SlideInJumpsToItsSideAndComesToRestOnceAfterTwoSeconds) {
  struct Case {
    Dir dir;
    rr::Vec2 start;
  };
  // Each start lies one canvas width or height from the middle along the slide's axis and keeps
  // the resting value on the other.
  for (const Case& c : {Case{Dir::Right, {1920, 50}}, Case{Dir::Left, {-1920, 50}}, Case{Dir::Top, {100, 1080}},
                        Case{Dir::Bottom, {100, -1080}}}) {
    SCOPED_TRACE(int(c.dir));
    completions = 0;
    UIAnimationManager* m = Manager(c.dir);
    m->Owner().SetActive(true);
    // It jumped there and has already taken the enabling frame's first step (1 %).
    EXPECT_EQ(m->offScreenPosition, c.start);
    // One frame is 0.02 s of a 2 s slide, or 1 %. From the right that is 1920 - 18.2 = 1901.8.
    const rr::Vec2 firstStep = c.start + (rr::Vec2{100, 50} - c.start) * 0.01f;
    EXPECT_NEAR(At().x, firstStep.x, 0.01f);
    EXPECT_NEAR(At().y, firstStep.y, 0.01f);
    EXPECT_TRUE(m->isAnimating);
    EXPECT_FLOAT_EQ(m->GetAnimationTime(), 2.0f);
    const int frames = FramesUntil([&] { return !m->isAnimating; });
    // 2 s are 100 frames, of which the enable has already taken one.
    EXPECT_NEAR(frames, 100, 1);
    EXPECT_EQ(At(), (rr::Vec2{100, 50}));
    // Extra frames, so that a second completion would show.
    t.Step(20);
    EXPECT_EQ(completions, 1);
    // Switches the whole canvas off, so that this round's panel does not run on in the world
    // shared with the next one.
    m->Owner().Parent()->SetActive(false);
  }
}

TEST_F(PanelAnimationTest, ScaledSlidesStandStillWhileTheGameIsPaused) {
  for (bool unscaled : {false, true}) {
    SCOPED_TRACE(unscaled);
    rr::Clock::SetScale(0);
    UIAnimationManager* m = Manager(Dir::Right);
    m->useUnscaledTime = unscaled;
    m->Owner().SetActive(true);
    // With the enabling frame this makes 50 frames, 1 s of the 2 s slide, so progress is 0.5 if
    // time counts at all. A linear slide would then be at x 1010; being under 200 shows the
    // easing.
    t.Step(49);
    if (unscaled) EXPECT_LT(At().x, 200.0f);
    else EXPECT_EQ(At(), (rr::Vec2{1920, 50}));
    EXPECT_NEAR(m->animationProgress, unscaled ? 0.5f : 0.0f, 1e-4f);
    // Set back before the next round, as the clock's scale outlasts the panel.
    rr::Clock::SetScale(1);
    m->Owner().Parent()->SetActive(false);
  }
}

TEST_F(PanelAnimationTest, EffectsStartAtNinetyPercentAndTheLastOneCompletes) {
  struct Case {
    bool shake, bounce;
    int framesToRest;  // the slide's 90 % (frame 90) plus the longer effect
  };
  // The shake lasts 40 frames and the bounce 15. With both on, the bounce ends at about frame 105
  // but must not complete the animation; the shake does, at about 130.
  for (const Case& c : {Case{true, false, 90 + 40}, Case{false, true, 90 + 15}, Case{true, true, 90 + 40}}) {
    SCOPED_TRACE(std::to_string(c.shake) + std::to_string(c.bounce));
    completions = 0;
    UIAnimationManager* m = Manager(Dir::Left);
    m->applyShakeEffect = c.shake;
    m->applyBounceEffect = c.bounce;
    m->Owner().SetActive(true);
    const int before = FramesUntil([&] { return m->isShaking || m->isBouncing; });
    EXPECT_NEAR(before, 90, 1);
    EXPECT_GE(m->animationProgress, 0.9f);
    // Steps to frame 101, one past the slide's end and before even the short bounce is over.
    t.Step(100 - before + 1);  // past the slide's own end: no completion yet
    EXPECT_EQ(completions, 0);
    EXPECT_TRUE(m->isAnimating);
    // Frames since the enable: the 101 already stepped plus those still needed to come to rest.
    const int rest = before + 100 - before + 1 + FramesUntil([&] { return !m->isAnimating; });
    EXPECT_NEAR(rest, c.framesToRest, 2);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(At(), (rr::Vec2{100, 50}));

    // The timers keep the last effect's time: a second effect ends at once, at the target.
    rect->SetAnchoredPosition({7, 7});
    if (c.shake) m->TriggerShake();
    else m->TriggerBounce();
    EXPECT_EQ(completions, 2);
    EXPECT_EQ(At(), (rr::Vec2{100, 50}));
    m->Owner().Parent()->SetActive(false);
  }
}

TEST_F(PanelAnimationTest, ShakeOnItsOwnStaysWithinItsStrengthAndCompletes) {
  UIAnimationManager* m = Manager(Dir::Left);
  // With this trigger the enable starts no slide, which leaves the shake alone to be measured.
  m->currentTriggerType = UIAnimationManager::TriggerType::OnCall;
  m->Owner().SetActive(true);
  EXPECT_EQ(At(), (rr::Vec2{100, 50}));  // no slide on enable
  m->TriggerShake(3, 0.2f);
  // Nine frames are 0.18 s of the 0.2 s shake, so every position read here is a shaken one. The
  // two frames after the loop pass its end.
  for (int i = 0; i < 9; ++i) {
    EXPECT_LE(std::abs(At().x - 100), 3.0f);
    EXPECT_LE(std::abs(At().y - 50), 3.0f);
    t.Step(1);
  }
  EXPECT_EQ(completions, 0);
  t.Step(2);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(At(), (rr::Vec2{0, 0}));  // the target before any slide has run
}

TEST_F(PanelAnimationTest, SwitchedOffMidShakeTheNextSlideStillCompletes) {
  UIAnimationManager* m = Manager(Dir::Left);
  m->applyShakeEffect = true;
  m->Owner().SetActive(true);
  FramesUntil([&] { return m->isShaking; });
  // Switched off while shaking, so no completion has been sent. The second slide must start
  // afresh, neither blocked by the old shake nor taking the shaken position as its target.
  m->Owner().SetActive(false);
  m->Owner().SetActive(true);
  // A slide with its shake takes about 130 frames, so 300 leave ample room.
  FramesUntil([&] { return !m->isAnimating; }, 300);
  EXPECT_FALSE(m->isAnimating);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(At(), (rr::Vec2{100, 50}));
}

TEST_F(PanelAnimationTest, PlainSlideFromBottomStartsBelowByItsHeightAndRunsOnRealTime) {
  // Both rounds expect the same numbers: with the game's time stopped, the plain slide must still
  // run.
  for (float scale : {1.0f, 0.0f}) {
    SCOPED_TRACE(scale);
    completions = 0;
    UiAnimation* a = Plain(UiAnimation::SlideType::FromBottom);
    rr::Clock::SetScale(scale);
    a->Owner().SetActive(true);
    EXPECT_FLOAT_EQ(a->offset, 210.0f);
    EXPECT_EQ(At(), (rr::Vec2{100, -210}));
    t.Step(17);  // linear: half way after a third of a second
    // The way from -210 to 50 is 260. 17 frames are 0.34 s, which at 1.5 per second is 0.51 of it,
    // so y is -77.4.
    EXPECT_NEAR(At().y, -210 + 260 * 17 * 0.02f * 1.5f, 0.01f);
    const int frames = 17 + FramesUntil([&] { return completions > 0; });
    // A whole slide takes 1 / 1.5 = 0.67 s, reached on frame 34 (0.68 s); the tolerance is one
    // frame.
    EXPECT_NEAR(frames * 0.02, 0.67, 0.021);
    EXPECT_EQ(At(), (rr::Vec2{100, 50}));
    t.Step(10);
    EXPECT_EQ(completions, 1);
    rr::Clock::SetScale(1);
    a->Owner().Parent()->SetActive(false);
  }
}

TEST_F(PanelAnimationTest, PlainSlidesToEachEdgeAndOut) {
  struct Case {
    UiAnimation::SlideType type;
    rr::Vec2 edge;
  };
  for (const Case& c : {Case{UiAnimation::SlideType::FromLeft, {-480, 50}}, Case{UiAnimation::SlideType::FromRight, {480, 50}},
                        Case{UiAnimation::SlideType::FromTop, {100, 210}}}) {
    SCOPED_TRACE(int(c.type));
    UiAnimation* a = Plain(c.type);
    a->animationType = UiAnimation::AnimationType::Out;
    a->Owner().SetActive(true);
    EXPECT_EQ(At(), (rr::Vec2{100, 50}));
    // 40 frames are 0.8 s, more than the 0.67 s of a slide at the default speed.
    t.Step(40);
    EXPECT_EQ(At(), c.edge);
    // Starting the slide in must not move the panel within the call. At speed 2 it takes 0.5 s, so
    // 30 frames (0.6 s) are enough, though they would not be at the default speed.
    a->AnimateIn(2);
    EXPECT_EQ(At(), c.edge);
    t.Step(30);
    EXPECT_EQ(At(), (rr::Vec2{100, 50}));
    a->Owner().Parent()->SetActive(false);
  }
}

TEST_F(PanelAnimationTest, SpeedFactorsThatNeverFinishPlaceAtTheTargetAndCompleteOnce) {
  // Progress grows by time multiplied by speed, so none of these could ever reach 1. NaN needs its
  // own round because every comparison with it is false, so a test for zero or less would not
  // catch it.
  for (float speed : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()}) {
    SCOPED_TRACE(speed);
    completions = 0;
    UIAnimationManager* m = Manager(Dir::Right);
    m->smoothness = speed;
    // The shake is asked for as well, to show that a panel placed at once does not wait for an
    // effect that starts at 90 %.
    m->applyShakeEffect = true;
    m->Owner().SetActive(true);
    EXPECT_EQ(At(), (rr::Vec2{100, 50}));
    EXPECT_FALSE(m->isAnimating);
    // Longer than a normal slide or shake, so that a late second completion would be counted.
    t.Step(100);
    EXPECT_EQ(completions, 1);
    m->Owner().Parent()->SetActive(false);

    completions = 0;
    UiAnimation* a = Plain(UiAnimation::SlideType::FromLeft);
    a->smooth = speed;
    a->Owner().SetActive(true);
    EXPECT_EQ(At(), (rr::Vec2{100, 50}));
    t.Step(100);
    EXPECT_EQ(completions, 1);
    a->Owner().Parent()->SetActive(false);
  }
}

TEST_F(PanelAnimationTest, NextPanelShowsAfterWholeMilliseconds) {
  UIAnimatorPanelsManager* pm = t.Add<UIAnimatorPanelsManager>(t.Create("Panels"));
  EXPECT_EQ(UIAnimatorPanelsManager::instance.Get(), pm);
  struct Case {
    float f;
    int frames;  // of 20 ms until it shows
  };
  // 0.35 s is 350 ms, or 17.5 frames, so it shows on the 18th; 0.0199 s is cut to 19 ms and fits
  // in one. A negative or NaN delay counts as none, yet the panel still shows in the next frame
  // and not inside the call.
  for (const Case& c : {Case{0.35f, 18}, Case{0.0199f, 1}, Case{-2, 1}, Case{std::numeric_limits<float>::quiet_NaN(), 1}}) {
    SCOPED_TRACE(c.f);
    rr::SceneObject* g = t.Create("Next");
    g->SetActive(false);
    pm->ShowNextPanelAfterAnimationDone(g, c.f);
    t.Step(c.frames - 1);
    EXPECT_FALSE(g->ActiveSelf());
    t.Step(1);
    EXPECT_TRUE(g->ActiveSelf());
  }
  rr::SceneObject* gone = t.Create("Gone");
  gone->SetActive(false);
  pm->ShowNextPanelAfterAnimationDone(gone, 0.1f);
  t.world().Destroy(gone);
  t.Step(10);  // the task finds it gone and does nothing
  EXPECT_EQ(t.Find("Gone"), nullptr);
}

}  // namespace

namespace {
TEST(PanelAnimationLoadTest, APanelActiveInItsSceneSlidesInOnceTheSceneRuns) {
  rr::test::TestWorld t{rr::test::TestWorldOptions{.realAssets = false}};
  // The panel is stretched over its canvas with a zero `sizeDelta`, so its distance off screen has
  // to come from the laid-out size, which must be known when the scene is loaded.
  t.WriteAsset("scenes/menu.json", R"({ "objects": [ { "name": "Canvas", "components": [ { "type": "Canvas" } ],
      "children": [ { "name": "Panel", "rect": { "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0] },
        "components": [ { "type": "UiAnimation", "fields": { "slideType": "FromLeft", "smooth": 2.5 } } ] } ] } ] })");
  t.world().Scenes().SetBuild({{"menu", "scenes/menu.json"}});
  ASSERT_TRUE(t.world().Scenes().LoadNow("menu"));
  rr::UiRect* r = t.Find("Canvas/Panel")->GetComponent<rr::UiRect>();
  // No frame has run since the load, so the enable alone has put the panel off screen.
  EXPECT_EQ(r->anchoredPosition.x, -2000);
  // At 2.5 per second the slide takes 0.4 s, or 20 frames.
  t.Step(30);
  EXPECT_EQ(r->anchoredPosition, (rr::Vec2{0, 0}));
}
}  // namespace
