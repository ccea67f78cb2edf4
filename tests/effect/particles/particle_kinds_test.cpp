// The particle kinds: sprite-sheet frames, after-images, 3D quads, triangles and screen quads.
#include <gtest/gtest.h>

#include <cstring>
#include <typeinfo>

#include "effect/particles/particle_fixture.h"
#include "effect/particles/particle_kinds.h"

namespace {
using tovrane::SpriteSheet;

// Checks how each particle kind turns its description and clock into a frame rectangle or
// vertices. The sprite, quad, triangle and plane tests build their particle on the stack and call
// Update or BuildVertices directly, while the after-image test goes through the layer 5 manager,
// because the image it leaves is found in that manager's list. Sprites get their clock set by hand
// and then a step of zero, which samples the sheet at exactly that time. The camera comes from the
// base fixture, and a test that moves it refreshes the effect view before building vertices again.
class ParticleKindsTest : public ParticleTest {};

// The numbers must agree with each other: 4 columns of 0.25 and 4 rows of 0.25 cover the whole 0
// to 1 rectangle, and 4 x 4 gives the 16 frames.
SpriteSheet SixteenFrames(const std::int32_t mode) {
  SpriteSheet sheet;
  sheet.mode = mode;
  sheet.duration = 1.0;
  sheet.cell_width = 0.25f;
  sheet.cell_height = 0.25f;
  sheet.columns = 4;
  sheet.rows = 4;
  sheet.frame_count = 16;
  return sheet;
}

TEST_F(ParticleKindsTest, StayModeReachesTheLastFrameAtFifteenSeventeenthsAndKeepsIt) {
  const SpriteSheet sheet = SixteenFrames(2);
  // The expected frames fit floor(clock x 17) capped at 15: 14.9 gives 14, 15 gives 15, and a
  // clock of 3 would give 51 but stays at 15.
  EXPECT_EQ(tovrane::SpriteFrameAt(sheet, 14.9 / 17.0), 14u);
  EXPECT_EQ(tovrane::SpriteFrameAt(sheet, 15.0 / 17.0), 15u);
  EXPECT_EQ(tovrane::SpriteFrameAt(sheet, 3.0), 15u);
  // Mode 7 gives frame 0 at the same clock where mode 2 holds frame 15.
  EXPECT_EQ(tovrane::SpriteFrameAt(SixteenFrames(7), 3.0), 0u);
  tovrane::CBBSprite sprite(Desc(), 5, 10.0);
  sprite.sheet = sheet;
  sprite.clock = 2.0;
  ASSERT_TRUE(sprite.Update(0.0));
  // Frame 15 is column 3, row 3, so the rectangle runs from 3 x 0.25 = 0.75 to 1 on both axes.
  EXPECT_EQ(sprite.current.uv[0], 0.75f);
  EXPECT_EQ(sprite.current.uv[1], 0.75f);
  EXPECT_EQ(sprite.current.uv[2], 1.0f);
  EXPECT_EQ(sprite.current.uv[3], 1.0f);
}

TEST_F(ParticleKindsTest, LoopModeWrapsAndThe3DSpriteAgrees) {
  const SpriteSheet sheet = SixteenFrames(1);
  EXPECT_EQ(tovrane::SpriteFrameAt(sheet, 1.5), 7u);  // floor(0.5 x 15.5)
  // At a whole number of durations the fraction is 0, so the loop is back at the first frame
  // instead of holding the last.
  EXPECT_EQ(tovrane::SpriteFrameAt(sheet, 2.0), 0u);
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  tovrane::CPRSprite sprite(Desc(), 5, 0, &up, 0, 10.0);
  sprite.sheet = sheet;
  sprite.clock = 1.5;
  ASSERT_TRUE(sprite.Update(0.0));
  // Frame 7: column 3, row 1; the update starts again from the start rectangle each time.
  EXPECT_EQ(sprite.current.uv[0], 0.75f);
  EXPECT_EQ(sprite.current.uv[1], 0.25f);
  // A second step of zero must change nothing; adding the offset to the already moved rectangle
  // would put the left edge at 1.5.
  ASSERT_TRUE(sprite.Update(0.0));
  EXPECT_EQ(sprite.current.uv[0], 0.75f);
}

TEST_F(ParticleKindsTest, SheetWithoutColumnsOrFramesKeepsTheRectangle) {
  for (const bool no_columns : {true, false}) {
    tovrane::CBBSprite sprite(Desc(), 5, 10.0);
    sprite.sheet = SixteenFrames(2);
    (no_columns ? sprite.sheet.columns : sprite.sheet.frame_count) = 0;
    sprite.clock = 0.5;
    ASSERT_TRUE(sprite.Update(0.0));
    EXPECT_EQ(sprite.current.uv[2], 1.0f);
    EXPECT_EQ(sprite.current.uv[3], 1.0f);
  }
}

TEST_F(ParticleKindsTest, AfterImageIsLeftOnceAndStaysWhereItWasLeft) {
  auto* after = new tovrane::CBBAfter(Desc(), 5, 5.0);
  ASSERT_EQ(tovrane::CVertexMgr::Add(after), after);
  after->position_channel.function = tovrane::efEffect::ChannelRate3;
  after->position_channel.x1[0] = 1.0f;  // one unit a second along x
  after->half_size_channel.function = tovrane::efEffect::ChannelLerp2;
  after->half_size_channel.x1[0] = after->half_size_channel.x1[1] = 3.0f;
  tovrane::CVertexMgr* manager = tovrane::CVertexMgr::ForLayer(5);
  manager->Update(0.0);
  // One step crosses two marks but leaves a single image, placed where the particle stands after
  // the whole step: 1 unit a second x 0.25 s = 0.25.
  manager->Update(0.25);  // passes 0.1 and 0.2
  const auto& particles = manager->Particles();
  ASSERT_EQ(particles.size(), 2u);
  tovrane::CBillboard* image = particles[1];
  EXPECT_EQ(typeid(*image), typeid(tovrane::CBillboard));
  EXPECT_EQ(image->life, 5.0);
  // With no active channels the image cannot move or grow by itself, which is why the next step
  // leaves its position unchanged.
  EXPECT_EQ(image->active_channels, 0u);
  EXPECT_EQ(image->flags, tovrane::ParticleHeld | tovrane::ParticleStarted);
  const D3DXVECTOR3 left_at = image->current.position;
  EXPECT_FLOAT_EQ(left_at.x, 0.25f);
  manager->Update(0.05);
  EXPECT_EQ(particles.size(), 2u);
  EXPECT_EQ(image->current.position, left_at);
  // The start half size is 1, so a larger value shows that the image took the size already grown,
  // not the start size.
  EXPECT_GT(image->current.half_size.x, 1.0f);
  EXPECT_GT(after->current.position.x, left_at.x);
}

TEST_F(ParticleKindsTest, PrimitiveWithoutAngleOrAlignLiesFlatAtItsPosition) {
  const D3DXVECTOR3 up(0.0f, 1.0f, 0.0f);
  tovrane::CPrimitive quad(Desc({1.0f, 2.0f, 3.0f}, 0xFFFFFFFFu, {0.5f, 1.0f}), 5, 0, &up, 0, 1.0);
  EXPECT_EQ(quad.GetFVF(), 0x1C2u);
  EXPECT_EQ(quad.GetVertexSize(), 28u);
  tovrane::PrimitiveVertex v[4];
  ASSERT_EQ(quad.BuildVertices(v), 4);
  // Half sizes 0.5 and 1 spread along x and z around (1, 2, 3): x is 1 -/+ 0.5, z is 3 +/- 1, and
  // y stays 2. The far pair comes first, then the near pair, left before right.
  const float expected[4][3] = {{0.5f, 2.0f, 4.0f}, {1.5f, 2.0f, 4.0f}, {0.5f, 2.0f, 2.0f}, {1.5f, 2.0f, 2.0f}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(v[i].x, expected[i][0]) << i;
    EXPECT_FLOAT_EQ(v[i].y, expected[i][1]) << i;
    EXPECT_FLOAT_EQ(v[i].z, expected[i][2]) << i;
    EXPECT_EQ(v[i].specular, 0u);
  }
}

TEST_F(ParticleKindsTest, PrimitiveAlignedToXTurnsItsNormalOntoX) {
  const D3DXVECTOR3 x_axis(1.0f, 0.0f, 0.0f);
  tovrane::CPrimitive quad(Desc(), 5, 1, &x_axis, 0, 1.0);
  tovrane::PrimitiveVertex v[4];
  quad.BuildVertices(v);
  // Unturned, this quad would reach x = -1 and x = 1. Once its normal lies along x, the whole quad
  // stands in the plane x = 0, up to rounding.
  for (const auto& vertex : v) EXPECT_NEAR(vertex.x, 0.0f, 1e-5f);
}

TEST_F(ParticleKindsTest, TriangleWithACornerBehindTheCameraWritesNothing) {
  tovrane::CTriangle triangle(Desc({0.0f, 0.0f, 0.0f}, 0x80FFFFFFu), 5, 1.0);
  triangle.corners[0] = {0.0f, 1.0f, 0.0f};
  triangle.corners[1] = {1.0f, 0.0f, 0.0f};
  triangle.corners[2] = {-1.0f, 0.0f, 0.0f};
  triangle.colors[0] = triangle.colors[1] = triangle.colors[2] = 0xFF00FF00u;
  tovrane::ParticleVertex v[4];
  ASSERT_EQ(triangle.BuildVertices(v), 4);
  EXPECT_EQ(v[0].diffuse, 0x8000FF00u);  // the corner alpha times the particle's alpha / 255
  // The triangle fills four vertices like a quad, repeating its last corner so that the second
  // half has no area.
  EXPECT_EQ(v[3].x, v[2].x);
  // The camera stands at z = -10, so z = -20 is behind it. One such corner drops the whole
  // triangle, and the return value of 0 tells the caller there is nothing to draw.
  triangle.corners[1] = {1.0f, 0.0f, -20.0f};
  EXPECT_EQ(triangle.BuildVertices(v), 0);
}

TEST_F(ParticleKindsTest, UnprojectedPlaneStaysAtItsPixelsWhateverTheCamera) {
  tovrane::C2DPlane plane(Desc({10.0f, 20.0f, 0.5f}, 0xFFFFFFFFu, {4.0f, 2.0f}), 5, 1.0);
  tovrane::ParticleVertex before[4], after[4];
  ASSERT_EQ(plane.BuildVertices(before), 4);
  EXPECT_EQ(before[0].x, 6.0f);
  EXPECT_EQ(before[0].y, 18.0f);
  EXPECT_EQ(before[3].x, 14.0f);
  EXPECT_EQ(before[3].y, 22.0f);
  EXPECT_EQ(before[0].z, 0.5f);
  EXPECT_EQ(before[0].rhw, 1.0f);
  const D3DXVECTOR3 eye(5.0f, 5.0f, 5.0f), at(0.0f, 0.0f, 0.0f), up(0.0f, 1.0f, 0.0f);
  tovrane::D3D_SetCamera(&eye, &at, &up);
  // The camera change reaches the effect view only through this refresh; without it the comparison
  // would prove nothing.
  tovrane::EffectView::Update();
  ASSERT_EQ(plane.BuildVertices(after), 4);
  EXPECT_EQ(std::memcmp(before, after, sizeof(before)), 0);
}
}  // namespace
