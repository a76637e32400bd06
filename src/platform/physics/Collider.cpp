/*
 * Ties a collider to the physics world: enabling registers it, disabling or destroying it
 * unregisters it, and Refresh only marks it for a later rebuild. Outside registration, Refresh and
 * OnDisable do nothing. Body lookups use the bound body once the collider has joined and search
 * the hierarchy until then.
 */
#include "platform/physics/Collider.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/physics/ShapeData.hpp"

#include <BulletCollision/CollisionDispatch/btCollisionObject.h>

namespace rr {

void ReflectEnum(EnumBuilder<ShapeKind>& e) {
  e.Value("Box", ShapeKind::Box)
      .Value("Sphere", ShapeKind::Sphere)
      .Value("Capsule", ShapeKind::Capsule)
      .Value("Mesh", ShapeKind::Mesh);
}

void ReflectEnum(EnumBuilder<Axis>& e) { e.Value("X", Axis::X).Value("Y", Axis::Y).Value("Z", Axis::Z); }

Collider::Collider() = default;

Collider::~Collider() {
  if (registered_ && world_) world_->Unregister(*this);
}

RigidBody* Collider::AttachedBody() const {
  // While the collider is pending, body_ may not be bound yet, so only a joined one can skip the
  // search.
  if (registered_ && !pending_) return body_;
  // A disabled body does not end the walk; the search goes on to the parent.
  for (const SceneObject* o = &Owner(); o; o = o->Parent())
    for (const auto& c : o->Components())
      if (auto* b = dynamic_cast<RigidBody*>(c.get()); b && b->IsActiveAndEnabled()) return b;
  return nullptr;
}

SceneObject* Collider::BodyObject() const {
  RigidBody* b = AttachedBody();
  // Null covers both static scenery and a body on this same object; AttachedBody tells them apart.
  return b && &b->Owner() != &Owner() ? &b->Owner() : nullptr;
}

bool Collider::InSimulation() const { return inSimulation_; }

void Collider::Refresh() {
  if (registered_ && world_) world_->MarkDirty(*this);
}

void Collider::OnEnable() { PhysicsWorld::Of(Owner().GetWorld()).Register(*this); }

void Collider::OnDisable() {
  if (registered_ && world_) world_->Unregister(*this);
}

void Collider::Reflect(TypeBuilder<Collider>& t) {
  t.Field("shape", &Collider::shape)
      .Field("isZone", &Collider::isZone)
      .Field("center", &Collider::center)
      .Field("size", &Collider::size)
      .Field("radius", &Collider::radius)
      .Field("height", &Collider::height)
      .Field("axis", &Collider::axis)
      .Field("vertices", &Collider::vertices)
      .Field("triangles", &Collider::triangles)
      .Field("friction", &Collider::friction)
      .Field("restitution", &Collider::restitution)
      .Op("Refresh", &Collider::Refresh);
}

}  // namespace rr
