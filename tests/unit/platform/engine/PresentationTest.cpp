// Presentation objects: a renderer's own material copy, primitive meshes facing outwards,
// particle counts, procedural textures, the camera's screen projection, the animator, the
// minimap, placed copies of a mesh and a level's atmosphere.
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/motion/Animator.hpp"
#include "platform/engine/presentation/Atmosphere.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/presentation/MeshInstances.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/presentation/MinimapController.hpp"
#include "platform/engine/presentation/ParticleSystem.hpp"
#include "platform/engine/ui/UiShineEffect.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace rr::test {
namespace {

class PresentationTest : public ::testing::Test {
 protected:
  TestWorld t{TestWorldOptions{.realAssets = false}};
};

TEST_F(PresentationTest, EditingOneRenderersMaterialLeavesItsSiblingsAlone) {
  t.WriteAsset("materials/crate.json", R"({ "type": "Material", "fields": { "shader": "standard",
      "colors": [ { "name": "_Color", "value": "#808080" } ] } })");
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "name": "A", "components": [ { "type": "MeshRenderer", "fields": { "material": { "asset": "materials/crate.json" } } } ] },
      { "name": "B", "components": [ { "type": "MeshRenderer", "fields": { "material": { "asset": "materials/crate.json" } } } ] } ] })"));
  auto* a = t.Find("A")->GetComponent<MeshRenderer>();
  auto* b = t.Find("B")->GetComponent<MeshRenderer>();
  ASSERT_EQ(a->SharedMaterial(), b->SharedMaterial());
  a->EditMaterial()->SetColor("_Color", Color::Red());
  EXPECT_EQ(a->ShownMaterial()->GetColor("_Color"), Color::Red());
  EXPECT_EQ(b->ShownMaterial()->GetColor("_Color"), Color(128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1));
  EXPECT_EQ(a->EditMaterial(), a->ShownMaterial());  // the copy is made once
  // A change to the shared asset shows on every renderer that still uses it.
  b->SharedMaterial()->SetColor("_Color", Color::Blue());
  EXPECT_EQ(b->ShownMaterial()->GetColor("_Color"), Color::Blue());
  EXPECT_EQ(a->ShownMaterial()->GetColor("_Color"), Color::Red());
  EXPECT_EQ(a->ShownMaterial()->GetColor("_Missing"), Color::White());
  a->SetMaterial(b->material);
  EXPECT_FALSE(a->HasOwnMaterial());
}

TEST_F(PresentationTest, PrimitiveMeshesFaceOutwardsAndFitTheUnitCube) {
  for (MeshShape s : {MeshShape::Box, MeshShape::Cylinder, MeshShape::Sphere, MeshShape::Plane, MeshShape::Ramp}) {
    const Mesh& m = Mesh::Of(s);
    SCOPED_TRACE(int(s));
    ASSERT_GT(m.TriangleCount(), 0u);
    EXPECT_EQ(m.positions.size(), m.normals.size());
    EXPECT_EQ(m.positions.size(), m.uvs.size());
    for (float c : {m.boundsMin.x, m.boundsMin.z}) EXPECT_NEAR(c, -0.5f, 1e-5);
    for (float c : {m.boundsMax.x, m.boundsMax.z}) EXPECT_NEAR(c, 0.5f, 1e-5);
    int inward = 0;
    for (size_t i = 0; i < m.indices.size(); i += 3) {
      Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
      Vec3 n = Cross(b - a, c - a);
      if (LengthSquared(n) < 1e-12f) continue;  // the sphere's poles
      Vec3 centroid = (a + b + c) / 3.0f;
      // Outwards: along the stored normal, and away from the shape's middle.
      if (Dot(n, m.normals[m.indices[i]] + m.normals[m.indices[i + 1]] + m.normals[m.indices[i + 2]]) <= 0) ++inward;
      if (s != MeshShape::Plane && Dot(n, centroid - Vec3{0, s == MeshShape::Ramp ? -0.2f : 0.0f, 0}) <= 0) ++inward;
    }
    EXPECT_EQ(inward, 0);
  }
}

