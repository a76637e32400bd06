// What the ad stand-ins put on screen, under the root "AdSdk" (kept across scenes, on the
// topmost canvas): each banner and MREC as a labelled rectangle at its position ("MAX banner ·
// AppLovin", 320 x 50 or 300 x 250 dp), named "MaxBanner", "MaxMrec", "AdMobBanner@TopLeft",
// "AdMobMrec@CenterLeft"..., active exactly while visible; and the full-screen ad
// "FullScreen": it covers the screen with "<sdk> <format> · <network>" and a countdown, and
// shows its "CloseButton" once the close button is due (Escape closes it then too); and the
// consent form "Consent" while it is open ("Card" with "AcceptButton" and "PrivacyButton").
// Made on first need, so a run without ads has no such objects.
#pragma once

#include "platform/engine/core/Math.hpp"
#include "platform/engine/core/World.hpp"

#include <functional>
#include <string>

namespace rr {

class SdkOverlay : public WorldSystem {
 public:
  static SdkOverlay& Of(World& world);
  // After the SDK queue.
  int Order() const override { return 110; }
  void BeginFrame() override { Sync(); }
  void AfterLateUpdate() override { Sync(); }
  // Brings the objects in line with the stand-ins' state now.
  void Sync();

 private:
  explicit SdkOverlay(World& world) : world_(world) {}
  SceneObject* Root();
  SceneObject* Child(const std::string& name);
  SceneObject* MakeButton(SceneObject& parent, const std::string& name, const std::string& caption, Vec2 position,
                          Color color, std::function<void()> onClick);
  void SyncConsent();
  World& world_;
  Ref<SceneObject> root_, consent_;
};

}  // namespace rr
