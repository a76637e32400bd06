/*
 * Turns the truck's wheel contact, velocity and NOS flag into particle effects. OnStart finds the
 * controller, body and booster on the same object. Update compares this frame's state with the one
 * it kept and touches smoke and flames only on a change, while OnContactEnter works from the
 * contact alone. Without a controller or body, Update drives no effect, the flames included.
 */
#include "vehicle/TruckEffects.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/Contact.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "platform/vehicle/Wheel.hpp"
#include "vehicle/VehicleBoosterEffect.hpp"

#include <cmath>

void TruckEffects::OnStart() {
  vehicle_ = Owner().GetComponent<rr::VehicleController>();
  body_ = Owner().GetComponent<rr::RigidBody>();
  booster_ = Owner().GetComponent<VehicleBoosterEffect>();
  // Update sets the rate only when the slide state changes, and that state begins as false, so the
  // smoke must be silenced here.
  if (tyreSmoke) tyreSmoke->SetEmissionRate(0);
}

void TruckEffects::Update() {
  if (!vehicle_ || !body_) return;
  int down = 0, wheels = 0;
  for (const rr::Ref<rr::Wheel>& w : vehicle_->wheels) {
    if (!w) continue;
    ++wheels;
    if (w->grounded) ++down;
  }
  const rr::Vec3 v = body_->Velocity();
  const rr::Vec3 right = GetTransform().Right();
  // The dot product with the right axis is the part of the velocity across the truck. At 10 m/s,
  // 30 degrees off its heading, that is 5 m/s, over the default `slideSpeed` of 4.
  const float sideways = std::fabs(v.x * right.x + v.y * right.y + v.z * right.z);
  const float speed = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);

  const bool slide = down >= 2 && (sideways > slideSpeed || (vehicle_->handbrakeInput > 0.5f && speed > slideSpeed));
  if (tyreSmoke && slide != sliding_) {
    tyreSmoke->SetEmissionRate(slide ? smokeRate : 0);
    if (slide && !tyreSmoke->IsPlaying()) tyreSmoke->Play();
  }
  // Kept up to date even without a smoke system, because Sliding() reports it.
  sliding_ = slide;

  // The wheel count keeps a truck with no wheels listed from passing for one in flight.
  if (wheels > 0 && down == 0) {
    airborne_ += rr::Clock::Delta();
  } else {
    // Reads the air time before it is cleared below; the burst needs two wheels down in the very
    // frame that ends the flight.
    if (airborne_ >= airTime && down >= 2 && landingDust) landingDust->Emit(dustBurst);
    airborne_ = 0;
  }

  const bool nos = booster_ && booster_->isNOSActive;
  // Play and Stop go out once per change, not on every frame of the burn.
  if (nos != nosShown_) {
    for (const rr::Ref<rr::ParticleSystem>& f : nosFlames)
      if (f) nos ? f->Play() : f->Stop();
    nosShown_ = nos;
  }
}

void TruckEffects::OnContactEnter(const rr::Contact& c) {
  if (!sparks || !c.atImpact || !c.collider || c.collider->isZone) return;
  // The ground under the truck pushes up on it: a landing, not a hit.
  if (c.normal.y > 0.7f) return;
  const rr::Vec3 rv = c.RelativeVelocity();
  if (std::sqrt(rv.x * rv.x + rv.y * rv.y + rv.z * rv.z) < hitSpeed) return;
  // One particle system serves all hits, so it is moved to the contact point before it emits.
  sparks->GetTransform().SetPosition(c.point);
  sparks->Emit(sparkBurst);
}

void TruckEffects::Reflect(rr::TypeBuilder<TruckEffects>& t) {
  t.Field("tyreSmoke", &TruckEffects::tyreSmoke)
      .Field("landingDust", &TruckEffects::landingDust)
      .Field("sparks", &TruckEffects::sparks)
      .Field("nosFlames", &TruckEffects::nosFlames)
      .Field("slideSpeed", &TruckEffects::slideSpeed)
      .Field("smokeRate", &TruckEffects::smokeRate)
      .Field("airTime", &TruckEffects::airTime)
      .Field("dustBurst", &TruckEffects::dustBurst)
      .Field("hitSpeed", &TruckEffects::hitSpeed)
      .Field("sparkBurst", &TruckEffects::sparkBurst);
}
