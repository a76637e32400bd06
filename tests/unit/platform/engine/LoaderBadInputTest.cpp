// Broken input of every loader (scene, prefab, data asset, build list): numbers the JSON reader
// or a field cannot hold, values of the wrong kind, nesting too deep to walk. Each is one data
// error naming the file and the JSON pointer, and nothing of it is loaded.
#include "Probes.hpp"
#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "support/TestWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace rr::test {
namespace {

class GaugeSheet : public DataAsset {
 public:
  float rate = 1;
  std::vector<Vec3> points;
  static void Reflect(RecordBuilder<GaugeSheet>& r) {
    r.Field("rate", &GaugeSheet::rate).Field("points", &GaugeSheet::points);
  }
};

class Gauge : public Component {
 public:
  float rate = 0;
  int level = 0;
  Vec3 where{};
  Quat turn{};
  Color tint = Color::White();
  AssetRef<GaugeSheet> sheet;
  SceneEvent onTrip;
  void SetRate(float r) { rate = r; }
  static void Reflect(TypeBuilder<Gauge>& t) {
    t.Field("rate", &Gauge::rate)
        .Field("level", &Gauge::level)
        .Field("where", &Gauge::where)
        .Field("turn", &Gauge::turn)
        .Field("tint", &Gauge::tint)
        .Field("sheet", &Gauge::sheet)
        .Field("onTrip", &Gauge::onTrip)
        .Op("SetRate", &Gauge::SetRate);
  }
};

// `levels` objects, each the only child of the one before.
std::string Nested(int levels, const std::string& innermost = R"({ "name": "N" })") {
  std::string s;
  for (int i = 1; i < levels; ++i) s += R"({ "name": "N", "children": [ )";
  s += innermost;
  for (int i = 1; i < levels; ++i) s += " ] }";
  return s;
}

std::string Scene(const std::string& objects) { return R"({ "objects": [ )" + objects + " ] }"; }

// A scene whose gauge reads `fields` (a JSON object body); an id "g" to target its events.
std::string GaugeScene(const std::string& fields) {
  return Scene(R"({ "id": "g", "name": "G", "components": [ { "type": "Gauge", "fields": { )" + fields + " } } ] }");
}

// Where the broken text goes: the scene itself, a prefab the scene places, a data file the
// scene's gauge reads, or the build list.
enum class Where { Scene, Prefab, Data, Build };

struct Bad {
  const char* what;
  Where where;
  std::string text;
  std::string error;        // the start of the first error: file, pointer and the message (or its start)
  std::string prefab = {};  // when given, written to prefabs/deep.json first
};

void PrintTo(const Bad& b, std::ostream* os) { *os << b.what; }

class InputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProbes();
    auto& r = TypeRegistry::Instance();
    r.Add<Gauge>("Gauge");
    r.AddDataAsset<GaugeSheet>("GaugeSheet");
  }
  TestWorld t{TestWorldOptions{.realAssets = false}};
};

class BadInputTest : public InputTest, public ::testing::WithParamInterface<Bad> {};

TEST_P(BadInputTest, IsOneDataErrorWithFileAndPointerAndLoadsNothing) {
  const Bad& b = GetParam();
  std::vector<std::string> errors;
  size_t before = t.world().ObjectCount();
  if (!b.prefab.empty()) t.WriteAsset("prefabs/deep.json", b.prefab);
  switch (b.where) {
    case Where::Scene: EXPECT_FALSE(t.LoadScene(b.text, &errors, "scenes/bad.json")); break;
    case Where::Prefab:
      t.WriteAsset("prefabs/bad.json", b.text);
      EXPECT_FALSE(
          t.LoadScene(Scene(R"({ "name": "Holder" }, { "prefab": "prefabs/bad.json" })"), &errors, "scenes/s.json"));
      EXPECT_EQ(t.world().Assets().Find("prefabs/bad.json"), nullptr);
      break;
    case Where::Data:
      t.WriteAsset("data/bad.json", b.text);
      EXPECT_FALSE(t.LoadScene(GaugeScene(R"("sheet": { "asset": "data/bad.json" })"), &errors, "scenes/s.json"));
      EXPECT_EQ(t.world().Assets().Find("data/bad.json"), nullptr);
      break;
    case Where::Build:
      t.WriteAsset("build.json", b.text);
      EXPECT_FALSE(t.world().Scenes().ReadBuild());
      errors = t.world().DataErrors();
      EXPECT_FALSE(t.world().Scenes().IndexOf("menu"));
      break;
  }
  ASSERT_FALSE(errors.empty());
  EXPECT_THAT(errors[0], ::testing::StartsWith(b.error));
  EXPECT_EQ(t.world().ObjectCount(), before);
}

