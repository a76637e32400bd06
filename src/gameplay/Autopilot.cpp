#include "gameplay/Autopilot.hpp"

#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/TaskManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/time/Clock.hpp"
#include "platform/engine/ui/Button.hpp"
#include "platform/engine/ui/RichText.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "platform/physics/Collider.hpp"
#include "platform/physics/PhysicsWorld.hpp"
#include "platform/physics/RigidBody.hpp"
#include "platform/vehicle/AIDriver.hpp"
#include "platform/vehicle/VehicleController.hpp"
#include "presentation/UIAnimationManager.hpp"
#include "presentation/UiAnimation.hpp"
#include "world/DestructionEffect.hpp"
#include "world/VehicleOpponentManager.hpp"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// A press that has not closed the panel after this long is tried again.
constexpr float kPressRetry = 1.0f;

bool Shown(const rr::Ref<rr::SceneObject>& o) { return o && o->ActiveInHierarchy(); }

// No slide, shake or bounce is moving the panel or anything in it.
bool AtRest(const rr::SceneObject& panel) {
  for (const UIAnimationManager* a : panel.GetComponentsInChildren<UIAnimationManager>())
    if (a->isAnimating) return false;
  for (const UiAnimation* a : panel.GetComponentsInChildren<UiAnimation>())
    if (a->IsSliding()) return false;
  return true;
}

// Turns of the route below the first angle are taken at cruise speed, from the second on at
// corner speed, in proportion between.
constexpr float kGentleTurn = 15;  // degrees
constexpr float kSharpTurn = 45;
constexpr float kAheadBraking = 5;  // m/s^2 a loaded truck brakes with, for the distance ahead it watches

rr::Vec3 Flat(rr::Vec3 v) { return {v.x, 0, v.z}; }

// The angle in degrees between two directions on the ground plane; 0 when one has no length.
float TurnBetween(rr::Vec3 a, rr::Vec3 b) {
  a = Flat(a);
  b = Flat(b);
  const float la = rr::Length(a), lb = rr::Length(b);
  if (la < 1e-3f || lb < 1e-3f) return 0;
  const float c = std::clamp((a.x * b.x + a.z * b.z) / (la * lb), -1.0f, 1.0f);
  return std::acos(c) * rr::kRad2Deg;
}

}  // namespace

bool Autopilot::BodyAhead(const rr::AIDriver& driver) const {
  const rr::Transform& t = driver.Owner().transform;
  const rr::RigidBody* own = driver.Owner().GetComponentInChildren<rr::RigidBody>();
  const float speed = own ? rr::Length(own->Velocity()) : 0;
  // Stopping distance at the braking the truck manages, plus a margin, from the front bumper.
  const float reach = speed * speed / (2 * kAheadBraking) + aheadMargin;
  rr::Vec3 forward = t.Forward();
  forward.y = 0;
  if (rr::Length(forward) < 0.01f) return false;
  forward = rr::Normalize(forward);
  const rr::Vec3 from = t.Position() + forward * bumperDistance + rr::Vec3{0, bumperHeight, 0};
  rr::RayHit hit;
  // Only a body stops it, unless the ground or a ramp is nearer (the cheaper cast of the two).
  if (!rr::PhysicsWorld::Of(rr::World::Current()).CastRayAtBodies(from, forward, reach, hit, own)) return false;
  if (!hit.body || hit.body == own || !hit.collider) return false;
  // The props the tour is there to smash do not stop it.
  return !hit.collider->Owner().GetComponentInParent<DestructionEffect>();
}

std::vector<rr::Vec3> Autopilot::LevelRoute() {
  std::vector<rr::Vec3> points;
  const Level* script = rr::World::Current().FindObjectOfType<Level>();
  if (!script) return points;
  const rr::SceneObject* route = script->Owner().FindChild("Route");
  if (!route) return points;
  for (size_t i = 0; i < route->transform.ChildCount(); ++i)
    points.push_back(route->transform.Child(i)->transform.Position());
  return points;
}

