// Keeps a level's opponent slots filled. A routine started with the component looks at every
// slot, in order, as soon as it starts and then every 10 s of scaled time: a slot holding a
// live truck is logged as active or inactive and left alone; an empty slot, or one whose truck
// has been removed, gets a copy of a random template of allVehicle at the spawn point. After
// each wait the allHealthOn objects (heart pickups that were taken) are switched on again.
//
// Copies made in the same pass stand side by side, `kSideBySide` metres apart along the spawn
// point's right axis, so two refilled slots never start inside each other.
//
// allVehicle must hold at least one template (a data error otherwise); SpawnVehicle with an
// index outside it logs and does nothing.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/engine/time/Routine.hpp"

#include <vector>

class ObjectPooling : public rr::Component {
 public:
  std::vector<rr::Template> allVehicle;
  rr::Ref<rr::SceneObject> spawnTransform;
  std::vector<rr::Ref<rr::SceneObject>> objectsToCheck;
  std::vector<rr::Ref<rr::SceneObject>> allHealthOn;

  static constexpr float kCheckSeconds = 10;
  static constexpr float kSideBySide = 6;  // metres between copies of one pass

  void OnStart() override;

  // A copy of allVehicle[no] at the spawn point.
  void SpawnVehicle(int no);
  // Loads the level's scene again in the background and lets the sound play again.
  void Restartlvl();
  void TrueAll();

  static void Reflect(rr::TypeBuilder<ObjectPooling>& t);

 private:
  rr::Routine CheckObjectsEvery5Sec();
  // The n-th copy of a pass: a copy of allVehicle[no] beside the spawn point; null when it
  // cannot be made.
  rr::SceneObject* Spawn(int no, int nth);
};
