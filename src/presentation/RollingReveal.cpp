/*
 * Keeps three parallel lists with one entry per text piece: the target, what shows now, and
 * whether it has settled. The constructor fills them, Step redraws the unsettled entries and
 * Current joins what shows.
 */
#include "presentation/RollingReveal.hpp"

RollingReveal::RollingReveal(std::string_view target, const std::function<bool(char)>& canDraw)
    : target_(TextPieces::Split(target)) {
  for (const TextPiece& p : target_) {
    // Rolling pieces are exactly one byte long, which is why Step may compare text[0] alone.
    const bool drawn = !p.tag && p.text.size() == 1 && canDraw(p.text[0]);
    current_.push_back(drawn ? std::string("_") : p.text);
    settled_.push_back(!drawn);
  }
}

bool RollingReveal::Step(const std::function<char(char)>& draw) {
  bool done = true;
  for (size_t i = 0; i < target_.size(); ++i) {
    if (settled_[i]) continue;
    const char want = target_[i].text[0];
    const char got = draw(want);
    current_[i].assign(1, got);
    if (got == want) settled_[i] = true;
    else done = false;
  }
  return done;
}

std::string RollingReveal::Current() const {
  std::string out;
  for (const std::string& s : current_) out += s;
  return out;
}
