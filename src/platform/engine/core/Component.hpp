// The base of every behaviour attached to a scene object.
//
// Hook order, as the World calls them:
//   OnCreate, then OnEnable, when the object is (or first becomes) active in the hierarchy,
//   parents before children; OnStart before the component's first Update and first
//   FixedUpdate; Update / FixedUpdate / LateUpdate only while enabled and active;
//   OnDisable when the component or its object is switched off or destroyed; OnDestroy last.
// Ticking is opt-in: a type that does not override Update (or FixedUpdate, LateUpdate) is
// never called for it; the registry checks this when the type is registered.
#pragma once

#include "platform/engine/core/Ref.hpp"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace rr {

class SceneObject;
class Transform;
class ComponentType;
class Collider;
struct Contact;
class Routine;

// Identifies a running routine; null when none. A finished or stopped routine's id stays
// non-null but IsRoutineRunning() turns false.
struct RoutineId {
  uint64_t value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const RoutineId&) const = default;
};

namespace detail {
// A small number per C++ type asked for by a cast (see Component::As), given on first use.
uint32_t NewCastKey();
template <class T>
uint32_t CastKey() {
  static const uint32_t key = NewCastKey();
  return key;
}
}  // namespace detail

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  SceneObject& Owner() const { return *owner_; }
  Transform& GetTransform() const;
  const ComponentType& Type() const { return *type_; }

  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Enabled, and its object active in the hierarchy.
  bool IsActiveAndEnabled() const;

  // This component as a T, or null: dynamic_cast's answer, worked out once per component type
  // and T (every component of a registered type has that same C++ type), so the searches by
  // type that run every frame cost a table look-up instead of a walk of the class hierarchy.
  template <class T>
  T* As() {
    const std::ptrdiff_t offset = CastOffset(detail::CastKey<T>(), &Probe<T>);
    return offset == kNotA ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(this) + offset);
  }

  // --- Hooks ---
  // When the component is created (first time its object is active in the hierarchy).
  virtual void OnCreate() {}
  // Each time the component becomes enabled and active.
  virtual void OnEnable() {}
  // Once, before the component's first Update and first FixedUpdate.
  virtual void OnStart() {}
  // Once per frame while enabled and active.
  virtual void Update() {}
  // Once per physics step (0.02 s of scaled time) while enabled and active.
  virtual void FixedUpdate() {}
  // Once per frame after every Update, routine and scheduled call.
  virtual void LateUpdate() {}
  // Each time the component stops being enabled and active (also before OnDestroy).
  virtual void OnDisable() {}
  // When the component or its object is destroyed (only if OnCreate ran).
  virtual void OnDestroy() {}
  // A trigger zone of this object (or of a body it belongs to) met another collider.
  virtual void OnZoneEnter(Collider&) {}
  virtual void OnZoneStay(Collider&) {}
  virtual void OnZoneExit(Collider&) {}
  // A solid collider of this object (or of its body) touched another one.
  virtual void OnContactEnter(const Contact&) {}
  virtual void OnContactStay(const Contact&) {}
  virtual void OnContactExit(const Contact&) {}
  // The application goes to the background (true) or comes back (false).
  virtual void OnSuspend(bool) {}
  // The application is about to quit.
  virtual void OnQuit() {}

  // --- Routines (owned by this component; stopped when its object is deactivated or destroyed) ---
  // Runs the routine's body at once up to its first wait, only while the object is active in
  // the hierarchy: on an inactive object or one not yet in the scene it logs a warning and
  // never starts (not at activation either); the id is null then, as while being destroyed.
  RoutineId StartRoutine(Routine routine);
  void StopRoutine(RoutineId id);
  void StopAllRoutines();
  bool IsRoutineRunning(RoutineId id) const;

  // --- Scheduled calls of this component's own public operations, on scaled time ---
  // Several calls of one name may be pending; each runs once. They are cancelled by
  // CancelScheduled and when the component is destroyed, not when it is disabled.
  void Schedule(std::string_view operation, float seconds);
  void CancelScheduled(std::string_view operation);
  void CancelAllScheduled();
  bool IsScheduled(std::string_view operation) const;

 private:
  friend class World;
  friend class SceneObject;
  friend class RoutineScheduler;
  static constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
  template <class T>
  static void* Probe(Component& c) {
    return dynamic_cast<T*>(&c);
  }
  std::ptrdiff_t CastOffset(uint32_t key, void* (*probe)(Component&));

  static constexpr uint32_t kNoRoutine = UINT32_MAX;
  // Kept small and in this order (the flags fill the base's tail padding): the frame loop reads
  // the flags and calls through the vtable, so the fewer cache lines a component spans the
  // cheaper its update.
  bool enabled_ = true;
  bool created_ = false;  // OnCreate ran
  bool live_ = false;     // OnEnable ran without a matching OnDisable
  bool started_ = false;  // OnStart ran
  bool startQueued_ = false;
  bool destroying_ = false;
  uint32_t firstRoutine_ = kNoRoutine;   // the newest routine it owns (the scheduler links the rest)
  int32_t tickSlots_[3] = {-1, -1, -1};  // positions in the World's update, fixed and late lists
  SceneObject* owner_ = nullptr;
  const ComponentType* type_ = nullptr;
};

}  // namespace rr
