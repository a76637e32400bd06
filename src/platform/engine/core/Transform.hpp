// Position, rotation and scale of a scene object relative to its parent, and the hierarchy.
//
// Every SceneObject has exactly one Transform (its public member `transform`). World values
// are computed from the parent chain on demand and kept until a local value or a parent link
// anywhere up the chain changes, so they are never stale and a still chain costs one walk up
// it instead of a product per level. Each local change and
// each change of parent gives the transform a new version, the next number of one counter that
// all transforms share: so the largest version along a parent chain changes whenever the world
// pose at its end may have. The physics layer reads it to tell a teleport from its own writes.
#pragma once

#include "platform/engine/core/Math.hpp"

#include <vector>

namespace rr {

class SceneObject;

class Transform {
 public:
  explicit Transform(SceneObject* owner) : owner_(owner) {}
  Transform(const Transform&) = delete;
  Transform& operator=(const Transform&) = delete;

  Vec3 LocalPosition() const { return localPosition_; }
  Quat LocalRotation() const { return localRotation_; }
  Vec3 LocalScale() const { return localScale_; }
  Vec3 LocalEuler() const { return localRotation_.ToEuler(); }
  void SetLocalPosition(Vec3 p);
  void SetLocalRotation(Quat q);
  void SetLocalEuler(Vec3 degrees) { SetLocalRotation(Quat::Euler(degrees)); }
  void SetLocalScale(Vec3 s);

  Vec3 Position() const;
  Quat Rotation() const;
  Vec3 Euler() const { return Rotation().ToEuler(); }
  // Product of the local scales up the chain (exact without rotated non-uniform parents).
  Vec3 LossyScale() const;
  void SetPosition(Vec3 p);
  void SetRotation(Quat q);
  void SetEuler(Vec3 degrees) { SetRotation(Quat::Euler(degrees)); }
  void SetPositionAndRotation(Vec3 p, Quat q);

  Vec3 Forward() const { return Rotation() * Vec3::Forward(); }
  Vec3 Right() const { return Rotation() * Vec3::Right(); }
  Vec3 Up() const { return Rotation() * Vec3::Up(); }

  Vec3 TransformPoint(Vec3 local) const;
  Vec3 InverseTransformPoint(Vec3 world) const;
  Vec3 TransformDirection(Vec3 local) const { return Rotation() * local; }
  Vec3 InverseTransformDirection(Vec3 world) const { return Rotation().Inverse() * world; }
  // Rotates by Euler degrees about the object's own axes (or the world's).
  void Rotate(Vec3 degrees, bool worldSpace = false);
  void Translate(Vec3 delta, bool worldSpace = false);
  Mat4 LocalToWorld() const;

  SceneObject& Owner() const { return *owner_; }
  SceneObject* Parent() const { return parent_; }
  const std::vector<SceneObject*>& Children() const { return children_; }
  size_t ChildCount() const { return children_.size(); }
  SceneObject* Child(size_t i) const { return i < children_.size() ? children_[i] : nullptr; }
  int SiblingIndex() const;
  void SetSiblingIndex(int index);
  bool IsChildOf(const SceneObject& ancestor) const;

  uint64_t Version() const { return version_; }

 private:
  friend class SceneObject;
  friend class World;
  void WorldPose(Vec3& pos, Quat& rot, Vec3& scale) const;
  void Touch() {
    version_ = ++versionCounter_;
    Moved();
  }
  // A local value or the parent link changed: the kept world values of this transform and of
  // everything below it no longer hold. Apart from Version(), which the physics layer reads
  // only for local changes.
  void Moved() { poseSerial_ = ++poseCounter_; }
  void SetParentLink(SceneObject* parent) {
    parent_ = parent;
    Moved();
  }
  // The latest change along the chain up to the root.
  uint64_t ChainSerial() const;

  SceneObject* owner_;
  SceneObject* parent_ = nullptr;
  std::vector<SceneObject*> children_;
  Vec3 localPosition_{};
  Quat localRotation_{};
  Vec3 localScale_{1, 1, 1};
  uint64_t version_ = 0;
  static inline uint64_t versionCounter_ = 0;
  // Kept world values, each valid while the chain's serial is the one it was computed at.
  static constexpr uint64_t kNotKept = ~uint64_t(0);
  uint64_t poseSerial_ = 0;
  mutable uint64_t poseKeptAt_ = kNotKept, rotationKeptAt_ = kNotKept;
  mutable Vec3 keptPosition_{}, keptScale_{1, 1, 1};
  mutable Quat keptPoseRotation_{}, keptRotation_{};
  static inline uint64_t poseCounter_ = 0;
};

}  // namespace rr
