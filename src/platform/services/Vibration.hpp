// The device's vibration: a standard buzz or one of a given length, and an on/off switch.
// Every vibration that goes ahead is logged ("Vibrate: N ms") and kept in a record that tests
// read; a front end with a rumble device sets the output to make it felt (the desktop's: every
// open game controller rumbles). Cancel stops a vibration still running (the output gets 0).
#pragma once

#include <functional>
#include <vector>

namespace rr {

class Vibration {
 public:
  static constexpr int kStandardMs = 100;

  static void Vibrate();                  // the standard buzz
  static void Vibrate(int milliseconds);  // a timed one; 0 or less does nothing
  static void Cancel();
  static void SetEnabled(bool on);
  static bool Enabled();

  // Where a vibration goes besides the log and the record (none: headless).
  static void SetOutput(std::function<void(int milliseconds)> output);

  // The lengths of the vibrations since the last ClearRecord, in order.
  static const std::vector<int>& Record();
  static void ClearRecord();
};

}  // namespace rr
