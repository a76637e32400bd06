/*
 * Turns a collider's fields and a scale into a Bullet shape, refusing values that would give a
 * degenerate one. Build checks the scale first, then the branch for the collider's kind sizes the
 * shape; each refusal returns null with the reason in `problem`. Box, sphere and capsule need only
 * a few numbers. A mesh shape instead reads its triangles through pointers into buffers held by
 * the same ShapeData, so those buffers are filled completely before the Bullet objects are made
 * over them.
 */
#include "platform/physics/ShapeData.hpp"

#include "platform/physics/BulletMath.hpp"
#include "platform/physics/Collider.hpp"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btCapsuleShape.h>
#include <BulletCollision/CollisionShapes/btSphereShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include <algorithm>
#include <cmath>

namespace rr {

namespace {
// Upper limit for a box's margin: a thinnest half-extent of 0.1 gives 0.02, and from 0.2 upwards
// the margin stays at 0.04.
constexpr float kDefaultMargin = 0.04f;
constexpr float kMinExtent = 1e-3f;

Vec3 Abs(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }
}  // namespace

// Defined here, where the Bullet types are complete; the header only declares them, and the
// unique_ptr members need the full types to delete them.
ShapeData::ShapeData() = default;
ShapeData::~ShapeData() = default;

std::unique_ptr<ShapeData> ShapeData::Build(const Collider& c, Vec3 scale, std::string& problem) {
  auto d = std::make_unique<ShapeData>();
  // Box, sphere and capsule use the scale without its sign, as mirroring does not change them; the
  // mesh branch takes the signed scale.
  Vec3 s = Abs(scale);
  if (!IsFinite(s)) {
    problem = "its scale is not a number";
    return nullptr;
  }
  switch (c.shape) {
    case ShapeKind::Box: {
      // `size` is the full edge length and Bullet wants half: size 2 at scale -3 gives 3.
      Vec3 half = Scale(Abs(c.size), s) * 0.5f;
      if (!IsFinite(half) || half.x < kMinExtent || half.y < kMinExtent || half.z < kMinExtent) {
        problem = "its box has no volume";
        return nullptr;
      }
      auto box = std::make_unique<btBoxShape>(ToBt(half));
      // Bullet keeps the margin inside the box; thin boxes need a thinner one.
      box->setMargin(std::min(kDefaultMargin, 0.2f * std::min({half.x, half.y, half.z})));
      d->shape_ = std::move(box);
      break;
    }
    case ShapeKind::Sphere: {
      // A sphere cannot be stretched, so the largest axis decides: radius 0.5 at scale (1, 2, 1)
      // becomes 1.
      float r = std::fabs(c.radius) * std::max({s.x, s.y, s.z});
      if (!IsFinite(r) || r < kMinExtent) {
        problem = "its sphere has no radius";
        return nullptr;
      }
      d->shape_ = std::make_unique<btSphereShape>(r);
      break;
    }
    case ShapeKind::Capsule: {
      int a = static_cast<int>(c.axis);
      // The axis the capsule lies along scales its height; the larger of the other two scales its
      // radius, since the cross-section must stay round.
      float along = a == 0 ? s.x : (a == 1 ? s.y : s.z);
      float across = a == 0 ? std::max(s.y, s.z) : (a == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y));
      float r = std::fabs(c.radius) * across;
      float total = std::fabs(c.height) * along;
      if (!IsFinite(r) || !IsFinite(total) || r < kMinExtent) {
        problem = "its capsule has no radius";
        return nullptr;
      }
      // The height counts the two caps; a capsule shorter than its width is a sphere.
      float cylinder = std::max(0.0f, total - 2 * r);
      // Bullet takes the length between the cap centres, so height 2 with radius 0.5 passes 1. The
      // plain class stands along Y; X and Z have their own classes.
      if (a == 0) d->shape_ = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (a == 1) d->shape_ = std::make_unique<btCapsuleShape>(r, cylinder);
      else d->shape_ = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      break;
    }
    case ShapeKind::Mesh: {
      if (c.vertices.empty() || c.triangles.size() < 3 || c.triangles.size() % 3 != 0) {
        problem = "its mesh needs vertices and a multiple of three triangle indices";
        return nullptr;
      }
      d->vertices_.reserve(c.vertices.size() * 3);
      for (Vec3 v : c.vertices) {
        Vec3 p = Scale(v, scale);
        if (!IsFinite(p)) {
          problem = "a mesh vertex is not a number";
          return nullptr;
        }
        d->vertices_.insert(d->vertices_.end(), {p.x, p.y, p.z});
      }
      const int n = static_cast<int>(c.vertices.size());
      // Bullet follows these indices into the vertex buffer without a range check, so one bad
      // index must stop the build here.
      for (int i : c.triangles)
        if (i < 0 || i >= n) {
          problem = "a mesh triangle index is out of range";
          return nullptr;
        }
      d->indices_ = c.triangles;
      // The array copies nothing: it keeps pointers into `indices_` and `vertices_`, which must
      // not be resized from here on. The strides are the bytes of one triangle's three ints and
      // one vertex's three floats.
      d->mesh_ = std::make_unique<btTriangleIndexVertexArray>(static_cast<int>(d->indices_.size() / 3),
                                                              d->indices_.data(), 3 * static_cast<int>(sizeof(int)), n,
                                                              d->vertices_.data(), 3 * static_cast<int>(sizeof(float)));
      // The constructor builds its bounding tree from the mesh data at once, so the data must
      // already be final; `true` asks for the compressed form of the tree.
      d->shape_ = std::make_unique<btBvhTriangleMeshShape>(d->mesh_.get(), true);
      break;
    }
  }
  return d;
}

}  // namespace rr
