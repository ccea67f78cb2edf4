// The tree arenas' chunk cache: chunks come back to it whenever an arena ends, also at exit.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "tlib/tagged/block_arena.h"

namespace {

// A document held in a static made before the chunk cache is freed at exit after every later
// static: its chunks still find a live cache (under AddressSanitizer a dead one is a finding).
TEST(BlockArenaDeathTest, AnArenaHeldInAnEarlierStaticEndsAfterExitBegins) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");  // a fresh process: the cache is not made yet
  EXPECT_EXIT(
      {
        static std::unique_ptr<tovrane::block_arena> held;  // made before the cache
        held = std::make_unique<tovrane::block_arena>();
        [[maybe_unused]] void* const chunk = held->allocate(64);  // the cache is made now
        std::exit(0);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