TEST_F(PresentationTest, ParticleSystemEmitsAtItsRateForItsDuration) {
  SceneObject* o = t.Create("Dust");
  SceneObject* child = t.Create("Rocks", o);
  auto* ps = o->AddComponent<ParticleSystem>();
  auto* rocks = child->AddComponent<ParticleSystem>();
  for (ParticleSystem* p : {ps, rocks}) {
    p->Stop();
    p->Clear();
    p->looping = false;
    p->duration = 1;
    p->emissionRate = 10;
    p->lifetime = 0.5f;
  }
  EXPECT_FALSE(ps->IsPlaying());
  ps->Play();  // and the one below it
  EXPECT_TRUE(rocks->IsPlaying());
  t.Advance(0.5);
  EXPECT_EQ(ps->ParticleCount(), 5);  // born at 0.1, 0.2 ... 0.5 s, none 0.5 s old yet
  t.Advance(0.5);
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_TRUE(ps->IsAlive());
  t.Advance(0.5);
  EXPECT_EQ(ps->ParticleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());
  // Same settings, same seed: the same particles.
  EXPECT_EQ(rocks->ParticleCount(), ps->ParticleCount());
  ps->burst = 5;
  ps->Play();
  EXPECT_EQ(ps->ParticleCount(), 5);
  o->SetActive(false);
  EXPECT_EQ(ps->ParticleCount(), 0);
}

TEST_F(PresentationTest, ProceduralTexturesAreTheSameEveryTime) {
  Texture tex;
  tex.width = 8;
  tex.height = 8;
  tex.pattern = TexturePattern::Checker;
  tex.cells = 2;
  EXPECT_EQ(tex.Pixel(0, 0), Color::White());
  EXPECT_EQ(tex.Pixel(4, 0), Color::Black());
  EXPECT_EQ(tex.Pixel(4, 4), Color::White());
  tex.pattern = TexturePattern::Noise;
  tex.cells = 3;
  auto once = tex.Pixels();
  EXPECT_EQ(once.size(), 8u * 8u * 4u);
  EXPECT_EQ(once, tex.Pixels());
  tex.seed = 2;
  EXPECT_NE(once, tex.Pixels());
  // A disc: its colour inside, the rim colour at the edge, clear in the corners.
  tex.pattern = TexturePattern::Disc;
  tex.width = tex.height = 16;
  tex.cells = 4;
  EXPECT_EQ(tex.Pixel(8, 8), Color::White());
  EXPECT_EQ(tex.Pixel(8, 1).r, 0.0f);
  EXPECT_GT(tex.Pixel(8, 1).a, 0.9f);
  EXPECT_EQ(tex.Pixel(0, 0).a, 0.0f);
  // Bands: stacked from the top (rows count from the bottom), or side by side from the left.
  tex.pattern = TexturePattern::Bands;
  tex.width = 12;
  tex.height = 6;
  const Color red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
  tex.bands = {red, green, blue};
  EXPECT_EQ(tex.Pixel(0, 5), red);
  EXPECT_EQ(tex.Pixel(11, 2), green);
  EXPECT_EQ(tex.Pixel(5, 0), blue);
  tex.vertical = true;
  EXPECT_EQ(tex.Pixel(0, 0), red);
  EXPECT_EQ(tex.Pixel(4, 5), green);
  EXPECT_EQ(tex.Pixel(11, 3), blue);
  tex.bands.clear();
  EXPECT_EQ(tex.Pixel(3, 3), tex.colorA);
}

