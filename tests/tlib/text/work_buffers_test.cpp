// Work buffers: best fit, rounding, ageing over refresh passes, trimming, the fallback ring.
#include "tlib/text/work_buffers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>

namespace {
using tovrane::WorkBufferPool;

// Ages buffers taken now into the free map: three release steps of pool 1.
void recycle(WorkBufferPool& pool) {
  for (int i = 0; i < 3; ++i) pool.Refresh();
}

TEST(WorkBuffers, NewBuffersRoundUpAboveTheRequest) {
  WorkBufferPool pool;
  EXPECT_EQ(pool.Acquire(0).length, 64u);
  EXPECT_EQ(pool.Acquire(64).length, 128u);
  EXPECT_EQ(pool.Acquire(100).length, 128u);
  const auto wide = wchar_buffer_alloc(0);
  EXPECT_EQ(wide.length, 32u);
  EXPECT_EQ(wide.pointer[0], 0);
}

TEST(WorkBuffers, BestFitTakesTheSmallestStrictlyLargerFreeBuffer) {
  WorkBufferPool pool;
  pool.Acquire(0);    // 64
  pool.Acquire(150);  // 192
  recycle(pool);
  ASSERT_EQ(pool.FreeCount(), 2u);
  EXPECT_EQ(pool.Acquire(100).length, 192u);
  recycle(pool);
  EXPECT_EQ(pool.Acquire(192).length, 256u);  // 192 is not strictly larger
  EXPECT_EQ(pool.Acquire(63).length, 64u);
}

TEST(WorkBuffers, BuffersSurviveTwoPassesAndAreReusedAfterTheThird) {
  WorkBufferPool pool;
  const auto taken = pool.Acquire(10);
  std::memcpy(taken.pointer, "intact", 7);
  pool.Refresh();
  pool.Refresh();
  EXPECT_EQ(pool.FreeCount(), 0u);
  EXPECT_STREQ(reinterpret_cast<char*>(taken.pointer), "intact");
  pool.Refresh();
  EXPECT_EQ(pool.FreeCount(), 1u);
  EXPECT_EQ(pool.Acquire(10).pointer, taken.pointer);
}

TEST(WorkBuffers, PassesWithIndexZeroNeverAgePoolOne) {
  WorkBufferPool pool;
  pool.Acquire(10);  // pool 1
  pool.SetPoolIndex(0);
  for (int i = 0; i < 5; ++i) pool.Refresh();
  EXPECT_EQ(pool.FreeCount(), 0u);
  pool.SetPoolIndex(1);
  recycle(pool);
  EXPECT_EQ(pool.FreeCount(), 1u);
}

// Takes 70 buffers (64 .. 4480 bytes) over two frames and runs four passes: the free map
// then holds 70 buffers, trimmed once to 69 (the 64-byte one).
void fill_free_map(WorkBufferPool& pool) {
  for (std::uint32_t i = 0; i < 40; ++i) pool.Acquire(i * 64);
  pool.Refresh();
  for (std::uint32_t i = 40; i < 70; ++i) pool.Acquire(i * 64);
  for (int i = 0; i < 3; ++i) pool.Refresh();
}

TEST(WorkBuffers, FreeMapAboveSixtyFourLosesOneBufferPerPass) {
  WorkBufferPool pool;
  fill_free_map(pool);
  EXPECT_EQ(pool.FreeCount(), 69u);
  for (int expected = 68; expected >= 64; --expected) {
    pool.Refresh();
    EXPECT_EQ(pool.FreeCount(), static_cast<std::size_t>(expected));
  }
  pool.Refresh();
  EXPECT_EQ(pool.FreeCount(), 64u);
}

TEST(WorkBuffers, GenerationOfMoreThanSixtyFourKeepsTheLargest) {
  WorkBufferPool pool;
  for (std::uint32_t i = 0; i < 70; ++i) pool.Acquire(i * 64);
  recycle(pool);
  EXPECT_EQ(pool.FreeCount(), 64u);
  EXPECT_EQ(pool.Acquire(0).length, 448u);  // 64 .. 384 were freed
}

TEST(WorkBuffers, TrimTakesFourSmallestThenOneLargest) {
  WorkBufferPool pool;
  fill_free_map(pool);                         // 64 went
  for (int i = 0; i < 3; ++i) pool.Refresh();  // 128, 192, 256
  pool.Refresh();                              // the largest, 4480
  ASSERT_EQ(pool.FreeCount(), 65u);
  EXPECT_EQ(pool.Acquire(4416).length, 4480u);  // a new buffer: no free one above 4416 is left
  EXPECT_EQ(pool.FreeCount(), 65u);
  EXPECT_EQ(pool.Acquire(0).length, 320u);  // the smallest left
}

TEST(WorkBuffers, FallbackRingHasSixteenDistinctBuffers) {
  WorkBufferPool pool;
  pool.SetAllocationFails(true);
  std::set<BYTE*> seen;
  BYTE* first = nullptr;
  for (int i = 0; i < 16; ++i) {
    const auto buffer = pool.Acquire(10);
    EXPECT_EQ(buffer.length, WorkBufferPool::kRingBufferBytes);
    if (i == 0) first = buffer.pointer;
    seen.insert(buffer.pointer);
  }
  EXPECT_EQ(seen.size(), 16u);
  EXPECT_EQ(pool.Acquire(10).pointer, first);
}
}  // namespace