float Autopilot::PlannedSpeed(const std::vector<rr::Vec3>& route, size_t next, rr::Vec3 here, float cruise,
                              float corner, float braking) {
  const float a = std::max(0.1f, braking);
  float best = cruise;
  float along = 0;  // metres along the line from here to route[j]
  rr::Vec3 from = here;
  for (size_t j = next; j < route.size(); ++j) {
    along += rr::Length(Flat(route[j] - from));
    // Past the distance in which the cruise speed brakes to a stand nothing further can matter.
    if (std::sqrt(2 * a * along) * 3.6f >= best) break;
    float limit = 0;
    if (j + 1 < route.size()) {
      const float turn = TurnBetween(route[j] - from, route[j + 1] - route[j]);
      const float share = std::clamp((turn - kGentleTurn) / (kSharpTurn - kGentleTurn), 0.0f, 1.0f);
      limit = cruise + (std::min(corner, cruise) - cruise) * share;
    }
    const float v = limit / 3.6f;
    best = std::min(best, std::sqrt(v * v + 2 * a * along) * 3.6f);
    from = route[j];
  }
  return best;
}

void Autopilot::Restart() {
  phase_ = Phase::WaitingForObjectives;
  driver_.Reset();
  timer_ = 0;
  warned_ = false;
  quit_ = false;
  sawObjectives_ = false;
  reported_.clear();
  counted_.clear();
  hunting_ = false;
  runUpPoints_.clear();
  prey_.Reset();
  preyHealth_ = 0;
  backing_ = 0;
  stalled_ = 0;
  runUp_ = 0;
}

void Autopilot::Update() {
  LevelManager* lm = LevelManager::instance.Get();
  if (!lm) return;
  if (lm != level_.Get()) {
    // A new gameplay scene: play its level from the start.
    level_ = lm;
    Restart();
  }
  const float dt = rr::Clock::UnscaledDelta();
  switch (phase_) {
    case Phase::WaitingForObjectives:
      if (!Shown(lm->objectivesPanel)) {
        // Closed by someone else (the player, a script): the level is starting all the same.
        if (sawObjectives_) {
          phase_ = Phase::Starting;
          rr::Log::Info("Autopilot: the objectives were closed; taking the wheel");
        }
        timer_ = 0;
        break;
      }
      sawObjectives_ = true;
      timer_ += dt;
      if (timer_ >= readTime && AtRest(*lm->objectivesPanel)) PressObjectives(*lm);
      break;
    case Phase::Starting:
      timer_ += dt;
      if (Shown(lm->currentPlayer) && lm->truckController && !Shown(lm->objectivesPanel)) {
        TakeTheWheel(*lm);
      } else if (timer_ >= kPressRetry && Shown(lm->objectivesPanel)) {
        phase_ = Phase::WaitingForObjectives;
        timer_ = readTime;
      }
      break;
    case Phase::Driving:
      if (hunting_) Hunt(rr::Clock::Delta());
      else if (rr::AIDriver* d = driver_.Get(); d && !d->route.empty()) {
        d->cruiseSpeed = PlannedSpeed(d->route, static_cast<size_t>(std::max(0, d->routeIndex)),
                                      d->Owner().transform.Position(), cruiseSpeed, cornerSpeed, planBraking);
        if (BodyAhead(*d)) d->cruiseSpeed = 0;
      }
      ReportTasks();
      if (Shown(lm->levelCompletePanel) || Shown(lm->levelFailPanel)) {
        rr::Log::Info("Autopilot: the level is {}", Shown(lm->levelCompletePanel) ? "complete" : "failed");
        phase_ = Phase::Over;
        timer_ = 0;
      }
      break;
    case Phase::Over:
      ReportTasks();
      timer_ += dt;
      if (quitWhenOver && !quit_ && timer_ >= quitDelay) {
        quit_ = true;
        rr::World::Current().RequestQuit();
      }
      break;
  }
}

