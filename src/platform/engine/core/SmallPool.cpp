#include "platform/engine/core/SmallPool.hpp"

#include <new>
#include <vector>

namespace rr {

namespace {
constexpr std::size_t kGranule = 16;
constexpr std::size_t kMaxSize = 512;
constexpr std::size_t kClasses = kMaxSize / kGranule;
constexpr std::size_t kChunk = 64 * 1024;

struct FreeBlock {
  FreeBlock* next;
};

struct Pools {
  FreeBlock* free[kClasses] = {};
  char* cursor[kClasses] = {};
  char* end[kClasses] = {};
  // Chunks are never returned: the pool's high-water mark is the game's peak of small objects.
  std::vector<void*> chunks;
};

Pools& P() {
  static Pools* p = new Pools();  // lives to the end of the process, like the blocks it hands out
  return *p;
}
}  // namespace

void* SmallPool::Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (size > kMaxSize) return ::operator new(size);
  std::size_t c = (size + kGranule - 1) / kGranule - 1;
  Pools& p = P();
  if (FreeBlock* b = p.free[c]) {
    p.free[c] = b->next;
    return b;
  }
  std::size_t block = (c + 1) * kGranule;
  // Room left, by difference: a class with no chunk yet has both pointers null, and adding to
  // a null pointer is undefined.
  if (static_cast<std::size_t>(p.end[c] - p.cursor[c]) < block) {
    char* chunk = static_cast<char*>(::operator new(kChunk));
    p.chunks.push_back(chunk);
    p.cursor[c] = chunk;
    p.end[c] = chunk + kChunk;
  }
  void* r = p.cursor[c];
  p.cursor[c] += block;
  return r;
}

void SmallPool::Free(void* ptr, std::size_t size) noexcept {
  if (!ptr) return;
  if (size == 0) size = 1;
  if (size > kMaxSize) {
    ::operator delete(ptr);
    return;
  }
  std::size_t c = (size + kGranule - 1) / kGranule - 1;
  auto* b = static_cast<FreeBlock*>(ptr);
  b->next = P().free[c];
  P().free[c] = b;
}

}  // namespace rr
