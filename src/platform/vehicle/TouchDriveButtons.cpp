/*
 * Keeps a static list of the enabled button sets and offers the one enabled first as the current
 * one. VehicleController polls it whenever it reads the player's controls, so a flag acts for as
 * long as it stays set, until a setter or ReleaseAll clears it.
 */
#include "platform/vehicle/TouchDriveButtons.hpp"

#include <algorithm>
#include <vector>

namespace rr {

namespace {
// Enabled buttons in the order they were enabled; each removes itself when disabled.
std::vector<TouchDriveButtons*>& EnabledButtons() {
  static std::vector<TouchDriveButtons*> list;
  return list;
}
}  // namespace

void TouchDriveButtons::ReleaseAll() {
  gasPressed = brakePressed = leftPressed = rightPressed = handbrakePressed = false;
}

TouchDriveButtons* TouchDriveButtons::Current() {
  auto& list = EnabledButtons();
  // When the front set is disabled the next in line takes over; with none enabled the caller gets
  // null.
  return list.empty() ? nullptr : list.front();
}

void TouchDriveButtons::OnEnable() { EnabledButtons().push_back(this); }

void TouchDriveButtons::OnDisable() {
  auto& list = EnabledButtons();
  // The list holds raw pointers, so a component must leave it before it is destroyed.
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void TouchDriveButtons::Reflect(TypeBuilder<TouchDriveButtons>& t) {
  t.Field("gasPressed", &TouchDriveButtons::gasPressed)
      .Field("brakePressed", &TouchDriveButtons::brakePressed)
      .Field("leftPressed", &TouchDriveButtons::leftPressed)
      .Field("rightPressed", &TouchDriveButtons::rightPressed)
      .Field("handbrakePressed", &TouchDriveButtons::handbrakePressed)
      .Op("SetGas", &TouchDriveButtons::SetGas)
      .Op("SetBrake", &TouchDriveButtons::SetBrake)
      .Op("SetLeft", &TouchDriveButtons::SetLeft)
      .Op("SetRight", &TouchDriveButtons::SetRight)
      .Op("SetHandbrake", &TouchDriveButtons::SetHandbrake)
      .Op("ReleaseAll", &TouchDriveButtons::ReleaseAll);
}

}  // namespace rr
