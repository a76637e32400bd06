// The root of a piece of UI. A screen-space canvas covers the whole screen and is laid out at
// a reference size (1920 x 1080) scaled by the screen's height: at 1080 pixels high one canvas
// unit is one pixel, at 2160 it is two, and the canvas is as many units wide as the screen's
// shape allows. A UiRect on a screen-space canvas's own object places its content inside that
// part of the screen (its anchors as fractions of the screen: a safe area). A world-space canvas (health bars over props) is a flat rectangle placed by
// its object's transform; the UI event system ignores it for clicks.
//
// The player's UI scale (`uiScale`, 0.75 to 2) multiplies every screen-space canvas's pixels per
// unit, so everything on it grows or shrinks together and a canvas at 2 is half as many units
// across; each panel keeps its own anchors and moves within the canvas as before. What would
// not fit the smaller canvas shrinks back into its own part of it (FitToArea). A canvas that is
// not the game's own UI (the ad stand-ins' banners and forms, sized in dp) does not follow it.
//
// Draw order: canvases by `order`, then in scene order; inside a canvas, hierarchy order (a
// parent before its children, later siblings on top). A canvas inside another canvas is laid
// out as an element of the outer one.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Rect.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

enum class CanvasSpace { Screen, World };
void ReflectEnum(EnumBuilder<CanvasSpace>& e);

class Canvas : public Component {
 public:
  CanvasSpace space = CanvasSpace::Screen;
  Vec2 referenceSize{1920, 1080};
  bool scaleWithHeight = true;  // false: one canvas unit is one pixel
  int order = 0;                // higher orders draw on top and are hit first
  bool followsUiScale = true;   // false: drawn at its own size whatever the player's UI scale

  static constexpr float kMinUiScale = 0.75f, kMaxUiScale = 2.0f;
  static inline Resettable<float> uiScale{1.0f};
  // The player's scale on a screen-space canvas.
  static float UiScale() { return uiScale; }
  // Clamped to kMinUiScale..kMaxUiScale (anything not a number is 1).
  static void SetUiScale(float scale);

  void OnCreate() override;

  bool IsScreenSpace() const { return space == CanvasSpace::Screen; }
  // Pixels per canvas unit (1 for world-space canvases).
  float ScaleFactor() const;
  // The canvas's own rectangle in canvas units, origin at its lower-left corner.
  Rect RootRect() const;

  // The outermost canvas on the object or above it, or null.
  static Canvas* RootOf(const SceneObject& o);

  static void Reflect(TypeBuilder<Canvas>& t);
};

}  // namespace rr
