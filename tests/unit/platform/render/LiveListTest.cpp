// The renderer reads cameras, lights, mesh renderers and sky settings from lists their
// components keep themselves. Whatever is switched on and off, moved under inactive parents,
// destroyed or replaced by a new scene, each list must hold exactly what a walk of the scene
// would find, in the same (creation) order: the first directional light is the sun, and the
// first main camera is the one the game is seen through.
#include "platform/engine/core/World.hpp"
#include "platform/engine/presentation/Camera.hpp"
#include "platform/engine/presentation/Light.hpp"
#include "platform/engine/presentation/MeshRenderer.hpp"
#include "platform/engine/presentation/SkySettings.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <random>

namespace rr::test {
namespace {

TEST(LiveListTest, TheMainCameraIsTheFirstEnabledMainOneInCreationOrder) {
  TestWorld t;
  Camera* side = t.Add<Camera>(t.Create("Side"));
  side->isMain = false;
  Camera* a = t.Add<Camera>(t.Create("A"));
  Camera* b = t.Add<Camera>(t.Create("B"));
  EXPECT_EQ(Camera::Main(), a);
  a->Owner().SetActive(false);  // A leaves the list (B takes its place), then comes back
  EXPECT_EQ(Camera::Main(), b);
  a->Owner().SetActive(true);
  EXPECT_EQ(Camera::Main(), a);  // created first, so first again
  a->SetEnabled(false);
  b->SetEnabled(false);
  EXPECT_EQ(Camera::Main(), side);  // no main one: the first enabled one
  t.world().Destroy(&side->Owner());
  t.Step(1);
  EXPECT_EQ(Camera::Main(), nullptr);
  b->SetEnabled(true);
  EXPECT_EQ(Camera::Main(), b);
}

TEST(LiveListTest, ListsMatchAWalkOfTheSceneThroughTogglesDestroysAndSceneChanges) {
  TestWorld t;
  // What a walk of the scene finds switched on.
  auto walk = [&]<class T>(T*) {
    std::vector<T*> out;
    for (T* c : t.world().FindObjectsOfType<T>())
      if (c->IsActiveAndEnabled()) out.push_back(c);
    return out;
  };
  auto check = [&](const char* when) {
    EXPECT_EQ(MeshRenderer::AllEnabled(), walk(static_cast<MeshRenderer*>(nullptr))) << when;
    EXPECT_EQ(Light::AllEnabled(), walk(static_cast<Light*>(nullptr))) << when;
    std::vector<SkySettings*> skies = walk(static_cast<SkySettings*>(nullptr));
    EXPECT_EQ(SkySettings::Active(), skies.empty() ? nullptr : skies.front()) << when;
  };
  std::vector<SceneObject*> objects;
  SceneObject* parent = t.Create("Parent");
  for (int i = 0; i < 40; ++i) {
    SceneObject* o = t.Create("O" + std::to_string(i), i % 3 == 0 ? parent : nullptr);
    t.Add<MeshRenderer>(o);
    if (i % 4 == 0) t.Add<Light>(o);
    if (i % 10 == 0) t.Add<SkySettings>(o);
    objects.push_back(o);
  }
  check("created");
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    SceneObject* o = objects[rng() % objects.size()];
    switch (rng() % 4) {
      case 0: o->SetActive(!o->ActiveSelf()); break;
      case 1: o->GetComponent<MeshRenderer>()->SetEnabled(!o->GetComponent<MeshRenderer>()->Enabled()); break;
      case 2: parent->SetActive(!parent->ActiveSelf()); break;
      default:
        if (Light* l = o->GetComponent<Light>()) l->SetEnabled(!l->Enabled());
    }
    check("toggled");
  }
  for (size_t i = 0; i < objects.size(); i += 5) t.world().Destroy(objects[i]);
  t.Step(1);
  check("destroyed");
  ASSERT_TRUE(t.LoadScene(R"({ "objects": [
      { "name": "Sun", "components": [ { "type": "Light" } ] },
      { "name": "Box", "components": [ { "type": "MeshRenderer" } ] } ] })"));
  check("new scene");
  EXPECT_EQ(MeshRenderer::AllEnabled().size(), 1u);
  EXPECT_EQ(Light::AllEnabled().size(), 1u);
}

}  // namespace
}  // namespace rr::test
