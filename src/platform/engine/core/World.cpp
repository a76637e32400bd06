// The World's object model and frame loop.
//
// Objects live in `objects_` in creation order; a destroyed object leaves a null that is
// compacted away at the end of the frame, so iteration order (and with it a headless run)
// only depends on what the game did. Components that tick sit in three flat lists (update,
// fixed, late) in registration order; the per-frame passes are a loop over those lists.
#include "platform/engine/core/World.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/ObjectCloner.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/scene/AssetCache.hpp"
#include "platform/engine/scene/FileWriter.hpp"
#include "platform/engine/scene/Prefab.hpp"
#include "platform/engine/scene/SceneLoader.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/ScheduledCalls.hpp"

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace rr {

// Rethrows the exception being handled to find out its type, so it may only be called from inside
// a catch block; with no exception in flight the bare throw ends the program.
void LogUnhandled(std::string_view where) {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Error("Unhandled error in {}: {}", where, e.what());
  } catch (...) {
    Log::Error("Unhandled error in {}: unknown error", where);
  }
}

namespace {
World* g_current = nullptr;
constexpr int kUpdate = 0, kFixed = 1, kLate = 2;
constexpr int kMaxFixedStepsPerFrame = 10;

// The first match wins: the given folder, then RIGRUN_ASSETS, both taken unchecked, then folders
// near the executable and the working directory, which must hold build.json. For /opt/game/bin/run
// the tries are /opt/game/bin/assets, /opt/game/assets and /opt/game/share/rigrun/assets.
std::string FindAssetsDir(const std::string& given) {
  namespace fs = std::filesystem;
  auto ok = [](const fs::path& p) {
    std::error_code ec;
    return fs::is_directory(p, ec) && fs::exists(p / "build.json", ec);
  };
  if (!given.empty()) return given;
  if (const char* env = std::getenv("RIGRUN_ASSETS"); env && *env) return env;
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec) {
    for (fs::path p : {exe.parent_path() / "assets", exe.parent_path().parent_path() / "assets",
                       exe.parent_path().parent_path() / "share" / "rigrun" / "assets"})
      if (ok(p)) return p.string();
  }
  if (ok(fs::current_path(ec) / "assets")) return (fs::current_path(ec) / "assets").string();
#ifdef RR_SOURCE_ASSETS
  return RR_SOURCE_ASSETS;
#else
  return "assets";
#endif
}

// mkdtemp writes the chosen name over the six X's in the string's own buffer, so tmpl holds the
// real path afterwards. Failure gives an empty string.
std::string MakeTempDir() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "rigrun-world-XXXXXX").string();
  if (!mkdtemp(tmpl.data())) return {};
  return tmpl;
}
}  // namespace

void ClockState::Advance(int64_t realDeltaUs) {
  ++frame;
  unscaledDeltaUs = realDeltaUs;
  realUs += realDeltaUs;
  // A negative scale counts as zero, so game time can stop but not run backwards.
  float s = scale < 0 ? 0 : scale;
  // At scale 1 the integer passes through untouched, free of rounding. Otherwise it is rounded to
  // the nearest microsecond: 16667 at scale 0.5 gives 8333.5, stored as 8334.
  deltaUs = s == 1.0f ? realDeltaUs : static_cast<int64_t>(std::llround(double(realDeltaUs) * double(s)));
  gameUs += deltaUs;
  // Fixed steps are fed from scaled time, so slow motion runs fewer of them per real second
  // instead of shorter ones.
  fixedAccumulatorUs += deltaUs;
}

World::World(WorldOptions options) : options_(std::move(options)), rng_(options_.seed) {
  if (g_current) throw std::logic_error("only one World may exist at a time");
  g_current = this;
  // 20000 microseconds make 50 fixed steps per second of game time.
  clock_.fixedStepUs = 20000;

  dataDir_ = options_.dataDir;
  // tempDataDir_ is set only when no data folder was given; the destructor deletes that folder and
  // leaves a given one alone.
  if (dataDir_.empty()) dataDir_ = tempDataDir_ = MakeTempDir();
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  if (ec) Log::Error("Cannot create the data folder {}: {}", dataDir_, ec.message());
  assetsDir_ = FindAssetsDir(options_.assetsDir);

  store_ =
      std::make_unique<KeyValueStore>((std::filesystem::path(dataDir_) / options_.storeFile).string(), options_.store);
  files_ = std::make_unique<FileWriter>();
  routines_ = std::make_unique<RoutineScheduler>(clock_);
  scheduled_ = std::make_unique<ScheduledCalls>(clock_);
  assets_ = std::make_unique<AssetCache>(assetsDir_);
  scenes_ = std::make_unique<SceneManager>(*this);
}

