// Turns Bullet's contact manifolds into enter / stay / exit calls on components.
//
// During a step it collects every pair of colliders that touch at the end of the step or start
// touching in any substep (so a hit that starts and ends inside one step is still seen). After
// the step the pairs become records per receiving object: each collider's object and, for a
// collider on a child, its body's object, hears about the other collider's object once,
// whatever number of colliders or contact points join the two. Records are compared with the previous step's (both sorted by
// the objects' creation order) and delivered in that order. Everything a callback may destroy
// is held by handle and looked up again before each call.
//
// A pair is only kept while some object it would be reported to has a component of a type
// with contact hooks (zone hooks for a zone): a pile of thrown boards costs no records. Such a
// component added while two things already touch hears an enter at the next step, then stays
// and the exit, as if the touch had begun then.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Ref.hpp"

#include <cstdint>
#include <vector>

class btCollisionDispatcher;
class btDispatcher;
class btPersistentManifold;
struct btBroadphasePair;
struct btDispatcherInfo;

namespace rr {

class Collider;
class SceneObject;

class ContactTracker {
 public:
  // A point counts as touching up to this far apart.
  static constexpr float kTouchDistance = 0.01f;

  // `leaves` counts physics components leaving the simulation: while it stands still during a
  // delivery, nothing a record points at can have been freed.
  explicit ContactTracker(const uint64_t& leaves) : leaves_(leaves) {}
  ~ContactTracker();
  ContactTracker(const ContactTracker&) = delete;
  ContactTracker& operator=(const ContactTracker&) = delete;

  // Collects the pairs that start touching in any substep of the coming step (from Bullet's
  // contact-started notice), then those touching at its end (Collect).
  void BeginStep();
  // Whether the coming substep is the step's last.
  void SetFinalSubstep(bool final) { finalSubstep_ = final; }
  // The world's narrow phase goes through here: a zone against a box is only tested for overlap.
  static void NearCallback(btBroadphasePair& pair, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);
  void Collect(btDispatcher& dispatcher);
  void EndSubsteps();
  // Diffs against the previous step and calls the components.
  void Deliver();
  // Bindings of colliders changed: the next Deliver rebuilds its records.
  void Invalidate() { valid_ = false; }
  void Clear();

  size_t TouchCount() const { return lastTouches_.size(); }
  size_t RecordCount() const { return records_.size(); }

 private:
  struct Touch {
    uint64_t a, b;  // collider serials, a < b
    Collider* ca;
    Collider* cb;
    Vec3 point;
    Vec3 normal;   // towards a
    uint32_t raw;  // its place in the step's list as collected
    bool operator<(const Touch& o) const { return a != o.a ? a < o.a : b < o.b; }
  };
  struct Record {
    uint64_t recipientKey, otherKey;
    bool zone;
    uint32_t touch;  // its touch's place in the collected list of the step it was built in
    bool flip;       // the recipient is on the touch's b side
    bool bodySide;   // the recipient is the body's object, not the collider's
    Ref<SceneObject> recipient, other;
    Ref<Collider> own, otherCollider;
    Vec3 point, normal;
    bool SameKey(const Record& o) const {
      return recipientKey == o.recipientKey && otherKey == o.otherKey && zone == o.zone;
    }
    bool operator<(const Record& o) const {
      if (recipientKey != o.recipientKey) return recipientKey < o.recipientKey;
      if (otherKey != o.otherKey) return otherKey < o.otherKey;
      return zone < o.zone;
    }
  };
  enum class Phase { Enter, Stay, Exit };
  static bool AtRest(const Touch& t);
  // Whether any object the pair would be reported to has a component that listens.
  static bool Heard(const Collider& a, const Collider& b);

  void BuildRecords();
  void Add(const btPersistentManifold& manifold, int point);
  void AddPair(Collider* c0, Collider* c1, const btPersistentManifold& manifold, int point);
  void AddTouch(Collider* c0, Collider* c1, Vec3 point, Vec3 normal);
  static void Started(btPersistentManifold* const& manifold);
  // `t` is the record's touch of this step (enter and stay), null for an exit.
  void Call(const Record& r, Phase phase, const Touch* t);

  const uint64_t& leaves_;
  uint64_t deliverEpoch_ = 0;
  bool listening_ = false;
  bool finalSubstep_ = true;
  struct PairKey {
    uint64_t a = 0, b = 0;
  } unheard_;                       // the last pair found with nobody listening
  std::vector<Touch> touches_;      // as collected this step
  std::vector<Touch> lastTouches_;  // as collected the step before
  std::vector<Touch> sorted_;
  std::vector<Record> records_;
  std::vector<Record> previous_;
  bool valid_ = false;
};

}  // namespace rr
