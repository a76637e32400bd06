// A truck built in code without a body, so nothing simulates it: a vehicle controller with four
// wheels below it, whose readouts (speed value, throttle, engine RPM, each wheel's ground contact
// and RPM) keep whatever a test writes, and the game's reset and player components on it.
#pragma once

#include "platform/vehicle/VehicleController.hpp"
#include "platform/vehicle/Wheel.hpp"
#include "support/TestWorld.hpp"
#include "vehicle/VehiclePlayer.hpp"
#include "vehicle/VehicleTransformReset.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace rr::test {

struct BareTruck {
  explicit BareTruck(TestWorld& t) {
    root = t.Create("Truck");
    root->transform.SetPosition({3, 1, -2});
    controller = root->AddComponent<VehicleController>();
    for (Vec3 p : {Vec3{-1, -0.3f, 1.5f}, Vec3{1, -0.3f, 1.5f}, Vec3{-1, -0.3f, -1.5f}, Vec3{1, -0.3f, -1.5f}}) {
      SceneObject* o = t.Create("Wheel", root);
      o->transform.SetLocalPosition(p);
      wheels.push_back(o->AddComponent<Wheel>());
    }
    controller->wheels.assign(wheels.begin(), wheels.end());
    reset = root->AddComponent<VehicleTransformReset>();
    player = root->AddComponent<VehiclePlayer>();
    player->vehicleController = controller;
    player->vehicleTransformReset = reset;
  }

  // Readouts as the kit would leave them; the engine idles at `rpm` (it settles there).
  void Set(float speed, float throttle, float rpm, bool grounded, float wheelRpm) {
    controller->speed = speed;
    controller->throttleInput = throttle;
    controller->idleRPM = controller->engineRPM = rpm;
    for (Wheel* w : wheels) {
      w->grounded = grounded;
      w->rpm = wheelRpm;
    }
  }

  SceneObject* root = nullptr;
  VehicleController* controller = nullptr;
  std::vector<Wheel*> wheels;
  VehicleTransformReset* reset = nullptr;
  VehiclePlayer* player = nullptr;
};

}  // namespace rr::test
