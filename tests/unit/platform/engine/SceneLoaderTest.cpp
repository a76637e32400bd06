// The scene format: prefabs with overrides, references, data assets, and broken files that
// name their file and JSON path and load nothing.
#include "Probes.hpp"
#include "platform/engine/scene/AssetRef.hpp"
#include "platform/engine/scene/SceneLoader.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

// Loads scene text into a test world and checks either the values that arrive in the components or
// the exact error that comes out. A few small reflected types give the loader enums, records,
// lists, references, assets and events to fill. Before each test the fixture registers them and
// writes a prefab and a data file, because scenes name types by registered name and files by path.
// Good input is followed down to fields, references and a spawned copy, while broken input must
// report its place and leave the world without new objects.
enum class Mode { Slow = 0, Fast = 1 };
void ReflectEnum(EnumBuilder<Mode>& e) { e.Value("Slow", Mode::Slow).Value("Fast", Mode::Fast); }

struct Row {
  std::string name;
  // A row that leaves out its value keeps this 3; the table written in SetUp counts on it.
  int value = 3;
  static void Reflect(RecordBuilder<Row>& r) { r.Field("name", &Row::name).Field("value", &Row::value); }
};

// Reached from a scene in two hops: a component field names the data file, and the file's spawn
// field names a prefab. That makes it the carrier for errors nested several files deep.
class Table : public DataAsset {
 public:
  std::vector<Row> rows;
  Template spawn;
  static void Reflect(RecordBuilder<Table>& r) { r.Field("rows", &Table::rows).Field("spawn", &Table::spawn); }
};

// Holds the field kinds that Counter lacks, so that one component in one scene can exercise them
// together.
class Rich : public Component {
 public:
  Mode mode = Mode::Slow;
  Color tint = Color::White();
  Vec3 where{};
  Quat turn{};
  std::vector<Row> rows;
  Ref<Counter> counter;
  Ref<SceneObject> node;
  Template part;
  AssetRef<Table> table;
  SceneEvent onHit;
  static void Reflect(TypeBuilder<Rich>& t) {
    t.Field("mode", &Rich::mode)
        .Field("tint", &Rich::tint)
        .Field("where", &Rich::where)
        .Field("turn", &Rich::turn)
        .Field("rows", &Rich::rows)
        .Field("counter", &Rich::counter)
        .Field("node", &Rich::node)
        .Field("part", &Rich::part)
        .Field("table", &Rich::table)
        .Field("onHit", &Rich::onHit);
  }
};

// A component that cannot work without its counter.
class Needy : public Component {
 public:
  Ref<Counter> counter;
  // Required covers both ways to have no counter: leaving the field out reports "found none" and
  // an explicit null reports "found null".
  static void Reflect(TypeBuilder<Needy>& t) { t.Field("counter", &Needy::counter).Required("counter"); }
};

// The parameterised test for broken files derives from this class too, so its cases see the same
// types and files.
class LoaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterProbes();
    // Registration has to come before any scene is loaded. A type missing here would turn the
    // expected errors into "unknown component type".
    auto& r = TypeRegistry::Instance();
    r.Add<Rich>("Rich");
    r.Add<Needy>("Needy");
    r.AddDataAsset<Table>("Table");
    // The root's count of 1 differs from Counter's default of 0, so a test can tell a prefab value
    // from a default and from an override. The second Counter, on Lid, gives overrides and
    // references a child to reach by path.
    t.WriteAsset("prefabs/crate.json",
                 R"({ "name": "Crate", "components": [ { "type": "Counter", "fields": { "count": 1 } } ],
        "children": [ { "name": "Lid", "components": [ { "type": "Counter" } ] } ] })");
    // Row a has no value on purpose and row b has one, which shows the default and the override
    // side by side.
    t.WriteAsset("data/table.json", R"({ "type": "Table", "fields": {
        "rows": [ { "name": "a" }, { "name": "b", "value": 9 } ], "spawn": { "asset": "prefabs/crate.json" } } })");
  }
  TestWorld t{TestWorldOptions{.realAssets = false}};
};