TEST_F(PresentationTest, CameraProjectsOntoTheScreen) {
  SceneObject* c = t.Create("Cam");
  auto* cam = c->AddComponent<Camera>();
  c->transform.SetPosition({0, 0, -10});
  Vec3 ahead = cam->ToScreen({0, 0, 0});
  EXPECT_NEAR(ahead.x, 960, 1e-2);
  EXPECT_NEAR(ahead.y, 540, 1e-2);
  EXPECT_NEAR(ahead.z, 10, 1e-4);
  Vec3 right = cam->ToScreen({1, 1, 0});
  EXPECT_GT(right.x, 960);  // +X is right, +Y is up on screen
  EXPECT_GT(right.y, 540);
  EXPECT_LT(cam->ToScreen({0, 0, -20}).z, 0);
}

// The main camera: the highest priority among enabled cameras, then `isMain`, then the first.
// A cutscene camera of a higher priority takes over while it is on and hands back when off.
TEST_F(PresentationTest, TheMainCameraIsTheEnabledOneOfTheHighestPriority) {
  auto* follow = t.Create("Follow")->AddComponent<Camera>();
  auto* extra = t.Create("Extra")->AddComponent<Camera>();
  extra->isMain = false;
  EXPECT_EQ(Camera::Main(), follow);
  follow->isMain = false;
  EXPECT_EQ(Camera::Main(), follow);  // none marked: the first
  extra->isMain = true;
  EXPECT_EQ(Camera::Main(), extra);
  SceneObject* cut = t.Create("Cutscene");
  auto* cutCam = cut->AddComponent<Camera>();
  cutCam->priority = 10;
  cutCam->isMain = false;
  EXPECT_EQ(Camera::Main(), cutCam);
  cut->SetActive(false);
  EXPECT_EQ(Camera::Main(), extra);
  cut->SetActive(true);
  EXPECT_EQ(Camera::Main(), cutCam);
  extra->priority = 20;
  EXPECT_EQ(Camera::Main(), extra);
  extra->Owner().SetActive(false);
  cut->SetActive(false);
  EXPECT_EQ(Camera::Main(), follow);
  follow->Owner().SetActive(false);
  EXPECT_EQ(Camera::Main(), nullptr);
}

TEST_F(PresentationTest, AnimatorLoopsWhileEnabledAndMinimapFollowsItsPlayer) {
  t.WriteAsset("anim/bob.json", R"({ "type": "TimelineAsset", "fields": { "duration": 1,
      "transforms": [ { "target": "", "keys": [ { "time": 0, "position": [0, 0, 0] }, { "time": 1, "position": [0, 2, 0] } ] } ] } })");
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "id": "truck", "name": "Truck", "components": [ { "type": "Animator", "fields": { "animation": { "asset": "anim/bob.json" } } } ] },
      { "name": "Map", "components": [ { "type": "MinimapController", "fields": { "player": { "ref": "truck" } } } ] } ] })"));
  SceneObject* truck = t.Find("Truck");
  auto* anim = truck->GetComponent<Animator>();
  t.Advance(1.5);
  EXPECT_NEAR(truck->transform.LocalPosition().y, 1.0f, 1e-4);
  anim->SetEnabled(false);
  t.Advance(0.3);
  EXPECT_NEAR(truck->transform.LocalPosition().y, 1.0f, 1e-4);  // frozen
  anim->SetEnabled(true);
  t.Step(10);
  EXPECT_NEAR(truck->transform.LocalPosition().y, 1.4f, 1e-4);  // goes on from there

  auto* map = MinimapController::Current();
  ASSERT_NE(map, nullptr);
  anim->SetEnabled(false);
  truck->transform.SetPosition({30, 0, 40});
  truck->transform.SetEuler({0, 90, 0});
  t.Step(1);
  EXPECT_EQ(map->Center(), (Vec2{30, 40}));
  EXPECT_NEAR(map->Heading(), 90, 1e-3);
  map->rotateWithPlayer = true;
  Vec2 p = map->MapPoint({30 + 12, 0, 40});  // 12 m ahead of a truck facing +X
  EXPECT_NEAR(p.x, 0, 1e-5);
  EXPECT_NEAR(p.y, 0.1f, 1e-5);
}

