// The World runs one game: its objects, its clock and frame loop, routines, scheduled calls,
// scenes, assets, input, saved store and the engine systems (physics, tweens, rendering...).
// One World is current at a time; game code reaches it through World::Current() and the
// static facades (Clock, Random, Input, SavedProgress).
//
// One frame, in order:
//   input -> OnStart of components not yet started -> fixed steps (FixedUpdate, physics step
//   and contact callbacks, as often as the accumulated scaled time needs) -> Update ->
//   routines and tasks due -> scheduled calls -> LateUpdate -> tweens -> render (scene, then
//   UI) -> end-of-frame waits -> deferred destroys -> new bodies into physics -> scene switch.
//
// Structural changes never wait for a callback to end, with two exceptions: Destroy takes
// effect at the end of the frame (or after its delay), and new physics bodies join before the
// next step. Spawn, activation and parenting take effect at once.
#pragma once

#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/OpArg.hpp"
#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/scene/KeyValueStore.hpp"
#include "platform/engine/scene/Template.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/time/RoutineScheduler.hpp"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace rr {

class SceneManager;
class FileWriter;
class AssetCache;
class ScheduledCalls;
struct OpInfo;

// Engine services that hook into the frame loop. Each phase runs the systems in ascending
// Order(), then in the order they were added.
class WorldSystem {
 public:
  virtual ~WorldSystem() = default;
  virtual int Order() const { return 0; }
  // Input phase, before anything else in the frame.
  virtual void BeginFrame() {}
  // After the FixedUpdate pass of each physics step.
  virtual void PhysicsStep(float /*dt*/) {}
  // After LateUpdate (tweens, animations).
  virtual void AfterLateUpdate() {}
  // Draws the frame (scene, then UI).
  virtual void Render() {}
  // After deferred destroys (new bodies join the physics world here).
  virtual void EndFrame() {}
  // Before the old scene's objects are destroyed, and after the new scene's are created.
  virtual void BeforeSceneChange() {}
  virtual void AfterSceneChange() {}
};

struct WorldOptions {
  std::string dataDir;  // saved store, log file, analytics, screenshots; a temp dir when empty
  std::string storeFile = "prefs.db";
  std::string assetsDir;  // found automatically when empty
  uint64_t seed = 1;
  int64_t frameUs = 20000;  // the virtual clock's frame step
  // Headless runs finish asynchronous loads at fixed points so runs repeat exactly.
  bool deterministic = true;
  StoreOptions store;
};

// Logs the exception being handled as "Unhandled error in <where>: <what>"; call it in a catch.
void LogUnhandled(std::string_view where);

// Runs `fn`; an exception escaping it is logged with the component's type and `hook` and the
// frame goes on.
template <class F>
void Guarded(const Component& c, const char* hook, F&& fn);

class World {
 public:
  explicit World(WorldOptions options = {});
  ~World();
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  static World& Current();
  static World* CurrentOrNull();

  // --- Objects ---
  // An empty, active object, live at once (a root of the current scene when no parent).
  SceneObject* CreateObject(std::string name, SceneObject* parent = nullptr);
  // A copy of a prefab or of a live object, live at once: OnCreate/OnEnable have run when it
  // returns. Named "<name>(copy)". The pose is the template's own unless given.
  SceneObject* Spawn(const Template& original, SceneObject* parent = nullptr);
  SceneObject* Spawn(const Template& original, Vec3 position, Quat rotation, SceneObject* parent = nullptr);
  // Destroy at the end of this frame, or after `delaySeconds` of scaled time. Each pending
  // call is independent; the first one due removes the object.
  void Destroy(SceneObject* object, float delaySeconds = 0);
  void Destroy(Component* component, float delaySeconds = 0);

