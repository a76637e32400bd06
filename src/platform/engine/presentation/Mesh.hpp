// Triangle meshes of the primitive shapes, each fitting the unit cube centred on its origin:
// a box; a cylinder (radius 0.5, along Y); a sphere (radius 0.5); a plane (1 x 1, in XZ,
// facing up); a ramp (a wedge whose slope rises from the near bottom edge, z = -0.5, to the
// far top edge, z = +0.5). Objects size them with their scale. For every triangle (a, b, c),
// cross(b - a, c - a) points out of the shape. The shared meshes are built once, never change.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <cstdint>
#include <vector>

namespace rr {

enum class MeshShape { None, Box, Cylinder, Sphere, Plane, Ramp };
void ReflectEnum(EnumBuilder<MeshShape>& e);

class Mesh {
 public:
  std::vector<Vec3> positions;
  std::vector<Vec3> normals;
  std::vector<Vec2> uvs;
  std::vector<uint32_t> indices;  // three per triangle
  Vec3 boundsMin{}, boundsMax{};

  size_t TriangleCount() const { return indices.size() / 3; }

  static const Mesh& Of(MeshShape shape);
  static Mesh MakeBox();
  static Mesh MakeCylinder(int segments = 24);
  static Mesh MakeSphere(int rings = 12, int segments = 24);
  static Mesh MakePlane();
  static Mesh MakeRamp();

 private:
  // Adds a flat quad a-b-c-d whose triangles a-b-c and a-c-d face along `normal`.
  void Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 normal);
  void Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 normal);
  void ComputeBounds();
};

}  // namespace rr
