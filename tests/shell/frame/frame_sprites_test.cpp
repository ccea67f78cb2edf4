// The frame loop advances the global sprite list once a frame by the frame's time.
#include <gtest/gtest.h>

#include "core/sprite/sprite.h"
#include "frame_loop_fixture.h"

namespace frame_test {
namespace {

// An animation "a" of cells 1 to 4 at 20 ms, as the sprite reader compiles "p1-4".
constexpr std::uint16_t kBlock[] = {
    18, 0x0061, tovrane::kSpritePattern, 1, 2, 3, 4, tovrane::kSpritePatternEnd, tovrane::kSpriteEnd};

TEST_F(FrameLoop, EveryFrameAdvancesTheSpriteList) {
  tovrane::ISprite sprite;
  sprite.data = new tovrane::SpriteData();  // released by the sprite
  const tovrane::SpriteAnimation animation{reinterpret_cast<const char*>(kBlock + 1), kBlock, 80, 4};
  ASSERT_EQ(sprite.set_animation(&animation, tovrane::SPRITE_PLAYING | tovrane::SPRITE_LOOP, 0.0), 1);
  EXPECT_EQ(sprite.cell, 1);
  FrameAt(5.0);
  FrameAt(5.05);
  EXPECT_EQ(sprite.cell, 3);
  sprite.drawn = 1;
  FrameAt(5.05, false);  // a redraw-only frame passes no time: the drawn marks are cleared
  EXPECT_EQ(sprite.drawn, 0);
  EXPECT_EQ(sprite.cell, 3);
}

}  // namespace
}  // namespace frame_test
