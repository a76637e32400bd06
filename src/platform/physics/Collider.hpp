// The shape of an object for the physics: a box, a sphere, a capsule or (for level geometry) a
// static triangle mesh, placed at `center` in the object's own space and scaled with it.
//
// A collider moves with the nearest enabled RigidBody on its object or above it; without one it
// is static scenery. A zone (`isZone`) pushes nothing: it reports what overlaps it through
// OnZoneEnter / OnZoneStay / OnZoneExit, to the components of its object and of its body's
// object, and to those of the other side. Two zones report each other when at least one of
// them belongs to a rigid body. Disabling the collider takes it out of the simulation at once.
//
// The shape fields are read when the collider joins the simulation (and when its object is
// scaled); after changing them at run time, call Refresh().
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>
#include <memory>
#include <vector>

class btCollisionObject;

namespace rr {

struct PairFilter;
class PhysicsWorld;
class RigidBody;
class ShapeData;

enum class ShapeKind { Box, Sphere, Capsule, Mesh };
void ReflectEnum(EnumBuilder<ShapeKind>& e);

enum class Axis { X, Y, Z };
void ReflectEnum(EnumBuilder<Axis>& e);

class Collider : public Component {
 public:
  ShapeKind shape = ShapeKind::Box;
  bool isZone = false;
  Vec3 center{};               // offset in the object's space
  Vec3 size{1, 1, 1};          // box
  float radius = 0.5f;         // sphere, capsule
  float height = 2;            // capsule, end to end, along `axis`
  Axis axis = Axis::Y;         // capsule
  std::vector<Vec3> vertices;  // mesh, in the object's space
  std::vector<int> triangles;  // mesh, three vertex indices per triangle
  float friction = 0.6f;
  float restitution = 0;  // 0: no bounce, 1: full bounce

  Collider();
  ~Collider() override;

  // The rigid body this collider moves with, or null for static scenery.
  RigidBody* AttachedBody() const;
  // The object of that body when it is another than this collider's own (a part of a truck whose
  // body sits on its root), else null: what a zone tests next when the part itself does not match.
  SceneObject* BodyObject() const;
  // True while it takes part in the simulation (enabled, active, and its body, if any, valid).
  bool InSimulation() const;
  // Rebuilds the shape from the fields before the next step or query.
  void Refresh();

  void OnEnable() override;
  void OnDisable() override;

  // Creation order among the physics components of this world (0 until it first joins).
  uint64_t Serial() const { return serial_; }

  static void Reflect(TypeBuilder<Collider>& t);

 private:
  friend class PhysicsWorld;
  friend struct PairFilter;
  friend class RigidBody;
  friend class ContactTracker;

  PhysicsWorld* world_ = nullptr;
  uint64_t serial_ = 0;        // creation order in the physics world
  uint64_t objectKey_ = 0;     // lowest serial of the physics components on its object
  RigidBody* body_ = nullptr;  // bound body (set when it joins)
  bool registered_ = false;    // enabled and known to the physics world
  bool pending_ = false;       // waits to join
  bool inSimulation_ = false;
  // Static colliders and zones are objects of their own; solid colliders of a body are parts
  // of the body's shape (the body owns those).
  std::unique_ptr<btCollisionObject> object_;
  std::unique_ptr<ShapeData> shapeData_;
  // Where a zone of a body sits relative to the body.
  Vec3 zoneOffset_{};
  Quat zoneRotation_{};
  uint64_t syncedVersion_ = 0;  // chain version (up to its body) the simulation last took
  Vec3 builtScale_{1, 1, 1};
  bool zone_ = false;  // built as a zone
  uint8_t warned_ = 0;
};

}  // namespace rr
