/*
 * Converts a delay in seconds to milliseconds and passes it to a coroutine, which waits and then
 * activates the object if its reference still resolves.
 */
#include "presentation/UIAnimatorPanelsManager.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/RoutineScheduler.hpp"

void UIAnimatorPanelsManager::OnCreate() { instance = this; }

void UIAnimatorPanelsManager::OnDestroy() {
  // A later instance may have taken over the pointer in its own OnCreate, so only the current
  // holder clears it.
  if (instance == this) instance = nullptr;
}

void UIAnimatorPanelsManager::ShowNextPanelAfterAnimationDone(rr::Ref<rr::SceneObject> g, float f) {
  // Compared this way round, NaN counts as 0 too; the cap keeps the conversion defined.
  const float ms = f > 0 ? f * 1000.0f : 0.0f;
  ShowAfter(g, ms < 1e15f ? int64_t(ms) : int64_t(1e15));
}

rr::Task UIAnimatorPanelsManager::ShowAfter(rr::Ref<rr::SceneObject> g, int64_t milliseconds) {
  co_await rr::Delay(milliseconds);
  if (rr::SceneObject* o = g.Get()) o->SetActive(true);
}

void UIAnimatorPanelsManager::Reflect(rr::TypeBuilder<UIAnimatorPanelsManager>&) {}
