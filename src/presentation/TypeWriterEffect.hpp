// Types one fixed statement on the label of its element when the element starts: the first
// i characters for i = 0 .. length, one step every `delay` seconds of real time, so the full
// statement shows after length x delay seconds even while the game is paused.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"

#include <string>

class TypeWriterEffect : public rr::Component {
 public:
  float delay = 0.1f;
  std::string LevelStatement;
  std::string currentText;
  static inline rr::Ref<TypeWriterEffect> instance;  // the last one created

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

  rr::Routine ShowText(std::string CurrentStatement);

  static void Reflect(rr::TypeBuilder<TypeWriterEffect>& t);
};
