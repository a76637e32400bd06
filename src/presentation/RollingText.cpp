/*
 * Rolls targetText on the label of its own object. OnStart finds the label and starts a routine
 * that runs RollingReveal rounds, writes each result to the label and waits rollingSpeed seconds
 * between rounds until all positions have settled.
 */
#include "presentation/RollingText.hpp"

#include "platform/engine/core/Random.hpp"
#include "platform/engine/core/SceneObject.hpp"
#include "presentation/RollingReveal.hpp"

#include <algorithm>

RollingText::RollingText() {
  for (char c = 'A'; c <= 'Z'; ++c) rollingChars.emplace_back(1, c);
  for (char c = '0'; c <= '9'; ++c) rollingChars.emplace_back(1, c);
  rollingChars.insert(rollingChars.end(), {"-", "_", "!"});
}

void RollingText::OnStart() {
  uiText = Owner().GetComponent<rr::Text>();
  StartRoutine(Roll());
}

rr::Routine RollingText::Roll() {
  // The copy keeps the final text the same as the one being rolled if targetText changes during a
  // wait.
  const std::string target = targetText;
  auto inSet = [this](char c) {
    return std::any_of(rollingChars.begin(), rollingChars.end(),
                       [c](const std::string& s) { return s.size() == 1 && s[0] == c; });
  };
  auto show = [this](const std::string& s) {
    if (uiText) uiText->text = s;
  };
  RollingReveal reveal(target, inSet);
  for (;;) {
    bool done = reveal.Step([this](char) {
      // The draw ignores the wanted character, so with the default set a position settles with a
      // chance of 1 in 39 per round. If the set is empty when the roll starts, nothing rolls and
      // this line is not reached.
      const std::string& drawn = rollingChars[size_t(rr::Random::Range(0, int(rollingChars.size()) - 1))];
      return drawn.empty() ? '_' : drawn[0];
    });
    show(reveal.Current());
    if (done) {
      show(target);
      co_return;
    }
    co_await rr::Wait(rollingSpeed);
  }
}

void RollingText::Reflect(rr::TypeBuilder<RollingText>& t) {
  t.Field("targetText", &RollingText::targetText)
      .Field("rollingSpeed", &RollingText::rollingSpeed)
      .Field("rollingChars", &RollingText::rollingChars);
}
