/*
 * Computes world values from local ones by walking the parent chain, and turns world-space setters
 * back into local values. Local setters end in Touch, which raises the pose serial; WorldPose and
 * Rotation compare the chain's highest serial with the one they cached at. Descendants are
 * therefore not visited on a change: they notice it at their next read.
 */
#include "platform/engine/core/Transform.hpp"

#include "platform/engine/core/SceneObject.hpp"

#include <algorithm>

namespace rr {

void Transform::SetLocalPosition(Vec3 p) {
  localPosition_ = p;
  Touch();
}

void Transform::SetLocalRotation(Quat q) {
  localRotation_ = q.Normalized();
  Touch();
}

void Transform::SetLocalScale(Vec3 s) {
  localScale_ = s;
  Touch();
}

// The maximum is enough because serials come from one rising counter. A chain with serials 3, 7
// and 5 gives 7; a later change to any link gets a number above 7, so the result must change.
uint64_t Transform::ChainSerial() const {
  uint64_t serial = poseSerial_;
  for (SceneObject* p = parent_; p; p = p->transform.parent_) serial = std::max(serial, p->transform.poseSerial_);
  return serial;
}

void Transform::WorldPose(Vec3& pos, Quat& rot, Vec3& scale) const {
  if (!parent_) {
    pos = localPosition_;
    rot = localRotation_;
    scale = localScale_;
    return;
  }
  const uint64_t serial = ChainSerial();
  if (serial != poseKeptAt_) {
    Vec3 pp, ps;
    Quat pr;
    parent_->transform.WorldPose(pp, pr, ps);
    // Scale, then rotate, then move: under an unrotated parent at x = 10 with scale 2, a local x
    // of 1 lands at 10 + 2 * 1 = 12.
    keptPosition_ = pp + pr * Scale(ps, localPosition_);
    keptPoseRotation_ = pr * localRotation_;
    keptScale_ = Scale(ps, localScale_);
    poseKeptAt_ = serial;
  }
  pos = keptPosition_;
  rot = keptPoseRotation_;
  scale = keptScale_;
}

Vec3 Transform::Position() const {
  Vec3 p, s;
  Quat r;
  WorldPose(p, r, s);
  return p;
}

Quat Transform::Rotation() const {
  if (!parent_) return localRotation_;
  const uint64_t serial = ChainSerial();
  if (serial != rotationKeptAt_) {
    // Composed from this end up, the order it has always been composed in (the rounding of
    // WorldPose's rotation, composed from the root down, differs in the last bits).
    Quat r = localRotation_;
    for (SceneObject* p = parent_; p; p = p->transform.parent_) r = p->transform.localRotation_ * r;
    keptRotation_ = r;
    rotationKeptAt_ = serial;
  }
  return keptRotation_;
}

Vec3 Transform::LossyScale() const {
  Vec3 s = localScale_;
  for (SceneObject* p = parent_; p; p = p->transform.parent_) s = Scale(p->transform.localScale_, s);
  return s;
}

// Divides per axis and yields 0 where the scale is almost zero, so a flattened axis produces no
// infinities or NaN.
static Vec3 SafeDivide(Vec3 a, Vec3 s) {
  auto d = [](float v, float k) { return std::fabs(k) > 1e-12f ? v / k : 0.0f; };
  return {d(a.x, s.x), d(a.y, s.y), d(a.z, s.z)};
}

void Transform::SetPosition(Vec3 p) {
  if (!parent_) return SetLocalPosition(p);
  Vec3 pp, ps;
  Quat pr;
  parent_->transform.WorldPose(pp, pr, ps);
  // Undoes WorldPose's steps in reverse: with an unrotated parent at x = 10 and scale 2, world x
  // 12 becomes (12 - 10) / 2 = 1.
  SetLocalPosition(SafeDivide(pr.Inverse() * (p - pp), ps));
}

void Transform::SetRotation(Quat q) {
  if (!parent_) return SetLocalRotation(q);
  // The world rotation is parent * local, so the local one is the parent's inverse * q; the
  // factors cannot be swapped.
  SetLocalRotation(parent_->transform.Rotation().Inverse() * q);
}

void Transform::SetPositionAndRotation(Vec3 p, Quat q) {
  SetPosition(p);
  SetRotation(q);
}

Vec3 Transform::TransformPoint(Vec3 local) const {
  Vec3 p, s;
  Quat r;
  WorldPose(p, r, s);
  return p + r * Scale(s, local);
}

Vec3 Transform::InverseTransformPoint(Vec3 world) const {
  Vec3 p, s;
  Quat r;
  WorldPose(p, r, s);
  return SafeDivide(r.Inverse() * (world - p), s);
}

void Transform::Rotate(Vec3 degrees, bool worldSpace) {
  Quat d = Quat::Euler(degrees);
  // Multiplying on the left turns about the world's axes, on the right about the object's own.
  if (worldSpace) SetRotation(d * Rotation());
  else SetLocalRotation(localRotation_ * d);
}

void Transform::Translate(Vec3 delta, bool worldSpace) {
  // The delta follows the object's rotation but not its scale, so it is a distance in world units.
  if (worldSpace) SetPosition(Position() + delta);
  else SetPosition(Position() + Rotation() * delta);
}

Mat4 Transform::LocalToWorld() const {
  Vec3 p, s;
  Quat r;
  WorldPose(p, r, s);
  return Mat4::TRS(p, r, s);
}

// Roots report 0, since their order is not kept in a parent's child list.
int Transform::SiblingIndex() const {
  if (!parent_) return 0;
  const auto& sib = parent_->transform.children_;
  auto it = std::find(sib.begin(), sib.end(), owner_);
  return it == sib.end() ? 0 : static_cast<int>(it - sib.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;
  auto& sib = parent_->transform.children_;
  auto it = std::find(sib.begin(), sib.end(), owner_);
  if (it == sib.end()) return;
  sib.erase(it);
  // Clamped after the erase, so index is the final position: moving A to 1 in A, B, C gives B, A,
  // C, and a too large index means last.
  index = std::clamp(index, 0, static_cast<int>(sib.size()));
  sib.insert(sib.begin() + index, owner_);
}

// Starts at the object itself, so an object counts as a child of itself.
bool Transform::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* p = owner_; p; p = p->transform.parent_)
    if (p == &ancestor) return true;
  return false;
}

}  // namespace rr
