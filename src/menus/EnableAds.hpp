// Put on an ad panel: whenever the panel (or this component) is switched off, the MREC is
// hidden when the program-wide banner-hiding flag asks for it (GlobalValues::HideBannerMR).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class EnableAds : public rr::Component {
 public:
  void OnDisable() override;

  static void Reflect(rr::TypeBuilder<EnableAds>&) {}
};
