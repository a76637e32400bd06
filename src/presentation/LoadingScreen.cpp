/*
 * Runs a scene load and a bar side by side. OnStart starts one routine, which requests the load
 * with activation held, advances the timer by the frame time and derives both the bar and the
 * percentage from it. The load's own progress is not read; the timer alone decides when activation
 * is allowed.
 */
#include "presentation/LoadingScreen.hpp"

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/World.hpp"
#include "platform/engine/scene/SceneManager.hpp"
#include "platform/engine/time/Clock.hpp"

#include <fmt/format.h>

void LoadingScreen::OnStart() { StartRoutine(Load()); }

// A fill of 0.125 gives 12.5, which rounds to "12%".
std::string LoadingScreen::PercentText(float fill) {
  return fmt::format("{}%", static_cast<int>(rr::RoundHalfEven(fill * 100)));
}

rr::Routine LoadingScreen::Load() {
  timer = 0;
  auto op = rr::World::Current().Scenes().LoadAsync(SceneName, false);
  for (;;) {
    // Testing before the step leaves the full bar up for a frame, and a loadingTime of 0 or less
    // exits before the division by it.
    if (timer >= loadingTime) {
      op->AllowActivation(true);
      co_return;
    }
    timer += rr::Clock::Delta();
    const float fill = rr::Clamp01(timer / loadingTime);
    if (fillImage) fillImage->fillAmount = fill;
    if (progressText) progressText->text = PercentText(fill);
    co_await rr::NextFrame();
  }
}

void LoadingScreen::Reflect(rr::TypeBuilder<LoadingScreen>& t) {
  t.Field("progressText", &LoadingScreen::progressText)
      .Field("loadingTime", &LoadingScreen::loadingTime)
      .Field("SceneName", &LoadingScreen::SceneName)
      .Field("fillImage", &LoadingScreen::fillImage)
      .Field("timer", &LoadingScreen::timer);
}
