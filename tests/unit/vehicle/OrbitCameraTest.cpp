// The showcase orbit camera and the position shake: drags by mouse and by finger turn and tilt
// within the pitch limits, pinches and wheel notches zoom within the distance limits, presses
// and releases on buttons, the flick's rate and decay (also with no time since the last physics
// step and with the game paused), the idle turn and height return, the pointer events, switching
// the camera off and on, and shakes that always settle exactly at rest.
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/time/Clock.hpp"
#include "support/TestWorld.hpp"
#include "vehicle/CameraRotationManager.hpp"
#include "vehicle/ShakeCamera.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace rr::test {
namespace {

// 1920 x 1080: canvas units are pixels. The button covers x 860..1060, y 490..590.
constexpr const char* kScene = R"({ "objects": [
  { "id": "pivot", "name": "Pivot", "transform": { "position": [0, 1, 0] } },
  { "name": "OrbitCamera", "components": [ { "type": "CameraRotationManager",
      "fields": { "target": { "ref": "pivot" } } } ] },
  { "name": "Canvas", "components": [ { "type": "Canvas" } ], "children": [
    { "name": "Play", "rect": { "sizeDelta": [200, 100] },
      "components": [ { "type": "Image" }, { "type": "Button" } ] } ] } ] })";

constexpr Vec2 kOnButton{960, 540};

enum class Pointer { Mouse, Finger };
const char* Name(Pointer p) { return p == Pointer::Mouse ? "mouse" : "finger"; }

class OrbitCameraTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> errors;
    ASSERT_TRUE(t.LoadScene(kScene, &errors)) << (errors.empty() ? "" : errors[0]);
    cam = t.Find("OrbitCamera")->GetComponent<CameraRotationManager>();
    ASSERT_NE(cam, nullptr);
    t.Step(1);
  }

  InputState& in() { return t.world().Input(); }

  void Down(Pointer p, Vec2 at) {
    if (p == Pointer::Mouse) {
      in().QueueMouseMove(at);
      in().QueuePress("MouseLeft");
    } else {
      in().QueueTouchBegin(1, at);
    }
    t.Step(1);
  }
  // Moves the pointer to `to` in `frames` even steps, one a frame.
  void MoveTo(Pointer p, Vec2 from, Vec2 to, int frames = 5) {
    for (int i = 1; i <= frames; ++i) {
      const Vec2 at = from + (to - from) * (float(i) / float(frames));
      if (p == Pointer::Mouse) in().QueueMouseMove(at);
      else in().QueueTouchMove(1, at);
      t.Step(1);
    }
  }
  void Up(Pointer p) {
    if (p == Pointer::Mouse) in().QueueRelease("MouseLeft");
    else in().QueueTouchEnd(1);
    t.Step(1);
  }
  void Drag(Pointer p, Vec2 from, Vec2 to) {
    Down(p, from);
    MoveTo(p, from, to);
    Up(p);
  }

  // The camera sits on its orbit and looks at the pivot.
  void ExpectOnOrbit() {
    const Vec3 pivot{0, 1, 0};
    const Quat orbit = Quat::Euler(cam->currentVerticalAngle, cam->currentHorizontalAngle, 0);
    const Vec3 expected = pivot + orbit * Vec3{0, 0, -cam->distance} + Vec3::Up() * cam->height;
    const Transform& tr = cam->GetTransform();
    EXPECT_NEAR(Distance(tr.Position(), expected), 0, 1e-4f);
    EXPECT_NEAR(Angle(tr.Forward(), pivot - tr.Position()), 0, 0.05f);
  }

  TestWorld t;
  CameraRotationManager* cam = nullptr;
};

