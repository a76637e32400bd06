/*
 * Slides a UI element between its resting place and a point one parent size away, with an optional
 * shake and bounce near the end. StartSlide resets the shared progress and timers, works out the
 * target and starts Slide, which moves the element frame by frame and launches the effects.
 * Without effects Slide completes the animation itself; with them, the effect that finishes last
 * does so through EndEffect. isAnimating marks a run in progress, and isShaking and isBouncing
 * tell each effect whether the other is still busy.
 */
#include "presentation/UIAnimationManager.hpp"

// Decisions:
// - A smoothness of 0, below 0 or NaN would make the slide endless (its time is 1/smoothness);
//   such a slide places the element at its target at once and completes, so the panel is never
//   left off-screen.
// - The slide's own effects stop with the object (its routines do); switching it off clears
//   their flags, or the next slide would wait for a shake that never runs and never complete.
// - A second AnimateIn during a slide leaves the first routine running (both advance the same
//   progress), as the effects' shared timers do: that is the behaviour the panels were made for.

#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"

#include <algorithm>
#include <cmath>

void ReflectEnum(rr::EnumBuilder<UIAnimationManager::TriggerType>& e) {
  e.Value("OnActivate", UIAnimationManager::TriggerType::OnActivate)
      .Value("OnCall", UIAnimationManager::TriggerType::OnCall);
}

void ReflectEnum(rr::EnumBuilder<UIAnimationManager::SlideDirection>& e) {
  e.Value("Left", UIAnimationManager::SlideDirection::Left)
      .Value("Right", UIAnimationManager::SlideDirection::Right)
      .Value("Top", UIAnimationManager::SlideDirection::Top)
      .Value("Bottom", UIAnimationManager::SlideDirection::Bottom);
}

void ReflectEnum(rr::EnumBuilder<UIAnimationManager::AnimationType>& e) {
  e.Value("AnimateIn", UIAnimationManager::AnimationType::AnimateIn)
      .Value("AnimateOut", UIAnimationManager::AnimationType::AnimateOut)
      .Value("Shake", UIAnimationManager::AnimationType::Shake)
      .Value("Bounce", UIAnimationManager::AnimationType::Bounce);
}

void UIAnimationManager::OnCreate() {
  rectTransform = Owner().GetComponent<rr::UiRect>();
  // The resting place is read once, at creation. Slides in end here and slides out measure from
  // here, even if the element has been moved since.
  anchorPosition = Position();
}

void UIAnimationManager::OnEnable() {
  if (currentTriggerType != TriggerType::OnActivate) return;
  // Routines stop with the object, so a slide cut short can leave this flag set; StartSlide would
  // then return at once.
  isAnimating = false;
  switch (currentAnimationType) {
    case AnimationType::AnimateIn: StartSlide(true); break;
    case AnimationType::AnimateOut: StartSlide(false); break;
    case AnimationType::Shake: TriggerShake(); break;
    case AnimationType::Bounce: TriggerBounce(); break;
  }
}

void UIAnimationManager::OnDisable() {
  isShaking = false;
  isBouncing = false;
}

void UIAnimationManager::AnimateIn() {
  // Clearing the flag gets past the check in StartSlide, so a call made during a slide is not
  // ignored.
  isAnimating = false;
  StartSlide(true);
}

void UIAnimationManager::AnimateOut() {
  isAnimating = false;
  StartSlide(false);
}

void UIAnimationManager::TriggerShake() { TriggerShake(shakeStrength, shakeDuration); }
void UIAnimationManager::TriggerBounce() { TriggerBounce(bounceStrength, bounceDuration); }

void UIAnimationManager::TriggerShake(float customStrength, float customDuration) {
  if (!isShaking) StartRoutine(Shake(customStrength, customDuration));
}

void UIAnimationManager::TriggerBounce(float customStrength, float customDuration) {
  if (!isBouncing) StartRoutine(Bounce(customStrength, customDuration));
}

// The longest of the slide and the enabled effects. A smoothness of 2 with a 0.8 s shake gives
// max(0.5, 0.8) = 0.8, and Slide then takes 0.8 s as well. Slide calls this only after ruling out
// a smoothness that is not positive.
float UIAnimationManager::GetAnimationTime() const {
  return std::max({1.0f / smoothness, applyShakeEffect ? shakeDuration : 0.0f,
                   applyBounceEffect ? bounceDuration : 0.0f});
}

void UIAnimationManager::StartSlide(bool in) {
  if (isAnimating) return;
  isAnimating = true;
  animationProgress = 0;
  // Shake and Bounce count on from these members and do not reset them, so without this the
  // effects of a second slide would find their time already used up.
  shakeTimer = 0;
  bounceTimer = 0;
  onAnimationStart.Invoke();

  // Stays zero without a parent or when the parent has no frame; the off-screen point then lies at
  // 0 on the sliding axis.
  rr::Vec2 size{0, 0};
  if (const rr::SceneObject* parent = Owner().Parent()) {
    rr::UiFrame f;
    if (rr::UiRect::FrameOf(*parent, f)) size = {f.local.width, f.local.height};
  }
  // Only the sliding axis changes. With a parent 1920 wide and a resting place of (100, 50), Left
  // gives (-1920, 50) and Right (1920, 50).
  switch (currentSlideDirection) {
    case SlideDirection::Left: offScreenPosition = {-size.x, anchorPosition.y}; break;
    case SlideDirection::Right: offScreenPosition = {size.x, anchorPosition.y}; break;
    case SlideDirection::Top: offScreenPosition = {anchorPosition.x, size.y}; break;
    case SlideDirection::Bottom: offScreenPosition = {anchorPosition.x, -size.y}; break;
  }
  // A slide in jumps to its off-screen start right away, before the first step; a slide out starts
  // from wherever the element is now.
  if (in) {
    targetPosition = anchorPosition;
    Place(offScreenPosition);
  } else {
    targetPosition = offScreenPosition;
  }
  StartRoutine(Slide());
}