World::~World() {
  // With this set both Destroy overloads return at once, so a hook cannot queue work for a frame
  // that will not come.
  tearingDown_ = true;
  // Everything gets its OnDisable/OnDestroy so it can let go of statics and systems.
  Roots();  // prunes
  // A copy of the handles, because hooks may change the root list or destroy other roots; a handle
  // that has gone stale resolves to null, which DestroyImmediate ignores.
  const std::vector<Handle> roots = rootHandles_;
  for (Handle h : roots) DestroyImmediate(static_cast<SceneObject*>(ObjectTable::Resolve(h)));
  // Detached objects too; a hook may add objects, so go by index.
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]) DestroyImmediate(objects_[i].get());
  routines_->Clear();
  scheduled_->Clear();
  scenes_.reset();
  foundSystems_.clear();
  systems_.clear();
  pendingSystems_.clear();
  foundSystems_.clear();
  assets_.reset();
  files_.reset();  // finishes the queued writes
  store_.reset();
  g_current = nullptr;
  // The folder goes only after the writer and the store are gone, so neither puts files into it
  // during the removal.
  if (!tempDataDir_.empty()) {
    std::error_code ec;
    std::filesystem::remove_all(tempDataDir_, ec);
  }
}

World& World::Current() {
  if (!g_current) throw std::logic_error("no World is running");
  return *g_current;
}

World* World::CurrentOrNull() { return g_current; }

// ---------------------------------------------------------------------------------------------
// Objects

SceneObject* World::NewDetachedObject(std::string name) {
  auto o = std::make_unique<SceneObject>(std::move(name));
  SceneObject* raw = o.get();
  raw->handle_ = ObjectTable::Allocate(raw);
  // Order numbers only grow and objectOrders_ mirrors objects_ index by index, so it stays sorted.
  // DestroyImmediate depends on that for its binary search.
  raw->order_ = nextOrder_++;
  objects_.push_back(std::move(o));
  objectOrders_.push_back(raw->order_);
  ++liveObjects_;
  return raw;
}

SceneObject* World::CreateObject(std::string name, SceneObject* parent) {
  SceneObject* o = NewDetachedObject(std::move(name));
  AttachToScene(o, parent);
  return o;
}

void World::AttachToScene(const std::vector<SceneObject*>& roots, SceneObject* parent) {
  // A parent that is no longer alive is dropped and the trees become roots.
  if (parent && !parent->IsAlive()) parent = nullptr;
  for (SceneObject* root : roots) {
    root->transform.SetParentLink(parent);
    if (parent) parent->transform.children_.push_back(root);
    else {
      roots_.push_back(root);
      rootHandles_.push_back(root->GetHandle());
    }
    // Mark the tree as part of the scene; hooks may run from now on.
    std::vector<SceneObject*> stack{root};
    while (!stack.empty()) {
      SceneObject* o = stack.back();
      stack.pop_back();
      // The whole tree is marked, switched-off branches included, so that a later activation can
      // reach them. The active flag starts false and FlagActive raises it where it applies.
      o->inScene_ = true;
      o->activeInHierarchy_ = false;
      for (SceneObject* c : o->transform.children_) stack.push_back(c);
    }
  }
  // Every tree counts as active before any hook runs, so OnCreate can find the others.
  bool parentActive = parent ? parent->activeInHierarchy_ : true;
  // One list for all the trees: with roots A (child A1) and B, all switched on, it becomes A, A1,
  // B, and hooks run in that order.
  std::vector<Handle> nodes;
  for (SceneObject* root : roots)
    if (root->activeSelf_ && parentActive) FlagActive(*root, nodes);
  RunActivationHooks(nodes);
}

// Walks parents before children and stops at a child that is switched off, so everything below
// that child stays inactive too. It doesn't test o itself: the caller must know that o is switched
// on and its parent is active.
void World::FlagActive(SceneObject& o, std::vector<Handle>& nodes) {
  o.activeInHierarchy_ = true;
  nodes.push_back(o.GetHandle());
  for (SceneObject* k : o.transform.children_)
    if (k->activeSelf_ && k->inScene_ && !k->activeInHierarchy_) FlagActive(*k, nodes);
}

void World::RunActivationHooks(const std::vector<Handle>& nodes) {
  // Parents first. A hook may switch later objects off (they are skipped) or on again
  // (they ran their own hooks then; created_ and live_ keep anything from running twice).
  for (Handle nh : nodes) {
    auto* o = static_cast<SceneObject*>(ObjectTable::Resolve(nh));
    if (!o || !o->activeInHierarchy_ || o->destroying_) continue;
    // The handles are copied because OnCreate may add or remove components, which would upset a
    // loop over components_. One added to an active object gets its hooks from OnComponentAttached
    // instead.
    std::vector<Handle> comps;
    comps.reserve(o->components_.size());
    for (auto& c : o->components_) comps.push_back(c->GetHandle());
    for (Handle h : comps) {
      auto* c = static_cast<Component*>(ObjectTable::Resolve(h));
      if (!c || c->destroying_ || !o->activeInHierarchy_) continue;
      if (!c->created_) {
        // Set before the call, so an activation started from inside OnCreate doesn't run OnCreate
        // again.
        c->created_ = true;
        RegisterTicks(*c);
        c->OnCreate();
      }
      // Everything is tested again, since OnCreate may have disabled or destroyed the component or
      // switched its object off.
      if (c->enabled_ && !c->live_ && o->activeInHierarchy_ && c->IsAlive()) EnableComponent(*c);
    }
  }
}

// For an object whose parent is active or that has none; SetObjectActive and Reparent check this
// before calling.
void World::Activate(SceneObject& o) {
  std::vector<Handle> nodes;
  FlagActive(o, nodes);
  RunActivationHooks(nodes);
}

