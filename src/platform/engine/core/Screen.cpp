#include "platform/engine/core/Screen.hpp"

#include "platform/engine/core/Statics.hpp"

namespace rr {

namespace {
struct ScreenState {
  int width = 1920, height = 1080;
  Rect safeArea{0, 0, 1920, 1080};
  float dpi = 96;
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
  s.width = width > 0 ? width : 1;
  s.height = height > 0 ? height : 1;
  s.safeArea = Full();
}

void Screen::SetSafeArea(Rect area) { State().Get().safeArea = area; }
void Screen::SetDpi(float dpi) { State().Get().dpi = dpi; }

}  // namespace rr