void Autopilot::PressObjectives(LevelManager& lm) {
  rr::Button* button = lm.objectivesPanel->GetComponentInChildren<rr::Button>();
  std::string why = "the objectives panel has no button";
  if (button && rr::UiEventSystem::Of(rr::World::Current()).ClickObject(button->Owner(), why)) {
    rr::Log::Info("Autopilot: pressing {}", button->Owner().Path());
    phase_ = Phase::Starting;
    timer_ = 0;
    return;
  }
  if (!warned_) rr::Log::Warn("Autopilot: cannot press the objectives button: {}", why);
  warned_ = true;
}

void Autopilot::TakeTheWheel(LevelManager& lm) {
  rr::VehicleController& controller = *lm.truckController;
  rr::SceneObject& truck = controller.Owner();
  controller.playerControlled = false;
  rr::AIDriver* driver = truck.GetComponent<rr::AIDriver>();
  if (!driver) driver = truck.AddComponent<rr::AIDriver>();
  driver->vehicle = &controller;
  driver->route = LevelRoute();
  driver->routeIndex = 0;
  driver->loopRoute = false;
  driver->cruiseSpeed = cruiseSpeed;
  driver->cornerSpeed = cornerSpeed;
  driver->ClearChaseTarget();
  driver_ = driver;
  phase_ = Phase::Driving;
  timer_ = 0;
  if (OpponentsToDestroy()) {
    hunting_ = true;
    runUpPoints_ = driver->route;
    driver->route.clear();
    driver->arriveDistance = 0;
    driver->cruiseSpeed = ramSpeed;
    driver->cornerSpeed = std::min(cornerSpeed, ramSpeed);
    driver->planBraking = 50;  // no slowing down on the way in
    rr::Log::Info("Autopilot: driving {} at the opponents", truck.Path());
    return;
  }
  if (driver->route.empty()) rr::Log::Warn("Autopilot: the level has no route; {} stays where it is", truck.Path());
  else rr::Log::Info("Autopilot: driving {} along {} route points", truck.Path(), driver->route.size());
}

bool Autopilot::OpponentsToDestroy() {
  const TaskManager* tasks = TaskManager::instance.Get();
  if (!tasks) return false;
  for (const auto& task : tasks->GetTasks())
    if (task->ID() == "destroy_opponent" && !task->IsCompleted()) return true;
  return false;
}