void World::Deactivate(SceneObject& o) {
  // Cleared before any hook runs, so code called from OnDisable already sees the object as
  // inactive.
  o.activeInHierarchy_ = false;
  std::vector<Handle> comps;
  for (auto& c : o.components_) comps.push_back(c->GetHandle());
  for (Handle h : comps) {
    auto* c = static_cast<Component*>(ObjectTable::Resolve(h));
    if (!c) continue;
    if (c->live_) DisableComponent(*c);
    // Routines stop for every component of the object, disabled ones included. Disabling a single
    // component through SetComponentEnabled leaves its routines alone.
    routines_->StopAllOf(*c);
  }
  std::vector<Handle> kids;
  for (SceneObject* k : o.transform.children_) kids.push_back(k->GetHandle());
  for (Handle h : kids) {
    auto* k = static_cast<SceneObject*>(ObjectTable::Resolve(h));
    // A hook may have moved, destroyed or already switched off a child since the list was made, so
    // only active children still under o are followed.
    if (k && k->activeInHierarchy_ && k->Parent() == &o) Deactivate(*k);
  }
}

void World::EnableComponent(Component& c) {
  c.live_ = true;
  // OnStart is queued at most once at a time: a component switched off and on again before the
  // next RunStarts keeps its single entry, and one that has started is not queued again.
  if (!c.started_ && !c.startQueued_) {
    c.startQueued_ = true;
    pendingStarts_.push_back(c.GetHandle());
  }
  c.OnEnable();
}

void World::DisableComponent(Component& c) {
  // live_ changes before the hook, so disabling the component again from inside OnDisable doesn't
  // call the hook a second time.
  c.live_ = false;
  c.OnDisable();
}

void World::SetObjectActive(SceneObject& o, bool active) {
  if (o.activeSelf_ == active) return;
  // The object's own switch is recorded even if nothing else happens. A detached object has it
  // read by AttachToScene, and one under an inactive parent by FlagActive once the parent comes
  // on.
  o.activeSelf_ = active;
  if (!o.inScene_ || o.destroying_) return;
  bool parentActive = o.Parent() ? o.Parent()->activeInHierarchy_ : true;
  if (active && parentActive && !o.activeInHierarchy_) Activate(o);
  else if (!active && o.activeInHierarchy_) Deactivate(o);
}

void World::SetComponentEnabled(Component& c, bool enabled) {
  if (c.enabled_ == enabled) return;
  c.enabled_ = enabled;
  // Before OnCreate has run, or under an inactive object, only the flag changes;
  // RunActivationHooks reads it when the object becomes active.
  if (c.destroying_ || !c.created_ || !c.owner_->activeInHierarchy_) return;
  if (enabled && !c.live_) EnableComponent(c);
  else if (!enabled && c.live_) DisableComponent(c);
}

void World::OnComponentAttached(Component& c) {
  SceneObject& o = *c.owner_;
  // On a detached or inactive object the component waits, and gets OnCreate when
  // RunActivationHooks first reaches it.
  if (!o.inScene_ || !o.activeInHierarchy_) return;
  c.created_ = true;
  RegisterTicks(c);
  c.OnCreate();
  if (c.IsAlive() && c.enabled_ && !c.live_ && o.activeInHierarchy_) EnableComponent(c);
}

void World::RemoveRoot(SceneObject* o) {
  // Destroyed roots linger in roots_ until a prune. They go first, because a freed object's
  // address may have been reused by o and the search compares addresses.
  if (rootsDirty_) PruneRoots();
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it == roots_.end()) return;
  // The handle is erased first, since its position is computed from it, which erasing from roots_
  // would invalidate.
  rootHandles_.erase(rootHandles_.begin() + (it - roots_.begin()));
  roots_.erase(it);
}

// Closes the gaps in both parallel lists while keeping their order: A, a destroyed root, B becomes
// A, B. The stored pointer is only compared with what its handle resolves to, never followed,
// since it may point at freed memory.
void World::PruneRoots() const {
  size_t kept = 0;
  for (size_t i = 0; i < roots_.size(); ++i)
    if (ObjectTable::Resolve(rootHandles_[i]) == roots_[i]) {
      roots_[kept] = roots_[i];
      rootHandles_[kept] = rootHandles_[i];
      ++kept;
    }
  roots_.resize(kept);
  rootHandles_.resize(kept);
  rootsDirty_ = false;
}

// Moves live entries forward together with their order numbers: orders 3, 5, 9 with the middle
// object gone become 3, 9, still sorted. Frame calls this once fewer than half the entries are
// live, so 40 of 100 compacts and 50 of 100 doesn't. Indices into objects_ change here.
void World::CompactObjects() {
  size_t kept = 0;
  for (size_t i = 0; i < objects_.size(); ++i)
    if (objects_[i]) {
      objects_[kept] = std::move(objects_[i]);
      objectOrders_[kept] = objectOrders_[i];
      ++kept;
    }
  objects_.resize(kept);
  objectOrders_.resize(kept);
}

