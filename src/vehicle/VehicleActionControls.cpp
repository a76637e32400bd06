#include "vehicle/VehicleActionControls.hpp"

#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "vehicle/VehiclePlayer.hpp"

LevelHost* VehicleActionControls::Level() const {
  LevelHost* level = levelManager ? levelManager.Get() : LevelHost::instance.Get();
  if (!level || !level->PlayerControlsOn()) return nullptr;
  rr::SceneObject* truck = level->Truck().Get();
  if (!truck || !truck->ActiveInHierarchy()) return nullptr;
  return level;
}

void VehicleActionControls::Update() {
  if (!Level()) return;
  if (rr::Input::Pressed("boost")) Boost();
  if (rr::Input::Pressed("nos")) Nos();
  if (rr::Input::Pressed("spin")) Spin();
  if (rr::Input::Pressed("reset")) ResetTruck();
}

void VehicleActionControls::Boost() {
  if (LevelHost* level = Level()) level->BoostVehicle(boostForce);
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
