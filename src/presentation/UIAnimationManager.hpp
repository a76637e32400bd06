// Slides a UI element in from (or out to) one side of its parent, optionally ending with a
// shake and/or a bounce. The element's position when the component is created is its rest
// position; every position is its anchored position in the parent's layout units.
//
// A slide lasts GetAnimationTime() (the longest of 1 / smoothness and the enabled effects'
// durations, 2 s with the defaults); each frame it moves the element the fraction of the way
// that the slide has progressed, so it starts fast and eases into the target. From 90 % of the
// slide the effects start; `onAnimationComplete` is raised once, when the last of the slide,
// the shake and the bounce ends. Time is the game's scaled time unless `useUnscaledTime` (a
// panel shown while the game is paused needs real time, or it stands still off-screen).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/UiRect.hpp"

#include <cstdint>

class UIAnimationManager : public rr::Component {
 public:
  enum class TriggerType : int32_t { OnActivate = 0, OnCall = 1 };
  enum class SlideDirection : int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };
  enum class AnimationType : int32_t { AnimateIn = 0, AnimateOut = 1, Shake = 2, Bounce = 3 };

  TriggerType currentTriggerType = TriggerType::OnActivate;
  SlideDirection currentSlideDirection = SlideDirection::Left;
  float smoothness = 0.5f;
  bool applyShakeEffect = false;
  float shakeStrength = 1.0f;
  float shakeDuration = 0.8f;
  bool applyBounceEffect = false;
  float bounceStrength = 5.0f;
  float bounceDuration = 0.3f;
  AnimationType currentAnimationType = AnimationType::AnimateIn;
  bool useUnscaledTime = false;
  rr::SceneEvent onAnimationStart;
  rr::SceneEvent onAnimationComplete;

  rr::Ref<rr::UiRect> rectTransform;
  rr::Vec2 anchorPosition;
  rr::Vec2 offScreenPosition;
  rr::Vec2 targetPosition;
  bool isAnimating = false;
  float animationProgress = 0;
  bool isShaking = false;
  bool isBouncing = false;
  float shakeTimer = 0;
  float bounceTimer = 0;

  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;

  void AnimateIn();
  void AnimateOut();
  void TriggerShake();
  void TriggerBounce();
  void TriggerShake(float customStrength, float customDuration);
  void TriggerBounce(float customStrength, float customDuration);
  float GetAnimationTime() const;

  static void Reflect(rr::TypeBuilder<UIAnimationManager>& t);

 private:
  void StartSlide(bool in);
  float FrameDelta() const;
  void Place(rr::Vec2 p);
  rr::Vec2 Position() const;
  rr::Routine Slide();
  rr::Routine Shake(float strength, float duration);
  rr::Routine Bounce(float strength, float duration);
  // A shake or bounce has ended: back to the target, and the animation complete unless the
  // other effect still runs.
  void EndEffect(bool& running, bool otherRunning);
};

void ReflectEnum(rr::EnumBuilder<UIAnimationManager::TriggerType>& e);
void ReflectEnum(rr::EnumBuilder<UIAnimationManager::SlideDirection>& e);
void ReflectEnum(rr::EnumBuilder<UIAnimationManager::AnimationType>& e);
