#include "platform/physics/RegisterPhysicsTypes.hpp"

#include "platform/physics/Collider.hpp"
#include "platform/physics/RigidBody.hpp"

namespace rr {

void RegisterPhysicsTypes() {
  auto& r = TypeRegistry::Instance();
  r.Add<RigidBody>("RigidBody");
  r.Add<Collider>("Collider");
  // Scene shorthand: "body": { fields } and "collider": { fields } on an object.
  r.AddObjectKey("body", "RigidBody");
  r.AddObjectKey("collider", "Collider");
}

}  // namespace rr