void World::Reparent(SceneObject& o, SceneObject* parent, bool keepWorldPose) {
  if (parent == o.Parent()) return;
  // Putting an object under itself or its own descendant would close a loop that the recursive
  // walks over children could not leave.
  if (parent && (parent == &o || parent->transform.IsChildOf(o))) {
    Log::Error("Cannot put {} under its own child {}", o.Path(), parent->Path());
    return;
  }
  // The world pose is read before the link changes, because afterwards the same local values would
  // give a different one.
  Vec3 pos = o.transform.Position();
  Quat rot = o.transform.Rotation();
  Vec3 scale = o.transform.LossyScale();
  if (SceneObject* old = o.Parent()) {
    auto& sib = old->transform.children_;
    sib.erase(std::remove(sib.begin(), sib.end(), &o), sib.end());
  } else if (o.inScene_) {
    RemoveRoot(&o);
  }
  o.transform.SetParentLink(parent);
  if (parent) parent->transform.children_.push_back(&o);
  else if (o.inScene_) {
    roots_.push_back(&o);
    rootHandles_.push_back(o.GetHandle());
  }
  if (keepWorldPose) {
    o.transform.SetPosition(pos);
    o.transform.SetRotation(rot);
    // Local scale is the old world scale divided by the new parent's, axis by axis: world 6 under
    // a parent of 2 gives local 3. Where the parent's scale is practically zero the world value is
    // kept, avoiding a division by zero.
    Vec3 ps = parent ? parent->transform.LossyScale() : Vec3::One();
    auto d = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
    o.transform.SetLocalScale({d(scale.x, ps.x), d(scale.y, ps.y), d(scale.z, ps.z)});
  }
  if (!o.inScene_) return;
  // The move may change whether the object is active: under an inactive parent it is switched off,
  // and out from under one it comes on if its own switch is on.
  bool now = o.activeSelf_ && (parent ? parent->activeInHierarchy_ : true);
  if (now && !o.activeInHierarchy_) Activate(o);
  else if (!now && o.activeInHierarchy_) Deactivate(o);
}

// ---------------------------------------------------------------------------------------------
// Ticking

void World::RegisterTicks(Component& c) {
  const ComponentType& t = *c.type_;
  // The order matches kUpdate, kFixed and kLate. Each flag says whether the class has its own
  // version of that hook, so components without one cost nothing in the pass.
  const bool want[3] = {t.ticks, t.fixedTicks, t.lateTicks};
  for (int k = 0; k < 3; ++k)
    if (want[k] && c.tickSlots_[k] < 0) {
      // The slot is the component's index in the list, and a negative slot means it is not listed,
      // so registering twice adds nothing.
      c.tickSlots_[k] = static_cast<int32_t>(ticks_[k].size());
      ticks_[k].push_back(&c);
    }
}

void World::UnregisterTicks(Component& c) {
  for (int k = 0; k < 3; ++k)
    if (c.tickSlots_[k] >= 0) {
      // A hole is left instead of erasing, because a pass may be looping over the list and the
      // other components' slots must keep matching. Taking B out of A, B, C leaves C at slot 2
      // until CompactTickLists moves it to 1.
      ticks_[k][c.tickSlots_[k]] = nullptr;
      c.tickSlots_[k] = -1;
      ticksDirty_ = true;
    }
}

void World::CompactTickLists() {
  if (!ticksDirty_) return;
  for (int k = 0; k < 3; ++k) {
    auto& v = ticks_[k];
    std::erase(v, nullptr);
    // Each slot is rewritten after the shift; a stale one would make UnregisterTicks clear some
    // other component's entry.
    for (size_t i = 0; i < v.size(); ++i) v[i]->tickSlots_[k] = static_cast<int32_t>(i);
  }
  ticksDirty_ = false;
}

void World::TickPass(int list) {
  // Components registered during the pass wait for the next frame (they start first).
  std::vector<Component*>& v = ticks_[list];
  // The size is fixed here and entries are read by index, since a hook that creates components can
  // make the vector grow and move its storage.
  const size_t n = v.size();
  // An error escaping one component's hook is logged and the pass goes on.
  if (list == kUpdate) {
    for (size_t i = 0; i < n; ++i)
      if (Component* c = v[i]; c && c->live_ && c->started_) try {
          c->Update();
        } catch (...) {
          LogUnhandled(HookName(*c, "Update"));
        }
  } else if (list == kFixed) {
    for (size_t i = 0; i < n; ++i)
      if (Component* c = v[i]; c && c->live_ && c->started_) try {
          c->FixedUpdate();
        } catch (...) {
          LogUnhandled(HookName(*c, "FixedUpdate"));
        }
  } else {
    for (size_t i = 0; i < n; ++i)
      if (Component* c = v[i]; c && c->live_ && c->started_) try {
          c->LateUpdate();
        } catch (...) {
          LogUnhandled(HookName(*c, "LateUpdate"));
        }
  }
}

void World::RunStarts() {
  // OnStart may create or enable more components, which land in a fresh pendingStarts_; the loop
  // repeats until none are left, so they start in the same call.
  while (!pendingStarts_.empty()) {
    std::vector<Handle> list;
    list.swap(pendingStarts_);
    for (Handle h : list) {
      auto* c = static_cast<Component*>(ObjectTable::Resolve(h));
      if (!c) continue;
      // Cleared even if the component doesn't start now, so one that was disabled in the meantime
      // can be queued again when it is next enabled.
      c->startQueued_ = false;
      // An object already on its way out (a duplicate that destroyed itself) never starts.
      if (c->live_ && !c->started_ && !c->destroying_ && !c->IsDestroyPending() && !c->Owner().IsDestroyPending()) {
        c->started_ = true;
        Guarded(*c, "OnStart", [c] { c->OnStart(); });
      }
    }
  }
}

