// Helpers for physics tests: scenery and boxes built in code, and a component that writes every
// zone and contact callback it gets into a journal as "<object>.<hook>:<other object>".
#pragma once

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/RigidBody.hpp"
#include "support/TestWorld.hpp"

#include <string>
#include <vector>

namespace rr::test {

class ContactProbe : public Component {
 public:
  std::vector<std::string> journal;
  std::vector<Contact> contacts;  // every contact callback's argument, in order
  std::vector<Vec3> relative;     // and its relative velocity, read during the call
  std::vector<std::string> tags;  // the other side's tag, per callback

  void Note(const char* hook, const SceneObject& other) {
    journal.push_back(Owner().Name() + "." + hook + ":" + other.Name());
    tags.push_back(other.Tag());
  }
  void OnZoneEnter(Collider& c) override { Note("zoneEnter", c.Owner()); }
  void OnZoneStay(Collider& c) override { Note("zoneStay", c.Owner()); }
  void OnZoneExit(Collider& c) override { Note("zoneExit", c.Owner()); }
  void Keep(const Contact& c) {
    contacts.push_back(c);
    relative.push_back(c.RelativeVelocity());
  }
  void OnContactEnter(const Contact& c) override { Note("enter", *c.object), Keep(c); }
  void OnContactStay(const Contact& c) override { Note("stay", *c.object), Keep(c); }
  void OnContactExit(const Contact& c) override { Note("exit", *c.object), Keep(c); }
  int Count(const std::string& entry) const {
    int n = 0;
    for (const auto& j : journal) n += j == entry;
    return n;
  }
  static void Reflect(TypeBuilder<ContactProbe>&) {}
};

inline void RegisterPhysicsProbes() { TypeRegistry::Instance().Add<ContactProbe>("ContactProbe"); }

// A static box collider.
inline SceneObject* MakeStaticBox(TestWorld& t, const std::string& name, Vec3 position, Vec3 size) {
  SceneObject* o = t.Create(name);
  o->transform.SetPosition(position);
  o->AddComponent<Collider>()->size = size;
  return o;
}

// A wide floor whose top is at y = 0.
inline SceneObject* MakeGround(TestWorld& t) { return MakeStaticBox(t, "Ground", {0, -0.5f, 0}, {200, 1, 200}); }

// A dynamic box with its collider on the same object.
inline RigidBody* MakeBox(TestWorld& t, const std::string& name, Vec3 position, Vec3 size = {1, 1, 1}, float mass = 1) {
  SceneObject* o = t.Create(name);
  o->transform.SetPosition(position);
  o->AddComponent<Collider>()->size = size;
  RigidBody* b = o->AddComponent<RigidBody>();
  b->mass = mass;
  return b;
}

}  // namespace rr::test
