// Models from .glb files: the tiny fixture's nodes, primitives, materials and texture as the
// game sees them (X mirrored, faces still outward); broken files are data errors naming the
// file, never a crash; and every model the game ships loads.
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/presentation/Model.hpp"
#include "support/TestWorld.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace rr::test {
namespace {

const std::string kFixtures = std::string(RR_TEST_ASSETS) + "/../tests/fixtures/models/";

// Binary mode keeps every byte as it is on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The size is passed beside the pointer, so zero bytes inside the data do not end it early.
std::shared_ptr<Model> FromText(const std::string& bytes, std::string& why) {
  return Model::FromBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), why);
}

TEST(Model, ReadsTheTinyFixture) {
  std::string why;
  auto m = Model::Load(kFixtures + "tiny.glb", why);
  ASSERT_TRUE(m) << why;
  ASSERT_EQ(m->nodes.size(), 2u);
  EXPECT_EQ(m->nodes[1].name, "Part");
  EXPECT_EQ(m->nodes[1].parent, 0);
  // The child's pose includes its parent's: (1, 2, 3) + (0, 1, 0), X mirrored.
  EXPECT_FLOAT_EQ(m->nodes[1].model.m[12], -1);
  // Elements 12, 13 and 14 hold the translation, so this one is y: 2 from the parent plus 1 from
  // the child.
  EXPECT_FLOAT_EQ(m->nodes[1].model.m[13], 3);
  EXPECT_FLOAT_EQ(m->nodes[1].model.m[14], 3);

  ASSERT_EQ(m->parts.size(), 2u);
  EXPECT_EQ(m->parts[0].materialName, "Paint");
  EXPECT_EQ(m->parts[1].materialName, "Lamp");
  const Mesh& quad = *m->parts[0].mesh;
  ASSERT_EQ(quad.TriangleCount(), 2u);
  // Mirroring X alone reverses each triangle's winding. Edges (1, 0, 0) and (0, 0, -1) have a
  // cross product with y = 1; with the first edge mirrored to (-1, 0, 0) it is -1, and the face
  // would point down. The index order has to be turned round as well to keep y positive.
  for (size_t t = 0; t < quad.indices.size(); t += 3) {
    Vec3 a = quad.positions[quad.indices[t]], b = quad.positions[quad.indices[t + 1]],
         c = quad.positions[quad.indices[t + 2]];
    EXPECT_GT(Cross(b - a, c - a).y, 0) << "the up-facing quad must still face up once mirrored";
  }
  const Mesh& tri = *m->parts[1].mesh;
  ASSERT_EQ(tri.positions.size(), 3u);
  EXPECT_FLOAT_EQ(tri.positions[2].x, -1);  // mirrored
  EXPECT_FLOAT_EQ(tri.uvs[2].y, 0);         // v = 1 in the file, counted from the top

  const Material* paint = m->MaterialOf(m->parts[0]);
  ASSERT_TRUE(paint);
  EXPECT_NEAR(paint->GetColor("_Color").g, 0.2f, 1e-6);
  EXPECT_FLOAT_EQ(paint->GetFloat("_Metallic"), 0.25f);
  EXPECT_FLOAT_EQ(paint->GetFloat("_Glossiness"), 0.5f);
  const Material* lamp = m->MaterialOf(m->parts[1]);
  ASSERT_TRUE(lamp);
  EXPECT_NEAR(lamp->GetColor("_EmissionColor").g, 0.9f, 1e-6);
  AssetRef<Texture> tex = lamp->GetTexture("_MainTex");
  ASSERT_TRUE(tex);
  ASSERT_EQ(tex->width, 2);
  // A pixel takes four bytes, so 16 bytes at width 2 are two rows of 8, and byte 8 starts the
  // second row. This must hold before the reads at 8 and 9 below.
  ASSERT_EQ(tex->Pixels().size(), 16u);
  // The file's top row is red, green; rows count from the bottom here, so it comes second.
  EXPECT_EQ(tex->Pixels()[8], 255);
  EXPECT_EQ(tex->Pixels()[9], 0);

  EXPECT_FLOAT_EQ(m->boundsMin.x, -2);
  EXPECT_FLOAT_EQ(m->boundsMax.y, 4);
}

