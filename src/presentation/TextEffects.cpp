/*
 * Writes targetText to a label at once, typed or rolled. StartEffect stores the text, picks the
 * effect and works out effectTime, while the typing and rolling routines do the work over several
 * frames. Typing steps through the pieces of TextPieces; rolling leaves the settling to
 * RollingReveal and supplies the random characters. Label writes go through Show, which does
 * nothing without a label.
 */
#include "presentation/TextEffects.hpp"

#include "platform/engine/core/Log.hpp"
#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "presentation/RollingReveal.hpp"
#include "presentation/TextPieces.hpp"

#include <charconv>

// Entries must be one byte long, because the lookups read just the first. The count is repeated as
// 94 in SetEffectTime and as the index limit 93 in Rolling, so a change of size must reach both.
const std::array<std::string, 94> TextEffects::RollingChars = {
    "A", "B", "C", "D", "E", "F", "G", "H",  "I", "J", "K", "L", "M", "N", "O", "P",  "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z", "a",  "b", "c", "d", "e", "f", "g", "h", "i",  "j", "k", "l",
    "m", "n", "o", "p", "q", "r", "s", "t",  "u", "v", "w", "x", "y", "z", "0", "1",  "2", "3", "4",
    "5", "6", "7", "8", "9", "!", "@", "#",  "$", "%", "^", "&", "*", "(", ")", "-",  "_", "=", "+",
    "[", "]", "{", "}", ";", ":", "'", "\"", ",", ".", "<", ">", "/", "?", "|", "\\", "`", "~"};

namespace {

bool InRollingSet(char c) {
  for (const std::string& s : TextEffects::RollingChars)
    if (s[0] == c) return true;
  return false;
}

// True when the whole text is a decimal number that fits an int: "-42" and "007" pass, while "+5",
// "12%" and 2147483648 fail.
bool IsInt32(const std::string& s) {
  int value = 0;
  const char* end = s.data() + s.size();
  auto [ptr, ec] = std::from_chars(s.data(), end, value);
  return !s.empty() && ec == std::errc() && ptr == end;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

void ReflectEnum(rr::EnumBuilder<TextEffects::EffectType>& e) {
  e.Value("None", TextEffects::EffectType::None)
      .Value("Typing", TextEffects::EffectType::Typing)
      .Value("Rolling", TextEffects::EffectType::Rolling);
}

void ReflectEnum(rr::EnumBuilder<TextEffects::TriggerType>& e) {
  e.Value("OnActivate", TextEffects::TriggerType::OnActivate).Value("OnCall", TextEffects::TriggerType::OnCall);
}

// A missing label is reported once here and does not stop the effects, since Show checks for it.
void TextEffects::OnCreate() {
  displayText = Owner().GetComponent<rr::Text>();
  if (!displayText) rr::Log::Warn("{}: TextEffects has no Text component to show its text", Owner().Path());
}

// Runs on every enable, so with OnActivate the effect starts over each time the object is switched
// on again.
void TextEffects::OnEnable() {
  if (triggerType == TriggerType::OnActivate) StartEffect(targetText);
}

void TextEffects::StartEffect(std::string _string) {
  // Stops the routine of an earlier effect first; otherwise two of them would write to the same
  // label in turn.
  StopAllRoutines();
  targetText = _string;
  switch (effectType) {
    case EffectType::Rolling: StartRoutine(Rolling()); break;
    case EffectType::Typing: StartTypingEffect(); break;
    case EffectType::None: ShowText(); break;
  }
  SetEffectTime(_string);
}

// The effect type stays set after the call, so a later StartEffect types as well. StartRolling
// likewise leaves it at Rolling.
void TextEffects::StartTyping(std::string _string) {
  targetText = std::move(_string);
  effectType = EffectType::Typing;
  StartTypingEffect();
}

void TextEffects::StartRolling(std::string _string) {
  targetText = _string;
  effectType = EffectType::Rolling;
  StartRoutine(Rolling());
  SetEffectTime(_string);
}

void TextEffects::ShowText() { Show(targetText); }

void TextEffects::StartTypingEffect() { StartRoutine(Typing()); }

float TextEffects::GetEffectTime() { return effectTime; }

void TextEffects::SetEffectTime(const std::string& s) {
  // Shown characters only: a colour tag takes no time, an accented letter one step.
  const float n = static_cast<float>(TextPieces::ShownCount(s));
  // Ten shown characters at the default typingSpeed give 0.05 * 10 = 0.5 seconds of typing.
  switch (effectType) {
    case EffectType::None: effectTime = 0; break;
    case EffectType::Typing: effectTime = typingSpeed * n; break;
    // On average a position settles after half the set has been drawn.
    case EffectType::Rolling: effectTime = rollingSpeed * (94 * 0.5f * n); break;
  }
}

void TextEffects::Show(const std::string& s) {
  if (displayText) displayText->text = s;
}

rr::Routine TextEffects::Typing() {
  textCharacters.clear();
  for (TextPiece& p : TextPieces::Split(targetText)) textCharacters.push_back(std::move(p));
  typingText.clear();
  Show(typingText);
  // The loop holds a reference across its waits, and another typing run clears textCharacters.
  // Walking a local copy keeps that reference valid.
  const std::vector<TextPiece> pieces = textCharacters;
  for (const TextPiece& p : pieces) {
    // Markup is not typed: a colour tag appears whole with the character after it, so a
    // half-typed "<color=green" never shows; a tag at the very end shows at once.
    typingText += p.text;
    // Skips both the write and the wait, so a tag costs no time.
    if (p.tag) continue;
    Show(typingText);
    co_await rr::Wait(typingSpeed);
  }
  // Tags after the last character were appended without a write; this puts them on the label. It
  // also covers a text made of tags alone.
  Show(typingText);
}

rr::Routine TextEffects::Rolling() {
  const std::string target = targetText;
  // Decided once for the whole text: the digits of "2024" roll through digits, those of "Level 3"
  // through the full set.
  const bool numeric = IsInt32(target);
  RollingReveal reveal(target, [](char c) { return InRollingSet(c); });
  for (;;) {
    bool done = reveal.Step([&](char want) {
      // 48 to 57 are the ASCII codes of '0' to '9'. A digit of a number thus settles with a chance
      // of 1 in 10 per round, against 1 in 94 for other draws; the minus sign of a negative number
      // uses the full set.
      return numeric && IsDigit(want) ? static_cast<char>(rr::Random::Range(48, 57))
                                      : RollingChars[static_cast<size_t>(rr::Random::Range(0, 93))][0];
    });
    Show(reveal.Current());
    if (done) {
      Show(target);
      co_return;
    }
    co_await rr::Wait(rollingSpeed);
  }
}

// displayText and textCharacters are left out; OnCreate and Typing fill them at run time.
void TextEffects::Reflect(rr::TypeBuilder<TextEffects>& t) {
  t.Field("effectType", &TextEffects::effectType)
      .Field("triggerType", &TextEffects::triggerType)
      .Field("typingSpeed", &TextEffects::typingSpeed)
      .Field("effectTime", &TextEffects::effectTime)
      .Field("rollingSpeed", &TextEffects::rollingSpeed)
      .Field("targetText", &TextEffects::targetText)
      .Field("typingText", &TextEffects::typingText)
      .Op("StartEffect", &TextEffects::StartEffect)
      .Op("StartTyping", &TextEffects::StartTyping)
      .Op("StartRolling", &TextEffects::StartRolling)
      .Op("ShowText", &TextEffects::ShowText)
      .Op("StartTypingEffect", &TextEffects::StartTypingEffect)
      .Op("GetEffectTime", &TextEffects::GetEffectTime);
}
