// Two program-wide values: the banner-hiding flag that the menus' ad handlers set, and the
// saved level counter "Level" (read and written through the saved store at each use).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/Statics.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

class GlobalValues : public rr::Component {
 public:
  static inline rr::Ref<GlobalValues> instance;
  static inline rr::Resettable<bool> HideBanner{false};

  // The saved "Level" (0 when never written).
  static int Level();
  static void Level(int value);

  // Hides the medium-rectangle ad when an ad manager exists and HideBanner is set.
  static void HideBannerMR();

  void OnCreate() override;
  void OnDestroy() override;

  static void Reflect(rr::TypeBuilder<GlobalValues>& t);
};
