// Drives a truck: a Bullet raycast vehicle on the RigidBody of this object, with the Wheels of
// its `wheels` list (every Wheel below it when the list is left empty; the list is filled in
// when the component is created, so game code can read it from the start).
//
// Inputs: throttle (0..1) drives in `driveDirection` (+1 forward, -1 reverse; reverse only when
// `canReverse`); brake (0..1) brakes every braked wheel, and a negative brake input is a reverse
// pedal that backs the truck up when reversing is allowed; steer (-1 left .. +1 right);
// handbrake (0..1) locks and loosens the handbrake wheels. A player-driven controller
// (`playerControlled`, and no enabled AIDriver on it) sets these each step from the control
// actions "throttle", "brake", "steer_left", "steer_right", "handbrake" and from the on-screen
// TouchDriveButtons: the brake control brakes while rolling forward and reverses once stopped.
// Anything else (an AIDriver, game code) writes the inputs directly.
//
// Assists for a player who cannot hold several keys: with `autoThrottle` the player's truck
// drives forward whenever the brake control is not held (braking and reversing work as
// before); with `steeringAssist` it steers towards the points of `assistRoute` in order while
// no steering control is held (a point counts as passed within `assistReach` metres, or once it
// lies behind the truck and the next one is nearer), and the player's steering always wins.
//
// The engine is one continuous ratio: at full throttle the driven wheels get maxEngineTorque x
// driveRatio, fading to nothing at topSpeed (reverseSpeed backwards); off the throttle a small
// coasting brake stands for rolling resistance. Engine RPM follows the road speed between
// idleRPM and maxRPM and revs freely with the throttle while no driven wheel touches ground.
// The steered wheels turn towards the steer input at steerSpeed; in SpeedSensitive mode their
// full lock narrows with speed, in Simple mode it does not.
//
// `speed` is the measured speed in km/h after each physics step; writing it changes nothing
// but what it reads until the next step. Disabling the component lets the truck roll freely
// (no drive, no brakes, steering held) while its suspension keeps working; a stopped engine
// gives no drive and idles at 0 RPM.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/physics/StepListener.hpp"

#include <memory>
#include <vector>

class btRaycastVehicle;

namespace rr {

class AIDriver;
class PhysicsWorld;
class RigidBody;
class VehicleRaycaster;
class Wheel;

enum class SteeringMode { Simple, SpeedSensitive };
void ReflectEnum(EnumBuilder<SteeringMode>& e);

class VehicleController : public Component, public StepListener {
 public:
  bool playerControlled = true;
  // --- Tuning ---
  float maxEngineTorque = 600;   // torque units at full throttle
  float driveRatio = 14;         // wheel torque per unit of engine torque
  float topSpeed = 110;          // km/h
  float reverseSpeed = 25;       // km/h
  float maxBrakeTorque = 4000;   // newton metres per braked wheel
  float handbrakeTorque = 9000;  // newton metres per handbrake wheel
  float coastBrakeTorque = 120;  // newton metres per wheel off the throttle
  float maxSteerAngle = 32;      // degrees
  float steerSpeed = 90;         // degrees per second
  SteeringMode steeringMode = SteeringMode::SpeedSensitive;
  float highSpeedSteerShare = 0.35f;  // SpeedSensitive: share of the lock left at topSpeed
  float idleRPM = 800;
  float maxRPM = 3600;
  bool canReverse = true;
  // --- Inputs ---
  int driveDirection = 1;
  float throttleInput = 0;
  float brakeInput = 0;
  float steerInput = 0;
  float handbrakeInput = 0;
  // --- Assists (player control only) ---
  bool autoThrottle = false;
  bool steeringAssist = false;
  std::vector<Vec3> assistRoute;
  int assistIndex = 0;
  float assistReach = 6;
  // --- State ---
  float speed = 0;  // km/h, measured after each step
  float engineRPM = 0;
  bool engineRunning = true;
  std::vector<Ref<Wheel>> wheels;

  VehicleController();
  ~VehicleController() override;

  void StartEngine() { engineRunning = true; }
  void StopEngine() { engineRunning = false; }
  // km/h along the truck's forward axis, negative when rolling backwards.
  float ForwardSpeed() const;
  // The steer input (-1..1) that points the truck at `goal` (full lock beyond maxSteerAngle).
  float SteerTowards(Vec3 goal) const;
  bool AnyWheelGrounded() const;
  RigidBody* Body() const;
  // True once the raycast vehicle is built (its body is in the simulation and it has wheels).
  bool IsBuilt() const { return vehicle_ != nullptr; }

  void OnCreate() override;
  void OnDestroy() override;

  static void Reflect(TypeBuilder<VehicleController>& t);

 private:
  friend class AIDriver;

  void BeforePhysicsStep(float dt) override;
  void AfterPhysicsStep(float dt) override;
  void BodyLeaving(RigidBody& body) override;

  void TryBuild();
  void Teardown();
  bool WheelsStillValid() const;
  void ReadPlayerControls();
  float AssistSteer();
  float CurrentMaxSteer() const;

  PhysicsWorld* physics_ = nullptr;
  Ref<RigidBody> body_;
  std::unique_ptr<VehicleRaycaster> raycaster_;
  std::unique_ptr<btRaycastVehicle> vehicle_;
  std::vector<Ref<Wheel>> built_;
  AIDriver* driver_ = nullptr;  // the AIDriver driving it, while that is enabled
  float steer_ = 0;             // degrees the steered wheels point now
};

}  // namespace rr
