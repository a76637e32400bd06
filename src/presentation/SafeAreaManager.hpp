// Keeps a full-screen UI root inside the screen's safe area (clear of notches, rounded corners
// and system bars), and with `isAdLoaded` also clear of a banner of `adPaddingTop` screen
// pixels at the top (of a screen 1080 pixels high or more; in proportion on a shorter one). It sets the root's anchors to the safe area's fractions of the screen
// with zero offsets; put on a screen-space canvas's own object, it holds that canvas's whole
// content. The anchors are applied when it is enabled and again whenever the safe area
// changes (a rotation, a resized window).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/Rect.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/ui/UiRect.hpp"

class SafeAreaManager : public rr::Component {
 public:
  static constexpr float kFullHeight = 1080;  // screens this high or higher pad in full
  float adPaddingTop = 150;
  bool isAdLoaded = false;
  rr::Ref<rr::UiRect> rectTransform;
  rr::Rect lastSafeArea{0, 0, 0, 0};
  rr::Vec2 lastAnchorMin;
  rr::Vec2 lastAnchorMax;

  void OnEnable() override;
  void Update() override;

  void ApplySafeArea();

  static void Reflect(rr::TypeBuilder<SafeAreaManager>& t);
};
