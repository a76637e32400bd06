/*
 * Works out how many pixels a canvas unit takes and how large the canvas is in those units.
 * RootRect divides the screen by ScaleFactor, so a larger scale leaves fewer units to lay out in.
 */
#include "platform/engine/ui/Canvas.hpp"

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/Screen.hpp"
#include "platform/engine/ui/UiEventSystem.hpp"
#include "platform/engine/ui/UiRect.hpp"

#include <algorithm>
#include <cmath>

namespace rr {

void ReflectEnum(EnumBuilder<CanvasSpace>& e) {
  e.Value("Screen", CanvasSpace::Screen).Value("World", CanvasSpace::World);
}

void Canvas::OnCreate() { UiEventSystem::Of(World::Current()); }

void Canvas::SetUiScale(float scale) {
  // std::clamp would let a NaN through, so it is caught first; infinity also gives 1, not the
  // maximum.
  uiScale = std::isfinite(scale) ? std::clamp(scale, kMinUiScale, kMaxUiScale) : 1.0f;
}

float Canvas::ScaleFactor() const {
  if (!IsScreenSpace()) return 1;
  const float player = followsUiScale ? UiScale() : 1.0f;
  if (!scaleWithHeight || referenceSize.y <= 0) return player;
  // With a reference height of 1080, a 2160-pixel screen and a player scale of 1.5 give 3 pixels
  // per unit.
  return float(Screen::Height()) / referenceSize.y * player;
}

Rect Canvas::RootRect() const {
  if (IsScreenSpace()) {
    float s = ScaleFactor();
    return {0, 0, float(Screen::Width()) / s, float(Screen::Height()) / s};
  }
  if (const UiRect* r = Owner().GetComponent<UiRect>()) return {0, 0, r->sizeDelta.x, r->sizeDelta.y};
  return {0, 0, 100, 100};
}

Canvas* Canvas::RootOf(const SceneObject& o) {
  // Overwritten at each canvas on the way up, so the topmost one wins.
  Canvas* found = nullptr;
  for (const SceneObject* p = &o; p; p = p->Parent())
    if (Canvas* c = p->GetComponent<Canvas>()) found = c;
  return found;
}

void Canvas::Reflect(TypeBuilder<Canvas>& t) {
  t.Field("space", &Canvas::space)
      .Field("referenceSize", &Canvas::referenceSize)
      .Field("scaleWithHeight", &Canvas::scaleWithHeight)
      .Field("order", &Canvas::order)
      .Field("followsUiScale", &Canvas::followsUiScale);
}

}  // namespace rr
