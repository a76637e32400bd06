// Rolls one fixed text on the label of its element when the element starts: every position
// shows random characters of its own 39-character set until it draws the right one. A
// character outside the set (a small letter, a space) shows as it is from the start.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/Text.hpp"

#include <string>
#include <vector>

class RollingText : public rr::Component {
 public:
  std::string targetText = "HELLO";
  float rollingSpeed = 0.1f;
  rr::Ref<rr::Text> uiText;
  std::vector<std::string> rollingChars;  // A-Z, 0-9, "-", "_", "!"

  RollingText();

  void OnStart() override;

  static void Reflect(rr::TypeBuilder<RollingText>& t);

 private:
  rr::Routine Roll();
};