TEST_F(LoaderTest, ReadsEveryKindOfValueAndPrefabOverrides) {
  std::vector<std::string> errors;
  // Objects are referred to by id, not by name: "c" is the object named Holder. In the overrides,
  // "Counter" means the component on the prefab's root and "Lid/Counter" the one on its child.
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
    { "id": "c", "name": "Holder", "components": [ { "type": "Counter" } ] },
    { "prefab": "prefabs/crate.json", "id": "crate", "name": "Crate1", "transform": { "position": [4, 0, 12] },
      "overrides": { "Counter": { "count": 60 }, "Lid/Counter": { "label": "lid" } } },
    { "name": "R", "transform": { "euler": [0, 90, 0] }, "components": [ { "type": "Rich", "fields": {
        "mode": "Fast", "tint": "#ff000080", "where": [1, 2, 3], "turn": { "euler": [0, 180, 0] },
        "rows": [ { "name": "x", "value": 5 } ], "counter": { "ref": "c" },
        "node": { "ref": "crate", "path": "Lid" }, "part": { "asset": "prefabs/crate.json" },
        "table": { "asset": "data/table.json" },
        "onHit": [ { "target": "c", "type": "Counter", "call": "Add", "arg": 2 } ] } } ] } ] })",
                          &errors))
      << (errors.empty() ? "" : errors[0]);
  SceneObject* crate = t.Find("Crate1");
  ASSERT_NE(crate, nullptr);
  // The override's 60 replaces the 1 written in the prefab.
  EXPECT_EQ(crate->GetComponent<Counter>()->count, 60);
  EXPECT_EQ(crate->FindChild("Lid")->GetComponent<Counter>()->label, "lid");
  EXPECT_EQ(crate->transform.Position(), (Vec3{4, 0, 12}));

  Rich* r = t.Find("R")->GetComponent<Rich>();
  EXPECT_EQ(r->mode, Mode::Fast);
  // The last two hex digits are alpha: 0x80 is 128, so 128/255, or about 0.502.
  EXPECT_NEAR(r->tint.a, 128.0f / 255.0f, 1e-6);
  EXPECT_EQ(r->where, (Vec3{1, 2, 3}));
  // The angle goes through a quaternion and back, so it is compared with a tolerance rather than
  // exactly.
  EXPECT_NEAR(r->turn.ToEuler().y, 180, 1e-3);
  ASSERT_EQ(r->rows.size(), 1u);
  EXPECT_EQ(r->rows[0].value, 5);
  // The scene names only the object "c"; the field's type, Ref<Counter>, decides that the
  // reference lands on that object's Counter.
  EXPECT_EQ(r->counter.Get(), t.Find("Holder")->GetComponent<Counter>());
  // The id finds the placed crate and the path goes on from there, so this is the Lid of that very
  // instance.
  EXPECT_EQ(r->node.Get(), crate->FindChild("Lid"));
  // Stops the test here if the table did not resolve, since the lines below read through it.
  ASSERT_TRUE(r->table);
  ASSERT_EQ(r->table->rows.size(), 2u);
  EXPECT_EQ(r->table->rows[0].value, 3);  // the constructor's default
  EXPECT_EQ(r->table->rows[1].value, 9);
  EXPECT_EQ(r->table->spawn.Name(), "Crate");
  r->onHit.Invoke();
  // The event's target is the Counter that r->counter refers to. Its count starts at 0, and one
  // Add with the argument 2 makes it 2.
  EXPECT_EQ(r->counter->count, 2);

  // The template stands for the prefab file and not for the crate placed in the scene, so the copy
  // has the file's count of 1 and not the overridden 60.
  SceneObject* spawned = t.world().Spawn(r->part, {1, 1, 1}, Quat::Identity());
  EXPECT_EQ(spawned->Name(), "Crate(copy)");
  EXPECT_EQ(spawned->GetComponent<Counter>()->count, 1);
}