TEST(Model, BrokenFilesAreRefusedWithAReason) {
  const std::string good = ReadBytes(kFixtures + "tiny.glb");
  // The edits below write into the first nine bytes, so the test stops here if the fixture could
  // not be read.
  ASSERT_GT(good.size(), 100u);
  std::string wrongMagic = good;
  wrongMagic.replace(0, 4, "gLTf");
  std::string wrongLength = good;
  // The header keeps its total length at bytes 8 to 11, lowest byte first, so this changes the
  // length and leaves the magic and version as they were.
  wrongLength[8] = char(0x7f);  // the header claims more bytes than there are
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  } cases[] = {
      {"empty", "", "not a binary glTF"},
      {"truncated in the header", good.substr(0, 16), "not a binary glTF"},
      {"truncated in the JSON", good.substr(0, 60), ""},
      {"truncated in the buffer", good.substr(0, good.size() - 200), ""},
      {"wrong magic", wrongMagic, "not a binary glTF"},
      {"wrong length", wrongLength, ""},
      {"JSON text", R"({"asset":{"version":"2.0"}})", "not a binary glTF"},
      {"missing buffer", ReadBytes(kFixtures + "missing_buffer.glb"), "buffer"},
      {"external file", ReadBytes(kFixtures + "external_file.glb"), ""},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a reason left by an earlier one cannot pass for this one's.
    std::string why;
    EXPECT_FALSE(FromText(c.bytes, why)) << c.name;
    EXPECT_FALSE(why.empty()) << c.name;
    EXPECT_THAT(why, testing::HasSubstr(c.says)) << c.name;
  }
  // Every cut of the file is refused or read, never a crash (the sanitizer build checks reads).
  for (size_t n = 0; n < good.size(); n += 7) {
    // A step of 7 puts the cuts at every offset within a four-byte field, not just at its edges:
    // 0, 7, 14 and 21 leave 0, 3, 2 and 1 over.
    std::string why;
    (void)FromText(good.substr(0, n), why);
  }
}

TEST(Model, ABadModelInDataIsADataErrorNamingTheFile) {
  TestWorld tw({.realAssets = false});
  // The text starts with the right four magic bytes, so a check of the magic alone would let it
  // through.
  tw.WriteAsset("models/broken.glb", "glTF but not really");
  std::vector<std::string> errors;
  EXPECT_FALSE(tw.LoadScene(R"({ "objects": [ { "name": "Crate", "components": [
      { "type": "MeshRenderer", "fields": { "model": { "asset": "models/broken.glb" } } } ] } ] })",
                            &errors));
  // Stops the test before errors[0] is read from an empty list.
  ASSERT_FALSE(errors.empty());
  EXPECT_THAT(errors[0], testing::HasSubstr("models/broken.glb"));
  // The next check reads errors[0] again, and a message left from the first load could be taken
  // for the new one.
  errors.clear();
  EXPECT_FALSE(tw.LoadScene(R"({ "objects": [ { "name": "Crate", "components": [
      { "type": "MeshRenderer", "fields": { "model": { "asset": "../outside.glb" } } } ] } ] })",
                            &errors));
  ASSERT_FALSE(errors.empty());
  // The test writes no such file, yet the message has to be about where the path leads, not about
  // a failed read.
  EXPECT_THAT(errors[0], testing::HasSubstr("inside the assets folder"));
}

TEST(Model, ARendererDrawsTheModelWithItsSlots) {
  TestWorld tw({.realAssets = false});
  const std::string tiny = ReadBytes(kFixtures + "tiny.glb");
  tw.WriteAsset("models/tiny.glb", tiny);
  tw.WriteAsset("paint.json",
                R"({ "type": "Material", "fields": { "colors": [ { "name": "_Color", "value": "#00ff00" } ] } })");
  ASSERT_TRUE(tw.LoadScene(R"({ "objects": [ { "name": "Crate", "components": [
      { "type": "MeshRenderer", "fields": { "model": { "asset": "models/tiny.glb" },
        "materials": [ { "name": "Paint", "material": { "asset": "paint.json" } } ] } } ] } ] })"));
  auto* r = tw.Find("Crate")->GetComponent<MeshRenderer>();
  ASSERT_TRUE(r && r->model);
  ASSERT_TRUE(r->SlotMaterial("Paint"));
  // The model's own Paint has a green of 0.2, so a 1 here can only come from paint.json.
  EXPECT_FLOAT_EQ(r->SlotMaterial("Paint")->GetColor("_Color").g, 1);
  // The model does have a Lamp material, so null means that this renderer puts nothing in its
  // place, not that the part is unknown.
  EXPECT_FALSE(r->SlotMaterial("Lamp"));
  Vec3 lo, hi;
  r->WorldBounds(lo, hi);
  // The crate is given no transform, so its world bounds are the model's own: the same -2 and 4 as
  // in the fixture test.
  EXPECT_FLOAT_EQ(lo.x, -2);
  EXPECT_FLOAT_EQ(hi.y, 4);
}

