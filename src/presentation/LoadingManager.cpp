#include "presentation/LoadingManager.hpp"

#include "audio/AudioManager.hpp"
#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Clock.hpp"

#include <fmt/format.h>

namespace {

bool IsGameplay(const std::string& name) { return name == "game" || name == "gameplay"; }

}  // namespace

void LoadingManager::OnCreate() { instance = this; }

void LoadingManager::OnDisable() {
  // Switching the panel off stops its load routine; a load left held would never be allowed
  // and would keep every later load waiting behind it. Let it go ahead without the bar.
  if (op_ && !op_->IsDone() && !op_->Failed() && !op_->ActivationAllowed()) {
    rr::Log::Info("LoadingManager: switched off while loading {}; the scene loads at once", loadingName_);
    op_->AllowActivation(true);
    is_audioPlayed = false;
  }
}

void LoadingManager::OnDestroy() {
  if (instance == this) instance.Reset();
}

std::string LoadingManager::PhaseText(const std::string& sceneName, float percent) {
  if (sceneName == "main") {
    if (percent < 30) return "Setting Up For Use";
    if (percent < 60) return "Checking Daily Rewards";
    return "Managing Your Data";
  }
  if (IsGameplay(sceneName)) {
    if (percent < 30) return "Loading Assets";
    if (percent < 60) return "Checking Vehicles & Putting Air in Tires";
    return "Starting Engine";
  }
  return "Loading Assets";
}

std::string LoadingManager::SoundAt60(const std::string& sceneName) {
  if (sceneName == "main") return "sci-fi loading effect";
  if (IsGameplay(sceneName)) return "truck engine starting";
  return {};
}

bool LoadingManager::LoadScene(std::string sceneName) {
  // A second load would be held behind the first and never allowed once this panel is gone
  // with its scene, and the engine keeps later loads waiting behind a held one: every
  // following scene change would hang. So a call while a load runs (a double tap) is ignored,
  // and so is one while a load released by switching the panel off is still on its way.
  if (IsRoutineRunning(load_) || (op_ && !op_->IsDone() && !op_->Failed())) {
    rr::Log::Info("LoadingManager: already loading {}; {} is not loaded", loadingName_, sceneName);
    return false;
  }
  if (AudioManager::instance) AudioManager::instance->PlayLoadingMusic();
  loadingName_ = sceneName;
  op_ = rr::World::Current().Scenes().LoadAsync(sceneName, false);
  if (op_->Failed()) return false;  // reported by the engine
  load_ = StartRoutine(Load(std::move(sceneName)));
  // A panel that is off cannot run its bar: the load goes ahead without it, as when the
  // panel is switched off mid-load.
  if (!IsRoutineRunning(load_)) op_->AllowActivation(true);
  return true;
}

rr::Routine LoadingManager::Load(std::string sceneName) {
  auto op = op_;
  const float fillSpeed = 0.2f;  // of the full bar per second
  float shownFill = 0;
  const std::string sound = SoundAt60(sceneName);
  while (!op->IsDone()) {
    if (op->Failed()) co_return;  // reported by the engine; nothing will come to wait for
    const float target = rr::Clamp01(op->Progress() / 0.9f);
    shownFill = rr::MoveTowards(shownFill, target, fillSpeed * rr::Clock::Delta());
    const float percent = shownFill * 100;
    const std::string phase = PhaseText(sceneName, percent);
    if (percent >= 60 && !sound.empty() && !is_audioPlayed && AudioManager::instance) {
      AudioManager::instance->PlaySFX(sound);
      is_audioPlayed = true;
    }
    if (loadingFill) loadingFill->fillAmount = shownFill;
    if (loadingPercent) loadingPercent->text = fmt::format("{} - {:.0f} %", phase, percent);
    if (op->Progress() >= 0.9f && shownFill >= 1) break;
    co_await rr::NextFrame();
  }
  co_await rr::Wait(0.5);
  op->AllowActivation(true);
  is_audioPlayed = false;
  while (!op->IsDone()) co_await rr::NextFrame();
  co_await rr::Wait(1.0);
}

void LoadingManager::Reflect(rr::TypeBuilder<LoadingManager>& t) {
  t.Field("loadingPercent", &LoadingManager::loadingPercent)
      .Field("loadingFill", &LoadingManager::loadingFill)
      .Field("is_audioPlayed", &LoadingManager::is_audioPlayed)
      .Op("LoadScene", &LoadingManager::LoadScene);
}
