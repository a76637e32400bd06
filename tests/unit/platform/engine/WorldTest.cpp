// Object lifecycle: hook order, activation, spawning, destroying and handles.
#include "Probes.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/engine/time/Task.hpp"
#include "support/TestWorld.hpp"

#include <gtest/gtest.h>

#include <functional>

namespace rr::test {
namespace {

using Lines = std::vector<std::string>;

// Checks the life of scene objects by stepping a small test world and comparing what happened with
// an exact expected list. Probe components write a line such as "P.enable" to the shared Journal
// from their hooks, so hook order can be read as a list of strings. The tests clear the Journal
// before the part they care about, act, step some frames and compare. Other tests leave the
// Journal aside and look at handles, searches, transforms, or the world's lists of roots and
// objects.
class WorldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The types are registered before a test adds a probe. The Journal outlives a single test, so
    // lines left by the previous one are cleared here.
    RegisterProbes();
    Journal().clear();
  }
  TestWorld t;
};

TEST_F(WorldTest, HookOrderForParentAndChild) {
  SceneObject* parent = t.world().NewDetachedObject("P");
  parent->AddComponent<Probe>();
  SceneObject* child = t.world().NewDetachedObject("C");
  child->AddComponent<Probe>();
  child->SetParent(parent, false);
  // Components on a detached object stay silent until this call. Then the parent is created and
  // enabled completely before its child is touched.
  t.world().AttachToScene(parent, nullptr);
  EXPECT_EQ(Journal(), (Lines{"P.create", "P.enable", "C.create", "C.enable"}));

  Journal().clear();
  t.Step(1);
  // Started before the first fixed step and the first update; one fixed step per 20 ms frame.
  EXPECT_EQ(Journal(), (Lines{"P.start", "C.start", "P.fixed", "C.fixed", "P.update", "C.update"}));

  Journal().clear();
  // The hooks run inside the call, parent first; no frame has to pass.
  parent->SetActive(false);
  EXPECT_EQ(Journal(), (Lines{"P.disable", "C.disable"}));
  t.Step(1);
  EXPECT_EQ(Journal(), (Lines{"P.disable", "C.disable"}));  // inactive: no ticks

  Journal().clear();
  parent->SetActive(true);
  EXPECT_EQ(Journal(), (Lines{"P.enable", "C.enable"}));  // created and started once only

  Journal().clear();
  t.world().Destroy(parent);
  EXPECT_TRUE(Journal().empty());  // destroy waits for the end of the frame
  t.Step(1);
  // The frame still ticks both objects before removing them. OnDisable goes from parent to child
  // and OnDestroy from child to parent, so a child's OnDestroy runs while its parent has not had
  // its own yet.
  EXPECT_EQ(Journal(),
            (Lines{"P.fixed", "C.fixed", "P.update", "C.update", "P.disable", "C.disable", "C.destroy", "P.destroy"}));
}

TEST_F(WorldTest, InactiveObjectIsCreatedOnFirstActivation) {
  SceneObject* o = t.world().NewDetachedObject("O");
  // Made inactive before it joins the scene, so joining runs no hooks and even OnCreate waits for
  // the activation.
  o->SetActive(false);
  o->AddComponent<Probe>();
  t.world().AttachToScene(o, nullptr);
  t.Step(2);
  EXPECT_TRUE(Journal().empty());
  o->SetActive(true);
  t.Step(1);
  EXPECT_EQ(Journal(), (Lines{"O.create", "O.enable", "O.start", "O.fixed", "O.update"}));
}

