/*
 * Runs a truck as a Bullet raycast vehicle, as a listener of the PhysicsWorld. Before a physics
 * step it builds the vehicle if there is none, reads the player's controls unless an AIDriver is
 * in charge, and turns the inputs into force, brake and steering per wheel. After the step it
 * copies Bullet's wheel state back to the Wheel components and moves the engine's RPM. Teardown
 * drops the vehicle when its body or one of its wheels goes, and a later step builds it again.
 * `built_` has the order of Bullet's wheels, so one index serves both.
 */
#include "platform/vehicle/VehicleController.hpp"

#include "platform/engine/core/InputState.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/physics/BulletMath.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/AIDriver.hpp"
#include "platform/vehicle/TouchDriveButtons.hpp"
#include "platform/vehicle/VehicleRaycaster.hpp"
#include "platform/vehicle/Wheel.hpp"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <algorithm>
#include <cmath>

namespace rr {

namespace {
constexpr float kMsToKmh = 3.6f;
constexpr float kRadPerSecToRpm = 60.0f / (2.0f * kPi);
constexpr float kHandbrakeGrip = 0.6f;  // share of grip the handbrake wheels keep while it is pulled
constexpr float kRevRate = 4000;        // RPM per second the engine speed changes at most

// NaN and infinity become 0 rather than a limit, so a broken input counts as a released control.
float Sanitize(float v, float lo, float hi) { return std::isfinite(v) ? std::clamp(v, lo, hi) : 0.0f; }
}  // namespace

void ReflectEnum(EnumBuilder<SteeringMode>& e) {
  e.Value("Simple", SteeringMode::Simple).Value("SpeedSensitive", SteeringMode::SpeedSensitive);
}

// Defined where btRaycastVehicle and VehicleRaycaster are complete types, which is needed to
// delete them.
VehicleController::VehicleController() = default;
VehicleController::~VehicleController() = default;

// Falls back to the object's own body, so speeds can be read before a vehicle is built.
RigidBody* VehicleController::Body() const {
  if (RigidBody* b = body_.Get()) return b;
  return Owner().GetComponent<RigidBody>();
}

float VehicleController::ForwardSpeed() const {
  RigidBody* b = Body();
  if (!b) return 0;
  // Signed: 10 m/s along the nose gives 36, rolling backwards gives a negative value, and sliding
  // sideways gives 0.
  return Dot(b->Velocity(), GetTransform().Forward()) * kMsToKmh;
}

bool VehicleController::AnyWheelGrounded() const {
  for (const auto& w : built_)
    if (w && w->grounded) return true;
  return false;
}

void VehicleController::OnCreate() {
  // Game code reads the wheel list from the start (stuck detection takes it in its OnStart).
  if (wheels.empty())
    for (Wheel* w : Owner().GetComponentsInChildren<Wheel>(true)) wheels.emplace_back(w);
  physics_ = &PhysicsWorld::Of(Owner().GetWorld());
  physics_->AddListener(this);
}

void VehicleController::OnDestroy() {
  // Comes before physics_ is cleared, as Teardown needs it to take the vehicle out of the Bullet
  // world.
  Teardown();
  if (physics_) physics_->RemoveListener(this);
  physics_ = nullptr;
}

void VehicleController::BodyLeaving(RigidBody& body) {
  // The Bullet vehicle points at its chassis, so it has to go before that body does.
  if (&body == body_.Get()) Teardown();
}

void VehicleController::Teardown() {
  // Removed from the world first, or Bullet would step a deleted action; the vehicle then goes
  // before the raycaster it points to.
  if (vehicle_ && physics_) physics_->Bullet().removeAction(vehicle_.get());
  vehicle_.reset();
  raycaster_.reset();
  for (auto& w : built_)
    if (Wheel* wheel = w.Get()) {
      wheel->vehicle_ = nullptr;
      wheel->grounded = false;
      wheel->rpm = wheel->motorTorque = wheel->brakeTorque = 0;
    }
  built_.clear();
  body_.Reset();
}

bool VehicleController::WheelsStillValid() const {
  for (const auto& w : built_)
    if (!w || !w->IsActiveAndEnabled()) return false;
  return true;
}

// Tried again before each step until the body exists in Bullet and at least one wheel is enabled;
// an early return leaves nothing half built.
void VehicleController::TryBuild() {
  RigidBody* body = Owner().GetComponent<RigidBody>();
  if (!body || !body->BulletBody()) return;
  std::vector<Wheel*> list;
  // Wheels enabled at this moment are taken; one enabled later joins at the next build.
  if (!wheels.empty()) {
    for (const auto& w : wheels)
      if (Wheel* wheel = w.Get(); wheel && wheel->IsActiveAndEnabled()) list.push_back(wheel);
  } else {
    list = Owner().GetComponentsInChildren<Wheel>();
    std::erase_if(list, [](Wheel* w) { return !w->IsActiveAndEnabled(); });
  }
  if (list.empty()) return;

  btRigidBody* chassis = body->BulletBody();
  body->KeepAwake(true);
  // Bullet would put a standing truck to sleep, and engine force does not wake a sleeping body.
  chassis->forceActivationState(DISABLE_DEACTIVATION);
  raycaster_ = std::make_unique<VehicleRaycaster>(physics_->Bullet(), chassis);
  btRaycastVehicle::btVehicleTuning tuning;
  vehicle_ = std::make_unique<btRaycastVehicle>(tuning, chassis, raycaster_.get());
  vehicle_->setCoordinateSystem(0, 1, 2);  // X right, Y up, Z forward
  // addWheel takes chassis-space points, while the wheels' positions are in world space.
  const btTransform toChassis = chassis->getWorldTransform().inverse();
  const Vec3 up = GetTransform().Up();
  const Quat bodyRotation = GetTransform().Rotation();
  for (Wheel* w : list) {
    // The spring is mounted suspensionLength above the wheel's resting centre.
    Vec3 mount = w->GetTransform().Position() + up * w->suspensionLength;
    // The spring points down and the axle along -X. The reference is good only until the next
    // addWheel, which may move Bullet's wheel array.
    btWheelInfo& info = vehicle_->addWheel(toChassis * ToBt(mount), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                                           w->suspensionLength, w->radius, tuning, w->steers);
    info.m_suspensionStiffness = w->springStiffness;
    info.m_wheelsDampingCompression = w->compressionDamping;
    info.m_wheelsDampingRelaxation = w->reboundDamping;
    info.m_frictionSlip = w->grip;
    info.m_rollInfluence = w->rollInfluence;
    // Bullet wants the travel in centimetres: 0.2 m becomes 20.
    info.m_maxSuspensionTravelCm = w->suspensionTravel * 100;
    info.m_maxSuspensionForce = 1e9f;
    w->vehicle_ = this;
    w->spin_ = 0;
    // The model's turn relative to the body is kept, so that AfterPhysicsStep can put steering and
    // spin on top of it without losing how the model was placed.
    if (SceneObject* v = w->visual.Get()) w->visualBase_ = bodyRotation.Inverse() * v->transform.Rotation();
    built_.emplace_back(w);
  }
  vehicle_->resetSuspension();
  physics_->Bullet().addAction(vehicle_.get());
  body_ = body;
}

float VehicleController::CurrentMaxSteer() const {
  if (steeringMode == SteeringMode::Simple || !(topSpeed > 0)) return maxSteerAngle;
  float share = std::clamp(std::fabs(ForwardSpeed()) / topSpeed, 0.0f, 1.0f);
  // With maxSteerAngle 30, highSpeedSteerShare 0.4 and half the top speed, the share is 0.7 and
  // the limit 21 degrees.
  return maxSteerAngle * Lerp(1.0f, std::clamp(highSpeedSteerShare, 0.0f, 1.0f), share);
}

// Overwrites throttle, brake, steer and handbrake on each call, so values that game code sets do
// not last while the player drives.
void VehicleController::ReadPlayerControls() {
  TouchDriveButtons* touch = TouchDriveButtons::Current();
  const bool brake = Input::Held("brake") || (touch && touch->brakePressed);
  // The automatic throttle gives way to the brake, or braking would always count as both pedals.
  const bool gas = Input::Held("throttle") || (touch && touch->gasPressed) || (autoThrottle && !brake);
  const bool left = Input::Held("steer_left") || (touch && touch->leftPressed);
  const bool right = Input::Held("steer_right") || (touch && touch->rightPressed);
  const bool hand = Input::Held("handbrake") || (touch && touch->handbrakePressed);
  const float fwd = ForwardSpeed();
  steerInput = (right ? 1.0f : 0.0f) - (left ? 1.0f : 0.0f);
  // The assist steers only while neither direction is held; holding both gives 0 and no assist.
  if (steeringAssist && !left && !right) steerInput = AssistSteer();
  handbrakeInput = hand ? 1.0f : 0.0f;
  throttleInput = brakeInput = 0;
  // With both pedals down, the wheels that brake lose their drive in BeforePhysicsStep, while
  // driven wheels without brakes keep pulling.
  if (gas && brake) {
    throttleInput = brakeInput = 1;
  } else if (gas) {
    if (fwd < -1) brakeInput = 1;  // rolling back: stop first
    else throttleInput = 1, driveDirection = 1;
  } else if (brake) {
    // The brake doubles as reverse: above 1 km/h forwards it brakes, below that it drives
    // backwards if canReverse allows.
    if (fwd > 1 || !canReverse) brakeInput = 1;
    else throttleInput = 1, driveDirection = -1;
  }
}

float VehicleController::SteerTowards(Vec3 goal) const {
  const Transform& t = GetTransform();
  Vec3 local = t.InverseTransformDirection(goal - t.Position());
  local.y = 0;
  if (Length(local) <= 1e-3f) return 0;
  const float angle = std::atan2(local.x, local.z) * kRad2Deg;
  // A share of full lock, not an angle: with maxSteerAngle 30, a goal 15 degrees to the right
  // gives 0.5, and anything past 30 gives 1.
  return std::clamp(angle / std::max(1.0f, maxSteerAngle), -1.0f, 1.0f);
}

float VehicleController::AssistSteer() {
  if (assistRoute.empty()) return 0;
  const Transform& t = GetTransform();
  const Vec3 here = t.Position();
  auto flat = [&](Vec3 p) { return Length(Vec3{p.x - here.x, 0, p.z - here.z}); };
  const int last = int(assistRoute.size()) - 1;
  assistIndex = std::clamp(assistIndex, 0, last);
  while (assistIndex < last) {
    const Vec3 point = assistRoute[size_t(assistIndex)];
    const bool behind = t.InverseTransformDirection(point - here).z < 0;
    // A point is passed once within assistReach, or when it lies behind and the next is nearer, so
    // a truck that missed a point does not turn back for it. The index moves forwards only and
    // stops at the last point.
    if (flat(point) >= assistReach && !(behind && flat(assistRoute[size_t(assistIndex) + 1]) < flat(point))) break;
    ++assistIndex;
  }
  return SteerTowards(assistRoute[size_t(assistIndex)]);
}

void VehicleController::BeforePhysicsStep(float dt) {
  if (!Owner().ActiveInHierarchy()) return;
  // Catches wheels switched off and a body that was replaced or remade in Bullet, so the vehicle
  // never runs on stale parts.
  if (vehicle_ && (!WheelsStillValid() || !body_ || body_->BulletBody() != vehicle_->getRigidBody())) Teardown();
  if (!vehicle_) TryBuild();
  if (!vehicle_) return;

  // A disabled controller on an active object keeps its vehicle, so the springs still carry the
  // truck; it takes no inputs, holds its steering and coasts.
  const bool driving = IsActiveAndEnabled();
  if (driving && playerControlled && !(driver_ && driver_->IsActiveAndEnabled())) ReadPlayerControls();
  const float throttle = Sanitize(throttleInput, 0, 1);
  const float brakeIn = Sanitize(brakeInput, -1, 1);
  const float steerIn = Sanitize(steerInput, -1, 1);
  const float hand = driving ? Sanitize(handbrakeInput, 0, 1) : 0.0f;

  // The wheels turn at a limited rate: at steerSpeed 90 a step of 0.02 s moves them 1.8 degrees at
  // most.
  if (driving) steer_ = MoveTowards(steer_, steerIn * CurrentMaxSteer(), std::max(0.0f, steerSpeed) * dt);

  float demand = 0;
  if (driving && engineRunning) {
    const float dir = driveDirection < 0 ? -1.0f : 1.0f;
    if (dir > 0 || canReverse) demand = throttle * dir;
    // A negative brake input adds reverse drive: throttle 0 with brakeInput -0.5 gives a demand of
    // -0.5.
    if (brakeIn < 0 && canReverse) demand += brakeIn;  // the reverse pedal
    demand = std::clamp(demand, -1.0f, 1.0f);
  }
  const float brake = driving ? std::max(brakeIn, 0.0f) : 0.0f;
  // Drive fades out towards the top speed in the driven direction.
  const float limit = demand >= 0 ? topSpeed : reverseSpeed;
  const float along = demand >= 0 ? ForwardSpeed() : -ForwardSpeed();
  float share = 1;
  // At half the limit 1 - 0.25 = 0.75 of the torque is left, at the limit none. Rolling against
  // the demanded direction leaves it whole.
  if (along > 0) share = limit > 0 ? std::clamp(1 - (along / limit) * (along / limit), 0.0f, 1.0f) : 0.0f;
  const float total = maxEngineTorque * driveRatio * demand * share;
  // Entries of `built_` are used unchecked from here on, as the check or the build above has just
  // shown them to be alive.
  int drivenCount = 0;
  for (const auto& w : built_)
    if (w->driven) ++drivenCount;

  // Bullet applies the brake once per substep: a step of 0.02 s in two substeps gives 0.01 s.
  const float h = physics_->Substeps() > 0 ? dt / float(physics_->Substeps()) : dt;
  for (int i = 0; i < static_cast<int>(built_.size()); ++i) {
    Wheel& w = *built_[static_cast<size_t>(i)];
    const float r = std::max(w.radius, 0.05f);
    float motor = w.driven && drivenCount > 0 ? total / float(drivenCount) : 0.0f;
    float brakeTorque = 0;
    if (brake > 0 && w.brakes) brakeTorque = brake * maxBrakeTorque;
    if (hand > 0 && w.handbrake) brakeTorque = std::max(brakeTorque, hand * handbrakeTorque);
    // Coasting drag applies only with no drive demanded and no brake on this wheel.
    if (demand == 0 && brakeTorque == 0) brakeTorque = coastBrakeTorque;
    if (brakeTorque > 0) motor = 0;  // the raycast vehicle ignores brakes on a wheel that is driven
    if (!std::isfinite(motor)) motor = 0;
    if (!std::isfinite(brakeTorque) || brakeTorque < 0) brakeTorque = 0;
    // Torque over radius is the force at the tread: 400 Nm on a 0.5 m wheel gives 800 N.
    vehicle_->applyEngineForce(motor / r, i);
    // The vehicle takes a brake as the most impulse it may apply in one substep.
    vehicle_->setBrake(brakeTorque / r * h, i);
    vehicle_->setSteeringValue(w.steers ? steer_ * kDeg2Rad : 0.0f, i);
    // Set again on each step, so full grip returns when the handbrake is let go and a changed
    // `grip` takes effect without a rebuild.
    vehicle_->getWheelInfo(i).m_frictionSlip = w.grip * (hand > 0 && w.handbrake ? kHandbrakeGrip : 1.0f);
    w.motorTorque = motor;
    w.brakeTorque = brakeTorque;
    w.steerAngle = w.steers ? steer_ : 0.0f;
  }
}

void VehicleController::AfterPhysicsStep(float dt) {
  RigidBody* body = Body();
  // The length of the whole velocity, so sliding and falling count and it is never negative,
  // unlike ForwardSpeed.
  if (body && body->InSimulation()) speed = Length(body->Velocity()) * kMsToKmh;
  if (!vehicle_) {
    // Without a vehicle the engine still settles at idle or runs down, by 80 RPM at most in a step
    // of 0.02 s.
    engineRPM = MoveTowards(engineRPM, engineRunning ? idleRPM : 0.0f, kRevRate * dt);
    return;
  }
  const float h = dt / float(std::max(1, physics_->Substeps()));
  const Quat chassis = FromBt(vehicle_->getRigidBody()->getWorldTransform().getRotation());
  bool drivenGrounded = false;
  for (int i = 0; i < static_cast<int>(built_.size()); ++i) {
    Wheel& w = *built_[static_cast<size_t>(i)];
    const btWheelInfo& info = vehicle_->getWheelInfo(i);
    // Has to be read before the refresh below, or the wheel would look airborne.
    w.grounded = info.m_raycastInfo.m_isInContact;
    // Bullet's pose is from the start of the last substep; this refresh also clears the contact
    // flag, which the next substep's probe sets again.
    vehicle_->updateWheelTransform(i, false);
    // The turn within the last substep over its length: 0.2 rad in 0.01 s is 20 rad/s, about 191
    // RPM.
    w.rpm = h > 0 ? info.m_deltaRotation / h * kRadPerSecToRpm : 0.0f;
    if (w.driven && w.grounded) drivenGrounded = true;
    w.spin_ = std::fmod(info.m_rotation * kRad2Deg, 360.0f);
    w.worldPosition_ = FromBt(info.m_worldTransform.getOrigin());
    // Spin about the axle comes first, then steering, then the chassis; in another order a steered
    // wheel would wobble.
    w.worldRotation_ = chassis * Quat::AxisAngle(Vec3::Up(), w.steerAngle) * Quat::AxisAngle(Vec3::Right(), w.spin_);
    // A wheel that is its own visual is not moved, since TryBuild takes the mounting point from
    // that object's position.
    if (SceneObject* v = w.visual.Get(); v && v != &w.Owner())
      v->transform.SetPositionAndRotation(w.worldPosition_, w.worldRotation_ * w.visualBase_);
  }
  float target = 0;
  if (engineRunning) {
    const float span = std::max(0.0f, maxRPM - idleRPM);
    const float roadShare = topSpeed > 0 ? std::clamp(std::fabs(ForwardSpeed()) / topSpeed, 0.0f, 1.0f) : 0.0f;
    // With idle 800, maximum 4800 and half the top speed the target is 2800 RPM.
    target = idleRPM + span * roadShare;
    // With no driven wheel on the ground nothing holds the engine back.
    if (!drivenGrounded && IsActiveAndEnabled())
      target = std::max(target, idleRPM + span * Sanitize(throttleInput, 0, 1));
  }
  engineRPM = MoveTowards(engineRPM, target, kRevRate * dt);
}

// The input ops store raw values, as BeforePhysicsStep limits them on use; SetDriveDirection alone
// normalises, with 0 counting as forwards.
void VehicleController::Reflect(TypeBuilder<VehicleController>& t) {
  t.Field("playerControlled", &VehicleController::playerControlled)
      .Field("maxEngineTorque", &VehicleController::maxEngineTorque)
      .Field("driveRatio", &VehicleController::driveRatio)
      .Field("topSpeed", &VehicleController::topSpeed)
      .Field("reverseSpeed", &VehicleController::reverseSpeed)
      .Field("maxBrakeTorque", &VehicleController::maxBrakeTorque)
      .Field("handbrakeTorque", &VehicleController::handbrakeTorque)
      .Field("coastBrakeTorque", &VehicleController::coastBrakeTorque)
      .Field("maxSteerAngle", &VehicleController::maxSteerAngle)
      .Field("steerSpeed", &VehicleController::steerSpeed)
      .Field("steeringMode", &VehicleController::steeringMode)
      .Field("highSpeedSteerShare", &VehicleController::highSpeedSteerShare)
      .Field("idleRPM", &VehicleController::idleRPM)
      .Field("maxRPM", &VehicleController::maxRPM)
      .Field("canReverse", &VehicleController::canReverse)
      .Field("driveDirection", &VehicleController::driveDirection)
      .Field("throttleInput", &VehicleController::throttleInput)
      .Field("brakeInput", &VehicleController::brakeInput)
      .Field("steerInput", &VehicleController::steerInput)
      .Field("handbrakeInput", &VehicleController::handbrakeInput)
      .Field("autoThrottle", &VehicleController::autoThrottle)
      .Field("steeringAssist", &VehicleController::steeringAssist)
      .Field("assistRoute", &VehicleController::assistRoute)
      .Field("assistIndex", &VehicleController::assistIndex)
      .Field("assistReach", &VehicleController::assistReach)
      .Field("speed", &VehicleController::speed)
      .Field("engineRPM", &VehicleController::engineRPM)
      .Field("engineRunning", &VehicleController::engineRunning)
      .Field("wheels", &VehicleController::wheels)
      .Op("StartEngine", &VehicleController::StartEngine)
      .Op("StopEngine", &VehicleController::StopEngine)
      .OpFn(
          "SetThrottle", +[](VehicleController& c, float v) { c.throttleInput = v; })
      .OpFn(
          "SetBrake", +[](VehicleController& c, float v) { c.brakeInput = v; })
      .OpFn(
          "SetSteer", +[](VehicleController& c, float v) { c.steerInput = v; })
      .OpFn(
          "SetHandbrake", +[](VehicleController& c, float v) { c.handbrakeInput = v; })
      .OpFn(
          "SetDriveDirection", +[](VehicleController& c, int v) { c.driveDirection = v < 0 ? -1 : 1; })
      .OpFn(
          "AllowReverse", +[](VehicleController& c, bool v) { c.canReverse = v; })
      .OpFn(
          "SetSimpleSteering", +[](VehicleController& c) { c.steeringMode = SteeringMode::Simple; })
      .Op("ForwardSpeed", &VehicleController::ForwardSpeed);
}

}  // namespace rr
