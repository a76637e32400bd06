/*
 * Forwards the render phase to RenderFrame until Detach is called.
 */
#include "platform/render/FrontEndRender.hpp"

#include "platform/render/DesktopFrontEnd.hpp"

namespace rr {

void FrontEndRender::Render() {
  if (frontEnd_) frontEnd_->RenderFrame();
}

}  // namespace rr
