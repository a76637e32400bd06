/*
 * Moves a UI element in a straight line between its rest position and a point past one edge, using
 * a routine that advances a progress value from 0 to 1. OnCreate caches the rectangle, the rest
 * position and the edge distance, and both slide methods depend on them. Each slide method stops
 * the running routine before starting its own, so a newer slide replaces the older one, whose
 * completion event is then not raised.
 */
#include "presentation/UiAnimation.hpp"

// A speed factor of 0, below 0 or NaN would never finish the slide: the element is placed at
// the slide's end at once and the completion is raised, so a panel never stays off-screen.

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/time/Clock.hpp"

#include <algorithm>

void ReflectEnum(rr::EnumBuilder<UiAnimation::PlayState>& e) {
  e.Value("OnActivate", UiAnimation::PlayState::OnActivate).Value("Select", UiAnimation::PlayState::Select);
}

void ReflectEnum(rr::EnumBuilder<UiAnimation::AnimationType>& e) {
  e.Value("In", UiAnimation::AnimationType::In).Value("Out", UiAnimation::AnimationType::Out);
}

void ReflectEnum(rr::EnumBuilder<UiAnimation::SlideType>& e) {
  e.Value("FromBottom", UiAnimation::SlideType::FromBottom)
      .Value("FromTop", UiAnimation::SlideType::FromTop)
      .Value("FromLeft", UiAnimation::SlideType::FromLeft)
      .Value("FromRight", UiAnimation::SlideType::FromRight);
}

void UiAnimation::OnCreate() {
  thisObjectRect = Owner().GetComponent<rr::UiRect>();
  if (!thisObjectRect) return;
  anchoredPosition = startingPosition = thisObjectRect->anchoredPosition;
  const bool sideways = slideType == SlideType::FromLeft || slideType == SlideType::FromRight;
  // Measured once here, so a later resize does not change the distance. A sideways element 200
  // wide gets 280.
  offset = sideways ? thisObjectRect->Width() + 80 : thisObjectRect->Height() + 10;
}

void UiAnimation::OnEnable() {
  if (playOnState != PlayState::OnActivate) return;
  if (animationType == AnimationType::In) AnimateIn(smooth);
  else AnimateOut(smooth);
}

// Replaces only the slide axis and keeps the other coordinate, so applying it again to its own
// result changes nothing.
rr::Vec2 UiAnimation::AtEdge(rr::Vec2 p) const {
  switch (slideType) {
    case SlideType::FromBottom: p.y = -offset; break;
    case SlideType::FromTop: p.y = offset; break;
    case SlideType::FromLeft: p.x = -offset; break;
    case SlideType::FromRight: p.x = offset; break;
  }
  return p;
}

void UiAnimation::AnimateIn(float _smooth) {
  currentSmooth = _smooth;
  StopRoutine(animationRoutine);
  startingPosition = AtEdge(startingPosition);
  Place(startingPosition);
  animationRoutine = StartRoutine(Slide(startingPosition, anchoredPosition));
}

void UiAnimation::AnimateOut(float _smooth) {
  currentSmooth = _smooth;
  StopRoutine(animationRoutine);
  // Starting from the present position avoids a jump when this interrupts a slide in.
  const rr::Vec2 from = thisObjectRect ? thisObjectRect->anchoredPosition : anchoredPosition;
  animationRoutine = StartRoutine(Slide(from, AtEdge(anchoredPosition)));
}

void UiAnimation::Place(rr::Vec2 p) {
  if (thisObjectRect) thisObjectRect->SetAnchoredPosition(p);
}

rr::Routine UiAnimation::Slide(rr::Vec2 from, rr::Vec2 to) {
  if (currentSmooth > 0) {
    float t = 0;
    while (t < 1) {
      Place(from + (to - from) * std::min(t, 1.0f));
      // At factor 1.5 a 0.1 s frame adds 0.15, so the seventh step reaches 1.05 and ends the loop.
      t += rr::Clock::UnscaledDelta() * currentSmooth;
      co_await rr::NextFrame();
    }
  }
  // The loop ends without drawing the last step. The exact end is set before the event, so
  // listeners find the element in place.
  Place(to);
  onAnimationComplete.Invoke();
}

void UiAnimation::Reflect(rr::TypeBuilder<UiAnimation>& t) {
  t.Field("playOnState", &UiAnimation::playOnState)
      .Field("animationType", &UiAnimation::animationType)
      .Field("slideType", &UiAnimation::slideType)
      .Field("smooth", &UiAnimation::smooth)
      .Field("onAnimationComplete", &UiAnimation::onAnimationComplete)
      .Op("AnimateIn", &UiAnimation::AnimateIn)
      .Op("AnimateOut", &UiAnimation::AnimateOut);
}
