// The follow camera on the test track: it sits behind and above the truck, eases the engine
// camera's field of view towards its target, and a direct write shows for that frame.
#include "TruckFixture.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/vehicle/FollowCamera.hpp"

#include <cmath>

namespace rr::test {
namespace {

using FollowCameraTest = TruckFixture;

TEST_F(FollowCameraTest, StaysBehindTheTruckAndEasesTheFieldOfView) {
  auto* follow = t.Find("Main Camera")->GetComponent<FollowCamera>();
  ASSERT_NE(follow, nullptr);
  Camera* cam = follow->DrivenCamera();
  ASSERT_NE(cam, nullptr);
  ASSERT_TRUE(AccelerateTo(50));
  t.Advance(2);
  const Vec3 offset = follow->GetTransform().Position() - Position();
  EXPECT_LT(Dot(offset, truck->transform.Forward()), -follow->distance * 0.7f) << "behind";
  EXPECT_GT(offset.y, follow->height * 0.7f) << "above";
  EXPECT_GT(Dot(follow->GetTransform().Forward(), truck->transform.Forward()), 0.8f) << "looking ahead at it";

  follow->targetFieldOfView = 75;
  float last = cam->fieldOfView;
  for (int i = 0; i < 100; ++i) {
    t.Step(1);
    EXPECT_GE(cam->fieldOfView, last);
    last = cam->fieldOfView;
  }
  EXPECT_NEAR(cam->fieldOfView, 75, 0.5f);
  // A kick written straight into the camera shows, then eases back.
  cam->fieldOfView = 90;
  t.Step(1);
  EXPECT_GT(cam->fieldOfView, 85);
  EXPECT_LT(cam->fieldOfView, 90);
  t.Advance(3);
  EXPECT_NEAR(cam->fieldOfView, 75, 0.5f);
}

}  // namespace
}  // namespace rr::test
