// Builds the free-roam town from a layout file (assets/data/town.json) when the scene is
// created, before any component starts: road, kerb and park surfaces, buildings with colliders
// (heights and colours from the layout's seed), street lamps, the traffic and the walkers (each
// with its own WaypointManager: its loop turned to start where it stands), waiting passengers
// at the bus stops, the coins and crates (copies of the scene's templates) and the autopilot's
// tour (the "Route" child of `level`). The same file and seed give the same town.
//
// The layout: a grid of tile rows ('+' junction, '-' and '|' roads, '#' block, 'P' park,
// 'S' bus stop, a block tile beside a road), `tileSize` metres a tile; car and walker loops,
// the route, coins and crates as [row, column] tiles. Cars keep to the right-hand lane,
// `laneOffset` from the road's middle; walkers keep to the sidewalk, `sidewalkOffset` from it,
// on the inner side of their loop. A broken layout is a data error naming the file and the
// JSON pointer, and nothing is built.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/Template.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class TownBuilder : public rr::Component {
 public:
  std::string layout = "data/town.json";
  rr::Ref<rr::SceneObject> level;  // the level script's object: the route and pickups go under it
  rr::Template coinTemplate;
  rr::Template crateTemplate;
  int32_t cars = -1;     // the layout's number when negative
  int32_t walkers = -1;  // the layout's number when negative
  bool lampLights = true;

  // What a layout holds, read and checked; positions in world metres.
  struct Plan {
    float tileSize = 12;
    uint64_t seed = 1;
    std::vector<std::string> grid;
    std::vector<std::vector<rr::Vec3>> carLoops;     // closed: the last point is the first
    std::vector<std::vector<rr::Vec3>> walkerLoops;  // closed
    int32_t carCount = 0, walkerCount = 0;
    float carSpeed = 8, walkerSpeed = 1.4f;
    std::vector<rr::Vec3> route;
    std::vector<rr::Vec3> coins, crates;
    std::vector<std::pair<rr::Vec3, rr::Vec3>> busStops;  // where passengers wait, facing the road
    int roads = 0, junctions = 0, blocks = 0, parks = 0;
  };
  // The layout text read into a plan; nothing, with the errors ("file: /pointer: what"), when broken.
  static std::optional<Plan> Read(std::string_view text, const std::string& file, std::vector<std::string>& errors);

  // What the last build made, for tests and the inspector.
  struct Counts {
    int roads = 0, buildings = 0, lamps = 0, cars = 0, walkers = 0, passengers = 0, paths = 0, coins = 0, crates = 0,
        routePoints = 0;
  };
  const Counts& Built() const { return built_; }

  void OnCreate() override;

  static void Reflect(rr::TypeBuilder<TownBuilder>& t);

 private:
  void Build(const Plan& plan);
  Counts built_;
};
