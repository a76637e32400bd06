// The frame loop's render phase in a windowed run: it hands each frame to the desktop front
// end, which draws the scene, the UI and the inspector and swaps. Runs after every other
// system, so tweens and animations of the frame are drawn.
#pragma once

#include "platform/engine/core/World.hpp"

namespace rr {

class DesktopFrontEnd;

class FrontEndRender : public WorldSystem {
 public:
  explicit FrontEndRender(DesktopFrontEnd* frontEnd) : frontEnd_(frontEnd) {}
  int Order() const override { return 1000; }
  void Render() override;
  // The front end is closing: frames are no longer drawn.
  void Detach() { frontEnd_ = nullptr; }

 private:
  DesktopFrontEnd* frontEnd_;
};

}  // namespace rr