  // "Root/Child/Grandchild"; with a leading '/' the first name must be a root. Active objects
  // only unless asked.
  SceneObject* Find(std::string_view path, bool includeInactive = false) const;
  SceneObject* FindWithTag(std::string_view tag) const;
  std::vector<SceneObject*> FindAllWithTag(std::string_view tag) const;
  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const {
    for (SceneObject* o : ObjectsInOrder())
      if (includeInactive || o->ActiveInHierarchy())
        if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
    std::vector<T*> out;
    for (SceneObject* o : ObjectsInOrder())
      if (includeInactive || o->ActiveInHierarchy())
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    return out;
  }
  // Roots in scene order (objects kept across scenes included).
  const std::vector<SceneObject*>& Roots() const {
    if (rootsDirty_) PruneRoots();
    return roots_;
  }
  // Every live object, in creation order.
  std::vector<SceneObject*> ObjectsInOrder() const;
  size_t ObjectCount() const;

  // --- Frame loop ---
  // One frame of `realDeltaUs` real time (the virtual clock's step when negative).
  void Frame(int64_t realDeltaUs = -1);
  void Step(int frames);
  // Frames of the virtual step until `seconds` of real time have passed.
  void Advance(double seconds);
  bool InFrame() const { return inFrame_; }

  // --- Services ---
  ClockState& Clock() { return clock_; }
  const ClockState& Clock() const { return clock_; }
  RandomSource& Rng() { return rng_; }
  RoutineScheduler& Routines() { return *routines_; }
  ScheduledCalls& Scheduled() { return *scheduled_; }
  SceneManager& Scenes() { return *scenes_; }
  AssetCache& Assets() { return *assets_; }
  InputState& Input() { return input_; }
  KeyValueStore& Store() { return *store_; }
  // Whole files written off the frame thread (the ghosts); waited for at a scene change and exit.
  FileWriter& Files() { return *files_; }
  const WorldOptions& Options() const { return options_; }
  const std::string& DataDir() const { return dataDir_; }
  const std::string& AssetsDir() const { return assetsDir_; }

  // A system added during a frame joins the loop at the end of that frame.
  void AddSystem(std::unique_ptr<WorldSystem> system);
  // Systems are looked up every frame by type; a found one is remembered (systems stay until
  // the world goes), so only the first look-up of each type searches.
  template <class S>
  S* GetSystem() const {
    const uint32_t key = SystemKey<S>();
    if (key < foundSystems_.size() && foundSystems_[key]) return static_cast<S*>(foundSystems_[key]);
    auto search = [&]() -> S* {
      for (const auto& s : systems_)
        if (auto* t = dynamic_cast<S*>(s.get())) return t;
      for (const auto& s : pendingSystems_)
        if (auto* t = dynamic_cast<S*>(s.get())) return t;
      return nullptr;
    };
    S* found = search();
    if (found) {
      if (key >= foundSystems_.size()) foundSystems_.resize(key + 1, nullptr);
      foundSystems_[key] = found;
    }
    return found;
  }
  const std::vector<std::unique_ptr<WorldSystem>>& Systems() const { return systems_; }

  // Data errors found while loading (scenes, prefabs, data files, scripts), one line each as
  // "file: /json/pointer: what is wrong". Each is logged as an error; headless runs end on them.
  void ReportDataErrors(const std::vector<std::string>& errors);
  const std::vector<std::string>& DataErrors() const { return dataErrors_; }
  void ClearDataErrors() { dataErrors_.clear(); }

  // Calls a reflected operation on a component; logs and returns false when it does not exist.
  bool Call(Component& target, std::string_view operation, const OpArg& arg = {}, OpArg* result = nullptr);

  // Application suspend/resume and quit notifications to every live component.
  void NotifySuspend(bool suspended);
  // The suspended state, held for nesting reasons (an ad on screen, the window minimised, a
  // script's background step): OnSuspend(true) at the first, OnSuspend(false) after the last.
  // Its frames run only input, the systems' input phase (UI events, ad overlay) and rendering;
  // game time stops, real time goes on.
  void Suspend(std::string_view reason, bool on);
  bool Suspended() const { return !suspendReasons_.empty(); }
  bool SuspendedFor(std::string_view reason) const;
  void NotifyQuit();
  // "<Type>.<hook>", for error lines.
  static std::string HookName(const Component& c, const char* hook);
  void RequestQuit() { quitRequested_ = true; }
  bool QuitRequested() const { return quitRequested_; }

