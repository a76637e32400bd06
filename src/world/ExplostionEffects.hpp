// A scripted blast for set pieces (a bomb car, an aeroplane in a cutscene). While `play` is set
// the next physics step schedules PressedBomb `time` seconds later (scaled time) and clears it;
// `play` starts set, so the blast is armed as soon as the component runs, and Enable_bool arms
// another. PressedBomb pushes every rigid body with a collider within `radius` of Bombcar away
// from it, once per body. The other switches are for animation and cutscene events: stop the
// animators, hand the bodies over to physics, swap the renderers' material (a burnt look).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/motion/Animator.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/physics/RigidBody.hpp"

#include <vector>

class ExplostionEffects : public rr::Component {
 public:
  rr::Ref<rr::SceneObject> Bombcar;  // the blast centre
  float power = 0;
  float radius = 0;
  float upForce = 0;
  std::vector<rr::Ref<rr::Animator>> allAnimator;
  float time = 0;  // seconds between arming and the blast
  bool play = true;
  std::vector<rr::Ref<rr::RigidBody>> rbAll;
  std::vector<rr::Ref<rr::MeshRenderer>> Aeroplane_Mesh;
  rr::AssetRef<rr::Material> changeMat;

  void FixedUpdate() override;

  void Enable_bool();
  void Disable_Animator();
  void RigidBody_Disable();
  void Aeroplane_mat();
  // The blast; scheduled by name.
  void PressedBomb();

  static void Reflect(rr::TypeBuilder<ExplostionEffects>& t);
};