TEST_F(WorldTest, DisabledComponentGetsNoTicksAndStartsWhenEnabled) {
  SceneObject* o = t.Create("O");
  Probe* p = o->AddComponent<Probe>();
  p->SetEnabled(false);
  // Drops the lines from adding and disabling the probe. The later list has no "O.create", since
  // enabling does not create the component again.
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
  p->onUpdate = [&](Probe&) {
    // Without this guard the spawner would make another object in each frame.
    if (made) return;
    made = t.Create("N");
    made->AddComponent<Probe>();
    Journal().push_back(std::string("N.alive=") + (made->IsAlive() ? "yes" : "no"));
  };
  Journal().clear();
  t.Step(1);
  // Create and enable run within the spawner's update, but N gets no start or update in this
  // frame.
  EXPECT_EQ(Journal(), (Lines{"S.start", "S.fixed", "S.update", "N.create", "N.enable", "N.alive=yes"}));
  Journal().clear();
  t.Step(1);
  // N's start comes ahead of the fixed step as well, so neither kind of tick reaches a component
  // that has not started.
  EXPECT_EQ(Journal(), (Lines{"N.start", "S.fixed", "N.fixed", "S.update", "N.update"}));
}

TEST_F(WorldTest, ComponentWithoutUpdateIsNeverTicked) {
  SceneObject* o = t.Create("O");
  o->AddComponent<Quiet>();
  // The flag belongs to the type, not to one component, and tells whether the type has an update
  // to run.
  EXPECT_FALSE(TypeRegistry::Instance().Of<Quiet>()->ticks);
  EXPECT_TRUE(TypeRegistry::Instance().Of<Probe>()->ticks);
}

