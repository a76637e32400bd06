#include "presentation/RollingReveal.hpp"

#include <utility>

RollingReveal::RollingReveal(std::string target, const std::function<bool(char)>& canDraw)
    : target_(std::move(target)), current_(target_.size(), '_'), settled_(target_.size(), false) {
  for (size_t i = 0; i < target_.size(); ++i)
    if (!canDraw(target_[i])) {
      current_[i] = target_[i];
      settled_[i] = true;
    }
}

bool RollingReveal::Step(const std::function<char(size_t)>& draw) {
  bool done = true;
  for (size_t i = 0; i < target_.size(); ++i) {
    if (settled_[i]) continue;
    current_[i] = draw(i);
    if (current_[i] == target_[i]) settled_[i] = true;
    else done = false;
  }
  return done;
}