// The pointer of the object `levels` below a root at `root`.
std::string Below(std::string root, int levels) {
  for (int i = 0; i < levels; ++i) root += "/children/0";
  return root;
}

INSTANTIATE_TEST_SUITE_P(
    Table, BadInputTest,
    ::testing::Values(
        // Numbers the JSON reader cannot hold.
        Bad{"scene of one huge number", Where::Scene, "-1e400",
            "scenes/bad.json: /: invalid JSON: number overflow parsing '-1e400'"},
        Bad{"huge position", Where::Scene, Scene(R"({ "name": "A", "transform": { "position": [0, 1e400, 0] } })"),
            "scenes/bad.json: /: invalid JSON: number overflow parsing '1e400'"},
        Bad{"huge number in a prefab", Where::Prefab, R"({ "name": "P", "layer": 1e400 })",
            "prefabs/bad.json: /: invalid JSON: number overflow parsing '1e400'"},
        Bad{"huge number in a data file", Where::Data, R"({ "type": "GaugeSheet", "fields": { "rate": -1e400 } })",
            "data/bad.json: /: invalid JSON: number overflow parsing '-1e400'"},
        Bad{"huge number in the build list", Where::Build,
            R"({ "scenes": [ { "name": "menu", "file": "m.json", "x": 1e400 } ] })",
            "build.json: /: invalid JSON: number overflow parsing '1e400'"},
        // A value of the wrong kind where the reader takes a default.
        Bad{"dynamic not a bool", Where::Scene,
            GaugeScene(R"("onTrip": [ { "target": "g", "type": "Gauge", "call": "SetRate", "dynamic": "yes" } ])"),
            "scenes/bad.json: /objects/0/components/0/fields/onTrip/0/dynamic: expected a bool, found a string"},
        // Values past their field's range.
        Bad{"layer past int32", Where::Scene, Scene(R"({ "name": "A", "layer": 99999999999 })"),
            "scenes/bad.json: /objects/0/layer: integer out of range"},
        Bad{"negative layer past int32", Where::Prefab, R"({ "name": "P", "layer": -2147483649 })",
            "prefabs/bad.json: /layer: integer out of range"},
        Bad{"int argument past int32", Where::Scene,
            Scene(R"({ "id": "c", "name": "C", "components": [ { "type": "Counter" }, { "type": "Gauge", "fields": {
                "onTrip": [ { "target": "c", "type": "Counter", "call": "Add", "arg": 2147483648 } ] } } ] })"),
            "scenes/bad.json: /objects/0/components/1/fields/onTrip/0/arg: integer out of range"},
        Bad{"float argument past float", Where::Scene,
            GaugeScene(R"("onTrip": [ { "target": "g", "type": "Gauge", "call": "SetRate", "arg": -1e39 } ])"),
            "scenes/bad.json: /objects/0/components/0/fields/onTrip/0/arg: number out of range"},
        Bad{"position past float", Where::Scene, Scene(R"({ "name": "A", "transform": { "position": [1e39, 0, 0] } })"),
            "scenes/bad.json: /objects/0/transform/position/0: number out of range"},
        Bad{"scale past float", Where::Prefab, R"({ "name": "P", "transform": { "scale": [1, 1, 4e38] } })",
            "prefabs/bad.json: /transform/scale/2: number out of range"},
        Bad{"rotation past float", Where::Scene,
            Scene(R"({ "name": "A", "transform": { "rotation": [0, 0, 1e39, 1] } })"),
            "scenes/bad.json: /objects/0/transform/rotation/2: number out of range"},
        Bad{"euler past float", Where::Scene, Scene(R"({ "name": "A", "transform": { "euler": [0, -1e39, 0] } })"),
            "scenes/bad.json: /objects/0/transform/euler/1: number out of range"},
        Bad{"float field past float", Where::Scene, GaugeScene(R"("rate": 1e39)"),
            "scenes/bad.json: /objects/0/components/0/fields/rate: number out of range"},
        Bad{"vector field past float", Where::Scene, GaugeScene(R"("where": [0, 1e39, 0])"),
            "scenes/bad.json: /objects/0/components/0/fields/where/1: number out of range"},
        Bad{"quaternion field past float", Where::Scene, GaugeScene(R"("turn": { "euler": [0, 0, 1e39] })"),
            "scenes/bad.json: /objects/0/components/0/fields/turn/euler/2: number out of range"},
        Bad{"colour field past float", Where::Scene, GaugeScene(R"("tint": [1, 1e39, 0])"),
            "scenes/bad.json: /objects/0/components/0/fields/tint/1: number out of range"},
        Bad{"int field past int32", Where::Scene, GaugeScene(R"("level": 18446744073709551615)"),
            "scenes/bad.json: /objects/0/components/0/fields/level: integer out of range"},
        Bad{"data field past float", Where::Data,
            R"({ "type": "GaugeSheet", "fields": { "points": [ [0, 0, 0], [0, 0, 1e39] ] } })",
            "data/bad.json: /fields/points/1/2: number out of range"},
        // Nesting deeper than the loader walks.
        Bad{"257 levels of children", Where::Scene, Scene(Nested(257)),
            "scenes/bad.json: " + Below("/objects/0", 256) + ": objects nest more than 256 levels deep"},
        Bad{"100000 levels of children", Where::Scene, Scene(Nested(100000)),
            "scenes/bad.json: " + Below("/objects/0", 256) + ": objects nest more than 256 levels deep"},
        Bad{"100000 levels in a prefab", Where::Prefab, Nested(100000),
            "prefabs/bad.json: " + Below("", 256) + ": objects nest more than 256 levels deep"},
        // 200 levels are fine in a prefab of their own, not placed 100 levels down.
        Bad{"deep prefab placed deep", Where::Scene, Scene(Nested(100, R"({ "prefab": "prefabs/deep.json" })")),
            "scenes/bad.json: " + Below("/objects/0", 99) + "/prefab: objects nest more than 256 levels deep",
            Nested(200)}),
    [](const auto& param_info) {
      std::string n = param_info.param.what;
      for (char& c : n)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      return n;
    });

