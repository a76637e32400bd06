// The screen the game is drawn on: its size in pixels and its safe area (the part not covered
// by notches, rounded corners or system bars). Headless runs use a 1920 x 1080 screen whose
// safe area is the whole screen; the desktop front end sets the window's size, and tests set
// any size and safe area they need. The values belong to the process, like the device's own
// screen; tests get the defaults back through the registry of resettable statics.
#pragma once

#include "platform/engine/core/Rect.hpp"

namespace rr {

class Screen {
 public:
  static int Width();
  static int Height();
  static Rect Full();
  // Pixels, origin at the bottom-left corner.
  static Rect SafeArea();
  static float Dpi();

  // A new size makes the safe area the whole screen less the insets.
  static void SetSize(int width, int height);
  static void SetSafeArea(Rect area);
  // Pixels kept out of the safe area on each side whatever the screen's size (a phone's
  // cut-out simulated on the desktop); none by default. Applied at the next SetSize.
  static void SetInsets(float left, float bottom, float right, float top);
  static void SetDpi(float dpi);
};

}  // namespace rr
