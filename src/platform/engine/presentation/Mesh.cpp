/*
 * Builds the primitive shapes as vertex and index lists and hands out one shared mesh of each.
 * Box, plane, ramp and cylinder are put together from Quad and Triangle, while the sphere fills
 * its lists directly as a grid. Each builder computes the bounds last, once its vertices are in
 * place.
 */
#include "platform/engine/presentation/Mesh.hpp"

#include <algorithm>
#include <cmath>

namespace rr {

void ReflectEnum(EnumBuilder<MeshShape>& e) {
  e.Value("None", MeshShape::None)
      .Value("Box", MeshShape::Box)
      .Value("Cylinder", MeshShape::Cylinder)
      .Value("Sphere", MeshShape::Sphere)
      .Value("Plane", MeshShape::Plane)
      .Value("Ramp", MeshShape::Ramp);
}

// Corners go round the edge, from a at uv (0, 0) through b at (0, 1) and c at (1, 1) to d at (1,
// 0). Vertices are not shared with other faces, so each face keeps its own flat normal.
void Mesh::Quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
  uint32_t base = uint32_t(positions.size());
  for (Vec3 p : {a, b, c, d}) {
    positions.push_back(p);
    normals.push_back(n);
  }
  uvs.insert(uvs.end(), {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 1}, Vec2{1, 0}});
  // With 4 vertices already present, base is 4 and the indices are 4, 5, 6 and 4, 6, 7.
  indices.insert(indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
}

void Mesh::Triangle(Vec3 a, Vec3 b, Vec3 c, Vec3 n) {
  uint32_t base = uint32_t(positions.size());
  for (Vec3 p : {a, b, c}) {
    positions.push_back(p);
    normals.push_back(n);
  }
  uvs.insert(uvs.end(), {Vec2{0, 0}, Vec2{0, 1}, Vec2{1, 0}});
  indices.insert(indices.end(), {base, base + 1, base + 2});
}

void Mesh::ComputeBounds() {
  // An empty mesh keeps its zero bounds.
  if (positions.empty()) return;
  boundsMin = boundsMax = positions[0];
  for (Vec3 p : positions) {
    boundsMin = {std::min(boundsMin.x, p.x), std::min(boundsMin.y, p.y), std::min(boundsMin.z, p.z)};
    boundsMax = {std::max(boundsMax.x, p.x), std::max(boundsMax.y, p.y), std::max(boundsMax.z, p.z)};
  }
}

Mesh Mesh::MakeBox() {
  Mesh m;
  const float h = 0.5f;
  m.Quad({-h, -h, -h}, {-h, h, -h}, {h, h, -h}, {h, -h, -h}, {0, 0, -1});  // near (-Z)
  m.Quad({h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});       // far (+Z)
  m.Quad({-h, -h, h}, {-h, h, h}, {-h, h, -h}, {-h, -h, -h}, {-1, 0, 0});  // left
  m.Quad({h, -h, -h}, {h, h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});       // right
  m.Quad({-h, h, -h}, {-h, h, h}, {h, h, h}, {h, h, -h}, {0, 1, 0});       // top
  m.Quad({-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});  // bottom
  m.ComputeBounds();
  return m;
}

Mesh Mesh::MakePlane() {
  Mesh m;
  const float h = 0.5f;
  m.Quad({-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}, {0, 1, 0});
  m.ComputeBounds();
  return m;
}

Mesh Mesh::MakeRamp() {
  Mesh m;
  const float h = 0.5f;
  // The slope climbs along (0, 1, 1), so its normal is (0, 1, -1) made unit length.
  Vec3 slope = Normalize(Vec3{0, 1, -1});
  m.Quad({-h, -h, -h}, {-h, h, h}, {h, h, h}, {h, -h, -h}, slope);         // the slope
  m.Quad({h, -h, h}, {h, h, h}, {-h, h, h}, {-h, -h, h}, {0, 0, 1});       // far wall
  m.Quad({-h, -h, h}, {-h, -h, -h}, {h, -h, -h}, {h, -h, h}, {0, -1, 0});  // bottom
  m.Triangle({-h, -h, -h}, {-h, -h, h}, {-h, h, h}, {-1, 0, 0});           // left side
  m.Triangle({h, -h, -h}, {h, h, h}, {h, -h, h}, {1, 0, 0});               // right side
  m.ComputeBounds();
  return m;
}

