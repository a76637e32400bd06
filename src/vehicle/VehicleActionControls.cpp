#include "vehicle/VehicleActionControls.hpp"

#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "vehicle/VehiclePlayer.hpp"

void VehicleActionControls::Update() {
  LevelHost* level = levelManager ? levelManager.Get() : LevelHost::instance.Get();
  if (!level || !level->PlayerControlsOn()) return;
  rr::SceneObject* truck = level->Truck().Get();
  if (!truck || !truck->ActiveInHierarchy()) return;
  if (rr::Input::Pressed("boost")) level->BoostVehicle(boostForce);
  if (rr::Input::Pressed("nos")) level->Nos();
  if (rr::Input::Pressed("spin")) level->Rotate360Vehicle(spinBoostForce);
  if (rr::Input::Pressed("reset"))
    if (VehiclePlayer* player = level->TruckPlayer().Get()) player->ResetVehicle();
}

void VehicleActionControls::Reflect(rr::TypeBuilder<VehicleActionControls>& t) {
  t.Field("levelManager", &VehicleActionControls::levelManager)
      .Field("boostForce", &VehicleActionControls::boostForce)
      .Field("spinBoostForce", &VehicleActionControls::spinBoostForce);
}
