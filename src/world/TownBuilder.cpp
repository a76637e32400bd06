/*
 * Builds a drivable town from a JSON layout. OnCreate reads the asset, Read checks it and turns it
 * into a Plan, and Build makes the scene objects from that plan: ground, buildings, lamps, cars,
 * walkers, waiting passengers, then the route and pickups. Read gathers errors and returns no plan
 * if it added one, so Build works on a rectangular grid of known tiles. Rows run along z and
 * columns along x, with tile [0, 0] centred on the origin.
 */
#include "world/TownBuilder.hpp"

#include "audio/AudioManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Light.hpp"
#include "platform/engine/presentation/Material.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/scene/DataTable.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"
#include "world/PedestrianManager.hpp"
#include "world/PedestrianTrigger.hpp"
#include "world/WaypointFollower.hpp"
#include "world/WaypointLoop.hpp"
#include "world/WaypointManager.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

namespace {

using rr::Vec3;
using Json = nlohmann::json;
using rr::SceneObject;

// A small generator of our own, so one seed gives one town with every standard library.
struct TownRandom {
  uint64_t state;
  // Unsigned overflow wraps by definition, so the result is the same on each platform. The state
  // is advanced before it is mixed, which makes seed 0 as usable as another.
  uint64_t Next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // The top 24 bits fit a float exactly, so the fraction runs from 0 to just under 1. A draw of
  // 8388608 is 0.5, and Range(6, 30) then gives 18.
  float Range(float lo, float hi) { return lo + (hi - lo) * static_cast<float>(Next() >> 40) / 16777216.0f; }
};

// The '\0' that stands for a place outside the grid is not a road, so callers can ask about
// neighbours without a bounds check.
bool IsRoad(char c) { return c == '+' || c == '-' || c == '|'; }
bool Known(char c) { return IsRoad(c) || c == '#' || c == 'P' || c == 'S'; }

// Checks tile references against the grid and reports errors with the file and JSON path. It holds
// references, so the file name, error list and grid must outlive it, and the rows must already be
// known to have equal length, because At takes the width from the first one.
struct Reader {
  const std::string& file;
  std::vector<std::string>& errors;
  const std::vector<std::string>& grid;
  float tile;

  void Error(const std::string& ptr, const std::string& what) const {
    errors.push_back(file + ": " + ptr + ": " + what);
  }
  char At(int r, int c) const {
    if (r < 0 || c < 0 || r >= static_cast<int>(grid.size()) || c >= static_cast<int>(grid[0].size())) return '\0';
    return grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
  }
  // With 12 m tiles, row 2 and column 3 give (36, 0, 24): the column sets x and the row sets z.
  Vec3 Centre(int r, int c) const { return {static_cast<float>(c) * tile, 0, static_cast<float>(r) * tile}; }

