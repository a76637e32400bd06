// Object lifecycle: hook order, activation, spawning, destroying and handles.
#include "Probes.hpp"
#include "platform/engine/time/Task.hpp"
#include "platform/engine/scene/Template.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

namespace rr::test {
namespace {

using Lines = std::vector<std::string>;

class WorldTest : public ::testing::Test {
 protected:
  // The journal outlives a single test, so it is emptied here; otherwise lines left by the test
  // before would break the exact comparisons.
  void SetUp() override {
    RegisterProbes();
    Journal().clear();
  }
  TestWorld t;
};

// The tree is put together detached and attached in one call. The expected order finishes create
// and enable for the parent before the child gets either.
TEST_F(WorldTest, HookOrderForParentAndChild) {
  SceneObject* parent = t.world().NewDetachedObject("P");
  parent->AddComponent<Probe>();
  SceneObject* child = t.world().NewDetachedObject("C");
  child->AddComponent<Probe>();
  child->SetParent(parent, false);
  t.world().AttachToScene(parent, nullptr);
  EXPECT_EQ(Journal(), (Lines{"P.create", "P.enable", "C.create", "C.enable"}));

  Journal().clear();
  t.Step(1);
  // Started before the first fixed step and the first update; one fixed step per 20 ms frame.
  EXPECT_EQ(Journal(), (Lines{"P.start", "C.start", "P.fixed", "C.fixed", "P.update", "C.update"}));

  Journal().clear();
  parent->SetActive(false);
  EXPECT_EQ(Journal(), (Lines{"P.disable", "C.disable"}));
  t.Step(1);
  EXPECT_EQ(Journal(), (Lines{"P.disable", "C.disable"}));  // inactive: no ticks

  Journal().clear();
  parent->SetActive(true);
  EXPECT_EQ(Journal(), (Lines{"P.enable", "C.enable"}));  // created and started once only

  Journal().clear();
  // The destroyed tree still gets its whole last frame of fixed and normal updates. After that,
  // disable runs from parent to child, but destroy runs from child to parent, so a child's destroy
  // hook comes before its parent's.
  t.world().Destroy(parent);
  EXPECT_TRUE(Journal().empty());  // destroy waits for the end of the frame
  t.Step(1);
  EXPECT_EQ(Journal(), (Lines{"P.fixed", "C.fixed", "P.update", "C.update", "P.disable", "C.disable",
                              "C.destroy", "P.destroy"}));
}

// An object that is inactive when attached gets no hooks at all: even create waits for the first
// activation, and start follows in the next frame.
TEST_F(WorldTest, InactiveObjectIsCreatedOnFirstActivation) {
  SceneObject* o = t.world().NewDetachedObject("O");
  o->SetActive(false);
  o->AddComponent<Probe>();
  t.world().AttachToScene(o, nullptr);
  t.Step(2);
  EXPECT_TRUE(Journal().empty());
  o->SetActive(true);
  t.Step(1);
  EXPECT_EQ(Journal(), (Lines{"O.create", "O.enable", "O.start", "O.fixed", "O.update"}));
}

// Create is absent from the last list because it ran when the component was added, before the
// journal was cleared. Only start is still owed, and it waits until the component is enabled.
TEST_F(WorldTest, DisabledComponentGetsNoTicksAndStartsWhenEnabled) {
  SceneObject* o = t.Create("O");
  Probe* p = o->AddComponent<Probe>();
  p->SetEnabled(false);
  Journal().clear();
  t.Step(2);
  EXPECT_TRUE(Journal().empty());
  p->SetEnabled(true);
  t.Step(1);
  EXPECT_EQ(Journal(), (Lines{"O.enable", "O.start", "O.fixed", "O.update"}));
}

TEST_F(WorldTest, ComponentSpawnedDuringUpdateIsLiveAtOnceAndStartsBeforeItsFirstUpdate) {
  SceneObject* spawner = t.Create("S");
  Probe* p = spawner->AddComponent<Probe>();
  SceneObject* made = nullptr;
  // The callback runs after the probe has written its own update line. N.create and N.enable land
  // before N.alive, which shows that both hooks run inside AddComponent and not at the end of the
  // frame. N then gets its start at the top of the next frame.
  p->onUpdate = [&](Probe&) {
    // Without this guard each later update would spawn another N and the second frame's lines
    // would not match.
    if (made) return;
    made = t.Create("N");
    made->AddComponent<Probe>();
    Journal().push_back(std::string("N.alive=") + (made->IsAlive() ? "yes" : "no"));
  };
  Journal().clear();
  t.Step(1);
  EXPECT_EQ(Journal(), (Lines{"S.start", "S.fixed", "S.update", "N.create", "N.enable", "N.alive=yes"}));
  Journal().clear();
  t.Step(1);
  EXPECT_EQ(Journal(), (Lines{"N.start", "S.fixed", "N.fixed", "S.update", "N.update"}));
}

TEST_F(WorldTest, ComponentWithoutUpdateIsNeverTicked) {
  SceneObject* o = t.Create("O");
  o->AddComponent<Quiet>();
  EXPECT_FALSE(TypeRegistry::Instance().Of<Quiet>()->ticks);
  EXPECT_TRUE(TypeRegistry::Instance().Of<Probe>()->ticks);
}

TEST_F(WorldTest, DestroyWithDelayTwiceRemovesAtTheFirstDue) {
  SceneObject* o = t.Create("O");
  Ref<SceneObject> ref = o;
  t.world().Destroy(o, 2.0f);
  t.Advance(1.0);
  t.world().Destroy(o, 2.0f);  // due at 3 s; the first one, due at 2 s, wins
  // This brings the clock to 1.98 s, one 20 ms frame short of the first due time, so the last step
  // alone decides the result.
  t.Advance(0.98);
  EXPECT_TRUE(ref);
  t.Step(1);  // 2.0 s
  EXPECT_FALSE(ref);
}

TEST_F(WorldTest, DestroyedObjectReadsNullAndTaskAcrossTheDestroyStopsQuietly) {
  SceneObject* o = t.Create("O");
  Counter* c = o->AddComponent<Counter>();
  Ref<SceneObject> ref = o;
  Ref<Counter> cref = c;
  bool resumed = false, touched = false;
  // The handle is passed by value, so the coroutine keeps its own copy across the wait. The two
  // flags are references to locals of the test, which works because the task finishes during the
  // Advance below, before they go out of scope.
  auto task = [](Ref<Counter> target, bool& resumedFlag, bool& touchedFlag) -> Task {
    co_await Delay(100);
    resumedFlag = true;
    // The object can go away during the wait, so the handle has to be tested again after it,
    // before any use.
    if (!target) co_return;
    touchedFlag = true;
    target->Increment();
  };
  task(cref, resumed, touched);
  t.world().Destroy(o);
  t.Step(1);
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_TRUE(ref == nullptr);
  t.Advance(0.2);
  EXPECT_TRUE(resumed);
  EXPECT_FALSE(touched);
}

TEST_F(WorldTest, HandlesStayNullWhenTheSlotIsReused) {
  Ref<SceneObject> old = t.Create("A");
  t.world().Destroy(old.Get());
  t.Step(1);
  // Made right after the removal so that it takes the freed slot. The index comparison below
  // confirms this; without it, a null old handle would say nothing about reuse.
  Ref<SceneObject> fresh = t.Create("B");
  EXPECT_FALSE(old);
  EXPECT_TRUE(fresh);
  EXPECT_EQ(old.GetHandle().index, fresh.GetHandle().index);  // the slot came back, the generation moved on
}

TEST_F(WorldTest, SpawnOfLiveObjectCopiesFieldsAndRemapsInnerReferences) {
  SceneObject* root = t.Create("Truck");
  SceneObject* wheel = t.Create("Wheel", root);
  SceneObject* outside = t.Create("Outside");
  Counter* c = root->AddComponent<Counter>();
  c->count = 7;
  c->label = "tuned";
  // The two references cover both cases: the wheel is part of the tree being copied, while Outside
  // is not. A copy that kept the first as it was would steer the original truck's wheel.
  c->other = wheel;
  Counter* w = wheel->AddComponent<Counter>();
  w->other = outside;
  Journal().clear();

  SceneObject* copy = t.world().Spawn(Template::FromObject(root));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->Name(), "Truck(copy)");
  Counter* cc = copy->GetComponent<Counter>();
  EXPECT_EQ(cc->count, 7);
  EXPECT_EQ(cc->label, "tuned");
  ASSERT_TRUE(cc->other);
  EXPECT_EQ(cc->other.Get(), copy->FindChild("Wheel"));  // inside the copy: remapped
  EXPECT_EQ(copy->FindChild("Wheel")->GetComponent<Counter>()->other.Get(), outside);  // outside: kept
}

TEST_F(WorldTest, FindByPathTagAndType) {
  SceneObject* canvas = t.Create("Canvas");
  SceneObject* panel = t.Create("Panel", canvas);
  SceneObject* button = t.Create("Button", panel);
  button->SetTag("Finish");
  button->AddComponent<Counter>();
  EXPECT_EQ(t.world().Find("Canvas/Panel/Button"), button);
  // A bare name also finds an object deep in the tree, not only one at the root.
  EXPECT_EQ(t.world().Find("Button"), button);
  EXPECT_EQ(t.world().FindWithTag("Finish"), button);
  EXPECT_EQ(t.world().FindObjectOfType<Counter>(), button->GetComponent<Counter>());
  // The button's own flag stays on. Switching off an ancestor is enough to hide it from searches
  // that do not ask for inactive objects.
  panel->SetActive(false);
  EXPECT_EQ(t.world().Find("Canvas/Panel/Button"), nullptr);  // active objects only
  EXPECT_EQ(t.world().Find("Canvas/Panel/Button", true), button);
  EXPECT_EQ(t.world().FindObjectOfType<Counter>(), nullptr);
  EXPECT_NE(t.world().FindObjectOfType<Counter>(true), nullptr);
}

TEST_F(WorldTest, ReparentKeepsWorldPoseAndFollowsActivation) {
  SceneObject* a = t.Create("A");
  a->transform.SetPosition({10, 0, 0});
  a->transform.SetEuler({0, 90, 0});
  SceneObject* b = t.Create("B");
  b->transform.SetPosition({10, 0, 5});
  b->AddComponent<Probe>();
  Journal().clear();
  // Called without the second argument, SetParent keeps the world pose. A is both moved and
  // turned, so keeping the local values instead would shift B in the world. Moving between active
  // parents also runs no hooks, as the journal shows B.disable first.
  b->SetParent(a);
  Vec3 p = b->transform.Position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.z, 5, 1e-4);
  a->SetActive(false);
  EXPECT_EQ(Journal(), (Lines{"B.disable"}));
  // B was off only because of A, so leaving A enables it at once.
  b->SetParent(nullptr);
  EXPECT_EQ(Journal(), (Lines{"B.disable", "B.enable"}));
}

}  // namespace
}  // namespace rr::test
