// One libFuzzer program per target: RR_FUZZ_TARGET names it.
#include "FuzzTargets.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const rr::fuzz::Target target = rr::fuzz::FindTarget(RR_FUZZ_TARGET);
  if (!target) rr::fuzz::Fail("no fuzz target named " RR_FUZZ_TARGET);
  target(data, size);
  return 0;
}
