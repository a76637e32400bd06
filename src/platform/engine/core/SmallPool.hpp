// A free-list allocator for the engine's many small, same-sized blocks (coroutine frames,
// components). Blocks of one size class come from 64 KiB chunks, so objects made one after
// another sit next to each other in memory and a per-frame pass over them stays in cache.
// Main thread only; blocks over 512 bytes go to the general heap.
#pragma once

#include <cstddef>

namespace rr {

class SmallPool {
 public:
  static void* Allocate(std::size_t size);
  static void Free(void* p, std::size_t size) noexcept;
};

}  // namespace rr
