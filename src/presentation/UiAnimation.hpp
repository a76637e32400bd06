// A plain linear slide of a UI element from one edge of its parent to its rest position (in)
// or from where it is to that edge (out), over 1 / speed factor seconds of real time, so it
// runs the same while the game is paused. The rest position is the element's anchored
// position when the component is created; the edge is its own width + 80 (left and right) or
// height + 10 (top and bottom) from the parent's origin on that axis.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/UiRect.hpp"

#include <cstdint>

class UiAnimation : public rr::Component {
 public:
  enum class PlayState : int32_t { OnActivate = 0, Select = 1 };
  enum class AnimationType : int32_t { In = 0, Out = 1 };
  enum class SlideType : int32_t { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

  PlayState playOnState = PlayState::OnActivate;
  AnimationType animationType = AnimationType::In;
  SlideType slideType = SlideType::FromBottom;
  rr::Ref<rr::UiRect> thisObjectRect;
  rr::Vec2 anchoredPosition;
  rr::Vec2 startingPosition;
  float smooth = 1.5f;
  float currentSmooth = 0;
  float offset = 0;
  rr::RoutineId animationRoutine;
  rr::SceneEvent onAnimationComplete;

  void OnCreate() override;
  void OnEnable() override;

  void AnimateIn(float _smooth);
  void AnimateOut(float _smooth);
  bool IsSliding() const { return IsRoutineRunning(animationRoutine); }

  static void Reflect(rr::TypeBuilder<UiAnimation>& t);

 private:
  rr::Vec2 AtEdge(rr::Vec2 p) const;
  void Place(rr::Vec2 p);
  rr::Routine Slide(rr::Vec2 from, rr::Vec2 to);
};

void ReflectEnum(rr::EnumBuilder<UiAnimation::PlayState>& e);
void ReflectEnum(rr::EnumBuilder<UiAnimation::AnimationType>& e);
void ReflectEnum(rr::EnumBuilder<UiAnimation::SlideType>& e);