// Runs one frame: clocks and input, starts, fixed steps, Update, routines and scheduled calls,
// LateUpdate, rendering, then destruction and clean-up. A negative delta stands for the configured
// frame length. Calling it from inside a frame throws.
void World::Frame(int64_t realDeltaUs) {
  if (inFrame_) throw std::logic_error("World::Frame called from inside a frame");
  if (realDeltaUs < 0) realDeltaUs = options_.frameUs;
  inFrame_ = true;
  if (Suspended()) {
    // Game time stands still while suspended.
    const float scale = clock_.scale;
    // Scale zero lets the frame count and real time advance while game time and the fixed-step
    // backlog stay as they are; the game's own scale is put back right after.
    clock_.scale = 0;
    clock_.Advance(realDeltaUs);
    clock_.scale = scale;
  } else {
    clock_.Advance(realDeltaUs);
  }
  routines_->BeginFrame();

  input_.BeginFrame(clock_.realUs);
  for (auto& s : systems_) s->BeginFrame();
  // Asked again, as the system calls above may have changed it. A suspended frame still renders,
  // but runs no starts, ticks or routines, and queued destroys wait.
  if (Suspended()) {
    for (auto& s : systems_) s->Render();
    inFrame_ = false;
    // Must follow the clearing of inFrame_, or AddSystem would put each system straight back into
    // the pending list.
    JoinPendingSystems();
    return;
  }
  RunStarts();

  int steps = 0;
  // Uses up game time in whole steps and keeps the rest: 50000 microseconds give two steps of
  // 20000 and leave 10000. After a one-second stall ten steps run, and the 800000 left over is cut
  // to 20000, a single step for the next frame.
  while (clock_.fixedAccumulatorUs >= clock_.fixedStepUs && steps < kMaxFixedStepsPerFrame) {
    clock_.fixedAccumulatorUs -= clock_.fixedStepUs;
    // Repeated for each step, so a component created during the previous step gets OnStart before
    // its first FixedUpdate.
    RunStarts();
    clock_.inFixedStep = true;
    TickPass(kFixed);
    for (auto& s : systems_) s->PhysicsStep(float(clock_.fixedStepUs) * 1e-6f);
    clock_.inFixedStep = false;
    ++steps;
  }
  // After a long stall, drop the backlog instead of spiralling.
  if (steps == kMaxFixedStepsPerFrame)
    clock_.fixedAccumulatorUs = std::min(clock_.fixedAccumulatorUs, clock_.fixedStepUs);

  RunStarts();
  TickPass(kUpdate);
  // Routines and scheduled calls run between Update and LateUpdate, so LateUpdate sees what they
  // changed in this frame.
  routines_->RunDue();
  scheduled_->RunDue();
  TickPass(kLate);
  for (auto& s : systems_) s->AfterLateUpdate();
  for (auto& s : systems_) s->Render();
  routines_->RunEndOfFrame();
  // Objects destroyed during the frame last until after rendering. The tick lists are compacted
  // next, when no pass is looping over them.
  ProcessDestroys();
  CompactTickLists();
  for (auto& s : systems_) s->EndFrame();
  scenes_->EndOfFrame();
  // Compact destroyed objects out of the creation-order list.
  if (liveObjects_ * 2 < objects_.size()) CompactObjects();
  inFrame_ = false;
  JoinPendingSystems();
}

void World::JoinPendingSystems() {
  std::vector<std::unique_ptr<WorldSystem>> joining;
  joining.swap(pendingSystems_);
  // Each system is placed by its Order, not simply at the end.
  for (auto& s : joining) AddSystem(std::move(s));
}

void World::Step(int frames) {
  for (int i = 0; i < frames; ++i) Frame();
}

void World::Advance(double seconds) {
  // Measured in real time and run in whole frames, so it may overshoot: with frames of 20000
  // microseconds, 0.05 seconds takes three frames and ends at 60000.
  int64_t target = clock_.realUs + static_cast<int64_t>(std::llround(seconds * 1e6));
  while (clock_.realUs < target) Frame();
}

// ---------------------------------------------------------------------------------------------
// Destroy

void World::Destroy(SceneObject* object, float delaySeconds) {
  if (!object || !object->IsAlive() || tearingDown_) return;
  // The delay counts in game time, so slow motion stretches it and suspension holds it. The object
  // isn't marked as pending until it is due.
  if (delaySeconds > 0) {
    delayedDestroys_.push_back(
        {clock_.gameUs + detail::SecondsToMicros(delaySeconds), destroySeq_++, object->GetHandle(), false});
    return;
  }
  // The mark takes effect at once, and keeps RunStarts from starting the object's components, but
  // the object itself remains until ProcessDestroys.
  object->destroyPending_ = true;
  destroyQueue_.push_back(object->GetHandle());
}

