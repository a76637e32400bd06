/*
 * Builds a flat copy of a truck's renderers under one root object and poses that root from a
 * recording. Create makes the parts and shows time 0; LateUpdate then asks for the pose at the
 * level manager's run time, and ShowAt moves the root, which carries the parts along.
 */
#include "gameplay/GhostTruck.hpp"

#include "gameplay/LevelManager.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/presentation/Model.hpp"

#include <memory>

GhostTruck* GhostTruck::Create(const rr::SceneObject& truck, GhostRecording recording) {
  rr::World& world = rr::World::Current();
  rr::SceneObject* root = world.CreateObject("Ghost");
  auto look = std::make_shared<rr::Material>();
  look->shader = "transparent";
  look->SetColor("_Color", kColor);
  const rr::AssetRef<rr::Material> material(look);
  const rr::Transform& base = truck.transform;
  // Takes the truck's rotation out: a part at yaw 100 on a truck at yaw 90 gets local yaw 10.
  const rr::Quat toBase = base.Rotation().Inverse();
  for (rr::MeshRenderer* r : truck.GetComponentsInChildren<rr::MeshRenderer>(true)) {
    const rr::Transform& at = r->GetTransform();
    rr::SceneObject* part = world.CreateObject(r->Owner().Name(), root);
    part->transform.SetLocalPosition(base.InverseTransformPoint(at.Position()));
    part->transform.SetLocalRotation(toBase * at.Rotation());
    // The parts hang directly under the root, not in the truck's own hierarchy, so each takes its
    // renderer's accumulated world scale.
    part->transform.SetLocalScale(at.LossyScale());
    rr::MeshRenderer* copy = part->AddComponent<rr::MeshRenderer>();
    copy->shape = r->shape;
    copy->model = r->model;
    copy->material = material;
    copy->castShadows = false;
    copy->receiveShadows = false;
    // A model's parts are drawn with its own materials unless a slot names them: every slot
    // takes the ghost's look.
    if (r->model)
      for (const std::string& name : r->model->materialNames) copy->materials.push_back({name, material});
  }
  GhostTruck* ghost = root->AddComponent<GhostTruck>();
  ghost->recording = std::move(recording);
  ghost->ShowAt(0);
  return ghost;
}

void GhostTruck::LateUpdate() {
  // Without a live level manager the ghost keeps its last pose.
  if (LevelManager::instance) ShowAt(LevelManager::instance->RunTime());
}

void GhostTruck::ShowAt(float seconds) {
  time = seconds;
  const GhostPose pose = recording.PoseAt(seconds);
  Owner().transform.SetPositionAndRotation(pose.position, pose.rotation);
}

void GhostTruck::Reflect(rr::TypeBuilder<GhostTruck>& t) { t.Field("time", &GhostTruck::time); }