// The limits themselves load: 256 levels, a prefab's levels below the scene's up to 256 in all,
// and the largest float.
TEST_F(InputTest, ValuesAtTheirLimitsLoad) {
  t.WriteAsset("prefabs/deep.json", Nested(200));
  std::vector<std::string> errors;
  ASSERT_TRUE(t.LoadScene(Scene(Nested(256) + ", " + Nested(57, R"({ "prefab": "prefabs/deep.json" })") + R"(,
      { "id": "g", "name": "G", "layer": -2147483648, "transform": { "position": [3.4e38, -3.4e38, 0] },
        "components": [ { "type": "Gauge", "fields": { "rate": 3.4e38, "level": 2147483647, "where": [1e-50, 0, 0],
          "onTrip": [ { "target": "g", "type": "Gauge", "call": "SetRate", "arg": -3.4e38 } ] } } ] })"),
                          &errors))
      << (errors.empty() ? "" : errors[0]);
  SceneObject* g = t.Find("G");
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->Layer(), -2147483648);
  EXPECT_FLOAT_EQ(g->transform.Position().x, 3.4e38f);
  Gauge* gauge = g->GetComponent<Gauge>();
  EXPECT_EQ(gauge->level, 2147483647);
  EXPECT_FLOAT_EQ(gauge->rate, 3.4e38f);
  gauge->onTrip.Invoke();
  EXPECT_FLOAT_EQ(gauge->rate, -3.4e38f);
  // The deepest object of each tree is there.
  SceneObject* o = t.Find("N");
  int levels = 0;
  while (o) {
    ++levels;
    o = o->FindChild("N");
  }
  EXPECT_EQ(levels, 256);
}

}  // namespace
}  // namespace rr::test
