/*
 * Turns named input actions, and the same actions called as operations, into calls on the level.
 * Update first hands the saved toggle settings to the input, then asks Level() whether the truck
 * may be acted on, applies the assists and runs the actions pressed. Each action asks Level()
 * again, since it can also be called without Update. Boost records when the next toggled boost may
 * start, and Update reads that time.
 */
#include "vehicle/VehicleActionControls.hpp"

#include "core/SavedProgress.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"
#include "vehicle/VehiclePlayer.hpp"

namespace {
// A toggled boost starts the next boost this long after the last one's end.
constexpr int64_t kBoostGapUs = 50'000;
}  // namespace

// A level set in `levelManager` wins over the shared instance. Null covers each ground for
// refusing (no level, controls off, no truck yet, truck switched off), so callers need a single
// test.
LevelHost* VehicleActionControls::Level() const {
  LevelHost* level = levelManager ? levelManager.Get() : LevelHost::instance.Get();
  if (!level || !level->PlayerControlsOn()) return nullptr;
  rr::SceneObject* truck = level->Truck().Get();
  if (!truck || !truck->ActiveInHierarchy()) return nullptr;
  return level;
}

void VehicleActionControls::Update() {
  rr::InputState& input = rr::World::Current().Input();
  // Done before the level is tested, so the settings reach the input even while no truck can be
  // driven.
  input.SetToggled("boost", SavedProgress::GetInt("boostToggle") == 1);
  input.SetToggled("handbrake", SavedProgress::GetInt("handbrakeToggle") == 1);
  LevelHost* level = Level();
  if (!level) return;
  ApplyAssists(*level);
  // A fresh press boosts at once, without regard to `nextBoostUs_`; only the repeats of a toggled
  // boost wait for that time.
  if (rr::Input::Pressed("boost")) Boost();
  else if (input.Toggled("boost") && rr::Input::Held("boost") && rr::Clock::GameMicros() >= nextBoostUs_) Boost();
  if (rr::Input::Pressed("nos")) Nos();
  if (rr::Input::Pressed("spin")) Spin();
  if (rr::Input::Pressed("reset")) ResetTruck();
}

void VehicleActionControls::OnDestroy() {
  // The world may already be gone when this component is destroyed, so it is fetched in the form
  // that can be null.
  if (rr::World* world = rr::World::CurrentOrNull()) {
    world->Input().SetToggled("boost", false);
    world->Input().SetToggled("handbrake", false);
  }
}

void VehicleActionControls::ApplyAssists(LevelHost& level) {
  rr::SceneObject* truck = level.Truck().Get();
  rr::VehicleController* controller = truck ? truck->GetComponentInChildren<rr::VehicleController>() : nullptr;
  if (!controller) return;
  // Written each frame, so a changed setting takes effect during play; a value other than 1 means
  // off.
  controller->autoThrottle = SavedProgress::GetInt("autoThrottle") == 1;
  controller->steeringAssist = SavedProgress::GetInt("steeringAssist") == 1;
  // The route's points are copied in child order, and only while the list is empty, so they are
  // not added again on later frames.
  if (controller->steeringAssist && controller->assistRoute.empty())
    if (const rr::SceneObject* route = rr::World::Current().Find("Route"))
      for (size_t i = 0; i < route->transform.ChildCount(); ++i)
        controller->assistRoute.push_back(route->transform.Child(i)->transform.Position());
}

void VehicleActionControls::Boost() {
  LevelHost* level = Level();
  if (!level) return;
  level->BoostVehicle(boostForce);
  const VehiclePlayer* player = level->TruckPlayer().Get();
  const VehicleBoosterEffect* booster = player ? player->vehicleBoosterEffect.Get() : nullptr;
  // Three seconds stand in when the truck has no booster effect to ask.
  const double seconds = booster ? double(booster->boostDuration) : 3.0;
  // A 3 s boost started at 10 s of game time gives 10,000,000 + 3,000,000 + 50,000 = 13,050,000
  // microseconds, so a toggled repeat comes no sooner than 13.05 s. The gap leaves the last boost
  // time to write its values back.
  nextBoostUs_ = rr::Clock::GameMicros() + int64_t(seconds * 1e6) + kBoostGapUs;
}

void VehicleActionControls::Nos() {
  if (LevelHost* level = Level()) level->Nos();
}

void VehicleActionControls::Spin() {
  if (LevelHost* level = Level()) level->Rotate360Vehicle(spinBoostForce);
}

void VehicleActionControls::ResetTruck() {
  if (LevelHost* level = Level())
    if (VehiclePlayer* player = level->TruckPlayer().Get()) player->ResetVehicle();
}

void VehicleActionControls::Reflect(rr::TypeBuilder<VehicleActionControls>& t) {
  t.Field("levelManager", &VehicleActionControls::levelManager)
      .Field("boostForce", &VehicleActionControls::boostForce)
      .Field("spinBoostForce", &VehicleActionControls::spinBoostForce)
      .Op("Boost", &VehicleActionControls::Boost)
      .Op("Nos", &VehicleActionControls::Nos)
      .Op("Spin", &VehicleActionControls::Spin)
      .Op("ResetTruck", &VehicleActionControls::ResetTruck);
}
