#include "presentation/SafeAreaManager.hpp"

// Decisions:
// - A screen 0 pixels wide or high has no fractions to give: it is skipped (the anchors would
//   be NaN and the whole UI would vanish).
// - The banner's padding lowers the upper anchor no further than the lower one: a padding
//   taller than the safe area would otherwise turn the root's rectangle upside down.
// - The padding is in pixels of a full-HD or taller screen; a shorter one (a 1280x720 window)
//   pads in proportion, as the banner it clears is drawn smaller there too. 150 pixels of a
//   720-pixel window pushed the menu's column down onto its bottom row. A taller landscape
//   screen (a 4K desktop) draws the banner larger and pads in proportion too, or the menu's
//   title sat under it; a portrait phone keeps the plain 150.
// - With `isAdLoaded` the anchors are worked out every frame, as they must follow the safe area
//   at once; they are written only when they differ, so an unchanged UI is not laid out again.

#include "platform/engine/core/SceneObject.hpp"
#include "platform/engine/core/Screen.hpp"

#include <algorithm>

void SafeAreaManager::OnEnable() {
  rectTransform = Owner().GetComponent<rr::UiRect>();
  ApplySafeArea();
}

void SafeAreaManager::Update() {
  if (!(rr::Screen::SafeArea() == lastSafeArea) || isAdLoaded) ApplySafeArea();
}

void SafeAreaManager::ApplySafeArea() {
  rr::UiRect* r = rectTransform.Get();
  const float w = float(rr::Screen::Width()), h = float(rr::Screen::Height());
  if (!r || !(w > 0) || !(h > 0)) return;
  const rr::Rect s = rr::Screen::SafeArea();
  if (!(s == lastSafeArea)) {
    lastSafeArea = s;
    lastAnchorMin = {s.x / w, s.y / h};
    lastAnchorMax = {(s.x + s.width) / w, (s.y + s.height) / h};
    r->SetAnchors(lastAnchorMin, lastAnchorMax);
    r->SetOffsets({0, 0}, {0, 0});
  }
  if (isAdLoaded && adPaddingTop > 0) {
    const float k = h / kFullHeight;
    const float padding = adPaddingTop * (w >= h ? k : std::min(1.0f, k));
    const float top = std::clamp(lastAnchorMax.y - padding / h, std::min(lastAnchorMin.y, 1.0f), 1.0f);
    if (r->anchorMax.x != lastAnchorMax.x || r->anchorMax.y != top) r->SetAnchors(r->anchorMin, {lastAnchorMax.x, top});
  }
}

void SafeAreaManager::Reflect(rr::TypeBuilder<SafeAreaManager>& t) {
  t.Field("adPaddingTop", &SafeAreaManager::adPaddingTop)
      .Field("isAdLoaded", &SafeAreaManager::isAdLoaded)
      .Field("lastAnchorMin", &SafeAreaManager::lastAnchorMin)
      .Field("lastAnchorMax", &SafeAreaManager::lastAnchorMax)
      .Op("ApplySafeArea", &SafeAreaManager::ApplySafeArea);
}