void World::Destroy(Component* component, float delaySeconds) {
  if (!component || !component->IsAlive() || tearingDown_) return;
  if (delaySeconds > 0) {
    delayedDestroys_.push_back(
        {clock_.gameUs + detail::SecondsToMicros(delaySeconds), destroySeq_++, component->GetHandle(), true});
    return;
  }
  component->destroyPending_ = true;
  destroyQueue_.push_back(component->GetHandle());
}

void World::ProcessDestroys() {
  if (!delayedDestroys_.empty()) {
    std::vector<DelayedDestroy> due;
    std::erase_if(delayedDestroys_, [&](const DelayedDestroy& d) {
      if (d.dueUs > clock_.gameUs) return false;
      due.push_back(d);
      return true;
    });
    // Sorted by due time, then by the order of the requests, so the result doesn't depend on the
    // list: due 300 goes before due 500 even if it was asked for later.
    std::sort(due.begin(), due.end(), [](const DelayedDestroy& a, const DelayedDestroy& b) {
      return a.dueUs != b.dueUs ? a.dueUs < b.dueUs : a.seq < b.seq;
    });
    for (auto& d : due) destroyQueue_.push_back(d.target);
  }
  // Hooks run during destruction may queue more, and the loop takes those in the same call.
  while (!destroyQueue_.empty()) {
    std::vector<Handle> list;
    list.swap(destroyQueue_);
    for (Handle h : list) {
      Object* o = ObjectTable::Resolve(h);
      // Already gone, for example queued twice or destroyed along with its parent.
      if (!o) continue;
      if (auto* so = dynamic_cast<SceneObject*>(o)) DestroyImmediate(so);
      else if (auto* c = dynamic_cast<Component*>(o)) DestroyComponentNow(*c);
    }
  }
}

void World::DestroyComponentNow(Component& c) {
  if (c.destroying_) return;
  // Set before the hooks, so destroying the component again from inside them returns at once.
  c.destroying_ = true;
  c.destroyPending_ = true;
  Handle h = c.GetHandle();
  if (c.live_) DisableComponent(c);
  // A component that never had OnCreate gets no OnDestroy either. The handle is looked up again
  // because OnDisable has just run.
  if (ObjectTable::Resolve(h) && c.created_) c.OnDestroy();
  routines_->StopAllOf(c);
  scheduled_->Cancel(c, {});
  UnregisterTicks(c);
  SceneObject& o = *c.owner_;
  auto it = std::find_if(o.components_.begin(), o.components_.end(), [&](auto& p) { return p.get() == &c; });
  ObjectTable::Free(h);
  // Erasing the owning pointer deletes c, so it comes last, after the schedulers, the tick lists
  // and the handle table have let go of it.
  if (it != o.components_.end()) o.components_.erase(it);
}

void World::DestroyImmediate(SceneObject* object) {
  if (!object || !object->IsAlive() || object->destroying_) return;
  // Everything below is destroyed with it; collect the tree first (pre-order).
  std::vector<SceneObject*> tree;
  std::vector<SceneObject*> stack{object};
  while (!stack.empty()) {
    SceneObject* o = stack.back();
    stack.pop_back();
    tree.push_back(o);
    const auto& ch = o->transform.children_;
    // Children are pushed in reverse so they come off the stack in their own order: R with
    // children A (child A1) and B gives R, A, A1, B.
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back(*it);
  }
  for (SceneObject* o : tree) {
    // The whole tree is marked before the first hook runs, so a hook that destroys or switches any
    // part of it changes nothing that is under way.
    o->destroyPending_ = true;
    o->destroying_ = true;
    for (auto& c : o->components_) c->destroying_ = true, c->destroyPending_ = true;
  }
  std::vector<Handle> handles;
  for (SceneObject* o : tree) handles.push_back(o->GetHandle());

  // OnDisable parents first, then OnDestroy children first.
  for (SceneObject* o : tree) {
    for (auto& c : o->components_) {
      if (c->live_) {
        c->live_ = false;
        c->OnDisable();
      }
      routines_->StopAllOf(*c);
    }
    o->activeInHierarchy_ = false;
  }
  // Going backwards through the list meets each child before its parent, so a parent's OnDestroy
  // runs after those of everything below it.
  for (auto it = tree.rbegin(); it != tree.rend(); ++it)
    for (auto& c : (*it)->components_)
      if (c->created_) c->OnDestroy();

  // Unlink the tree's root from its parent. A root stays in roots_ until the next prune, which
  // drops every root whose handle is freed below.
  if (SceneObject* p = object->Parent()) {
    auto& sib = p->transform.children_;
    sib.erase(std::remove(sib.begin(), sib.end(), object), sib.end());
  } else {
    rootsDirty_ = true;
  }
  object->transform.SetParentLink(nullptr);

  for (SceneObject* o : tree) {
    for (auto& c : o->components_) {
      // Done a second time because OnDisable and OnDestroy may have started new routines. The tick
      // entries hold raw pointers, so they must be cleared before the components are deleted.
      routines_->StopAllOf(*c);
      scheduled_->Cancel(*c, {});
      UnregisterTicks(*c);
      ObjectTable::Free(c->GetHandle());
    }
    ObjectTable::Free(o->GetHandle());
  }
  // Children were kept in their parents' lists until here; the owning pointers go last.
  // objects_ is in creation order, so each one is found by its order number.
  for (SceneObject* o : tree) o->transform.children_.clear();
  for (SceneObject* o : tree) {
    // Entries already emptied keep their order numbers, so the search still works between
    // compactions: order 4 in 0, 1, 4, 7 is found at index 2.
    auto at = std::lower_bound(objectOrders_.begin(), objectOrders_.end(), o->order_);
    auto& owner = objects_[static_cast<size_t>(at - objectOrders_.begin())];
    owner.reset();
    --liveObjects_;
  }
}

