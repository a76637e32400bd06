// The settling loop shared by the rolling text effects: each round, every character that has not
// settled yet shows a freshly drawn one and settles when the draw hits its target. Characters the
// set cannot draw would never settle, so they show as they are from the start.
#pragma once

#include <functional>
#include <string>
#include <vector>

class RollingReveal {
 public:
  RollingReveal(std::string target, const std::function<bool(char)>& canDraw);

  // One round: `draw(i)` picks the character shown at position i. True once all have settled.
  bool Step(const std::function<char(size_t)>& draw);
  const std::string& Current() const { return current_; }

 private:
  std::string target_;
  std::string current_;
  std::vector<bool> settled_;
};