TEST_F(OrbitCameraTest, DragsTurnAndTiltWithinThePitchLimits) {
  struct Case {
    const char* what;
    Vec2 from, to;
    float startPitch;
    float yaw, pitch;  // after the drag, before the release
  };
  const Case cases[] = {
      {"100 px right", {400, 300}, {500, 300}, 0, 30, 0},
      {"100 px left", {400, 300}, {300, 300}, 0, -30, 0},
      {"100 px up lowers the pitch", {400, 300}, {400, 400}, 10, 0, -10},
      {"100 px up, stopped at the lowest pitch", {400, 300}, {400, 400}, 0, 0, -20},
      {"400 px up, stopped at the lowest pitch", {400, 300}, {400, 700}, 30, 0, -20},
      {"400 px down, stopped at the highest pitch", {400, 700}, {400, 300}, 0, 0, 60},
      {"diagonal", {400, 300}, {600, 250}, 0, 60, 10},
  };
  for (Pointer p : {Pointer::Mouse, Pointer::Finger})
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(Name(p)) + ": " + c.what);
      cam->currentHorizontalAngle = 0;
      cam->currentVerticalAngle = c.startPitch;
      Down(p, c.from);
      MoveTo(p, c.from, c.to);
      EXPECT_TRUE(cam->isDragging);
      EXPECT_NEAR(cam->currentHorizontalAngle, c.yaw, 1e-3f);
      EXPECT_NEAR(cam->currentVerticalAngle, c.pitch, 1e-3f);
      ExpectOnOrbit();
      Up(p);
      EXPECT_FALSE(cam->isDragging);
      cam->applyingSmoothRotation = false;  // no flick carried into the next case
    }
}

TEST_F(OrbitCameraTest, TheWayToTheReleasePointCounts) {
  Down(Pointer::Mouse, {400, 300});
  in().QueueMouseMove({500, 300});
  in().QueueRelease("MouseLeft");
  t.Step(1);
  EXPECT_FALSE(cam->isDragging);
  // 30° of drag, then the flick's first frame at 100°/s.
  EXPECT_NEAR(cam->currentHorizontalAngle, 32, 1e-3f);
}

