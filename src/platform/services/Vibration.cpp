/*
 * Holds one process-wide state that the static methods share; a timed vibration passes the on/off
 * switch, then is logged, recorded and handed to the output.
 */
#include "platform/services/Vibration.hpp"

#include "platform/engine/core/Log.hpp"

#include <utility>

namespace rr {
namespace {

struct VibrationState {
  bool enabled = true;
  std::function<void(int)> output;
  std::vector<int> record;
};

VibrationState& State() {
  static VibrationState state;
  return state;
}

}  // namespace

void Vibration::Vibrate() { Vibrate(kStandardMs); }

void Vibration::Vibrate(int milliseconds) {
  VibrationState& s = State();
  if (!s.enabled || milliseconds <= 0) return;
  Log::Info("Vibrate: {} ms", milliseconds);
  s.record.push_back(milliseconds);
  if (s.output) s.output(milliseconds);
}

// Ignores the on/off switch, so a vibration begun before SetEnabled(false) can still be stopped.
// It adds nothing to the record.
void Vibration::Cancel() {
  if (const VibrationState& s = State(); s.output) s.output(0);
}

void Vibration::SetEnabled(bool on) { State().enabled = on; }
bool Vibration::Enabled() { return State().enabled; }
void Vibration::SetOutput(std::function<void(int)> output) { State().output = std::move(output); }
const std::vector<int>& Vibration::Record() { return State().record; }
void Vibration::ClearRecord() { State().record.clear(); }

}  // namespace rr
