#include "vehicle/VehicleActionControls.hpp"

#include "gameplay/LevelManager.hpp"
#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "vehicle/VehiclePlayer.hpp"

void VehicleActionControls::Update() {
  LevelManager* lm = levelManager ? levelManager.Get() : LevelManager::instance.Get();
  if (!lm || !lm->currentPlayer || !lm->currentPlayer->ActiveInHierarchy()) return;
  if (rr::Input::Pressed("boost")) lm->BoostVehicle(boostForce);
  if (rr::Input::Pressed("nos")) lm->Nos();
  if (rr::Input::Pressed("spin")) lm->Rotate360Vehicle(spinBoostForce);
  if (rr::Input::Pressed("reset") && lm->vehiclePlayer) lm->vehiclePlayer->ResetVehicle();
}

void VehicleActionControls::Reflect(rr::TypeBuilder<VehicleActionControls>& t) {
  t.Field("levelManager", &VehicleActionControls::levelManager)
      .Field("boostForce", &VehicleActionControls::boostForce)
      .Field("spinBoostForce", &VehicleActionControls::spinBoostForce);
}