void World::UnloadSceneObjects() {
  // Only a root's own keep_ flag counts, and it saves the whole tree below; set on a child it has
  // no effect here. Handles are used because a hook may destroy another root on the list.
  std::vector<Handle> doomed;
  for (SceneObject* r : Roots())
    if (!r->keep_) doomed.push_back(r->GetHandle());
  for (Handle h : doomed) DestroyImmediate(static_cast<SceneObject*>(ObjectTable::Resolve(h)));
  // Drop pending destroys of objects that are gone; those of kept objects stay.
  std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return !ObjectTable::Resolve(d.target); });
  // The lists are compacted at once here, without waiting for the thresholds and flags that Frame
  // goes by.
  CompactObjects();
  PruneRoots();
  CompactTickLists();
}

// ---------------------------------------------------------------------------------------------
// Finding

std::vector<SceneObject*> World::ObjectsInOrder() const {
  // A snapshot in creation order. Inactive objects are in it, detached ones are not.
  std::vector<SceneObject*> out;
  out.reserve(liveObjects_);
  for (const auto& o : objects_)
    if (o && o->inScene_) out.push_back(o.get());
  return out;
}

// Counts detached objects too, so it can exceed the size of ObjectsInOrder.
size_t World::ObjectCount() const { return liveObjects_; }

// A plain name matches objects at any depth, oldest first; a path with a slash, or with a leading
// '/', starts at the roots. Unless includeInactive is set, inactive objects are passed over.
SceneObject* World::Find(std::string_view path, bool includeInactive) const {
  auto visible = [&](SceneObject* o) { return includeInactive || o->ActiveInHierarchy(); };
  if (path.empty()) return nullptr;
  bool rooted = path.front() == '/';
  if (rooted) path.remove_prefix(1);
  size_t slash = path.find('/');
  std::string_view name;
  size_t index = 0;
  if (slash == std::string_view::npos && !rooted) {
    for (const auto& o : objects_)
      if (o && o->inScene_ && o->Name() == path && visible(o.get())) return o.get();
    // "NAME[N]": the N-th of the siblings of the first object named NAME.
    if (!SceneObject::SplitIndex(path, name, index)) return nullptr;
    for (const auto& o : objects_)
      if (o && o->inScene_ && o->Name() == name && visible(o.get())) {
        SceneObject* p = o->Parent();
        // For "Coin[2]" the first visible object named "Coin" only decides which group of siblings
        // is searched; the index is then resolved within that group.
        SceneObject* found = SceneObject::FindAmong(p ? p->transform.Children() : Roots(), path);
        return found && visible(found) ? found : nullptr;
      }
    return nullptr;
  }
  // "/HUD/Bar/Fill" splits into the root name "HUD" and the rest "Bar/Fill", which FindChild
  // resolves.
  std::string_view first = path.substr(0, slash);
  std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
  for (SceneObject* r : Roots()) {
    if (r->Name() != first) continue;
    // Roots may share a name, so one that lacks the rest of the path doesn't end the search.
    SceneObject* found = rest.empty() ? r : r->FindChild(rest);
    if (found && visible(found)) return found;
  }
  // An indexed first segment names one root.
  if (SceneObject* r = SceneObject::FindAmong(Roots(), first); r && r->Name() != first) {
    SceneObject* found = rest.empty() ? r : r->FindChild(rest);
    if (found && visible(found)) return found;
  }
  return nullptr;
}

// The oldest active object with the tag; inactive ones are not considered.
SceneObject* World::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_)
    if (o && o->inScene_ && o->ActiveInHierarchy() && o->CompareTag(tag)) return o.get();
  return nullptr;
}

std::vector<SceneObject*> World::FindAllWithTag(std::string_view tag) const {
  std::vector<SceneObject*> out;
  for (const auto& o : objects_)
    if (o && o->inScene_ && o->ActiveInHierarchy() && o->CompareTag(tag)) out.push_back(o.get());
  return out;
}

// ---------------------------------------------------------------------------------------------
// Spawning

SceneObject* World::Spawn(const Template& original, SceneObject* parent) {
  if (original.IsEmpty()) return nullptr;
  SceneObject* root = nullptr;
  if (auto prefab = original.GetPrefab()) {
    root = SceneLoader::InstantiatePrefab(*prefab, *this);
  } else if (SceneObject* live = original.GetObject().Get()) {
    // The copy is built detached, so none of its hooks run until AttachToScene, when it already
    // has its name and pose.
    root = ObjectCloner::Clone(*live, *this);
    if (!parent && live->Parent()) {
      // A copy without a parent keeps the original's place in the world.
      root->transform.localPosition_ = live->transform.Position();
      root->transform.localRotation_ = live->transform.Rotation();
      root->transform.localScale_ = live->transform.LossyScale();
      root->transform.Moved();
    }
  }
  if (!root) return nullptr;
  // The suffix adds up: a copy of "Coin" is "Coin(copy)", and a copy of that live object is
  // "Coin(copy)(copy)".
  root->SetName(root->Name() + "(copy)");
  AttachToScene(root, parent);
  return root;
}

