// The test track with its truck moved to an open, flat lane (x = -60 from z = -60, heading +Z,
// 100 m of ground behind it and 400 m ahead), settled on
// its wheels; helpers to drive it by its control actions.
#pragma once

#include "platform/engine/scene/SceneManager.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "platform/vehicle/Wheel.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {

class TruckFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(t.world().Scenes().LoadNow("testtrack"));
    truck = t.Find("Truck");
    ASSERT_NE(truck, nullptr);
    controller = truck->GetComponent<VehicleController>();
    body = truck->GetComponent<RigidBody>();
    ASSERT_NE(controller, nullptr);
    ASSERT_NE(body, nullptr);
    truck->transform.SetPositionAndRotation({-60, 0.8f, -60}, Quat::Identity());
    t.Advance(1);
  }
  void Press(const char* control) { t.world().Input().QueuePress(control); }
  void Release(const char* control) { t.world().Input().QueueRelease(control); }
  Vec3 Position() const { return truck->transform.Position(); }
  // Metres from the truck to `p` on the ground plane.
  float FlatDistance(Vec3 p) const {
    Vec3 d = p - Position();
    d.y = 0;
    return Length(d);
  }
  float Speed() const { return controller->speed; }
  std::vector<Wheel*> Wheels() const { return truck->GetComponentsInChildren<Wheel>(); }
  // Holds the throttle until the truck reaches `kmh`; false if it takes longer than `seconds`.
  bool AccelerateTo(float kmh, double seconds = 10) {
    Press("throttle");
    for (double s = 0; s < seconds; s += 0.02) {
      t.Step(1);
      if (Speed() >= kmh) return true;
    }
    return false;
  }

  TestWorld t;
  SceneObject* truck = nullptr;
  VehicleController* controller = nullptr;
  RigidBody* body = nullptr;
};

}  // namespace rr::test