  // --- Used by the loader and the scene manager ---
  // A new object that is not yet in the scene: no hooks run until AttachToScene.
  SceneObject* NewDetachedObject(std::string name);
  // Puts detached trees into the scene (under `parent` or as roots) and runs their hooks;
  // every tree is in place before the first hook runs.
  void AttachToScene(const std::vector<SceneObject*>& roots, SceneObject* parent);
  void AttachToScene(SceneObject* root, SceneObject* parent) { AttachToScene(std::vector<SceneObject*>{root}, parent); }
  // Destroys every root not kept across scenes, now, with all hooks.
  void UnloadSceneObjects();
  void DestroyImmediate(SceneObject* object);

  // --- Used by SceneObject and Component ---
  void OnComponentAttached(Component& c);
  void SetObjectActive(SceneObject& o, bool active);
  void SetComponentEnabled(Component& c, bool enabled);
  void Reparent(SceneObject& o, SceneObject* parent, bool keepWorldPose);

 private:
  void RunStarts();
  void JoinPendingSystems();
  void TickPass(int list);
  void Activate(SceneObject& o);  // hierarchy became active
  void FlagActive(SceneObject& o, std::vector<Handle>& nodes);
  void RunActivationHooks(const std::vector<Handle>& nodes);
  void Deactivate(SceneObject& o);  // hierarchy became inactive
  void EnableComponent(Component& c);
  void DisableComponent(Component& c);
  void RegisterTicks(Component& c);
  void UnregisterTicks(Component& c);
  void ProcessDestroys();
  void DestroyComponentNow(Component& c);
  void RemoveRoot(SceneObject* o);
  void PruneRoots() const;
  void CompactObjects();
  void CompactTickLists();

  WorldOptions options_;
  std::string dataDir_;
  std::string assetsDir_;
  std::string tempDataDir_;
  ClockState clock_;
  RandomSource rng_;
  InputState input_;
  std::unique_ptr<KeyValueStore> store_;
  std::unique_ptr<FileWriter> files_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::unique_ptr<ScheduledCalls> scheduled_;
  std::unique_ptr<AssetCache> assets_;
  std::unique_ptr<SceneManager> scenes_;
  std::vector<std::unique_ptr<WorldSystem>> systems_;
  std::vector<std::unique_ptr<WorldSystem>> pendingSystems_;
  mutable std::vector<void*> foundSystems_;  // by SystemKey: the system of that type, once found
  static uint32_t NewSystemKey();
  template <class S>
  static uint32_t SystemKey() {
    static const uint32_t key = NewSystemKey();
    return key;
  }

  std::vector<std::unique_ptr<SceneObject>> objects_;  // creation order; null once destroyed
  std::vector<uint64_t> objectOrders_;                 // order_ of each entry of objects_, kept when it is nulled
  size_t liveObjects_ = 0;
  // A destroyed root stays in roots_ until the next prune (its handle no longer resolves), so
  // destroying many roots costs one pass; whatever reads roots_ prunes first.
  mutable std::vector<SceneObject*> roots_;
  mutable std::vector<Handle> rootHandles_;
  mutable bool rootsDirty_ = false;
  uint64_t nextOrder_ = 0;
  std::vector<Component*> ticks_[3];  // update, fixed, late; null where removed
  bool ticksDirty_ = false;
  std::vector<Handle> pendingStarts_;
  struct DelayedDestroy {
    int64_t dueUs;
    uint64_t seq;
    Handle target;
    bool isComponent;
  };
  std::vector<DelayedDestroy> delayedDestroys_;
  std::vector<Handle> destroyQueue_;
  uint64_t destroySeq_ = 0;
  std::vector<std::string> dataErrors_;
  std::vector<std::string> suspendReasons_;
  bool inFrame_ = false;
  bool quitRequested_ = false;
  bool tearingDown_ = false;
};

template <class F>
void Guarded(const Component& c, const char* hook, F&& fn) {
  try {
    fn();
  } catch (...) {
    LogUnhandled(World::HookName(c, hook));
  }
}

}  // namespace rr
