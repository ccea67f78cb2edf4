// The model runtime's allocator: heap blocks, aligned blocks with their heap address kept
// whole before them, and its options and view as the program starts them.
#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "script/model/lapp_allocator.h"

namespace tovrane::script {
namespace {

TEST(LAppAllocatorTest, AlignedBlocksForAlignmentsFrom8To256) {
  LAppAllocator& allocator = GetLAppAllocator();
  for (std::uint32_t alignment = 8; alignment <= 256; alignment *= 2) {
    for (const std::size_t size : {std::size_t{1}, std::size_t{100}, std::size_t{4096}}) {
      void* block = allocator.allocate_aligned(size, alignment);
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignment, 0u) << alignment;
      std::memset(block, 0xA5, size);  // the whole size is usable (the sanitizers watch)
      allocator.free_aligned(block);
    }
  }
}

TEST(LAppAllocatorTest, OddAlignmentsAndHugeSizes) {
  LAppAllocator& allocator = GetLAppAllocator();
  void* block = allocator.allocate_aligned(10, 12);
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % 12, 0u);
  allocator.free_aligned(block);
  EXPECT_EQ(allocator.allocate_aligned(SIZE_MAX - 4, 64), nullptr);
  allocator.free_aligned(nullptr);
  void* plain = allocator.allocate(32);
  ASSERT_NE(plain, nullptr);
  allocator.free(plain);
}

TEST(LAppAllocatorTest, MadeOnceWithItsViewInSharedModeAndLevelThree) {
  LAppAllocator& allocator = GetLAppAllocator();
  EXPECT_EQ(&allocator, &GetLAppAllocator());
  ASSERT_NE(allocator.view, nullptr);
  EXPECT_EQ(allocator.view->render_mode, 2);
  EXPECT_EQ(allocator.options.log_level, charmodel::LogLevel::Warning);
  EXPECT_NE(allocator.options.log_function, nullptr);
  EXPECT_EQ(allocator.effect, nullptr);
  ASSERT_TRUE(charmodel::start_up(&allocator, allocator.options));
  EXPECT_EQ(&charmodel::runtime_allocator(), &allocator);
  EXPECT_FALSE(charmodel::start_up(&allocator, allocator.options));  // once
  charmodel::dispose();
  EXPECT_FALSE(charmodel::is_started());
}

}  // namespace
}  // namespace tovrane::script
