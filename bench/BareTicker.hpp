// The bare virtual call the engine's component update is measured against: a small object with
// one virtual Update. Its class is defined in its own source file, so the benchmark's loop makes
// a real indirect call, as the frame loop does, instead of an increment the compiler inlined.
#pragma once

#include <memory>

namespace bench {

struct BareBase {
  virtual ~BareBase() = default;
  virtual void Update() = 0;
};

// A 16-byte object whose Update adds one to a counter.
std::unique_ptr<BareBase> MakeBareTicker();

}  // namespace bench
