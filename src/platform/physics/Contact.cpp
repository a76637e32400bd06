/*
 * Works out a contact's relative velocity, taking velocities from before the step for an enter.
 */
#include "platform/physics/Contact.hpp"

#include "platform/physics/RigidBody.hpp"

namespace rr {

namespace {
Vec3 VelocityOf(const RigidBody* b, bool beforeStep) {
  // Static scenery counts as standing still.
  if (!b || !b->InSimulation()) return {};
  return beforeStep ? b->VelocityBeforeStep() : b->Velocity();
}
}  // namespace

Vec3 Contact::RelativeVelocity() const { return VelocityOf(ownBody, atImpact) - VelocityOf(body, atImpact); }

}  // namespace rr
