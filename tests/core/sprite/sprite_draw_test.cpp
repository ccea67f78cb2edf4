// ISprite::draw on the software device: the pixels and bounds of placed, mirrored and rotated
// parts, the blend category of each part, and a sprite without data.
#include "core/sprite/sprite_draw.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/sprite/sprite_draw_fixture.h"

namespace {

using tovrane::ISprite;
using sprite_draw_test::SpriteDrawTest;

constexpr std::uint32_t kDrawRed = 0xFFFF0000, kDrawBlue = 0xFF0000FF, kDrawBlack = 0xFF000000;

TEST_F(SpriteDrawTest, APartCoversItsWholePixelRectangle) {
  auto sprite = Sprite({{0, 1, 0, 0, 32, 32, -16, -32}});
  sprite->position = {100.7f, 50.2f};
  const test_support::Picture p = Draw(*sprite);
  ExpectBounds(*sprite, 84, 18, 116, 50);
  EXPECT_EQ(sprite->drawn, 1);
  EXPECT_EQ(At(p, 84, 18), kDrawRed);
  EXPECT_EQ(At(p, 115, 49), kDrawBlue);
  EXPECT_EQ(At(p, 83, 18), kDrawBlack);
  EXPECT_EQ(At(p, 116, 49), kDrawBlack);
  EXPECT_EQ(At(p, 84, 17), kDrawBlack);
  EXPECT_EQ(At(p, 84, 50), kDrawBlack);
  sprite->flags = tovrane::SPRITE_PRECISE;
  const test_support::Picture precise = Draw(*sprite);
  ExpectBounds(*sprite, 84, 18, 116, 50);  // (84.7, 18.2)-(116.7, 50.2) cut to whole numbers
  // Pixel centres lie at whole numbers: the precise quad starts past pixel 84's and ends past 116's.
  EXPECT_EQ(At(precise, 84, 18), kDrawBlack);
  EXPECT_EQ(At(precise, 85, 18), kDrawRed);
  EXPECT_EQ(At(precise, 116, 49), kDrawBlue);
}

TEST_F(SpriteDrawTest, MirroredXCoversTheSamePixelsWithTheTextureFlipped) {
  auto sprite = Sprite({{0, 1, 0, 0, 32, 32, -16, -32}});
  sprite->position = {100.7f, 50.2f};
  sprite->flags = tovrane::SPRITE_MIRROR_X;
  const test_support::Picture p = Draw(*sprite);
  ExpectBounds(*sprite, 84, 18, 116, 50);
  EXPECT_EQ(At(p, 84, 18), kDrawBlue);
  EXPECT_EQ(At(p, 115, 49), kDrawRed);
  EXPECT_EQ(At(p, 83, 18), kDrawBlack);
  EXPECT_EQ(At(p, 116, 18), kDrawBlack);
}

TEST_F(SpriteDrawTest, TwoPartsGrowTheBoundsOverBoth) {
  auto sprite = Sprite({{0, 1, 0, 0, 10, 10, 10, 10}, {0, 1, 0, 0, 15, 7, 15, 5}, {0, 2, 0, 0, 90, 90, 0, 0}});
  Draw(*sprite);
  ExpectBounds(*sprite, 10, 5, 30, 20);
}

TEST_F(SpriteDrawTest, AnAdditiveTextureAddsWhateverTheSpritesBlend) {
  auto sprite = Sprite({{0, 1, 0, 0, 16, 16, 0, 0}}, 2);
  sprite->blend = 0;
  sprite->colour = 0xFF404040;
  sprite->position = {8.0f, 8.0f};
  EXPECT_EQ(At(Draw(*sprite, 0xFF202020), 10, 10), 0xFF602020u);  // red half: 0x40 + 0x20 in red only
  sprite.reset();  // the next sprite reads its file again
  auto plain = Sprite({{0, 1, 0, 0, 16, 16, 0, 0}}, 1);
  plain->blend = 0;
  plain->colour = 0xFF404040;
  plain->position = {8.0f, 8.0f};
  EXPECT_EQ(At(Draw(*plain, 0xFF202020), 10, 10), 0xFF400000u);  // mode 1 takes the sprite's blend 0
}

TEST_F(SpriteDrawTest, EffectiveModeTable) {
  auto sprite = Sprite({{0, 1, 0, 0, 16, 16, 0, 0}}, 3);
  const tovrane::SpritePart& part = sprite->data->parts[0];
  sprite->blend = 4;
  EXPECT_EQ(tovrane::EffectiveSpriteMode(*sprite, part), 3);
  sprite->data->texture_modes[0] = 1;
  EXPECT_EQ(tovrane::EffectiveSpriteMode(*sprite, part), 4);
  sprite->blend = 5;
  EXPECT_EQ(tovrane::EffectiveSpriteMode(*sprite, part), 1);
  EXPECT_EQ(tovrane::BlendFactorsOfMode(3).destination, D3DBLEND_INVSRCCOLOR);
  EXPECT_EQ(tovrane::BlendFactorsOfMode(4).destination, D3DBLEND_INVDESTCOLOR);
  EXPECT_EQ(tovrane::BlendFactorsOfMode(5).destination, D3DBLEND_INVSRCALPHA);
}

TEST_F(SpriteDrawTest, ARotatedSpriteWithARotatedPartMatchesItsPicture) {
  auto sprite = Sprite({{0, 1, 0, 0, 32, 32, -16, -32}, {0, 1, 0, 0, 16, 16, 8, -16}}, 0,
                       {{1, 1, {0.0f, 0.0f, 0.5f}, {1.0f, 1.0f, 1.0f}}});
  sprite->position = {64.0f, 48.0f};
  sprite->rotation = 0.3f;
  EXPECT_TRUE(test_support::MatchesGolden(Draw(*sprite), "sprite_draw_rotated.png", 2, 0.002));
}

TEST_F(SpriteDrawTest, TheLateDrawDrawsAVisibleSpriteNobodyDrewOnceUnlessItsOwnerDrawsIt) {
  auto late = Sprite({{0, 1, 0, 0, 16, 16, 0, 0}});
  ISprite drawn_by_scene, hidden, owners;
  drawn_by_scene.data = late->data;
  ++late->data->ref_count;  // its own reference, dropped by its destructor
  drawn_by_scene.flags = 1;
  drawn_by_scene.drawn = 1;
  drawn_by_scene.bounds = {1, 2, 3, 4};
  owners.data = late->data;
  ++late->data->ref_count;
  owners.flags = 1;
  owners.manual = 1;  // its owner advances and draws it; this frame it left it undrawn
  late->flags = 1;
  late->position = {8.0f, 8.0f};
  tovrane::DrawUndrawnSprites();
  EXPECT_EQ(late->drawn, 1);
  EXPECT_EQ(owners.drawn, 0);
  EXPECT_EQ(late->bounds.right, 24);
  EXPECT_EQ(drawn_by_scene.bounds.right, 3);  // not drawn again
  EXPECT_EQ(hidden.drawn, 0);                 // no data, no visible bit
  late->bounds = {};
  tovrane::DrawUndrawnSprites();
  EXPECT_EQ(late->bounds.right, 0);  // once per frame
}

// Under the fixture's camera a world unit at distance 10 spans 3.2 pixels.
TEST_F(SpriteDrawTest, ProjectedPartsGiveTheirRectanglesAndTheGreatestDepth) {
  Camera();
  auto sprite = Sprite({{0, 1, 0, 0, 32, 32, -16, -32}, {0, 1, 0, 0, 16, 16, 0, 0}});
  sprite->pixels_per_unit = 32.0f;  // the 32-pixel part is one world unit
  std::vector<std::array<float, 4>> rectangles;
  const float depth = sprite->project_parts(0, rectangles);
  EXPECT_NEAR(depth, (10.0f * 100.0f / 99.0f - 100.0f / 99.0f) / 10.0f, 1e-5f);
  ASSERT_EQ(rectangles.size(), 2u);
  EXPECT_NEAR(rectangles[0][0], 64.0f - 1.6f, 1e-4f);  // anchored at its bottom centre
  EXPECT_NEAR(rectangles[0][1], 32.0f - 3.2f, 1e-4f);
  EXPECT_NEAR(rectangles[0][2], 64.0f + 1.6f, 1e-4f);
  EXPECT_NEAR(rectangles[0][3], 32.0f, 1e-4f);
  EXPECT_NEAR(rectangles[1][0], 64.0f, 1e-4f);  // anchored at its top-left corner
  EXPECT_NEAR(rectangles[1][3], 32.0f + 1.6f, 1e-4f);
  EXPECT_EQ(sprite->project_parts(2, rectangles), 0.0f);  // no part of that category
  sprite->position_3d = {0.0f, 0.0f, -20.0f};  // behind the camera
  rectangles.clear();
  EXPECT_EQ(sprite->project_parts(0, rectangles), 0.0f);
  EXPECT_TRUE(rectangles.empty());
}

TEST_F(SpriteDrawTest, ASpriteWithoutDataDrawsNothingAndIsDrawn) {
  ISprite bare;
  bare.cell = 1;
  EXPECT_EQ(At(Draw(bare), 0, 0), kDrawBlack);
  EXPECT_EQ(bare.drawn, 1);
}

}  // namespace