TEST_F(OrbitCameraTest, PinchesAndWheelNotchesZoomWithinTheLimits) {
  struct Case {
    const char* what;
    float startDistance;
    float gapBefore, gapAfter;  // pixels between two fingers; 0: no pinch
    float wheel;
    float distance;
  };
  const Case cases[] = {
      {"fingers 100 px closer move out 2 m", 5, 400, 300, 0, 7},
      {"fingers 300 px closer stop at 10 m", 5, 600, 300, 0, 10},
      {"fingers 100 px apart move in 2 m", 5, 300, 400, 0, 3},
      {"fingers 300 px apart stop at 2 m", 5, 300, 600, 0, 2},
      {"one notch away from the player moves in", 5, 0, 0, 1, 3},
      {"three notches in stop at 2 m", 5, 0, 0, 3, 2},
      {"one notch towards the player moves out", 5, 0, 0, -1, 7},
      {"four notches out stop at 10 m", 5, 0, 0, -4, 10},
      {"a distance set outside the limits comes back in", 12, 0, 0, 0.5f, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cam->distance = c.startDistance;
    if (c.gapBefore > 0) {
      in().QueueTouchBegin(1, {960 - c.gapBefore / 2, 200});
      in().QueueTouchBegin(2, {960 + c.gapBefore / 2, 200});
      t.Step(1);
      EXPECT_EQ(cam->distance, c.startDistance);  // fingers landing do not zoom
      in().QueueTouchMove(1, {960 - c.gapAfter / 2, 200});
      in().QueueTouchMove(2, {960 + c.gapAfter / 2, 200});
      t.Step(1);
      EXPECT_NEAR(cam->distance, c.distance, 1e-4f);
      in().QueueTouchEnd(1);
      in().QueueTouchEnd(2);
      t.Step(1);
    } else {
      in().QueueScroll(c.wheel);
      t.Step(1);
      EXPECT_NEAR(cam->distance, c.distance, 1e-4f);
    }
    ExpectOnOrbit();
    cam->applyingSmoothRotation = false;
  }
}

TEST_F(OrbitCameraTest, ZoomSwitchedOffLeavesTheDistance) {
  cam->enableZoom = false;
  in().QueueScroll(2);
  t.Step(1);
  EXPECT_EQ(cam->distance, 5);
}

TEST_F(OrbitCameraTest, PressesOnAButtonTurnNothing) {
  struct Case {
    const char* what;
    Pointer pointer;
    Vec2 to;
  };
  const Case cases[] = {
      {"mouse, dragged off the button to the right", Pointer::Mouse, {1400, 540}},
      {"finger, dragged off the button upwards", Pointer::Finger, {960, 900}},
      {"mouse, released on the button", Pointer::Mouse, {1000, 560}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Down(c.pointer, kOnButton);
    EXPECT_FALSE(cam->isDragging);
    MoveTo(c.pointer, kOnButton, c.to);
    Up(c.pointer);
    t.Step(5);
    EXPECT_EQ(cam->currentHorizontalAngle, 0);
    EXPECT_EQ(cam->currentVerticalAngle, 0);
    EXPECT_FALSE(cam->applyingSmoothRotation);
    EXPECT_FALSE(cam->isDragging);
  }
}

TEST_F(OrbitCameraTest, AReleaseOverAButtonEndsTheDragWithoutAFlick) {
  Down(Pointer::Mouse, {400, 540});
  MoveTo(Pointer::Mouse, {400, 540}, kOnButton);
  const float yaw = cam->currentHorizontalAngle;
  EXPECT_NEAR(yaw, 0.3f * 560, 1e-2f);
  Up(Pointer::Mouse);
  EXPECT_FALSE(cam->isDragging);
  EXPECT_FALSE(cam->applyingSmoothRotation);
  // The mouse wandering on with no button held turns nothing.
  MoveTo(Pointer::Mouse, kOnButton, {1500, 200});
  EXPECT_EQ(cam->currentHorizontalAngle, yaw);
  EXPECT_EQ(cam->currentVerticalAngle, 0);
}

TEST_F(OrbitCameraTest, AFlickRunsAtItsLimitAndDiesOutWithinFourSeconds) {
  struct Case {
    const char* what;
    Vec2 to;
    float power;  // at the release
    float turn;   // by the flick, after the release
  };
  // 20 ms frames end on a physics step, so no time has passed since it: the full rate, ±100°/s.
  // It decays by 4% a frame: 2° in the first frame, 50° in all.
  const Case cases[] = {
      {"to the right", {500, 300}, 100, 50},
      {"to the left", {380, 300}, -100, -50},
      {"none without a sideways swipe", {400, 400}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    cam->currentHorizontalAngle = cam->currentVerticalAngle = 0;
    Down(Pointer::Mouse, {400, 300});
    MoveTo(Pointer::Mouse, {400, 300}, c.to);
    const float dragged = cam->currentHorizontalAngle;
    in().QueueRelease("MouseLeft");
    t.Step(1);
    EXPECT_NEAR(cam->rotationPower, c.power * 0.96f, 1e-3f);  // one frame of decay already
    EXPECT_EQ(cam->applyingSmoothRotation, c.power != 0);
    t.Advance(3.5);
    EXPECT_FALSE(cam->applyingSmoothRotation);
    EXPECT_LT(std::fabs(cam->rotationPower), 0.1f);
    EXPECT_NEAR(cam->currentHorizontalAngle - dragged, c.turn, 0.1f);
    const float settled = cam->currentHorizontalAngle;
    t.Advance(1);
    EXPECT_EQ(cam->currentHorizontalAngle, settled);
  }
}

TEST_F(OrbitCameraTest, APressStopsAFlick) {
  Drag(Pointer::Mouse, {400, 300}, {500, 300});
  ASSERT_TRUE(cam->applyingSmoothRotation);
  t.Step(10);
  Down(Pointer::Mouse, {800, 300});
  EXPECT_FALSE(cam->applyingSmoothRotation);
  const float yaw = cam->currentHorizontalAngle;
  t.Step(10);
  EXPECT_EQ(cam->currentHorizontalAngle, yaw);
}

TEST(FlickRateTest, NeverDividesByZero) {
  struct Case {
    const char* what;
    float dx, seconds, limit, rate;
  };
  const Case cases[] = {
      {"right, no time passed", 100, 0, 100, 100},
      {"left, no time passed", -3, 0, 100, -100},
      {"no width, no time passed", 0, 0, 100, 0},
      {"no width, some time", 0, 0.01f, 100, 0},
      {"slow swipe", 0.5f, 0.01f, 100, 50},
      {"fast swipe, limited", 50, 0.01f, 100, 100},
      {"fast swipe left, limited", -50, 0.01f, 100, -100},
      {"a negative time counts as none", 10, -0.01f, 100, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FLOAT_EQ(CameraRotationManager::FlickRate(c.dx, c.seconds, c.limit), c.rate);
  }
}

TEST(OrbitCameraFrameTest, FramesWithAndWithoutTimeSinceThePhysicsStepGiveFiniteAngles) {
  struct Case {
    const char* what;
    float timeScale;
    int64_t releaseFrameUs;  // the length of the frame of the release
    float swipePower;
    float power;  // right after the release, one frame of decay included
    float yaw;    // 1 s later; 0: only that it turned past the 30° of the drag
  };
  const Case cases[] = {
      // A 30 ms frame leaves 10 ms since the last physics step: 100 px / 0.01 s, limited.
      {"a 30 ms frame, fast swipe", 1, 30000, 1, 100 * 0.94f, 0},
      {"a 30 ms frame, slow swipe", 1, 30000, 0.005f, 50 * 0.94f, 0},
      // Paused: no time at all, so the full rate; it neither turns nor decays while paused.
      {"paused", 0, 20000, 1, 100, 30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestWorld w;
    ASSERT_TRUE(w.LoadScene(kScene));
    auto* orbit = w.Find("OrbitCamera")->GetComponent<CameraRotationManager>();
    orbit->swipePowerMultiplier = c.swipePower;
    w.Step(1);
    InputState& input = w.world().Input();
    input.QueueMouseMove({400, 300});
    input.QueuePress("MouseLeft");
    w.Step(1);
    input.QueueMouseMove({500, 300});
    w.Step(1);
    Clock::SetScale(c.timeScale);
    input.QueueRelease("MouseLeft");
    w.world().Frame(c.releaseFrameUs);
    EXPECT_TRUE(orbit->applyingSmoothRotation);
    EXPECT_NEAR(orbit->rotationPower, c.power, 1e-3f);
    w.Advance(1);
    EXPECT_TRUE(std::isfinite(orbit->currentHorizontalAngle));
    EXPECT_TRUE(std::isfinite(orbit->GetTransform().Position().x));
    if (c.yaw != 0) EXPECT_NEAR(orbit->currentHorizontalAngle, c.yaw, 1e-4f);
    else EXPECT_GT(orbit->currentHorizontalAngle, 31);
    Clock::SetScale(1);
  }
}

TEST_F(OrbitCameraTest, LeftAloneItTurnsSlowlyAndItsHeightComesBack) {
  cam->autoRotate = true;
  cam->height = 4;
  t.Advance(10);
  // The idle rate closes half its gap to 0.7°/s in about 1.4 s.
  EXPECT_NEAR(cam->currentAutoRotationSpeed, 0.7f, 0.01f);
  EXPECT_GT(cam->currentHorizontalAngle, 3);
  EXPECT_LT(cam->currentHorizontalAngle, 7);
  EXPECT_NEAR(cam->height, 2, 1e-3f);
  ExpectOnOrbit();

  // A press stops it and starts its rate again from 0.
  Down(Pointer::Mouse, {400, 300});
  EXPECT_EQ(cam->currentAutoRotationSpeed, 0);
  const float yaw = cam->currentHorizontalAngle;
  t.Step(20);
  EXPECT_EQ(cam->currentHorizontalAngle, yaw);
  Up(Pointer::Mouse);
  t.Step(1);
  EXPECT_GT(cam->currentHorizontalAngle, yaw);
  EXPECT_LT(cam->currentAutoRotationSpeed, 0.1f);
}

TEST_F(OrbitCameraTest, PointerEventsStartAfterAMomentAndPairUp) {
  int downs = 0, ups = 0;
  cam->onPointerDown.AddListener([&] { ++downs; });
  cam->onPointerUp.AddListener([&] { ++ups; });
  Drag(Pointer::Mouse, {400, 300}, {420, 300});
  EXPECT_EQ(downs, 0);  // before 0.85 s
  EXPECT_EQ(ups, 0);
  t.Advance(1);
  EXPECT_TRUE(cam->canCheckPointerDown);
  Down(Pointer::Mouse, {400, 300});
  EXPECT_EQ(downs, 1);
  EXPECT_TRUE(cam->isPointerChecked);
  t.Step(5);
  EXPECT_EQ(downs, 1);
  Up(Pointer::Mouse);
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(cam->isPointerChecked);
  Drag(Pointer::Mouse, {400, 300}, {420, 300});
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 2);
  // A press on a button raises nothing.
  Down(Pointer::Mouse, kOnButton);
  Up(Pointer::Mouse);
  EXPECT_EQ(downs, 2);
  EXPECT_EQ(ups, 2);
}

TEST_F(OrbitCameraTest, SwitchedOffMidDragItLetsGoAndSwitchedOnItSitsOnItsOrbit) {
  Down(Pointer::Mouse, {400, 300});
  MoveTo(Pointer::Mouse, {400, 300}, {500, 300});
  cam->SetEnabled(false);
  EXPECT_FALSE(cam->isDragging);
  MoveTo(Pointer::Mouse, {500, 300}, {900, 300});
  EXPECT_NEAR(cam->currentHorizontalAngle, 30, 1e-3f);

  // Moved away while off: switched on, it is back on its orbit at once.
  cam->GetTransform().SetPosition({50, 50, 50});
  cam->distance = 8;
  cam->SetEnabled(true);
  ExpectOnOrbit();
  // The button still held from before is no drag; the release starts no flick.
  MoveTo(Pointer::Mouse, {900, 300}, {1200, 300});
  Up(Pointer::Mouse);
  EXPECT_NEAR(cam->currentHorizontalAngle, 30, 1e-3f);
  EXPECT_FALSE(cam->applyingSmoothRotation);
  // A fresh drag turns it again.
  Drag(Pointer::Mouse, {400, 300}, {500, 300});
  EXPECT_GT(cam->currentHorizontalAngle, 59);
}

TEST_F(OrbitCameraTest, ItGlidesAfterAMovingTarget) {
  SceneObject* pivot = t.Find("Pivot");
  const Vec3 before = cam->GetTransform().Position();
  pivot->transform.SetPosition({0, 1, 1});
  t.Step(1);
  // 5 per second over a 20 ms frame: a tenth of the way.
  EXPECT_NEAR(cam->GetTransform().Position().z - before.z, 0.1f, 1e-4f);
  t.Advance(3);
  EXPECT_NEAR(cam->GetTransform().Position().z - before.z, 1, 1e-3f);
}

TEST(OrbitCameraWithoutTargetTest, WarnsOnTurnsAndMovesNothing) {
  TestWorld t;
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [ { "name": "OrbitCamera",
    "transform": { "position": [1, 2, 3] }, "components": [ { "type": "CameraRotationManager" } ] } ] })"));
  auto* cam = t.Find("OrbitCamera")->GetComponent<CameraRotationManager>();
  InputState& in = t.world().Input();
  in.QueueMouseMove({400, 300});
  in.QueuePress("MouseLeft");
  t.Step(1);
  in.QueueMouseMove({500, 300});
  in.QueueScroll(1);
  t.Step(1);
  EXPECT_GE(t.log().Count("Target is not assigned. Assign a target transform to rotate around it."), 1);
  EXPECT_EQ(cam->currentHorizontalAngle, 0);
  EXPECT_EQ(cam->GetTransform().Position(), (Vec3{1, 2, 3}));
}

// --- Shake ---

class ShakeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    cameraObject = t.Create("Camera");
    cameraObject->transform.SetLocalPosition(kRest);
    shake = t.Add<ShakeCamera>(cameraObject);
  }
  Vec3 Position() const { return cameraObject->transform.LocalPosition(); }
  // Runs until the shake ends; the largest offset seen from rest.
  float ShakeOut(double seconds) {
    float widest = 0;
    for (double s = 0; s < seconds; s += 0.02) {
      t.Step(1);
      const Vec3 d = Position() - kRest;
      EXPECT_EQ(d.z, 0);
      widest = std::max({widest, std::fabs(d.x), std::fabs(d.y)});
    }
    return widest;
  }

  static constexpr Vec3 kRest{1, 2, 3};
  TestWorld t;
  SceneObject* cameraObject = nullptr;
  ShakeCamera* shake = nullptr;
};

