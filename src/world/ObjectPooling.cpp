// Decisions:
// - Restartlvl loads the active scene again: our build list's index 3 is the test track, not a
//   level.
// - An empty allVehicle is refused by the loader; a pool built in code with none logs an error
//   at each pass instead of picking from nothing.
#include "world/ObjectPooling.hpp"

#include "platform/engine/audio/AudioSystem.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/SceneManager.hpp"

void ObjectPooling::OnStart() { StartRoutine(CheckObjectsEvery5Sec()); }

rr::SceneObject* ObjectPooling::Spawn(int no, int nth) {
  if (no < 0 || no >= static_cast<int>(allVehicle.size())) {
    rr::Log::Error("ObjectPooling: {} has no vehicle {} (allVehicle holds {})", Owner().Path(), no, allVehicle.size());
    return nullptr;
  }
  rr::Vec3 position = Owner().transform.Position();
  rr::Quat rotation = Owner().transform.Rotation();
  if (const rr::SceneObject* at = spawnTransform.Get()) {
    position = at->transform.Position();
    rotation = at->transform.Rotation();
  }
  position = position + rotation * rr::Vec3::Right() * (kSideBySide * static_cast<float>(nth));
  return rr::World::Current().Spawn(allVehicle[static_cast<size_t>(no)], position, rotation);
}

void ObjectPooling::SpawnVehicle(int no) { Spawn(no, 0); }

void ObjectPooling::Restartlvl() {
  rr::World& world = rr::World::Current();
  world.Scenes().LoadAsync(world.Scenes().ActiveIndex());
  rr::AudioSystem::SetPaused(false);
}

void ObjectPooling::TrueAll() {
  for (const auto& o : allHealthOn)
    if (o) o->SetActive(true);
}

rr::Routine ObjectPooling::CheckObjectsEvery5Sec() {
  for (;;) {
    int made = 0;
    for (size_t i = 0; i < objectsToCheck.size(); ++i) {
      if (const rr::SceneObject* slot = objectsToCheck[i].Get()) {
        rr::Log::Info("Object {} is {}", i, slot->ActiveInHierarchy() ? "Active" : "Inactive");
        continue;
      }
      if (allVehicle.empty()) {
        // The loader refuses such data; a pool built in code says so at every pass.
        rr::Log::Error("ObjectPooling: {} has no vehicles to fill slot {}", Owner().Path(), i);
      } else {
        const int r = rr::Random::Range(0, static_cast<int>(allVehicle.size()) - 1);
        objectsToCheck[i] = Spawn(r, made++);
      }
      rr::Log::Info("Object {} is NULL", i);
    }
    co_await rr::Wait(kCheckSeconds);
    TrueAll();
  }
}

void ObjectPooling::Reflect(rr::TypeBuilder<ObjectPooling>& t) {
  t.Field("allVehicle", &ObjectPooling::allVehicle)
      .Field("spawnTransform", &ObjectPooling::spawnTransform)
      .Field("objectsToCheck", &ObjectPooling::objectsToCheck)
      .Field("allHealthOn", &ObjectPooling::allHealthOn)
      .NotEmpty("allVehicle")
      .Op("SpawnVehicle", &ObjectPooling::SpawnVehicle)
      .Op("Restartlvl", &ObjectPooling::Restartlvl)
      .Op("TrueAll", &ObjectPooling::TrueAll);
}
