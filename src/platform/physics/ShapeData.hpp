// A Bullet collision shape built from a Collider's fields at a given scale, together with the
// triangle data a mesh shape points into, so the shape can outlive edits to the component.
#pragma once

#include "platform/engine/core/Math.hpp"

#include <memory>
#include <string>
#include <vector>

class btCollisionShape;
class btTriangleIndexVertexArray;

namespace rr {

class Collider;

class ShapeData {
 public:
  ShapeData();
  ~ShapeData();
  ShapeData(const ShapeData&) = delete;
  ShapeData& operator=(const ShapeData&) = delete;

  // Null, with the reason in `problem`, when the fields describe no usable shape.
  static std::unique_ptr<ShapeData> Build(const Collider& collider, Vec3 scale, std::string& problem);

  btCollisionShape* Shape() const { return shape_.get(); }
  bool IsMesh() const { return mesh_ != nullptr; }

 private:
  std::unique_ptr<btCollisionShape> shape_;
  std::unique_ptr<btTriangleIndexVertexArray> mesh_;
  std::vector<float> vertices_;
  std::vector<int> indices_;
};

}  // namespace rr