  // A [row, column] pair on a road tile.
  bool Tile(const Json& j, const std::string& ptr, int& r, int& c) const {
    if (!j.is_array() || j.size() != 2 || !j[0].is_number_integer() || !j[1].is_number_integer()) {
      Error(ptr, "expected [row, column]");
      return false;
    }
    r = j[0].get<int>();
    c = j[1].get<int>();
    // At copes with indexes outside the grid, so a negative or too large row gets this error
    // instead of a bad read.
    if (!IsRoad(At(r, c))) {
      Error(ptr, fmt::format("[{}, {}] is not on a road", r, c));
      return false;
    }
    return true;
  }
  // A list of road tiles whose consecutive pairs share a row or a column with road all between.
  bool Tiles(const Json& j, const std::string& ptr, bool closed, std::vector<std::pair<int, int>>& out) const {
    if (!j.is_array() || j.size() < 2) {
      Error(ptr, "expected a list of at least two [row, column] tiles");
      return false;
    }
    // Tiles are appended as they pass, so after a failure the output holds a partial list that the
    // caller must drop.
    for (size_t i = 0; i < j.size(); ++i) {
      int r = 0, c = 0;
      if (!Tile(j[i], ptr + "/" + std::to_string(i), r, c)) return false;
      out.emplace_back(r, c);
    }
    // A closed loop of four tiles has four legs, the last one leading back to the first tile; an
    // open line of four has three.
    const size_t legs = closed ? out.size() : out.size() - 1;
    for (size_t i = 0; i < legs; ++i) {
      auto [r0, c0] = out[i];
      auto [r1, c1] = out[(i + 1) % out.size()];
      const std::string at = ptr + "/" + std::to_string((i + 1) % out.size());
      if (r0 != r1 && c0 != c1) {
        Error(at, fmt::format("[{}, {}] is not in line with [{}, {}]", r1, c1, r0, c0));
        return false;
      }
      // Each difference is -1, 0 or 1. The check above leaves at most one of them non-zero, which
      // is why the walk below is sure to arrive at the end tile.
      const int dr = (r1 > r0) - (r1 < r0), dc = (c1 > c0) - (c1 < c0);
      for (int r = r0, c = c0; r != r1 || c != c1; r += dr, c += dc)
        if (!IsRoad(At(r, c))) {
          Error(at, fmt::format("the way from [{}, {}] leaves the road at [{}, {}]", r0, c0, r, c));
          return false;
        }
    }
    return true;
  }
};

// Turns a ground direction a quarter turn to the right: (0, 0, 1) becomes (1, 0, 0), and (1, 0, 0)
// becomes (0, 0, -1). The length is kept, so a unit vector stays one.
Vec3 RightOf(Vec3 d) { return {d.z, 0, -d.x}; }

constexpr float kZoneLift = 0.2f;  // metres between a mover's zones and the street

// The corners moved `offset` to the right of travel (negative: to the left), each leg cut into
// pieces of about `step` metres so that a follower moves evenly; closed loops end where they begin.
std::vector<Vec3> Offset(const std::vector<Vec3>& corners, bool closed, float offset, float step, float round = 0) {
  const size_t n = corners.size();
  // The index wraps, so the last corner of a closed loop points at the first. For an open line the
  // callers avoid that leg through hasIn and hasOut.
  auto legDir = [&](size_t i) { return rr::Normalize(corners[(i + 1) % n] - corners[i]); };
  std::vector<Vec3> moved(n);
  for (size_t i = 0; i < n; ++i) {
    const bool hasIn = closed || i > 0, hasOut = closed || i + 1 < n;
    Vec3 shift{0, 0, 0};
    Vec3 in = hasIn ? RightOf(legDir((i + n - 1) % n)) : Vec3{0, 0, 0};
    Vec3 out = hasOut ? RightOf(legDir(i)) : Vec3{0, 0, 0};
    if (!hasIn) in = out;
    if (!hasOut) out = in;
    // At a right-angled bend the sum puts the corner on both shifted legs. Travelling along +x and
    // then +z gives (0, 0, -1) + (1, 0, 0), so an offset of 2 moves a corner at (24, 0, 0) to (26,
    // 0, -2). On a straight the sum would double the offset.
    shift = rr::Dot(in, out) > 0.99f ? in : in + out;  // on a straight the two are one
    moved[i] = corners[i] + shift * offset;
  }
  std::vector<Vec3> points;
  const size_t legs = closed ? n : n - 1;
  // With `round`, an open line's inner corners become arcs of that radius, so a truck that
  // steers for the next point early does not cut across the kerb.
  auto inner = [&](size_t i) { return !closed && round > 0 && i > 0 && i + 1 < n; };
  for (size_t i = 0; i < legs; ++i) {
    Vec3 a = moved[i], b = moved[(i + 1) % n];
    const Vec3 d = rr::Normalize(b - a);
    if (inner(i)) {
      // The arc around corner i, from `round` before it to `round` after it.
      const Vec3 in = rr::Normalize(moved[i] - moved[i - 1]);
      // The directions come from the shifted corners, so the arc joins the shifted legs and not
      // the road's centre line.
      const Vec3 from = moved[i] - in * round, to = moved[i] + d * round;
      // Three points, so each bend of the line is a sharp turn that the autopilot slows for.
      for (int k = 0; k <= 2; ++k) {
        const float t = static_cast<float>(k) / 2;
        // A quadratic curve with the corner as its control point. The middle of the three points
        // is a quarter of each end plus half the corner.
        points.push_back(from * ((1 - t) * (1 - t)) + moved[i] * (2 * (1 - t) * t) + to * (t * t));
      }
      // The arc's last point is `to`, and the leg below starts with that same point, so it is
      // dropped here to avoid a double.
      points.pop_back();
      a = to;
    }
    // The leg stops where the next corner's arc begins; otherwise the line would run on to the
    // corner and double back.
    if (inner(i + 1)) b = b - d * round;
    // A leg of 30 m with a step of 12 gives 2.5, rounded to 3 pieces of 10 m. At least one piece
    // is kept for short legs. The loop leaves out the leg's end, since the next leg or the final
    // push adds it.
    const int pieces = std::max(1, static_cast<int>(std::lround(rr::Distance(a, b) / step)));
    for (int k = 0; k < pieces; ++k)
      points.push_back(a + (b - a) * (static_cast<float>(k) / static_cast<float>(pieces)));
  }
  // In a closed loop this repeats the first point, so the list holds one more entry than there are
  // places. Build relies on that when it takes size() - 1.
  points.push_back(closed ? moved[0] : moved[n - 1]);
  return points;
}

// The point of the line nearest to `p`, and its distance.
float NearestOnLine(const std::vector<Vec3>& line, Vec3 p, Vec3& best) {
  // A line with fewer than two points returns this huge distance and leaves `best` untouched, so
  // the caller must test the distance before it uses the point.
  float bestD = 1e30f;
  for (size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec3 a = line[i], ab = line[i + 1] - line[i];
    const float len2 = rr::Dot(ab, ab);
    // Clamping keeps the nearest point on the segment instead of on its endless extension; a
    // segment without length is treated as its start point.
    const float t = len2 > 0 ? std::clamp(rr::Dot(p - a, ab) / len2, 0.0f, 1.0f) : 0;
    const Vec3 q = a + ab * t;
    const float d = rr::Distance(q, p);
    if (d < bestD) bestD = d, best = q;
  }
  return bestD;
}

// A wired call that switches the component (SetEnabled) or its object (SetObjectActive), as
// scene data would wire it.
rr::PersistentCall Switch(rr::Component& target, const char* op, bool on) {
  rr::PersistentCall call;
  call.target = &target.Owner();
  call.type = &target.Type();
  // The op is found by name on the component's own type, so `op` has to be one that type
  // registers.
  call.op = target.Type().FindOp(op);
  call.arg = rr::OpArg::Bool(on);
  return call;
}

std::shared_ptr<rr::Material> Paint(rr::Color c, rr::Color emission = {0, 0, 0, 1}) {
  auto m = std::make_shared<rr::Material>();
  m->SetColor("_Color", c);
  // Emission is written only when a channel is above 0, so plain paints leave that property alone.
  if (emission.r > 0 || emission.g > 0 || emission.b > 0) m->SetColor("_EmissionColor", emission);
  return m;
}

}  // namespace