TEST_F(WorldTest, DestroyWithDelayTwiceRemovesAtTheFirstDue) {
  SceneObject* o = t.Create("O");
  Ref<SceneObject> ref = o;
  t.world().Destroy(o, 2.0f);
  t.Advance(1.0);
  t.world().Destroy(o, 2.0f);  // due at 3 s; the first one, due at 2 s, wins
  // The run is now at 1.98 s, one 20 ms frame short of the first due time.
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
  // What the task needs is passed as parameters, because a coroutine keeps its parameters but not
  // a lambda's captures. The two flags are references to locals of this test, which live until the
  // task has finished.
  auto task = [](Ref<Counter> target, bool& resumedFlag, bool& touchedFlag) -> Task {
    co_await Delay(100);
    resumedFlag = true;
    // The handle must be tested again after the wait: the target was alive when the task was
    // called and is destroyed while it waits.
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
  // Goes past the delay, so the task does resume; it then leaves at the null check without
  // touching the counter.
  t.Advance(0.2);
  EXPECT_TRUE(resumed);
  EXPECT_FALSE(touched);
}

TEST_F(WorldTest, HandlesStayNullWhenTheSlotIsReused) {
  Ref<SceneObject> old = t.Create("A");
  t.world().Destroy(old.Get());
  t.Step(1);
  Ref<SceneObject> fresh = t.Create("B");
  EXPECT_FALSE(old);
  EXPECT_TRUE(fresh);
  // Equal indices prove that the slot was really reused; without that, the null check on the old
  // handle would show little.
  EXPECT_EQ(old.GetHandle().index, fresh.GetHandle().index);  // the slot came back, the generation moved on
}

TEST_F(WorldTest, SpawnOfLiveObjectCopiesFieldsAndRemapsInnerReferences) {
  SceneObject* root = t.Create("Truck");
  SceneObject* wheel = t.Create("Wheel", root);
  SceneObject* outside = t.Create("Outside");
  Counter* c = root->AddComponent<Counter>();
  c->count = 7;
  c->label = "tuned";
  // A reference to an object inside the copied tree, while the wheel's own reference below points
  // outside it. The two must be treated differently.
  c->other = wheel;
  Counter* w = wheel->AddComponent<Counter>();
  w->other = outside;
  Journal().clear();

  SceneObject* copy = t.world().Spawn(Template::FromObject(root));
  ASSERT_NE(copy, nullptr);
  // Just the top object of the copy gets the suffix; the child is still found as "Wheel".
  EXPECT_EQ(copy->Name(), "Truck(copy)");
  Counter* cc = copy->GetComponent<Counter>();
  EXPECT_EQ(cc->count, 7);
  EXPECT_EQ(cc->label, "tuned");
  ASSERT_TRUE(cc->other);
  EXPECT_EQ(cc->other.Get(), copy->FindChild("Wheel"));                                // inside the copy: remapped
  EXPECT_EQ(copy->FindChild("Wheel")->GetComponent<Counter>()->other.Get(), outside);  // outside: kept
}

TEST_F(WorldTest, FindByPathTagAndType) {
  SceneObject* canvas = t.Create("Canvas");
  SceneObject* panel = t.Create("Panel", canvas);
  SceneObject* button = t.Create("Button", panel);
  button->SetTag("Finish");
  button->AddComponent<Counter>();
  EXPECT_EQ(t.world().Find("Canvas/Panel/Button"), button);
  // A name without a slash finds an object at any depth, here two levels down.
  EXPECT_EQ(t.world().Find("Button"), button);
  EXPECT_EQ(t.world().FindWithTag("Finish"), button);
  EXPECT_EQ(t.world().FindObjectOfType<Counter>(), button->GetComponent<Counter>());
  // The button's own active flag is untouched. It drops out of the searches because a parent is
  // inactive, and passing true brings it back.
  panel->SetActive(false);
  EXPECT_EQ(t.world().Find("Canvas/Panel/Button"), nullptr);  // active objects only
  EXPECT_EQ(t.world().Find("Canvas/Panel/Button", true), button);
  EXPECT_EQ(t.world().FindObjectOfType<Counter>(), nullptr);
  EXPECT_NE(t.world().FindObjectOfType<Counter>(true), nullptr);
}

// A second base after Component, so reaching it moves the pointer.
struct Tagged {
  virtual ~Tagged() = default;
  int tag = 7;
};
class TaggedPart : public Component, public Tagged {
 public:
  static void Reflect(TypeBuilder<TaggedPart>&) {}
};
// One level further down, so a search for TaggedPart has to match through a base class, while a
// plain TaggedPart must not answer a search for this type.
class TaggedPartPlus : public TaggedPart {
 public:
  static void Reflect(TypeBuilder<TaggedPartPlus>&) {}
};

TEST_F(WorldTest, SearchesByTypeFindTheTypeItsBasesAndSecondBasesAlikeEachTime) {
  TypeRegistry::Instance().Add<TaggedPart>("TaggedPart");
  TypeRegistry::Instance().Add<TaggedPartPlus>("TaggedPartPlus");
  SceneObject* a = t.Create("A");
  a->AddComponent<Counter>();
  TaggedPart* part = a->AddComponent<TaggedPart>();
  SceneObject* b = t.Create("B", a);
  TaggedPartPlus* plus = b->AddComponent<TaggedPartPlus>();
  // The first round works each answer out, the second reads it back.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    EXPECT_EQ(a->GetComponent<TaggedPart>(), part);
    // The cast moves the pointer to the Tagged part of the object. Handing back the component's
    // own address as a Tagged* would fail here and read a wrong tag below.
    EXPECT_EQ(a->GetComponent<Tagged>(), static_cast<Tagged*>(part));
    EXPECT_EQ(a->GetComponent<Tagged>()->tag, 7);
    EXPECT_EQ(a->GetComponent<TaggedPartPlus>(), nullptr);
    EXPECT_EQ(b->GetComponent<TaggedPart>(), static_cast<TaggedPart*>(plus));
    EXPECT_EQ(b->GetComponent<Tagged>(), static_cast<Tagged*>(plus));
    EXPECT_EQ(b->GetComponent<Counter>(), nullptr);
    // The search includes the object it starts from, so part on A comes before plus on its child
    // B.
    EXPECT_EQ(a->GetComponentsInChildren<Tagged>(), (std::vector<Tagged*>{part, plus}));
  }
}

