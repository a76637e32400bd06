// The on-screen driving buttons: gas, brake, left, right and handbrake, each a pressed state.
// The HUD's buttons (or game code, like a level that drives the truck for the player) set them;
// a player-driven VehicleController reads the first enabled TouchDriveButtons in the scene along
// with the keyboard and pad controls.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"

namespace rr {

class TouchDriveButtons : public Component {
 public:
  bool gasPressed = false;
  bool brakePressed = false;
  bool leftPressed = false;
  bool rightPressed = false;
  bool handbrakePressed = false;

  void SetGas(bool pressed) { gasPressed = pressed; }
  void SetBrake(bool pressed) { brakePressed = pressed; }
  void SetLeft(bool pressed) { leftPressed = pressed; }
  void SetRight(bool pressed) { rightPressed = pressed; }
  void SetHandbrake(bool pressed) { handbrakePressed = pressed; }
  void ReleaseAll();

  // The first enabled buttons in the current world, or null.
  static TouchDriveButtons* Current();

  void OnEnable() override;
  void OnDisable() override;

  static void Reflect(TypeBuilder<TouchDriveButtons>& t);
};

}  // namespace rr
