// Local memory blocks: growing a block keeps its contents, moves only when allowed, and a
// refused growth leaves the old block usable.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/kernel/local_memory.h"

namespace {

TEST(LocalMemory, AMoveableGrowthKeepsTheContents) {
  auto* const block = static_cast<char*>(LocalAlloc(LMEM_FIXED, 6));
  std::memcpy(block, "grown", 6);
  auto* const grown = static_cast<char*>(LocalReAlloc(block, 1 << 20, LMEM_MOVEABLE));
  ASSERT_NE(grown, nullptr);
  EXPECT_STREQ(grown, "grown");
  LocalFree(grown);
}

TEST(LocalMemory, ARefusedGrowthLeavesTheBlockAsItWas) {
  auto* const block = static_cast<char*>(LocalAlloc(LMEM_FIXED, 6));
  std::memcpy(block, "still", 6);
  SetLastError(0);
  EXPECT_EQ(LocalReAlloc(block, 1 << 20, LMEM_FIXED), nullptr);  // the C heap cannot promise to stay in place
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  platform::test::FailLocalAlloc(1);
  EXPECT_EQ(LocalReAlloc(block, 1 << 20, LMEM_MOVEABLE), nullptr);
  platform::test::FailLocalAlloc(0);
  EXPECT_STREQ(block, "still");
  LocalFree(block);
}

}  // namespace
