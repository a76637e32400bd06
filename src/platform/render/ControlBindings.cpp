#include "platform/render/ControlBindings.hpp"

#include "platform/engine/core/InputState.hpp"

namespace rr {

const std::vector<ControlBinding>& ControlBindings::Defaults() {
  static const std::vector<ControlBinding> table = {
      {"throttle", {"W", "Up"}, {"PadRightTrigger", "PadA"}, "accelerate"},
      {"brake", {"S", "Down"}, {"PadLeftTrigger", "PadB"}, "brake, then reverse"},
      {"steer_left", {"A", "Left"}, {"PadStickLeft", "PadLeft"}, "steer left"},
      {"steer_right", {"D", "Right"}, {"PadStickRight", "PadRight"}, "steer right"},
      {"handbrake", {"Space", "RightCtrl"}, {"PadX"}, "handbrake"},
      {"boost", {"LeftShift", "RightShift"}, {"PadRightShoulder"}, "boost"},
      {"nos", {"E", "KeypadEnter"}, {"PadY"}, "NOS"},
      {"spin", {"Q", "Delete"}, {"PadLeftShoulder"}, "360 spin trick"},
      {"reset", {"R", "End"}, {"PadBack"}, "put the truck back on its wheels"},
      {"back", {"Escape"}, {"PadStart"}, "back / pause"},
  };
  return table;
}

void ControlBindings::Apply(InputState& input) {
  for (const ControlBinding& b : Defaults()) {
    for (const std::string& k : b.keys) input.Bind(k, b.action);
    for (const std::string& p : b.pad) input.Bind(p, b.action);
  }
}

std::string ControlBindings::MarkdownTable() {
  auto join = [](const std::vector<std::string>& v) {
    std::string s;
    for (const auto& x : v) s += (s.empty() ? "" : ", ") + x;
    return s;
  };
  std::string out = "| Action | Keys | Controller | What it does |\n|---|---|---|---|\n";
  for (const ControlBinding& b : Defaults())
    out += "| " + b.action + " | " + join(b.keys) + " | " + join(b.pad) + " | " + b.description + " |\n";
  return out;
}

}  // namespace rr
