/*
 * Keeps the reset callbacks and runs them in the order they were added.
 */
#include "platform/engine/core/Statics.hpp"

#include <vector>

namespace rr {

// Built on first use, so statics in other source files can register during start-up.
static std::vector<std::function<void()>>& Resets() {
  static std::vector<std::function<void()>> r;
  return r;
}

void StaticRegistry::Add(std::function<void()> reset) { Resets().push_back(std::move(reset)); }

void StaticRegistry::ResetAll() {
  for (auto& r : Resets()) r();
}

}  // namespace rr