TEST_F(WorldTest, ReparentKeepsWorldPoseAndFollowsActivation) {
  SceneObject* a = t.Create("A");
  a->transform.SetPosition({10, 0, 0});
  a->transform.SetEuler({0, 90, 0});
  SceneObject* b = t.Create("B");
  b->transform.SetPosition({10, 0, 5});
  b->AddComponent<Probe>();
  Journal().clear();
  // By default the world pose is kept and the local one is recomputed. A is turned 90 degrees
  // about y, so B's world offset of (0, 0, 5) becomes a local offset of (-5, 0, 0).
  b->SetParent(a);
  Vec3 p = b->transform.Position();
  EXPECT_NEAR(p.x, 10, 1e-4);
  EXPECT_NEAR(p.z, 5, 1e-4);
  a->SetActive(false);
  EXPECT_EQ(Journal(), (Lines{"B.disable"}));
  // Leaving the inactive parent makes B active again, since its own flag was never cleared.
  b->SetParent(nullptr);
  EXPECT_EQ(Journal(), (Lines{"B.disable", "B.enable"}));
}

// World values are kept between reads: each change up the chain must still show at once.
TEST_F(WorldTest, WorldPoseFollowsEveryChangeUpTheChain) {
  SceneObject* root = t.Create("Root");
  SceneObject* mid = t.Create("Mid", root);
  SceneObject* leaf = t.Create("Leaf", mid);
  // The middle and the leaf each add 1 along z, so the leaf starts at z = 2. Reading its position
  // after each change would expose a kept value that was not renewed.
  mid->transform.SetLocalPosition({0, 0, 1});
  leaf->transform.SetLocalPosition({0, 0, 1});
  auto near = [](Vec3 a, Vec3 b) { return Length(a - b) < 1e-4f; };
  EXPECT_TRUE(near(leaf->transform.Position(), {0, 0, 2}));
  root->transform.SetPosition({5, 0, 0});
  EXPECT_TRUE(near(leaf->transform.Position(), {5, 0, 2})) << "the root moved";
  // The turn takes the leaf's offset of 2 from z to x: 5 + 2 = 7. Doubling the scale later makes
  // that offset 4, which gives 9.
  root->transform.SetEuler({0, 90, 0});
  EXPECT_TRUE(near(leaf->transform.Position(), {7, 0, 0})) << "the root turned";
  EXPECT_TRUE(near(leaf->transform.Forward(), {1, 0, 0}));
  root->transform.SetLocalScale({2, 2, 2});
  EXPECT_TRUE(near(leaf->transform.Position(), {9, 0, 0})) << "the root grew";
  SceneObject* other = t.Create("Other");
  other->transform.SetPosition({0, 3, 0});
  // With false the local pose is kept, so the leaf jumps to the new parent: (0, 3, 0) plus 2 along
  // z.
  mid->SetParent(other, false);
  EXPECT_TRUE(near(leaf->transform.Position(), {0, 3, 2})) << "the middle took another parent";
  EXPECT_TRUE(near(leaf->transform.Forward(), {0, 0, 1}));
  mid->SetParent(nullptr, false);
  EXPECT_TRUE(near(leaf->transform.Position(), {0, 0, 2})) << "the middle became a root";
}

// Runs a callback from its OnDestroy: what the world looks like halfway through a destroy.
class OnDestroyCall : public Component {
 public:
  std::function<void()> call;
  void OnDestroy() override {
    // Calling an empty std::function throws, so a component without a callback has to skip it.
    if (call) call();
  }
  static void Reflect(TypeBuilder<OnDestroyCall>&) {}
};

std::vector<std::string> RootNames(const World& w) {
  std::vector<std::string> out;
  for (SceneObject* r : w.Roots()) out.push_back(r->Name());
  return out;
}

std::vector<std::string> ObjectNames(const World& w) {
  std::vector<std::string> out;
  for (SceneObject* o : w.ObjectsInOrder()) out.push_back(o->Name());
  return out;
}