// A level recolours a ramp or a deck through the renderer's `material`: the model's "Surface"
// parts follow it (and a tint of this renderer alone), a slot of that name still wins, and
// without a material the model keeps its own.
TEST(Model, TheSurfaceSlotTakesTheRenderersMaterial) {
  TestWorld tw({.realAssets = false});
  tw.WriteAsset("models/tiny.glb", ReadBytes(kFixtures + "tiny.glb"));
  tw.WriteAsset("red.json", R"({ "type": "Material", "fields": { "colors": [ { "name": "_Color", "value": "#ff0000" } ] } })");
  tw.WriteAsset("blue.json", R"({ "type": "Material", "fields": { "colors": [ { "name": "_Color", "value": "#0000ff" } ] } })");
  ASSERT_TRUE(tw.LoadScene(R"({ "objects": [
      { "name": "Ramp", "components": [ { "type": "MeshRenderer", "fields": {
        "model": { "asset": "models/tiny.glb" }, "material": { "asset": "red.json" } } } ] },
      { "name": "Slotted", "components": [ { "type": "MeshRenderer", "fields": {
        "model": { "asset": "models/tiny.glb" }, "material": { "asset": "red.json" },
        "materials": [ { "name": "Surface", "material": { "asset": "blue.json" } } ] } } ] },
      { "name": "Plain", "components": [ { "type": "MeshRenderer", "fields": {
        "model": { "asset": "models/tiny.glb" } } } ] } ] })"));
  auto* ramp = tw.Find("Ramp")->GetComponent<MeshRenderer>();
  // The tiny model's parts are Paint and Lamp, so this lookup goes by the slot's name alone and
  // needs no part called Surface.
  ASSERT_TRUE(ramp->SlotMaterial("Surface"));
  EXPECT_FLOAT_EQ(ramp->SlotMaterial("Surface")->GetColor("_Color").r, 1);
  // Only the name Surface falls back to the renderer's material; another name without an entry
  // gives null.
  EXPECT_FALSE(ramp->SlotMaterial("Chevron"));
  // The edit goes to this renderer's own copy, and the Surface slot has to follow that copy from
  // then on: its green becomes 1.
  ramp->EditMaterial()->SetColor("_Color", Color{0, 1, 0, 1});
  EXPECT_FLOAT_EQ(ramp->SlotMaterial("Surface")->GetColor("_Color").g, 1);
  // The asset itself stays #ff0000. Slotted names the same file, so an edit made in place could
  // reach other renderers too.
  EXPECT_FLOAT_EQ(ramp->material->GetColor("_Color").g, 0);
  // Both materials are set here; the red one would give a blue of 0, so 1 shows that the slot's
  // entry wins.
  EXPECT_FLOAT_EQ(tw.Find("Slotted")->GetComponent<MeshRenderer>()->SlotMaterial("Surface")->GetColor("_Color").b, 1);
  EXPECT_FALSE(tw.Find("Plain")->GetComponent<MeshRenderer>()->SlotMaterial("Surface"));
}

TEST(Model, EveryShippedModelLoads) {
  const std::filesystem::path dir = std::filesystem::path(RR_TEST_ASSETS) / "models";
  int seen = 0;
  // The iterator throws on a folder that is not there, so a missing one is skipped and the count
  // stays 0.
  if (std::filesystem::exists(dir))
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
      // The comparison is exact, so a file ending in .GLB is passed over.
      if (e.path().extension() != ".glb") continue;
      std::string why;
      auto m = Model::Load(e.path().string(), why);
      EXPECT_TRUE(m) << e.path() << ": " << why;
      // A failed EXPECT does not end the test, so the pointer is checked before use and the loop
      // goes on to report the other broken models in the same run.
      if (m) {
        EXPECT_FALSE(m->parts.empty()) << e.path();
      }
      ++seen;
    }
  // The count goes into the test report, where a run that found no models shows as 0 although it
  // passes.
  RecordProperty("models", seen);
}

}  // namespace
}  // namespace rr::test