struct Broken {
  const char* what;
  const char* scene;
  const char* error;  // the first error, exactly
};

// Googletest finds this overload through the argument's namespace and prints the short name of the
// case instead of the bytes of the struct.
void PrintTo(const Broken& b, std::ostream* os) { *os << b.what; }

class BrokenFileTest : public LoaderTest, public ::testing::WithParamInterface<Broken> {};

TEST_P(BrokenFileTest, NamesFileAndPointerAndLoadsNothing) {
  std::vector<std::string> errors;
  // Taken before the load, so the check at the end holds whatever the world already contains.
  size_t before = t.world().ObjectCount();
  EXPECT_FALSE(t.LoadScene(GetParam().scene, &errors, "scenes/bad.json"));
  // An empty list ends the test here; reading errors[0] would be undefined.
  ASSERT_FALSE(errors.empty());
  // Only the first error is compared, so a case may cause further ones without failing.
  EXPECT_EQ(errors[0], GetParam().error);
  EXPECT_EQ(t.world().ObjectCount(), before);
}

// An error reads as file, JSON pointer, then message, with array positions counted from zero. In
// the first case /objects/1/components/0/type is the type of the first component of the second
// object, B. A change to the wording of a loader message has to be repeated here, since the whole
// string is compared.
INSTANTIATE_TEST_SUITE_P(
    Table, BrokenFileTest,
    ::testing::Values(
        Broken{"unknown component",
               R"({ "objects": [ { "name": "A" }, { "name": "B", "components": [ { "type": "Jetpack" } ] } ] })",
               "scenes/bad.json: /objects/1/components/0/type: unknown component type Jetpack"},
        Broken{
            "unknown field",
            R"({ "objects": [ { "name": "A", "components": [ { "type": "Counter", "fields": { "cout": 1 } } ] } ] })",
            "scenes/bad.json: /objects/0/components/0/fields/cout: unknown field \"cout\" of Counter"},
        Broken{
            "wrong kind",
            R"({ "objects": [ { "name": "A", "components": [ { "type": "Counter", "fields": { "count": "three" } } ] } ] })",
            "scenes/bad.json: /objects/0/components/0/fields/count: expected an integer, found a string"},
        Broken{
            "dangling reference",
            R"({ "objects": [ { "name": "A", "components": [ { "type": "Counter", "fields": { "other": { "ref": "ghost" } } } ] } ] })",
            "scenes/bad.json: /objects/0/components/0/fields/other: dangling reference \"ghost\""},
        Broken{"missing prefab", R"({ "objects": [ { "name": "A" }, { "prefab": "prefabs/none.json" } ] })",
               "scenes/bad.json: /objects/1/prefab: missing prefab \"prefabs/none.json\" (no such file)"},
        Broken{"unknown operation",
               R"({ "objects": [ { "id": "a", "name": "A", "components": [ { "type": "Rich", "fields": {
                   "onHit": [ { "target": "a", "type": "Rich", "call": "Explode" } ] } } ] } ] })",
               "scenes/bad.json: /objects/0/components/0/fields/onHit/0/call: unknown operation Rich.Explode"},
        Broken{"reference to the wrong type", R"({ "objects": [ { "id": "a", "name": "A" },
                   { "name": "B", "components": [ { "type": "Rich", "fields": { "counter": { "ref": "a" } } } ] } ] })",
               "scenes/bad.json: /objects/1/components/0/fields/counter: \"a\" has no Counter"},
        Broken{
            "wrong argument",
            R"({ "objects": [ { "id": "a", "name": "A", "components": [ { "type": "Counter" }, { "type": "Rich", "fields": {
                   "onHit": [ { "target": "a", "type": "Counter", "call": "Add", "arg": "two" } ] } } ] } ] })",
            "scenes/bad.json: /objects/0/components/1/fields/onHit/0/arg: Add takes an integer"},
        Broken{
            "bad enum",
            R"({ "objects": [ { "name": "A", "components": [ { "type": "Rich", "fields": { "mode": "Warp" } } ] } ] })",
            "scenes/bad.json: /objects/0/components/0/fields/mode: unknown value \"Warp\" of Mode (one of: Slow, "
            "Fast)"},
        Broken{"invalid JSON", R"({ "objects": [ )",
               "scenes/bad.json: /: invalid JSON: parse error at line 1, column 16: syntax error while parsing value - "
               "unexpected end of input; expected '[', '{', or a literal"},
        Broken{"required field left out",
               R"({ "objects": [ { "name": "A", "components": [ { "type": "Needy" } ] } ] })",
               "scenes/bad.json: /objects/0/components/0/fields/counter: Needy needs its \"counter\", found none"},
        Broken{
            "required field null",
            R"({ "objects": [ { "name": "A", "components": [ { "type": "Needy", "fields": { "counter": null } } ] } ] })",
            "scenes/bad.json: /objects/0/components/0/fields/counter: Needy needs its \"counter\", found null"},
        Broken{"path outside assets", R"({ "objects": [ { "prefab": "../secret.json" } ] })",
               "scenes/bad.json: /objects/0/prefab: missing prefab \"../secret.json\" (the path must stay inside the "
               "assets folder)"}),
    [](const auto& param_info) {
      // Googletest allows only letters, digits and underscores in these names, and each name may
      // occur once. Spaces are replaced here, so a new case must keep other punctuation out of its
      // short name.
      std::string n = param_info.param.what;
      for (char& c : n)
        if (c == ' ') c = '_';
      return n;
    });