void Autopilot::Hunt(float dt) {
  rr::AIDriver* driver = driver_.Get();
  if (!driver) return;
  rr::VehicleController* controller = driver->vehicle.Get();
  if (!controller) return;
  const rr::Vec3 here = driver->Owner().transform.Position();

  // The nearest opponent that is in play and whole.
  rr::SceneObject* nearest = nullptr;
  float best = 0;
  for (VehicleOpponentManager* o : rr::World::Current().FindObjectsOfType<VehicleOpponentManager>()) {
    rr::SceneObject& truck = o->Owner();
    const DestructionEffect* fx = o->destructionEffect.Get();
    if (!truck.ActiveInHierarchy() || (fx && fx->DestructionStarted())) continue;
    const float d = rr::Length(Flat(truck.transform.Position() - here));
    if (!nearest || d < best) {
      nearest = &truck;
      best = d;
    }
  }
  // Keep on one until it is wrecked, so a run-up is not wasted on the other.
  if (rr::SceneObject* p = prey_.Get(); p && p->ActiveInHierarchy()) {
    const auto* o = p->GetComponent<VehicleOpponentManager>();
    const DestructionEffect* fx = o ? o->destructionEffect.Get() : nullptr;
    if (!fx || !fx->DestructionStarted()) nearest = p;
  }
  if (nearest != prey_.Get()) {
    prey_ = nearest;
    const auto* o = nearest ? nearest->GetComponent<VehicleOpponentManager>() : nullptr;
    preyHealth_ = o && o->destructionEffect ? o->destructionEffect->currentHealth : 0;
  }

  bool hit = false;
  if (rr::SceneObject* p = prey_.Get()) {
    const auto* o = p->GetComponent<VehicleOpponentManager>();
    if (const DestructionEffect* fx = o ? o->destructionEffect.Get() : nullptr) {
      hit = fx->currentHealth < preyHealth_;
      preyHealth_ = fx->currentHealth;
    }
  }
  bool runUp = false;
  if (hit) {
    rr::Log::Info("Autopilot: rammed {} ({} health left)", prey_->Path(), preyHealth_);
    runUp = true;
  }

  // Held at a stand or pushed back (the driver brakes while rolling backwards): get a run-up.
  if (backing_ <= 0 && runUp_ <= 0 && prey_ && controller->ForwardSpeed() < 3) {
    stalled_ += dt;
    if (stalled_ >= stuckTime) runUp = true;
  } else {
    stalled_ = 0;
  }
  if (runUp) {
    backing_ = backOffTime;
    runUp_ = runUpPoints_.empty() ? 0 : runUpTime;
    stalled_ = 0;
    if (rr::SceneObject* p = prey_.Get(); p && !runUpPoints_.empty()) {
      // The route point farthest from the prey.
      const rr::Vec3 from = p->transform.Position();
      size_t far = 0;
      for (size_t i = 1; i < runUpPoints_.size(); ++i)
        if (rr::Length(Flat(runUpPoints_[i] - from)) > rr::Length(Flat(runUpPoints_[far] - from))) far = i;
      driver->route = {runUpPoints_[far]};
      driver->routeIndex = 0;
    }
  }

  if (backing_ > 0) {
    backing_ -= dt;
    stalled_ = 0;
    driver->SetEnabled(false);
    controller->canReverse = true;
    controller->driveDirection = -1;
    controller->throttleInput = 1;
    controller->brakeInput = 0;
    controller->steerInput = 0;
    return;
  }
  if (!driver->Enabled()) {
    controller->throttleInput = 0;
    driver->SetEnabled(true);
  }
  if (runUp_ > 0) {
    runUp_ -= dt;
    driver->ClearChaseTarget();  // it drives the route: the run-up point
    constexpr float kThere = 8;  // metres from the run-up point that will do
    const bool there = driver->route.empty() || rr::Length(Flat(driver->route[0] - here)) < kThere;
    if (runUp_ > 0 && !there) return;
    runUp_ = 0;
    driver->route.clear();
  }
  if (prey_) driver->SetChaseTarget(prey_);
  else driver->ClearChaseTarget();
}

void Autopilot::ReportTasks() {
  TaskManager* tasks = TaskManager::instance.Get();
  if (!tasks) return;
  const auto& list = tasks->GetTasks();
  reported_.resize(list.size(), false);
  counted_.resize(list.size(), 0);
  for (size_t i = 0; i < list.size(); ++i) {
    // Each count as it moves: the list row shows it only until the completion text replaces it.
    if (const int n = list[i]->TriggeredValue(); n != counted_[i] && n <= list[i]->TargetValue()) {
      counted_[i] = n;
      rr::Log::Info("Autopilot: {} {}/{}", list[i]->Description(), n, list[i]->TargetValue());
    }
    if (reported_[i] || !list[i]->IsCompleted()) continue;
    reported_[i] = true;
    // The pop-up's completion text, as it reads on screen.
    rr::Log::Info("Autopilot: {}", rr::RichText::Plain(TaskManager::CompletedText(*list[i])));
  }
}

void Autopilot::Reflect(rr::TypeBuilder<Autopilot>& t) {
  t.Field("readTime", &Autopilot::readTime)
      .Field("cruiseSpeed", &Autopilot::cruiseSpeed)
      .Field("cornerSpeed", &Autopilot::cornerSpeed)
      .Field("quitWhenOver", &Autopilot::quitWhenOver)
      .Field("quitDelay", &Autopilot::quitDelay)
      .Field("planBraking", &Autopilot::planBraking)
      .Field("bumperHeight", &Autopilot::bumperHeight)
      .Field("bumperDistance", &Autopilot::bumperDistance)
      .Field("aheadMargin", &Autopilot::aheadMargin)
      .Field("ramSpeed", &Autopilot::ramSpeed)
      .Field("backOffTime", &Autopilot::backOffTime)
      .Field("stuckTime", &Autopilot::stuckTime)
      .Op("StayAfterLevel", &Autopilot::StayAfterLevel);
}
