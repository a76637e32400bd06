// The settling loop shared by the rolling text effects: each round, every character that has not
// settled yet shows a freshly drawn one and settles when the draw hits its target. Characters the
// set cannot draw would never settle, so they show as they are from the start; so do markup tags
// and multibyte characters (the sets hold single-byte ones only), which are kept whole.
#pragma once

#include "presentation/TextPieces.hpp"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class RollingReveal {
 public:
  RollingReveal(std::string_view target, const std::function<bool(char)>& canDraw);

  // One round: `draw(target)` picks the character shown where `target` belongs. True once all
  // have settled.
  bool Step(const std::function<char(char)>& draw);
  std::string Current() const;

 private:
  std::vector<TextPiece> target_;
  std::vector<std::string> current_;
  std::vector<bool> settled_;
};
