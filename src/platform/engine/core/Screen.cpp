/*
 * Holds one process-wide screen record that the static accessors read and the setters change.
 * SetSize derives the safe area from the stored insets, while SetSafeArea writes it directly until
 * the next SetSize replaces it.
 */
#include "platform/engine/core/Screen.hpp"

#include "platform/engine/core/Statics.hpp"

#include <algorithm>

namespace rr {

namespace {
struct ScreenState {
  int width = 1920, height = 1080;
  Rect safeArea{0, 0, 1920, 1080};
  float dpi = 96;
  float insetLeft = 0, insetBottom = 0, insetRight = 0, insetTop = 0;
};
Resettable<ScreenState>& State() {
  static Resettable<ScreenState> s;
  return s;
}
}  // namespace

int Screen::Width() { return State().Get().width; }
int Screen::Height() { return State().Get().height; }
Rect Screen::Full() { return {0, 0, float(Width()), float(Height())}; }
Rect Screen::SafeArea() { return State().Get().safeArea; }
float Screen::Dpi() { return State().Get().dpi; }

void Screen::SetSize(int width, int height) {
  auto& s = State().Get();
  // Zero and negative sizes become 1, so Width() and Height() stay positive.
  s.width = width > 0 ? width : 1;
  s.height = height > 0 ? height : 1;
  const float w = std::max(0.0f, float(s.width) - s.insetLeft - s.insetRight);
  const float h = std::max(0.0f, float(s.height) - s.insetBottom - s.insetTop);
  // With width 1920, left inset 100 and right inset 50, the area starts at x = 100 and is 1770
  // wide. Insets larger than the screen give an empty area whose origin is still within the
  // screen.
  s.safeArea = {std::min(s.insetLeft, float(s.width)), std::min(s.insetBottom, float(s.height)), w, h};
}

void Screen::SetInsets(float left, float bottom, float right, float top) {
  auto& s = State().Get();
  auto clean = [](float v) { return v > 0 ? v : 0.0f; };  // NaN and negatives: none
  s.insetLeft = clean(left), s.insetBottom = clean(bottom), s.insetRight = clean(right), s.insetTop = clean(top);
}

void Screen::SetSafeArea(Rect area) { State().Get().safeArea = area; }
void Screen::SetDpi(float dpi) { State().Get().dpi = dpi; }

}  // namespace rr
