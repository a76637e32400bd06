// Shows a panel after a delay, for panels that follow another panel's animation.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Ref.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Task.hpp"

#include <cstdint>

class UIAnimatorPanelsManager : public rr::Component {
 public:
  static inline rr::Ref<UIAnimatorPanelsManager> instance;

  void OnCreate() override;
  void OnDestroy() override;

  // Switches `g` on after `f` seconds of real time, counted in whole milliseconds (the
  // fraction dropped; a negative or NaN delay counts as 0). Nothing happens when `g` is gone
  // by then.
  void ShowNextPanelAfterAnimationDone(rr::Ref<rr::SceneObject> g, float f);

  static void Reflect(rr::TypeBuilder<UIAnimatorPanelsManager>& t);

 private:
  static rr::Task ShowAfter(rr::Ref<rr::SceneObject> g, int64_t milliseconds);
};