using rr::SceneObject;

// Parses and checks the layout in stages. Bad JSON or a bad grid returns at once, because the
// later checks index into the grid; after that, errors are gathered so that one run reports many
// of them.
std::optional<TownBuilder::Plan> TownBuilder::Read(std::string_view text, const std::string& file,
                                                   std::vector<std::string>& errors) {
  // The caller's list may already hold messages, so success means that no error was added since
  // this point.
  const size_t before = errors.size();
  // The last argument turns exceptions off: broken text yields a discarded value, which is tested
  // below.
  Json j = Json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    errors.push_back(file + ": /: not valid JSON");
    return std::nullopt;
  }
  Plan plan;
  // A missing key quietly gives the fallback. A wrong value gives it too, but adds an error that
  // makes Read return no plan in the end, so a tileSize of 0 does not reach Build.
  auto number = [&](const char* key, float fallback) {
    auto it = j.find(key);
    if (it == j.end()) return fallback;
    if (!it->is_number() || it->get<float>() <= 0) {
      errors.push_back(file + ": /" + key + ": expected a number above 0");
      return fallback;
    }
    return it->get<float>();
  };
  plan.tileSize = number("tileSize", 12);
  // A seed that is negative or not a whole number is passed over without an error, and the plan
  // keeps its default.
  if (j.contains("seed") && j["seed"].is_number_unsigned()) plan.seed = j["seed"].get<uint64_t>();
  const Json& grid = j.contains("grid") ? j["grid"] : Json();
  if (!grid.is_array() || grid.empty()) {
    errors.push_back(file + ": /grid: expected a list of tile rows");
    return std::nullopt;
  }
  for (size_t r = 0; r < grid.size(); ++r) {
    const std::string ptr = "/grid/" + std::to_string(r);
    if (!grid[r].is_string()) {
      errors.push_back(file + ": " + ptr + ": expected a row of tiles");
      continue;
    }
    std::string row = grid[r].get<std::string>();
    // The first row stored sets the width that the later rows are measured against.
    if (!plan.grid.empty() && row.size() != plan.grid[0].size())
      errors.push_back(file + ": " + ptr +
                       fmt::format(": a row of {} tiles, the first has {}", row.size(), plan.grid[0].size()));
    for (size_t c = 0; c < row.size(); ++c)
      if (!Known(row[c]))
        errors.push_back(file + ": " + ptr + fmt::format(": unknown tile '{}' at column {}", row[c], c));
    plan.grid.push_back(std::move(row));
  }
  // This must come before the Reader is used: its bounds check assumes rows of equal length.
  if (errors.size() > before) return std::nullopt;

  Reader rd{file, errors, plan.grid, plan.tileSize};
  for (size_t r = 0; r < plan.grid.size(); ++r)
    for (size_t c = 0; c < plan.grid[r].size(); ++c) {
      const char t = plan.grid[r][c];
      if (t == '+') ++plan.junctions;
      if (t == '-' || t == '|') ++plan.roads;
      // A bus stop counts as a block as well as adding an entry to busStops.
      if (t == '#' || t == 'S') ++plan.blocks;
      if (t == 'P') ++plan.parks;
      if (t != 'S') continue;
      // A bus stop faces the first road beside it.
      const int ri = static_cast<int>(r), ci = static_cast<int>(c);
      // The order decides which road wins when several touch the stop: the row before, the row
      // after, the column before, then the column after.
      const std::pair<int, int> sides[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
      bool found = false;
      for (auto [dr, dc] : sides)
        if (IsRoad(rd.At(ri + dr, ci + dc))) {
          const Vec3 toRoad{static_cast<float>(dc), 0, static_cast<float>(dr)};
          // With 12 m tiles the passenger stands 6 - 1.5 = 4.5 m from the tile's centre, so 1.5 m
          // short of the road's edge.
          plan.busStops.emplace_back(rd.Centre(ri, ci) + toRoad * (plan.tileSize / 2 - 1.5f), toRoad);
          found = true;
          break;
        }
      if (!found)
        rd.Error("/grid/" + std::to_string(r), fmt::format("the bus stop at column {} has no road beside it", c));
    }
  const float lane = number("laneOffset", plan.tileSize * 0.2f);
  // Both offsets are measured from the road's centre line. With 12 m tiles the defaults are 2.4 m
  // for the lane, and 7.5 m for the sidewalk, which is 1.5 m past the road's edge at 6 m.
  const float sidewalk = number("sidewalkOffset", plan.tileSize * 0.5f + 1.5f);

  // Reads the movers of one kind. A missing key means no loops and is no error; a count or speed
  // of the wrong type leaves the plan's default, and a negative count becomes 0. A bad loop is
  // reported and skipped, so the ones after it are still checked.
  auto loops = [&](const char* key, bool inner, float offset, std::vector<std::vector<Vec3>>& out, int32_t& count,
                   float& speed) {
    if (!j.contains(key)) return;
    const Json& g = j[key];
    const std::string ptr = std::string("/") + key;
    if (!g.is_object() || !g.contains("loops") || !g["loops"].is_array()) {
      rd.Error(ptr, "expected { \"count\", \"speed\", \"loops\" }");
      return;
    }
    if (g.contains("count") && g["count"].is_number_integer()) count = std::max(0, g["count"].get<int32_t>());
    if (g.contains("speed") && g["speed"].is_number()) speed = g["speed"].get<float>();
    for (size_t i = 0; i < g["loops"].size(); ++i) {
      std::vector<std::pair<int, int>> tiles;
      if (!rd.Tiles(g["loops"][i], ptr + "/loops/" + std::to_string(i), true, tiles)) continue;
      std::vector<Vec3> corners;
      Vec3 mid{0, 0, 0};
      for (auto [r, c] : tiles) corners.push_back(rd.Centre(r, c)), mid += rd.Centre(r, c);
      mid = mid / static_cast<float>(corners.size());
      float side = offset;
      if (inner) {
        // Walkers keep to the inner side of their loop, whichever way round it goes.
        const Vec3 d = rr::Normalize(corners[1] - corners[0]);
        // For corners (0, 0), (24, 0), (24, 24), (0, 24) in x and z the first leg runs along +x
        // and its right side is -z. The middle (12, 12) lies the other way, the product is -12,
        // and the offset changes sign.
        if (rr::Dot(RightOf(d), mid - corners[0]) < 0) side = -side;
      }
      out.push_back(Offset(corners, true, side, inner ? plan.tileSize / 2 : plan.tileSize / 2));
    }
  };
  loops("cars", false, lane, plan.carLoops, plan.carCount, plan.carSpeed);
  loops("walkers", true, sidewalk, plan.walkerLoops, plan.walkerCount, plan.walkerSpeed);

  if (j.contains("route")) {
    std::vector<std::pair<int, int>> tiles;
    if (rd.Tiles(j["route"], "/route", false, tiles)) {
      std::vector<Vec3> corners;
      for (auto [r, c] : tiles) corners.push_back(rd.Centre(r, c));
      // The route is an open line, so unlike the loops it gets arcs at its inner bends, with half
      // a tile as their radius.
      plan.route = Offset(corners, false, lane, plan.tileSize, plan.tileSize * 0.5f);
    }
  }
  // Needs plan.route, so it must run after the route is read. Without a route each listed pickup
  // is refused.
  auto pickups = [&](const char* key, std::vector<Vec3>& out) {
    if (!j.contains(key)) return;
    const Json& list = j[key];
    if (!list.is_array()) {
      rd.Error(std::string("/") + key, "expected a list of [row, column] tiles");
      return;
    }
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string ptr = std::string("/") + key + "/" + std::to_string(i);
      int r = 0, c = 0;
      if (!rd.Tile(list[i], ptr, r, c)) continue;
      // NearestOnLine fills this with the spot on the lane. On a straight of 12 m tiles the lane
      // is 2.4 m from the tile's centre, inside the 6 m limit; a parallel road one tile over is at
      // least 9.6 m away and is refused.
      Vec3 at;
      // On the tour's lane, so that the tour passes it.
      if (plan.route.empty() || NearestOnLine(plan.route, rd.Centre(r, c), at) > plan.tileSize / 2) {
        rd.Error(ptr, fmt::format("[{}, {}] is not on the route", r, c));
        continue;
      }
      out.push_back(at);
    }
  };
  pickups("coins", plan.coins);
  pickups("crates", plan.crates);
  if (errors.size() > before) return std::nullopt;
  return plan;
}

