// The game's way to vibrate the device for a length of time, following the vibration setting
// ("Vibration": 0 Standard, 1 Long, 2 Off): Long gives a vibration of the asked length (0 to
// 10 s), Off none, anything else the device's standard short one.
#pragma once

#include <cstdint>

class VibrateHandler {
 public:
  static constexpr bool is_android = true;
  static constexpr int64_t kLongestMs = 10000;

  static void Vibrate(int64_t milliseconds);
  static void Cancel();
};
