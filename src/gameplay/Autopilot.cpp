#include "gameplay/Autopilot.hpp"

#include "gameplay/Level.hpp"
#include "gameplay/LevelManager.hpp"
#include "gameplay/TaskManager.hpp"
#include "platform/engine/Button.hpp"
#include "platform/engine/Clock.hpp"
#include "platform/engine/Log.hpp"
#include "platform/engine/RichText.hpp"
#include "platform/engine/SceneObject.hpp"
#include "platform/engine/UiEventSystem.hpp"
#include "platform/engine/World.hpp"
#include "platform/vehicle/AIDriver.hpp"
#include "platform/vehicle/VehicleController.hpp"

#include <string>

namespace {

// A press that has not closed the panel after this long is tried again.
constexpr float kPressRetry = 1.0f;

bool Shown(const rr::Ref<rr::SceneObject>& o) { return o && o->ActiveInHierarchy(); }

}  // namespace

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

void Autopilot::Restart() {
  phase_ = Phase::WaitingForObjectives;
  driver_.Reset();
  timer_ = 0;
  warned_ = false;
  quit_ = false;
  reported_.clear();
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
        timer_ = 0;
        break;
      }
      timer_ += dt;
      if (timer_ >= readTime) PressObjectives(*lm);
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
  if (driver->route.empty())
    rr::Log::Warn("Autopilot: the level has no route; {} stays where it is", truck.Path());
  else
    rr::Log::Info("Autopilot: driving {} along {} route points", truck.Path(), driver->route.size());
  phase_ = Phase::Driving;
  timer_ = 0;
}

void Autopilot::ReportTasks() {
  TaskManager* tasks = TaskManager::instance.Get();
  if (!tasks) return;
  const auto& list = tasks->GetTasks();
  reported_.resize(list.size(), false);
  for (size_t i = 0; i < list.size(); ++i) {
    if (reported_[i] || !list[i]->IsCompleted()) continue;
    reported_[i] = true;
    // The pop-up's completion text, as it reads on screen.
    rr::Log::Info("Autopilot: {}",
                  rr::RichText::Plain("<color=green>Task Completed:<color=white> " + list[i]->Description()));
  }
}

void Autopilot::Reflect(rr::TypeBuilder<Autopilot>& t) {
  t.Field("readTime", &Autopilot::readTime)
      .Field("cruiseSpeed", &Autopilot::cruiseSpeed)
      .Field("cornerSpeed", &Autopilot::cornerSpeed)
      .Field("quitWhenOver", &Autopilot::quitWhenOver)
      .Field("quitDelay", &Autopilot::quitDelay);
}
