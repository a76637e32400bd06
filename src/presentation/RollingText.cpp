#include "presentation/RollingText.hpp"

#include "platform/engine/Random.hpp"
#include "platform/engine/SceneObject.hpp"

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
  const std::string target = targetText;
  auto inSet = [this](char c) {
    return std::any_of(rollingChars.begin(), rollingChars.end(),
                       [c](const std::string& s) { return s.size() == 1 && s[0] == c; });
  };
  auto show = [this](const std::string& s) {
    if (uiText) uiText->text = s;
  };
  std::string current(target.size(), '_');
  std::vector<bool> settled(target.size(), false);
  for (size_t i = 0; i < target.size(); ++i)
    if (!inSet(target[i])) {
      current[i] = target[i];
      settled[i] = true;
    }
  for (;;) {
    bool done = true;
    for (size_t i = 0; i < target.size(); ++i) {
      if (settled[i]) continue;
      const std::string& drawn = rollingChars[size_t(rr::Random::Range(0, int(rollingChars.size()) - 1))];
      current[i] = drawn.empty() ? '_' : drawn[0];
      if (current[i] == target[i]) settled[i] = true;
      else done = false;
    }
    show(current);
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