// The slide and both effects share this choice of clock, so they stay on the same time base.
float UIAnimationManager::FrameDelta() const {
  return useUnscaledTime ? rr::Clock::UnscaledDelta() : rr::Clock::Delta();
}

void UIAnimationManager::Place(rr::Vec2 p) {
  if (rectTransform) rectTransform->SetAnchoredPosition(p);
}

rr::Vec2 UIAnimationManager::Position() const { return rectTransform ? rectTransform->anchoredPosition : rr::Vec2{}; }

rr::Routine UIAnimationManager::Slide() {
  // Written as a negation because comparisons with NaN are false: NaN lands here together with 0
  // and negative values. The configured effects are not run on this path.
  if (!(smoothness > 0)) {
    Place(targetPosition);
    isAnimating = false;
    onAnimationComplete.Invoke();
    co_return;
  }
  const float duration = GetAnimationTime();
  while (animationProgress < 1) {
    // The cap at exactly 1 ends the loop and makes the last step cover the whole remaining gap.
    animationProgress = std::min(animationProgress + FrameDelta() / duration, 1.0f);
    if (animationProgress < 0) {
      animationProgress = 0;
    } else if (animationProgress >= 0.9f) {
      // Effects start at 90 % of the progress, not after the slide. The flag is raised before the
      // routine starts, so the next frame does not start a second one while this one runs.
      if (!isShaking && applyShakeEffect) {
        isShaking = true;
        StartRoutine(Shake(shakeStrength, shakeDuration));
      }
      if (!isBouncing && applyBounceEffect) {
        isBouncing = true;
        StartRoutine(Bounce(bounceStrength, bounceDuration));
      }
    }
    const rr::Vec2 current = Position();
    // The step is a share of the gap still left, not of the whole path, so the element closes in
    // quickly. Progress values of 0.1, 0.2 and 0.3 leave 0.9 * 0.8 * 0.7 = 0.504 of the distance.
    Place(current + (targetPosition - current) * animationProgress);
    co_await rr::NextFrame();
  }
  Place(targetPosition);
  if (applyShakeEffect || applyBounceEffect) co_return;  // the effects end the animation
  isAnimating = false;
  onAnimationComplete.Invoke();
}

rr::Routine UIAnimationManager::Shake(float strength, float duration) {
  // Offsets are taken from this fixed point; adding them to the current position would let the
  // element wander off.
  const rr::Vec2 p = Position();
  while (shakeTimer < duration) {
    const float x = rr::Random::Range(-strength, strength);
    const float y = rr::Random::Range(-strength, strength);
    Place(p + rr::Vec2{x, y});
    shakeTimer += FrameDelta();
    co_await rr::NextFrame();
  }
  EndEffect(isShaking, isBouncing);
}

rr::Routine UIAnimationManager::Bounce(float strength, float duration) {
  const rr::Vec2 p = Position();
  while (bounceTimer < duration) {
    // One full sine wave over the duration: with strength 10 and 1 s it is 10 up at 0.25 s, back
    // at 0.5 s and 10 down at 0.75 s. A duration of 0 never enters the loop, so it is not divided
    // by.
    Place({p.x, p.y + strength * std::sin(2 * rr::kPi * bounceTimer / duration)});
    bounceTimer += FrameDelta();
    co_await rr::NextFrame();
  }
  EndEffect(isBouncing, isShaking);
}

// The caller's own flag comes by reference to be cleared, the other's by value to be read. Placing
// the element at the target first removes the last shake or bounce offset.
void UIAnimationManager::EndEffect(bool& running, bool otherRunning) {
  Place(targetPosition);
  running = false;
  if (otherRunning) return;  // the other effect ends the animation
  isAnimating = false;
  onAnimationComplete.Invoke();
}

// The casts at the end select the overloads without arguments, as the bare names would be
// ambiguous.
void UIAnimationManager::Reflect(rr::TypeBuilder<UIAnimationManager>& t) {
  t.Field("currentTriggerType", &UIAnimationManager::currentTriggerType)
      .Field("currentSlideDirection", &UIAnimationManager::currentSlideDirection)
      .Field("smoothness", &UIAnimationManager::smoothness)
      .Field("applyShakeEffect", &UIAnimationManager::applyShakeEffect)
      .Field("shakeStrength", &UIAnimationManager::shakeStrength)
      .Field("shakeDuration", &UIAnimationManager::shakeDuration)
      .Field("applyBounceEffect", &UIAnimationManager::applyBounceEffect)
      .Field("bounceStrength", &UIAnimationManager::bounceStrength)
      .Field("bounceDuration", &UIAnimationManager::bounceDuration)
      .Field("currentAnimationType", &UIAnimationManager::currentAnimationType)
      .Field("useUnscaledTime", &UIAnimationManager::useUnscaledTime)
      .Field("onAnimationStart", &UIAnimationManager::onAnimationStart)
      .Field("onAnimationComplete", &UIAnimationManager::onAnimationComplete)
      .Field("isAnimating", &UIAnimationManager::isAnimating)
      .Field("animationProgress", &UIAnimationManager::animationProgress)
      .Op("AnimateIn", &UIAnimationManager::AnimateIn)
      .Op("AnimateOut", &UIAnimationManager::AnimateOut)
      .Op("TriggerShake", static_cast<void (UIAnimationManager::*)()>(&UIAnimationManager::TriggerShake))
      .Op("TriggerBounce", static_cast<void (UIAnimationManager::*)()>(&UIAnimationManager::TriggerBounce));
}