// Destroying many roots and children in one frame, some from another's OnDestroy: the roots
// and the creation-order list hold exactly the survivors, in order, at every point.
TEST_F(WorldTest, DestroysInOneFrameKeepRootsAndObjectsInOrder) {
  TypeRegistry::Instance().Add<OnDestroyCall>("OnDestroyCall");
  std::vector<SceneObject*> roots;
  for (int i = 0; i < 6; ++i) {
    roots.push_back(t.Create("R" + std::to_string(i)));
    // Each child is made right after its root, so the creation order is R0, C0, R1, C1 and so on.
    t.Create("C" + std::to_string(i), roots.back());
  }
  std::vector<std::string> seenFromHook;
  roots[3]->AddComponent<OnDestroyCall>()->call = [&] {
    // R1 went earlier this frame; R4 goes from here, now.
    seenFromHook = RootNames(t.world());
    t.world().DestroyImmediate(roots[4]);
    EXPECT_EQ(t.world().Find("/R4", true), nullptr);
    // C5 is already marked for destruction but comes after R3 in the queue, so it can still be
    // found from this hook.
    EXPECT_NE(t.world().Find("/R5/C5", true), nullptr);
  };
  t.world().Destroy(roots[1]);
  t.world().Destroy(roots[3]);
  // Takes a child alone; its root R5 has to stay in both lists.
  t.world().Destroy(roots[5]->transform.Child(0));
  t.Step(1);
  EXPECT_EQ(seenFromHook, (Lines{"R0", "R2", "R3", "R4", "R5"}));
  EXPECT_EQ(RootNames(t.world()), (Lines{"R0", "R2", "R5"}));
  EXPECT_EQ(ObjectNames(t.world()), (Lines{"R0", "C0", "R2", "C2", "R5"}));
  EXPECT_EQ(t.world().ObjectCount(), 5u);

  // New roots join at the end; a root moved under another and back goes to the end too.
  t.Create("R6");
  // Becoming a child takes R0 out of the root list, and coming back appends it after R6 instead of
  // restoring its old place.
  roots[0]->SetParent(roots[2]);
  roots[0]->SetParent(nullptr);
  EXPECT_EQ(RootNames(t.world()), (Lines{"R2", "R5", "R6", "R0"}));
  EXPECT_EQ(t.world().Find("/R0/C0", true)->Name(), "C0");
}

TEST_F(WorldTest, UnloadDestroysEverythingNotKeptAndKeepsTheOrderOfTheRest) {
  SceneObject* kept = nullptr;
  for (int i = 0; i < 8; ++i) {
    SceneObject* r = t.Create("R" + std::to_string(i));
    r->AddComponent<Probe>();
    t.Create("C" + std::to_string(i), r)->AddComponent<Probe>();
    // Called on the root alone, yet the child stays with it, as the object list below shows.
    if (i == 2 || i == 5) r->KeepAcrossScenes();
    if (i == 2) kept = r;
  }
  t.Step(1);
  Journal().clear();
  // Takes effect within the call: the lists and the Journal are checked before another frame runs.
  t.world().UnloadSceneObjects();
  EXPECT_EQ(RootNames(t.world()), (Lines{"R2", "R5"}));
  EXPECT_EQ(ObjectNames(t.world()), (Lines{"R2", "C2", "R5", "C5"}));
  // Tree by tree in scene order: OnDisable parents first, then OnDestroy children first.
  ASSERT_GE(Journal().size(), 8u);
  EXPECT_EQ((Lines(Journal().begin(), Journal().begin() + 8)),
            (Lines{"R0.disable", "C0.disable", "C0.destroy", "R0.destroy", "R1.disable", "C1.disable", "C1.destroy",
                   "R1.destroy"}));
  // Six of the eight trees go, each with two objects that log a disable and a destroy: 6 * 2 * 2 =
  // 24.
  EXPECT_EQ(Journal().size(), 24u);
  t.Step(1);
  EXPECT_TRUE(kept->IsAlive());
  EXPECT_EQ(t.world().Find("R2/C2"), kept->transform.Child(0));
}

}  // namespace
}  // namespace rr::test
