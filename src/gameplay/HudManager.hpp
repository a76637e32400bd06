// The driving HUD's live parts beside GameManager's buttons: the pause keys, the on-screen
// driving buttons, the door button, and the truck's gauges.
//
// - Escape ("back") or P ("pause") clicks the pause button while it shows, or Resume while the
//   pause panel shows; nothing while the objectives or an end panel shows over the HUD.
// - Backspace ("restart level"; a pad's Start held for a second) starts the level again from
//   anywhere in the run, as the pause panel's Retry does, except while the settings panel has
//   the keys.
// - The on-screen driving buttons show while the last input was a touch (`touchControls`
//   "auto"), always ("on") or never ("off"); the keyboard and the game controller are the
//   desktop's own controls.
// - The door button shows only in a scene with a parking spot (an object tagged "ParkingSpot").
// - Gauges: the truck's measured speed in km/h, NOS readiness (filling through its cooldown),
//   the spin trick's cooldown, boost readiness, and the hits the truck has left of the level's
//   `maxHit` (hidden when the level sets none).
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

#include <string>

namespace rr {
class Button;
class Image;
class Text;
class SceneObject;
}  // namespace rr

class HudManager : public rr::Component {
 public:
  rr::Ref<rr::Button> pauseButton;
  rr::Ref<rr::Button> resumeButton;
  rr::Ref<rr::SceneObject> pausePanel;
  rr::Ref<rr::SceneObject> settingsPanel;  // while shown over the pause panel, it takes the keys
  rr::Ref<rr::SceneObject> touchControls;
  std::string touchControlsMode = "auto";  // "auto", "on" or "off"
  rr::Ref<rr::SceneObject> doorButton;
  rr::Ref<rr::Text> speedText;
  rr::Ref<rr::Image> boostFill;
  rr::Ref<rr::Image> nosFill;
  rr::Ref<rr::Image> spinFill;
  rr::Ref<rr::SceneObject> hitsGauge;
  rr::Ref<rr::Text> hitsText;
  rr::Ref<rr::Image> hitsFill;

  void OnStart() override;
  // "auto", "on" or "off" (anything else: "auto", with a warning).
  void SetTouchControlsMode(std::string mode);
  void Update() override;

  // The gauges' present readings, for tests and the inspector.
  int SpeedKmh() const { return speedKmh_; }
  int HitsLeft() const { return hitsLeft_; }

  static void Reflect(rr::TypeBuilder<HudManager>& t);

 private:
  void HandlePauseKeys();
  void HandleRestartKey();
  void ShowTouchControls();
  void ShowDoorButton();
  void UpdateGauges();

  int speedKmh_ = 0;
  int hitsLeft_ = -1;
  double nextDoorCheck_ = 0;
};