TEST_F(ShakeTest, AShakeStaysWithinItsMagnitudeAndEndsExactlyAtRest) {
  EXPECT_TRUE(shake->IsShaking());
  const float widest = ShakeOut(0.9);
  EXPECT_GT(widest, 0.01f);
  EXPECT_LE(widest, 0.05f);
  t.Advance(0.2);
  EXPECT_FALSE(shake->IsShaking());
  EXPECT_EQ(Position(), kRest);
}

TEST_F(ShakeTest, ShakesStartedWhileOneRunsEndAtTheFirstRestPosition) {
  struct Case {
    const char* what;
    float after;  // seconds into the running shake
    float duration, magnitude;
    double runsFor;  // from the new start
  };
  const Case cases[] = {
      {"a longer, wider shake takes over", 0.5f, 2, 0.2f, 2},
      {"a shorter one ends sooner than the first would", 0.2f, 0.3f, 0.05f, 0.3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shake->StartShake(1, 0.05f);
    t.Advance(c.after);
    ASSERT_TRUE(shake->IsShaking());
    shake->StartShake(c.duration, c.magnitude);
    EXPECT_EQ(shake->RestPosition(), kRest);
    EXPECT_LE(ShakeOut(c.runsFor - 0.04), c.magnitude);
    EXPECT_TRUE(shake->IsShaking());
    t.Advance(0.1);
    EXPECT_FALSE(shake->IsShaking());
    EXPECT_EQ(Position(), kRest);
  }
}

TEST_F(ShakeTest, SwitchingOffMidShakeRestoresTheRestPosition) {
  struct Case {
    const char* what;
    bool wholeObject;
  };
  const Case cases[] = {{"the component switched off", false}, {"its object deactivated", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    shake->StartShake(1, 0.05f);
    t.Step(10);
    ASSERT_TRUE(shake->IsShaking());
    if (c.wholeObject) cameraObject->SetActive(false);
    else shake->SetEnabled(false);
    EXPECT_EQ(Position(), kRest);
    EXPECT_FALSE(shake->IsShaking());
    // Switched on again, it shakes from the same rest position.
    if (c.wholeObject) cameraObject->SetActive(true);
    else shake->SetEnabled(true);
    EXPECT_TRUE(shake->IsShaking());
    ShakeOut(1.1);
    EXPECT_EQ(Position(), kRest);
  }
}

}  // namespace
}  // namespace rr::test
