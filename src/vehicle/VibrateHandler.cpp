#include "vehicle/VibrateHandler.hpp"

// Decisions:
// - "Off" (2) vibrates not at all: the setting offers it, and giving it the standard
//   vibration like every other value would leave no way to silence the device.
// - The length is clamped to 0..10 s before it reaches the 32-bit device call, so a huge or
//   negative request can neither wrap nor buzz for hours.

#include "core/SavedProgress.hpp"
#include "platform/services/Vibration.hpp"

#include <algorithm>

namespace {
constexpr int kLong = 1;
constexpr int kOff = 2;
}  // namespace

void VibrateHandler::Vibrate(int64_t milliseconds) {
  const int setting = SavedProgress::GetInt("Vibration", 0);
  if (setting == kOff) return;
  if (setting == kLong) rr::Vibration::Vibrate(int(std::clamp<int64_t>(milliseconds, 0, kLongestMs)));
  else rr::Vibration::Vibrate();
}

void VibrateHandler::Cancel() { rr::Vibration::Cancel(); }