TEST_F(PresentationTest, ShineSweepsThenRests) {
  auto* shine = t.Create("Button")->AddComponent<UiShineEffect>();
  t.Advance(0.5);
  EXPECT_TRUE(shine->IsSweeping());
  EXPECT_NEAR(shine->Position(), 0.5f, 1e-4);
  t.Advance(1);
  EXPECT_FALSE(shine->IsSweeping());
  t.Advance(1.5);
  EXPECT_EQ(shine->SweepCount(), 1);
  EXPECT_TRUE(shine->IsSweeping());
}

TEST_F(PresentationTest, PlacedCopiesFollowTheirObjectAndTheirList) {
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "name": "Trees", "transform": { "position": [10, 0, 0], "euler": [0, 90, 0] },
        "components": [ { "type": "MeshInstances", "fields": { "shape": "Cylinder", "drawDistance": 80,
          "placements": [ { "position": [0, 0, 5] },
                          { "position": [2, 1, 0], "euler": [0, 0, 90], "scale": [1, 4, 1], "tint": "#ff000080" } ] } } ] } ] })"));
  auto* set = t.Find("Trees")->GetComponent<MeshInstances>();
  ASSERT_NE(set, nullptr);
  ASSERT_EQ(set->placements.size(), 2u);
  EXPECT_EQ(set->placements[1].tint, Color(1, 0, 0, 128 / 255.0f));
  const auto& poses = set->WorldPoses();
  ASSERT_EQ(poses.size(), 2u);
  // Placements are relative to the object: turned 90 degrees about Y, local +Z is world +X.
  auto near = [](Vec3 a, Vec3 b) { return Distance(a, b) < 1e-4f; };
  EXPECT_TRUE(near(poses[0].centre, {15, 0, 0}));
  EXPECT_NEAR(poses[0].radius, std::sqrt(3.0f) / 2, 1e-4);
  EXPECT_NEAR(poses[1].radius, 4 * std::sqrt(3.0f) / 2, 1e-4);  // the sphere grows with the largest scale
  // Moving the object moves every copy; a new placement shows at once.
  t.Find("Trees")->transform.SetPosition({0, 0, 0});
  EXPECT_TRUE(near(set->WorldPoses()[0].centre, {5, 0, 0}));
  set->Add({{0, 3, 0}});
  ASSERT_EQ(set->WorldPoses().size(), 3u);
  EXPECT_TRUE(near(set->WorldPoses()[2].centre, {0, 3, 0}));
  set->Clear();
  EXPECT_TRUE(set->WorldPoses().empty());
}

TEST_F(PresentationTest, TheNewestEnabledAtmosphereIsTheActiveOne) {
  EXPECT_EQ(Atmosphere::Active(), nullptr);
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "name": "Scene", "components": [ { "type": "Atmosphere" } ] },
      { "name": "Level", "components": [ { "type": "Atmosphere",
          "fields": { "skyColor": "#ff8000", "sunElevation": 90, "fogDensity": 0.01 } } ] } ] })"));
  Atmosphere* level = t.Find("Level")->GetComponent<Atmosphere>();
  Atmosphere* scene = t.Find("Scene")->GetComponent<Atmosphere>();
  EXPECT_EQ(Atmosphere::Active(), level);
  EXPECT_NEAR(level->TowardsSun().y, 1, 1e-5);
  // The default sun: 42 degrees up, from -30 degrees round from +Z.
  const Vec3 s = scene->TowardsSun();
  EXPECT_NEAR(std::asin(s.y) * 180 / 3.14159265f, 42, 1e-3);
  EXPECT_LT(s.x, 0);
  EXPECT_GT(s.z, 0);
  t.Find("Level")->SetActive(false);
  EXPECT_EQ(Atmosphere::Active(), scene);
}

}  // namespace
}  // namespace rr::test
