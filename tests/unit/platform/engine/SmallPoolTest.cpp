// The small-block pool: the first block of every size class, blocks that do not overlap, and
// freed blocks handed out again. Run under the sanitizer build, this also catches pointer
// arithmetic on a size class that has no chunk yet.
#include "platform/engine/core/SmallPool.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace rr::test {
namespace {

TEST(SmallPoolTest, EverySizeClassGivesSeparateAlignedBlocksAndReusesFreedOnes) {
  struct Block {
    void* p;
    std::size_t size;
  };
  std::vector<Block> blocks;
  // Sizes up to the largest pooled one, and one past it (the general heap).
  for (std::size_t size = 1; size <= 513; ++size) {
    for (int copy = 0; copy < 2; ++copy) {
      void* p = SmallPool::Allocate(size);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << size;
      std::memset(p, int(size & 0xff), size);
      blocks.push_back({p, size});
    }
  }
  // Nothing written later overwrote an earlier block.
  for (const Block& b : blocks) {
    const auto* bytes = static_cast<const unsigned char*>(b.p);
    for (std::size_t i = 0; i < b.size; ++i) ASSERT_EQ(bytes[i], b.size & 0xff) << "block of " << b.size;
  }
  // A freed block is the next one of its class.
  void* again = blocks[100].p;
  SmallPool::Free(again, blocks[100].size);
  EXPECT_EQ(SmallPool::Allocate(blocks[100].size), again);
  for (const Block& b : blocks) SmallPool::Free(b.p, b.size);
  SmallPool::Free(nullptr, 8);
}

}  // namespace
}  // namespace rr::test