void TownBuilder::OnCreate() {
  rr::World& world = rr::World::Current();
  auto text = rr::DataTable::ReadAsset(world, layout, "the town layout");
  if (!text) return;
  std::vector<std::string> errors;
  // Nothing has been created at this point, so a faulty layout leaves no half-built town behind.
  auto plan = Read(*text, layout, errors);
  if (!plan) {
    world.ReportDataErrors(errors);
    return;
  }
  Build(*plan);
}

// Creates the scene in an order that later steps depend on: tiles and lamps, then movers with
// their paths, then passengers, and last the route and pickups, which need the level object.
// Finished pieces are counted in built_, whose counters also number the movers' names.
void TownBuilder::Build(const Plan& plan) {
  rr::World& world = rr::World::Current();
  built_ = {};
  // One generator serves trees, buildings, cars and walkers in turn, so an extra draw in one step
  // changes what the later steps get from the same seed.
  TownRandom rng{plan.seed};
  const float tile = plan.tileSize;
  SceneObject* root = &Owner();
  // The position is in world space even when there is a parent, while the scale is relative to the
  // parent.
  auto make = [&](const std::string& name, SceneObject* parent, Vec3 pos, Vec3 scale) {
    SceneObject* o = world.CreateObject(name, parent);
    o->transform.SetPosition(pos);
    o->transform.SetLocalScale(scale);
    return o;
  };
  // Adds a renderer of the given shape, a box by default, and returns it so that the caller can
  // switch its shadows off.
  auto box = [&](SceneObject* o, const std::shared_ptr<rr::Material>& m, rr::MeshShape shape = rr::MeshShape::Box) {
    auto* r = o->AddComponent<rr::MeshRenderer>();
    r->shape = shape;
    r->SetMaterial(rr::AssetRef<rr::Material>(m));
    return r;
  };
  // These materials are made once and shared by the objects that use them; buildings, car shells
  // and shirts get their own through separate Paint calls.
  const auto asphalt = Paint({0.17f, 0.18f, 0.2f, 1});
  const auto paving = Paint({0.62f, 0.6f, 0.56f, 1});
  const auto grass = Paint({0.3f, 0.55f, 0.27f, 1});
  const auto stripe = Paint({0.95f, 0.9f, 0.6f, 1});
  const auto pole = Paint({0.25f, 0.27f, 0.3f, 1});
  const auto lampGlass = Paint({1, 0.93f, 0.7f, 1}, {1.6f, 1.35f, 0.8f, 1});
  const auto trunk = Paint({0.4f, 0.28f, 0.16f, 1});
  const auto leaves = Paint({0.2f, 0.45f, 0.2f, 1});
  const rr::Color palette[] = {{0.78f, 0.72f, 0.62f, 1}, {0.62f, 0.66f, 0.72f, 1}, {0.75f, 0.55f, 0.45f, 1},
                               {0.55f, 0.6f, 0.52f, 1},  {0.85f, 0.82f, 0.76f, 1}, {0.5f, 0.52f, 0.6f, 1}};

  SceneObject* ground = world.CreateObject("Streets", root);
  SceneObject* buildings = world.CreateObject("Buildings", root);
  SceneObject* lamps = world.CreateObject("Lamps", root);
  const int rows = static_cast<int>(plan.grid.size()), cols = static_cast<int>(plan.grid[0].size());
  // Tile centres start at 0, so ten columns of 12 m have their middle at 9 * 12 / 2 = 54. The
  // ground slab below is 200 m larger than the grid, which leaves a margin of 100 m on each side.
  const float fr = static_cast<float>(rows), fc = static_cast<float>(cols);
  auto at = [&](int r, int c) -> char {
    return r < 0 || c < 0 || r >= rows || c >= cols ? '\0' : plan.grid[static_cast<size_t>(r)][static_cast<size_t>(c)];
  };
  // The ground under everything, a little below the surfaces, so nothing falls off the edge.
  SceneObject* base =
      make("Ground", ground, {(fc - 1) * tile / 2, -1.05f, (fr - 1) * tile / 2}, {fc * tile + 200, 2, fr * tile + 200});
  base->AddComponent<rr::Collider>();
  box(base, grass);
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const char t = at(r, c);
      const Vec3 centre{static_cast<float>(c) * tile, 0, static_cast<float>(r) * tile};
      if (IsRoad(t)) {
        // A slab 0.1 thick centred at -0.05 has its top at y = 0, the street level that the other
        // heights here are measured from.
        SceneObject* road =
            make(fmt::format("Road {},{}", r, c), ground, centre + Vec3{0, -0.05f, 0}, {tile, 0.1f, tile});
        road->AddComponent<rr::Collider>();
        box(road, asphalt)->castShadows = false;
        ++built_.roads;
        if (t != '+') {
          // Columns run along x, so the stripe on a '-' tile is long in x and the one on a '|'
          // tile is long in z. Junctions have none.
          const bool ew = t == '-';
          box(make("Stripe", ground, centre + Vec3{0, 0.006f, 0},
                   ew ? Vec3{tile * 0.45f, 0.01f, 0.25f} : Vec3{0.25f, 0.01f, tile * 0.45f}),
              stripe)
              ->castShadows = false;
        }
        continue;
      }
      // A block or park: its kerb and paving (or grass) fill the tile, a little above the road.
      // Flush with the road, so a truck that cuts a corner rolls over it instead of catching on a step.
      SceneObject* kerb =
          make(fmt::format("Kerb {},{}", r, c), ground, centre + Vec3{0, -0.04f, 0}, {tile, 0.1f, tile});
      kerb->AddComponent<rr::Collider>();
      box(kerb, t == 'P' ? grass : paving)->castShadows = false;
      if (t == 'P') {
        // About six parks in ten get a tree. A quarter tile either way from the centre keeps the
        // trunk in the middle half of the tile, away from the road.
        if (rng.Range(0, 1) < 0.6f) {
          const Vec3 p = centre + Vec3{rng.Range(-tile / 4, tile / 4), 0, rng.Range(-tile / 4, tile / 4)};
          SceneObject* tree = make("Tree", ground, p + Vec3{0, 1.5f, 0}, {0.5f, 3, 0.5f});
          box(tree, trunk, rr::MeshShape::Cylinder);
          tree->AddComponent<rr::Collider>();
          box(make("Crown", tree, p + Vec3{0, 4, 0}, {3, 3, 3}), leaves, rr::MeshShape::Sphere);
        }
        continue;
      }
      if (t == 'S') continue;  // the bus stop's paving stays open
      // A building inset from the sidewalks on the sides that face a road.
      float x0 = -tile / 2, x1 = tile / 2, z0 = -tile / 2, z1 = tile / 2;
      // On a 12 m tile with a road only on its low-x side, x0 goes from -6 to -2 and x1 stays 6:
      // the building is 8 m wide and centred at x = 2. With roads on two opposite sides it is 12 -
      // 8 = 4 m wide, so the width stays positive only for tiles larger than 8 m.
      const float walk = 4;
      if (IsRoad(at(r, c - 1))) x0 += walk;
      if (IsRoad(at(r, c + 1))) x1 -= walk;
      if (IsRoad(at(r - 1, c))) z0 += walk;
      if (IsRoad(at(r + 1, c))) z1 -= walk;
      // The height is drawn before the colour; swapping the two would give the same seed a
      // different town.
      const float h = rng.Range(6, 30);
      const rr::Color colour = palette[rng.Next() % std::size(palette)];
      SceneObject* b = make(fmt::format("Building {},{}", r, c), buildings,
                            centre + Vec3{(x0 + x1) / 2, h / 2, (z0 + z1) / 2}, {x1 - x0, h, z1 - z0});
      b->AddComponent<rr::Collider>();
      box(b, Paint(colour));
      ++built_.buildings;
    }
  // Street lamps at the junctions' corners that touch a block.
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      // Only where the corner touches a block or a park: not at the town's edge, where a truck
      // taking the corner wide would meet the pole out in the open.
      const char corner = at(r + 1, c + 1);
      // The sum of row and column thins the lamps out in a chequerboard, and only the corner
      // towards the next row and column is looked at, so a junction has at most one lamp.
      if (at(r, c) != '+' || (r + c) % 2 || (corner != '#' && corner != 'P' && corner != 'S')) continue;
      // With 12 m tiles the pole stands 7.5 m from the junction's centre on both axes, which is
      // 1.5 m inside the neighbouring block.
      const Vec3 p{static_cast<float>(c) * tile + tile / 2 + 1.5f, 0, static_cast<float>(r) * tile + tile / 2 + 1.5f};
      SceneObject* lamp = make(fmt::format("Lamp {},{}", r, c), lamps, p + Vec3{0, 2.5f, 0}, {0.25f, 5, 0.25f});
      box(lamp, pole, rr::MeshShape::Cylinder);
      lamp->AddComponent<rr::Collider>();
      SceneObject* head = make("Glow", lamp, p + Vec3{0, 5.2f, 0}, {0.7f, 0.5f, 0.7f});
      box(head, lampGlass, rr::MeshShape::Sphere)->castShadows = false;
      // The glowing head comes from its emissive material and stays without this option; the
      // option adds a real point light to each lamp.
      if (lampLights) {
        auto* l = head->AddComponent<rr::Light>();
        l->kind = rr::LightKind::Point;
        l->color = {1, 0.85f, 0.6f, 1};
        l->range = 14;
        l->intensity = 1.2f;
        l->shadows = false;
      }
      ++built_.lamps;
    }

  // Movers: each on its own path, the loop turned to start at its place.
  SceneObject* traffic = world.CreateObject("Traffic", root);
  SceneObject* people = world.CreateObject("People", root);
  // Gives a mover a waypoint path of its own, a copy of the loop turned so that it begins at
  // `start`.
  auto ownPath = [&](SceneObject* parent, const std::string& name, const std::vector<Vec3>& loop, size_t start,
                     WaypointType type) {
    // Nodes first, then the manager joins the scene: it reads them when it is enabled.
    SceneObject* path = world.NewDetachedObject(name + " Path");
    auto* m = path->AddComponent<WaypointManager>();
    m->waypointType = type;
    m->pathResolution = type == WaypointType::Linear ? 0 : 2;
    m->smoothnessFactor = 0.3f;
    const size_t n = loop.size() - 1;  // the last point repeats the first
    // With n = 8 and start = 6 the nodes are points 6, 7, 0, 1 and so on up to 5, then 6 again, so
    // the path closes where the mover stands.
    for (size_t k = 0; k <= n; ++k) {
      SceneObject* node = world.NewDetachedObject(fmt::format("Waypoint {}", k + 1));
      node->SetParent(path, false);
      node->transform.SetLocalPosition(loop[(start + k) % n]);
    }
    world.AttachToScene(path, parent);
    ++built_.paths;
    return m;
  };
  // A reusable zone ahead of a mover: the truck in it stops the mover, leaving it lets it go on.
  auto stopZone = [&](SceneObject* mover, WaypointFollower* f, Vec3 size, float ahead) {
    SceneObject* z = world.CreateObject("StopZone", mover);
    // Clear of the street's surface, so the zone never overlaps the ground it moves over.
    z->transform.SetLocalPosition({0, size.y / 2 + kZoneLift, ahead});
    auto* zc = z->AddComponent<rr::Collider>();
    zc->isZone = true;
    zc->size = size;
    auto* trig = z->AddComponent<PedestrianTrigger>();
    // The relay has to outlast its first event, or the mover would stop once and lose its zone.
    trig->can_uselater = true;
    // Only the follower is switched off, not the mover's object, so the zone stays active and can
    // notice the truck leaving.
    trig->onEnterEvent.calls.push_back(Switch(*f, "SetEnabled", false));
    trig->onExitEvent.calls.push_back(Switch(*f, "SetEnabled", true));
  };
  auto spread = [&](const std::vector<std::vector<Vec3>>& loopsIn, int32_t count, auto&& spawn) {
    if (loopsIn.empty() || count <= 0) return;
    std::vector<int> perLoop(loopsIn.size(), 0);
    // Movers are dealt out in turn: seven over three loops gives 3, 2 and 2.
    for (int32_t i = 0; i < count; ++i) ++perLoop[static_cast<size_t>(i) % loopsIn.size()];
    for (size_t l = 0; l < loopsIn.size(); ++l)
      for (int k = 0; k < perLoop[l]; ++k) {
        // Leaves out the repeated last point. Three movers on a loop of 8 points start at 0, 2 and
        // 5; with more movers than points some share a start.
        const size_t n = loopsIn[l].size() - 1;
        spawn(loopsIn[l], (static_cast<size_t>(k) * n) / static_cast<size_t>(perLoop[l]));
      }
  };
  // The component's own numbers win over the layout when they are 0 or more, so 0 means no cars
  // and a negative value leaves the choice to the layout.
  const int32_t carCount = cars >= 0 ? cars : plan.carCount;
  const int32_t walkerCount = walkers >= 0 ? walkers : plan.walkerCount;
  spread(plan.carLoops, carCount, [&](const std::vector<Vec3>& loop, size_t start) {
    const std::string name = fmt::format("Car {}", built_.cars + 1);
    WaypointManager* path = ownPath(traffic, name, loop, start, WaypointType::Linear);
    // The car is put together detached and joins the scene once its follower has its path and
    // speed.
    SceneObject* car = world.NewDetachedObject(name);
    car->transform.SetPosition(loop[start % (loop.size() - 1)]);
    auto* body = car->AddComponent<rr::RigidBody>();
    // The follower moves the car along its path; forces and collisions do not.
    body->kinematic = true;
    body->mass = 1200;
    // The scale sits on this child, so the car's own object keeps scale 1 and the zone added to it
    // later is not stretched.
    SceneObject* shell = world.NewDetachedObject("Body");
    shell->SetParent(car, false);
    shell->transform.SetLocalPosition({0, 0.8f, 0});
    shell->transform.SetLocalScale({1.9f, 1.2f, 4.2f});
    shell->AddComponent<rr::Collider>();
    box(shell, Paint(palette[rng.Next() % std::size(palette)] * 0.9f));
    SceneObject* cabin = world.NewDetachedObject("Cabin");
    cabin->SetParent(shell, false);
    // These values are shares of the shell's size: 0.9 of 1.9 m makes the cabin 1.71 m wide, and
    // 0.8 of 1.2 m lifts its centre 0.96 m above the shell's.
    cabin->transform.SetLocalPosition({0, 0.8f, -0.1f});
    cabin->transform.SetLocalScale({0.9f, 0.6f, 0.5f});
    box(cabin, Paint({0.2f, 0.25f, 0.3f, 1}));
    auto* f = car->AddComponent<WaypointFollower>();
    f->movementStartType = MovementStartType::OnStart;
    f->waypointManager = path;
    f->speed = plan.carSpeed;
    f->alignToPath = true;
    f->useLocalRotation = false;
    car->AddComponent<WaypointLoop>();
    world.AttachToScene(car, traffic);
    // A zone 7 m long centred 6.5 m ahead reaches from 3 to 10 m in front of the car's centre. The
    // shell ends at 2.1 m, so there is 0.9 m between the bumper and the zone.
    stopZone(car, f, {3, 2.5f, 7}, 6.5f);
    ++built_.cars;
  });
  const auto skin = Paint({0.85f, 0.68f, 0.55f, 1});
  // Builds the parts that walkers and passengers share. The pedestrian record gets its capsule
  // here, and the caller sets the state and the other references.
  auto person = [&](const std::string& name, Vec3 pos, rr::Color shirt) {
    SceneObject* p = world.NewDetachedObject(name);
    p->transform.SetPosition(pos);
    auto* body = p->AddComponent<rr::RigidBody>();
    body->kinematic = true;
    // A zone: the truck never shoves a kinematic walker, and walkers stop for it by their own zone.
    auto* cap = p->AddComponent<rr::Collider>();
    cap->isZone = true;
    cap->shape = rr::ShapeKind::Capsule;
    cap->radius = 0.3f;
    cap->height = 1.6f;
    cap->center = {0, 0.8f + kZoneLift, 0};
    SceneObject* torso = world.NewDetachedObject("Torso");
    torso->SetParent(p, false);
    torso->transform.SetLocalPosition({0, 0.75f, 0});
    torso->transform.SetLocalScale({0.5f, 0.75f, 0.5f});
    box(torso, Paint(shirt), rr::MeshShape::Cylinder);
    SceneObject* head = world.NewDetachedObject("Head");
    head->SetParent(p, false);
    head->transform.SetLocalPosition({0, 1.6f, 0});
    head->transform.SetLocalScale({0.35f, 0.35f, 0.35f});
    box(head, skin, rr::MeshShape::Sphere);
    auto* pm = p->AddComponent<PedestrianManager>();
    pm->passengerCapsuleCollider = cap;
    return p;  // detached: the caller adds the rest, then puts it in the scene
  };
  spread(plan.walkerLoops, walkerCount, [&](const std::vector<Vec3>& loop, size_t start) {
    const std::string name = fmt::format("Walker {}", built_.walkers + 1);
    WaypointManager* path = ownPath(people, name, loop, start, WaypointType::CircularSmooth);
    SceneObject* w = person(name, loop[start % (loop.size() - 1)], palette[rng.Next() % std::size(palette)]);
    auto* f = w->AddComponent<WaypointFollower>();
    f->movementStartType = MovementStartType::OnStart;
    f->waypointManager = path;
    f->speed = plan.walkerSpeed;
    f->useLocalRotation = false;
    w->AddComponent<WaypointLoop>();
    w->GetComponent<PedestrianManager>()->pedestrianState = PedestrianState::Walking;
    world.AttachToScene(w, people);
    // The zone starts 0.3 m ahead, where the walker's capsule ends, and reaches to 3.3 m.
    stopZone(w, f, {1.5f, 2, 3}, 1.8f);
    ++built_.walkers;
  });
  // Passengers waiting at the bus stops: a marker over their head until the truck pulls up.
  const auto marker = Paint({1, 0.8f, 0.1f, 1}, {0.9f, 0.6f, 0.05f, 1});
  for (const auto& [spot, toRoad] : plan.busStops) {
    SceneObject* p = person(fmt::format("Passenger {}", built_.passengers + 1), spot, {0.2f, 0.4f, 0.8f, 1});
    world.AttachToScene(p, people);
    // The zone below is placed along the passenger's forward axis, so this turn is what points it
    // at the road.
    p->transform.SetRotation(rr::Quat::LookRotation(toRoad));
    SceneObject* mark = make("HeadPanel", p, spot + Vec3{0, 2.3f, 0}, {0.4f, 0.4f, 0.4f});
    box(mark, marker)->castShadows = false;
    // The passenger's own zone, reaching out over the kerb to the lane: a one-shot relay that
    // removes the passenger 2 s after the truck pulls up.
    auto* zc = p->AddComponent<rr::Collider>();
    zc->isZone = true;
    // With 12 m tiles the zone reaches from 1.8 to 10.2 m ahead of the passenger. The road's two
    // lanes lie 5.1 and 9.9 m ahead, so the truck is noticed in either.
    zc->center = {0, 1.5f + kZoneLift, tile / 2};
    zc->size = {tile * 0.8f, 3, tile * 0.7f};
    auto* trig = p->AddComponent<PedestrianTrigger>();
    trig->can_uselater = false;
    trig->delay = 2;
    auto* pm = p->GetComponent<PedestrianManager>();
    pm->pedestrianState = PedestrianState::ReadyForRide;
    pm->passengerHeadPanel = mark;
    pm->pedestrianTrigger = trig;
    pm->pedestrianTriggerBoxCollider = zc;
    // A wired call needs a component as its target, so the marker's renderer stands in for the
    // object to be switched off.
    trig->onEnterEvent.calls.push_back(Switch(*mark->GetComponent<rr::MeshRenderer>(), "SetObjectActive", false));
    // The listener captures nothing and looks the audio manager up when the event fires, so it
    // keeps no pointer that could go stale.
    trig->onEnterEvent.AddListener([] {
      if (AudioManager* a = AudioManager::instance.Get()) a->PlaySFX("checkpoint");
    });
    ++built_.passengers;
  }

  // The tour and the pickups, under the level script's object.
  SceneObject* lv = level.Get();
  // A town without a level object is still complete up to here, with its traffic and passengers;
  // only the tour and pickups are left out.
  if (!lv) {
    rr::Log::Warn("TownBuilder: no level object; the town has no route, coins or crates");
    return;
  }
  SceneObject* route = world.CreateObject("Route", lv);
  // The lift of 0.8 m applies to the route's nodes alone. Pickups use the plan's points at street
  // level with a lift of their own.
  for (size_t i = 0; i < plan.route.size(); ++i)
    make(fmt::format("Waypoint{:02}", i + 1), route, plan.route[i] + Vec3{0, 0.8f, 0}, {1, 1, 1});
  built_.routePoints = static_cast<int>(plan.route.size());
  auto pickups = [&](const rr::Template& t, const std::vector<Vec3>& spots, const char* group, float lift, int& count) {
    // Without a template the group is skipped silently, and no empty holder is made.
    if (!t) return;
    SceneObject* holder = world.CreateObject(group, lv);
    for (const Vec3& p : spots) {
      SceneObject* o = world.Spawn(t, p + Vec3{0, lift, 0}, rr::Quat::Identity(), holder);
      o->SetName(fmt::format("{} {}", group, ++count));
      // Makes the copy appear even if its template is kept switched off.
      o->SetActive(true);
    }
  };
  pickups(coinTemplate, plan.coins, "Coins", 1.5f, built_.coins);
  pickups(crateTemplate, plan.crates, "Crates", 0, built_.crates);
}

void TownBuilder::Reflect(rr::TypeBuilder<TownBuilder>& t) {
  // The built_ counters are not listed, because Build resets and counts them again on each run.
  t.Field("layout", &TownBuilder::layout)
      .Field("level", &TownBuilder::level)
      .Field("coinTemplate", &TownBuilder::coinTemplate)
      .Field("crateTemplate", &TownBuilder::crateTemplate)
      .Field("cars", &TownBuilder::cars)
      .Field("walkers", &TownBuilder::walkers)
      .Field("lampLights", &TownBuilder::lampLights);
}