SceneObject* World::Spawn(const Template& original, Vec3 position, Quat rotation, SceneObject* parent) {
  if (original.IsEmpty()) return nullptr;
  SceneObject* root = nullptr;
  if (auto prefab = original.GetPrefab()) root = SceneLoader::InstantiatePrefab(*prefab, *this);
  else if (SceneObject* live = original.GetObject().Get()) root = ObjectCloner::Clone(*live, *this);
  if (!root) return nullptr;
  root->SetName(root->Name() + "(copy)");
  // Pose first, then hooks, so OnCreate sees where the copy stands.
  root->transform.SetParentLink(parent);
  // The position and rotation are in world space, so the parent must be linked while they are set
  // for the local values to come out right. The link is then taken away, and AttachToScene makes
  // the full connection, including the parent's list of children.
  root->transform.SetPosition(position);
  root->transform.SetRotation(rotation);
  root->transform.SetParentLink(nullptr);
  AttachToScene(root, parent);
  return root;
}

// ---------------------------------------------------------------------------------------------
// Misc

uint32_t World::NewSystemKey() {
  // The counter is shared by the whole process, so a new World carries on from the last key.
  static uint32_t next = 0;
  return next++;
}

void World::AddSystem(std::unique_ptr<WorldSystem> system) {
  if (inFrame_) {
    // The phases loop over systems_; joining now would pull the list from under them.
    pendingSystems_.push_back(std::move(system));
    return;
  }
  int order = system->Order();
  // Goes in before the first system with a greater Order, so equal ones keep the order they joined
  // in: 10 added to 0, 10, 10, 20 lands just before 20.
  auto it = std::find_if(systems_.begin(), systems_.end(), [&](auto& s) { return s->Order() > order; });
  systems_.insert(it, std::move(system));
}

void World::ReportDataErrors(const std::vector<std::string>& errors) {
  for (const auto& e : errors) {
    Log::Error(e);
    dataErrors_.push_back(e);
  }
}

bool World::Call(Component& target, std::string_view operation, const OpArg& arg, OpArg* result) {
  const OpInfo* op = target.Type().FindOp(operation);
  if (!op) {
    Log::Error("{} has no operation \"{}\"", target.Type().name, operation);
    return false;
  }
  OpArg a = arg;
  // An integer is accepted where a float is wanted, so 3 becomes 3.0, but a float for an integer
  // operation is refused below. An operation without an argument ignores whatever was passed.
  if (op->arg == ArgKind::Float && a.kind == ArgKind::Int) a = OpArg::Float(float(a.i));
  else if (op->arg == ArgKind::None) a = {};
  if (op->arg != ArgKind::None && a.kind != op->arg) {
    Log::Error("{}.{} takes a {} argument, not {}", target.Type().name, operation, ArgKindName(op->arg),
               ArgKindName(a.kind));
    return false;
  }
  try {
    OpArg r = op->invoke(target, a);
    if (result) *result = std::move(r);
  } catch (...) {
    // An error thrown by the operation is logged and the call still returns true, with result left
    // as it was; false means that the operation was not found or the argument didn't fit.
    LogUnhandled(HookName(target, "") + op->name);
  }
  return true;
}

void World::NotifySuspend(bool suspended) {
  for (SceneObject* o : ObjectsInOrder())
    for (auto& c : o->components_)
      if (c->live_) {
        Component* comp = c.get();
        Guarded(*comp, "OnSuspend", [comp, suspended] { comp->OnSuspend(suspended); });
      }
}

void World::Suspend(std::string_view reason, bool on) {
  if (on) {
    // Reasons pile up, duplicates included, and each release removes one. With "menu" and "ad"
    // both on, releasing "menu" leaves the World suspended; components hear only of the first
    // reason arriving and the last one leaving.
    suspendReasons_.emplace_back(reason);
    if (suspendReasons_.size() == 1) NotifySuspend(true);
    return;
  }
  auto it = std::find(suspendReasons_.begin(), suspendReasons_.end(), reason);
  // Releasing a reason that isn't held does nothing, so no resume is announced for it.
  if (it == suspendReasons_.end()) return;
  suspendReasons_.erase(it);
  if (suspendReasons_.empty()) NotifySuspend(false);
}

// Gives names such as "LevelManager.Update" for the log. Call passes an empty hook and appends the
// operation's name after the dot.
std::string World::HookName(const Component& c, const char* hook) {
  return (c.type_ ? c.type_->name : std::string("component")) + "." + hook;
}

bool World::SuspendedFor(std::string_view reason) const {
  return std::find(suspendReasons_.begin(), suspendReasons_.end(), reason) != suspendReasons_.end();
}

void World::NotifyQuit() {
  for (SceneObject* o : ObjectsInOrder())
    for (auto& c : o->components_)
      if (c->live_) c->OnQuit();
}

}  // namespace rr
