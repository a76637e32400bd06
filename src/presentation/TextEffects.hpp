// Shows a text on the label of its element at once, types it out, or rolls it slot-machine
// fashion: every unsettled position shows random characters until it draws the right one.
// StartEffect runs the configured effect and replaces the one running; `effectTime` is the
// expected length of the last effect started, for callers that schedule follow-ups after it.
// Both step through whole characters (see TextPieces.hpp): colour tags are never typed or
// rolled, and `effectTime` counts only the characters shown. Rolling settles a character that
// is not in the rolling set at once (a space, an accented letter), so such texts still come to
// an end.
#pragma once

#include "platform/engine/core/Component.hpp"
#include "platform/engine/core/TypeRegistry.hpp"
#include "platform/engine/time/Routine.hpp"
#include "platform/engine/ui/Text.hpp"
#include "presentation/TextPieces.hpp"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class TextEffects : public rr::Component {
 public:
  enum class EffectType : int32_t { None = 0, Typing = 1, Rolling = 2 };
  enum class TriggerType : int32_t { OnActivate = 0, OnCall = 1 };

  EffectType effectType = EffectType::None;
  TriggerType triggerType = TriggerType::OnCall;
  float typingSpeed = 0.05f;
  float effectTime = 0;
  float rollingSpeed = 0.1f;
  std::string targetText;
  rr::Ref<rr::Text> displayText;
  std::string typingText;
  std::vector<TextPiece> textCharacters;  // the shown characters and tags of targetText
  // A-Z, a-z, 0-9 and 32 symbols; the space is not among them.
  static const std::array<std::string, 94> RollingChars;

  void OnCreate() override;
  void OnEnable() override;

  void StartEffect(std::string _string);
  void StartTyping(std::string _string);
  void StartRolling(std::string _string);
  void ShowText();
  void StartTypingEffect();
  float GetEffectTime();

  static void Reflect(rr::TypeBuilder<TextEffects>& t);

 private:
  rr::Routine Typing();
  rr::Routine Rolling();
  void SetEffectTime(const std::string& s);
  void Show(const std::string& s);
};

void ReflectEnum(rr::EnumBuilder<TextEffects::EffectType>& e);
void ReflectEnum(rr::EnumBuilder<TextEffects::TriggerType>& e);