Mesh Mesh::MakeCylinder(int segments) {
  Mesh m;
  // Two sides would enclose nothing, and their opposite points would cancel out in the normal
  // below.
  segments = std::max(3, segments);
  const float r = 0.5f, h = 0.5f;
  auto at = [&](int i) {
    // The remainder brings the last point back exactly onto the first: with 24 segments, at(24) is
    // at(0), with no rounding gap.
    float a = 2 * kPi * float(i % segments) / float(segments);
    return Vec3{r * std::cos(a), 0, r * std::sin(a)};
  };
  for (int i = 0; i < segments; ++i) {
    Vec3 p0 = at(i), p1 = at(i + 1);
    // One normal per side, midway between its two edges, so the sides are shaded flat.
    Vec3 n = Normalize(p0 + p1);
    m.Quad(p0 + Vec3{0, -h, 0}, p0 + Vec3{0, h, 0}, p1 + Vec3{0, h, 0}, p1 + Vec3{0, -h, 0}, n);
    // The top cap takes p1 before p0 and the bottom cap the reverse, so that both face outwards.
    m.Triangle({0, h, 0}, p1 + Vec3{0, h, 0}, p0 + Vec3{0, h, 0}, {0, 1, 0});
    m.Triangle({0, -h, 0}, p0 + Vec3{0, -h, 0}, p1 + Vec3{0, -h, 0}, {0, -1, 0});
  }
  m.ComputeBounds();
  return m;
}

Mesh Mesh::MakeSphere(int rings, int segments) {
  Mesh m;
  rings = std::max(2, rings);
  segments = std::max(3, segments);
  const float r = 0.5f;
  for (int y = 0; y <= rings; ++y) {
    float v = float(y) / float(rings);
    float phi = kPi * v;  // 0 at the bottom pole
    // The last column repeats the first one's positions because the seam needs both u = 0 and u =
    // 1. The default 12 rings and 24 segments give 13 x 25 = 325 vertices.
    for (int x = 0; x <= segments; ++x) {
      float u = float(x) / float(segments);
      float theta = 2 * kPi * u;
      Vec3 n{std::sin(phi) * std::cos(theta), -std::cos(phi), std::sin(phi) * std::sin(theta)};
      m.positions.push_back(n * r);
      m.normals.push_back(n);
      m.uvs.push_back({u, v});
    }
  }
  uint32_t row = uint32_t(segments + 1);
  for (uint32_t y = 0; y < uint32_t(rings); ++y)
    for (uint32_t x = 0; x < uint32_t(segments); ++x) {
      // With 24 segments a row holds 25 vertices, so y = 1, x = 2 gives a = 27, b = 52, c = 53, d
      // = 28. At the poles one triangle of each pair has no area.
      uint32_t a = y * row + x, b = a + row, c = b + 1, d = a + 1;
      m.indices.insert(m.indices.end(), {a, c, d, a, b, c});
    }
  m.ComputeBounds();
  return m;
}

const Mesh& Mesh::Of(MeshShape shape) {
  static const Mesh empty;
  // All five are built on the first call. Their addresses then stay the same, which MeshInstances
  // relies on to notice a change of shape.
  static const Mesh box = MakeBox(), cylinder = MakeCylinder(), sphere = MakeSphere(), plane = MakePlane(),
                    ramp = MakeRamp();
  switch (shape) {
    case MeshShape::Box: return box;
    case MeshShape::Cylinder: return cylinder;
    case MeshShape::Sphere: return sphere;
    case MeshShape::Plane: return plane;
    case MeshShape::Ramp: return ramp;
    case MeshShape::None: break;
  }
  // None gets a mesh without triangles, so callers always have a valid reference.
  return empty;
}

}  // namespace rr