TEST_F(LoaderTest, ErrorsInsideAReachableDataFileAndPrefabAreReported) {
  // The fault sits two files below the scene: the scene names the table, the table names this
  // prefab, and the prefab gives a bool to the float field speed.
  t.WriteAsset("prefabs/bad.json",
               R"({ "name": "Bad", "components": [ { "type": "Counter", "fields": { "speed": true } } ] })");
  t.WriteAsset("data/badtable.json", R"({ "type": "Table", "fields": { "spawn": { "asset": "prefabs/bad.json" } } })");
  std::vector<std::string> errors;
  EXPECT_FALSE(t.LoadScene(R"({ "objects": [ { "name": "R", "components": [ { "type": "Rich", "fields": {
      "table": { "asset": "data/badtable.json" } } } ] } ] })",
                           &errors, "scenes/s.json"));
  // Errors come innermost first: the prefab with the real cause, then the data file and the scene,
  // each at the place where it names the file below it.
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0], "prefabs/bad.json: /components/0/fields/speed: expected a number, found a bool");
  EXPECT_EQ(errors[1], "data/badtable.json: /fields/spawn/asset: prefab \"prefabs/bad.json\" has errors");
  EXPECT_EQ(errors[2],
            "scenes/s.json: /objects/0/components/0/fields/table/asset: data file \"data/badtable.json\" has errors");
  EXPECT_EQ(t.Find("R"), nullptr);
}

TEST_F(LoaderTest, PrefabThatContainsItselfIsAnError) {
  // The only child is the file itself, so expanding it without a check would never end. The error
  // belongs to the prefab's own child entry and not to the scene that uses it.
  t.WriteAsset("prefabs/loop.json", R"({ "name": "Loop", "children": [ { "prefab": "prefabs/loop.json" } ] })");
  std::vector<std::string> errors;
  EXPECT_FALSE(t.LoadScene(R"({ "objects": [ { "prefab": "prefabs/loop.json" } ] })", &errors));
  ASSERT_FALSE(errors.empty());
  EXPECT_EQ(errors[0], "prefabs/loop.json: /children/0/prefab: prefab \"prefabs/loop.json\" contains itself");
}

}  // namespace
}  // namespace rr::test
