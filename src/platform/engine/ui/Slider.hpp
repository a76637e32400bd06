// A UI slider: a value between `min` and `max` that the pointer sets by pressing or dragging
// along the slider's rectangle. Every change of the value through SetValue (or the pointer)
// raises `onChange`; its dynamic calls receive the new value.
#pragma once

#include "platform/engine/core/SceneEvent.hpp"
#include "platform/engine/ui/Selectable.hpp"

namespace rr {

enum class SliderDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
void ReflectEnum(EnumBuilder<SliderDirection>& e);

class Slider : public Selectable {
 public:
  float min = 0;
  float max = 1;
  float value = 0;
  bool integersOnly = false;
  SliderDirection direction = SliderDirection::LeftToRight;
  SceneEvent onChange;

  // Clamped (and rounded when integersOnly); raises onChange when the value changed.
  void SetValue(float v);
  void SetValueQuietly(float v);
  // 0..1 between min and max.
  float Fraction() const;

  void OnPress(const PointerEvent& e) override;
  void OnDragMove(const PointerEvent& e) override;

  static void Reflect(TypeBuilder<Slider>& t);

 private:
  float Constrain(float v) const;
  void SetFromPointer(Vec2 screenPos);
};

}  // namespace rr
