/*
 * Keeps the counter's type private, so callers reach Update only through BareBase.
 */
#include "BareTicker.hpp"

namespace bench {

namespace {
struct BareTicker : BareBase {
  int n = 0;
  void Update() override { ++n; }
};
}  // namespace

std::unique_ptr<BareBase> MakeBareTicker() { return std::make_unique<BareTicker>(); }

}  // namespace bench
