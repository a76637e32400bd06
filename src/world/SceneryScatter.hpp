// Scatters copies of a few models over the plain round a level's course (trees, cacti, rocks,
// city blocks, lamp posts) when the level is created. The spots come from the component's own
// seed, never the game's random source, so the same seed gives the same land and a run's
// outcome does not depend on it; none lies within `clearance` metres (across the ground) of a
// leg of the route, so the course and its approaches stay clear. Each item's copies are the
// placements of one MeshInstances on a child object ("Set0", "Set1"... in the items' order):
// drawn instanced and culled by `drawDistance`, with no bodies or colliders.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/presentation/Model.hpp"
#include "platform/engine/scene/AssetRef.hpp"

#include <cstdint>
#include <vector>

// One kind of thing to scatter: its model (and a material for its "Surface" parts, such as a
// container's paint), how often it comes up against the others, and the range of its size.
struct ScatterItem {
  rr::AssetRef<rr::Model> model;
  rr::AssetRef<rr::Material> material;
  float weight = 1;
  float minScale = 0.8f;
  float maxScale = 1.2f;
  static void Reflect(rr::RecordBuilder<ScatterItem>& r);
};

class SceneryScatter : public rr::Component {
 public:
  std::vector<ScatterItem> items;
  int32_t seed = 1;
  int32_t count = 100;
  rr::Vec3 areaSize{800, 0, 800};  // x and z: the rectangle round this object's position
  float clearance = 30;
  float spacing = 6;                 // least distance between two copies
  rr::Ref<rr::SceneObject> route;  // its children, in order, are the route's points
  bool castShadows = false;
  float drawDistance = 0;           // metres from the camera (0: no limit)
  float tintSpread = 0.15f;         // each copy's colour is darkened by up to this share

  // How many copies the build placed (fewer than `count` when the area is crowded).
  int Placed() const { return placed_; }

  void OnCreate() override;

  static void Reflect(rr::TypeBuilder<SceneryScatter>& t);

 private:
  int placed_ = 0;
};
