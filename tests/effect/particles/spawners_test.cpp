// The single-particle spawners and the ring models: the billboard's envelope and growth over its
// life, what each spawner sets, refused particles, and ring models whose mesh cannot be built.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/models/effect_model.h"
#include "effect/particles/spawner_fixture.h"
#include "effect/particles/spawners.h"
#include "effect/runtime/effect_table.h"

namespace spawners_test {

using tovrane::CBillboard;
using tovrane::CPrimitive;
namespace ef = tovrane::efEffect;

// Spawns effects through the helper functions and checks the fields and channels they set, then
// steps the effect table where behaviour over time matters. Spawned particles are read back from
// their layer's manager in spawn order, and ring models from the returned pointer. Where a spawner
// draws random numbers, the same draws are replayed first from the known generator state to get
// the expected values, so the order of the draws is part of what is tested. Refused or failed
// spawns must leave the effect table empty.
const D3DXVECTOR3 kSpot(1.0f, 2.0f, 3.0f);

class SpawnersTest : public SpawnerTest {
 protected:
  // Reads the alpha byte of the current colour, which the updates change, not of the start colour.
  static std::uint32_t AlphaOf(const CBillboard& particle) { return particle.current.color >> 24; }
  // Slots may be null, so the table counts as empty when no slot holds an effect, whatever its
  // size. Layer managers occupy slots too, so a manager created for a refused particle would be
  // noticed.
  static bool TableEmpty() {
    for (const tovrane::CEffect* effect : tovrane::EffectTable::Instance().entries) {
      if (effect != nullptr) return false;
    }
    return true;
  }
};

TEST_F(SpawnersTest, ABillboardShowsAtOnceFadesOverItsLastThirtyPerCentAndGrowsByTheSquareRoot) {
  CBillboard* billboard = ef::SpawnBillboard(u"circle_11", kSpot, 0.3, 4.0f, 0xFF80FF80u, 5);
  ASSERT_NE(billboard, nullptr);
  EXPECT_EQ(TextureOf(billboard), "circle_11");
  EXPECT_EQ(billboard->depth_test, 0);
  EXPECT_FLOAT_EQ(billboard->start.half_size.x, 0.0f);
  // Only the zero step that starts the particle; the steps below then add up to its life of 0.3 s.
  StartAndRun(0.0);
  EXPECT_EQ(AlphaOf(*billboard), 255u);  // full at once
  tovrane::UpdateAllEffects(0.15);
  // Halfway through the life the square root gives sqrt(0.5) = 0.7071 of the full half size 4.
  EXPECT_NEAR(billboard->current.half_size.x / 4.0f, 0.7071, 1e-3);  // about 70 % at half its life
  tovrane::UpdateAllEffects(0.05);
  EXPECT_EQ(AlphaOf(*billboard), 255u);
  tovrane::UpdateAllEffects(0.01);  // 0.21 s: where the fall begins, still full
  // 0.15 + 0.05 + 0.01 = 0.21 is 70 % of 0.3. The sum may land a hair past that point, so one
  // level of loss is allowed.
  EXPECT_GE(AlphaOf(*billboard), 254u);
  // This brings the clock to 0.2999, with 0.0001 of the 0.09 s fade left: about 0.1 % of 255,
  // which is below one level.
  tovrane::UpdateAllEffects(0.0899);
  EXPECT_LE(AlphaOf(*billboard), 1u);  // nearly 0 just before the end
  tovrane::UpdateAllEffects(0.0001);   // 0.3 s: gone
  // The particle has left its manager, so only the list is examined from here on, not the
  // billboard pointer.
  EXPECT_TRUE(Particles().empty());
}

TEST_F(SpawnersTest, TheSecondBillboardGrowsByTheFourthRoot) {
  CBillboard* billboard = ef::SpawnBillboard2(u"ball_03", kSpot, 1.0, 2.0f, 0xFFFFFFFFu, 4);
  ASSERT_NE(billboard, nullptr);
  // The easing is a function pointer, so comparing addresses identifies the curve without stepping
  // the particle.
  EXPECT_EQ(billboard->half_size_channel.param.easing, &tovrane::EaseFourthRoot);
  EXPECT_EQ(billboard->layer, 4);
}

TEST_F(SpawnersTest, RefusedParticlesComeBackAsNoneAndLeaveNothing) {
  // Layers 16 and -1 lie just outside the accepted range on either side. The pointer spawners
  // answer with null, the ground circle with false.
  EXPECT_EQ(ef::SpawnBillboard(u"circle_11", kSpot, 0.3, 4.0f, 0xFFFFFFFFu, 16), nullptr);
  EXPECT_EQ(ef::SpawnBillboard2(u"circle_11", kSpot, 0.3, 4.0f, 0xFFFFFFFFu, -1), nullptr);
  EXPECT_EQ(ef::SpawnPrimitive(u"circle_11", kSpot, 0.3, 4.0f, 0xFFFFFFFFu, 16), nullptr);
  EXPECT_FALSE(ef::SpawnGroundCircle(kSpot, 0.5, 1.0f, 3.0f, 0xFFFFFFFFu, 16, true));
  EXPECT_TRUE(TableEmpty());  // no manager was made for them
  EXPECT_TRUE(GeneratorUntouched());
}

TEST_F(SpawnersTest, TheGroundCircleLiesFlatAndGrowsLinearly) {
  for (const bool depth : {true, false}) {
    // Each pass needs an empty table, or the first pass's circle would still be on layer 2 and the
    // count below would be 2.
    tovrane::efEffect::test::ResetEffectTable();
    EXPECT_TRUE(ef::SpawnGroundCircle(kSpot, 0.5, 1.0f, 3.0f, 0x80FFFFFFu, 2, depth));
    const std::vector<CBillboard*> held = Particles(2);
    ASSERT_EQ(held.size(), 1u);
    // The list holds base pointers, and this cast is unchecked: it relies on the ground circle
    // being spawned as a CPrimitive.
    const auto& circle = static_cast<const CPrimitive&>(*held[0]);
    EXPECT_EQ(TextureOf(&circle), "circle_18");
    EXPECT_FLOAT_EQ(circle.start.half_size.x, 1.0f);
    // The half size grows from the first radius, 1, to the second, 3.
    EXPECT_FLOAT_EQ(circle.half_size_channel.x1[0], 3.0f);
    EXPECT_EQ(circle.half_size_channel.param.easing, &tovrane::EaseLinear);
    EXPECT_EQ(circle.direction, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
    EXPECT_EQ(circle.align, 0);
    EXPECT_EQ(circle.face_camera, 0);
    EXPECT_EQ(circle.depth_test, depth ? 1 : 0);
  }
}

TEST_F(SpawnersTest, PrimitivesLieAcrossTheirAxisOrFaceAlongIt) {
  CPrimitive* flat = ef::SpawnPrimitive(u"ball_03", kSpot, 1.0, 2.0f, 0xFFFFFFFFu, 3);
  ASSERT_NE(flat, nullptr);
  EXPECT_EQ(flat->depth_test, 1);
  EXPECT_EQ(flat->align, 0);
  EXPECT_EQ(flat->half_size_channel.param.easing, &tovrane::EaseFourthRoot);
  const D3DXVECTOR3 axis(1.0f, 0.0f, 0.0f);
  // An axis switches alignment on and becomes the quad's direction. The null axis further down
  // falls back to straight up with alignment off, so that quad lies flat.
  CPrimitive* turned = ef::SpawnPrimitiveEx(u"ball_03", kSpot, 1.0, 2.0f, 0xFFFFFFFFu, &axis);
  ASSERT_NE(turned, nullptr);
  EXPECT_EQ(turned->layer, 5);
  EXPECT_EQ(turned->align, 1);
  EXPECT_EQ(turned->direction, axis);
  EXPECT_EQ(turned->half_size_channel.param.easing, &tovrane::EaseSquareRoot);
  CPrimitive* lying = ef::SpawnPrimitiveEx(u"ball_03", kSpot, 1.0, 2.0f, 0xFFFFFFFFu, nullptr);
  ASSERT_NE(lying, nullptr);
  EXPECT_EQ(lying->align, 0);
  EXPECT_EQ(lying->direction, D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

TEST_F(SpawnersTest, AGlowIsTwoSmokePuffsSideBySide) {
  const D3DXVECTOR3 drift(0.0f, 1.0f, 0.0f);
  constexpr float size = 2.0f;
  float puff1 = 0, puff2 = 0, k = 0, a = 0, r = 0;
  double life1 = 0, life2 = 0;
  {
    // The replay must mirror the spawner draw for draw: size and life of the first puff, then
    // angle, distance and scale of the second, then its size and life. Swapping two draws shifts
    // the later values. The scope closes before the spawn because the destructor puts the
    // generator back to the known state.
    Replay draw;
    puff1 = (0.4f + 0.2f * draw.U()) * size;
    life1 = 0.7 + 0.2 * draw.R();
    a = kTurn * draw.UAngle();
    // The distance factor lies between 0.5 and 0.7, so with size 2 the second puff sits 1 to 1.4
    // units from the first.
    r = 0.7f - 0.2f * draw.U();
    k = 0.5f + 0.2f * draw.U();
    // The second puff is smaller: its size is first scaled by k, between 0.5 and 0.7.
    puff2 = (0.4f + 0.2f * draw.U()) * (k * size);
    life2 = 0.7 + 0.2 * draw.R();
  }
  EXPECT_TRUE(ef::SpawnGlow(kSpot, 0xA0F0F0F0u, size, &drift, -0.25));
  const std::vector<CBillboard*> puffs = Particles(2);
  ASSERT_EQ(puffs.size(), 2u);
  for (const CBillboard* puff : puffs) {
    EXPECT_EQ(TextureOf(puff), "smoke");
    // The last argument becomes the starting clock, so a negative value puts the puffs a quarter
    // second before time zero.
    EXPECT_DOUBLE_EQ(puff->clock, -0.25);
    EXPECT_EQ(puff->depth_test, 1);
    EXPECT_EQ(puff->position_channel.function, &ef::ChannelRate3);
    // The drift is stored as a rate, one unit a second upwards, not as an end position.
    EXPECT_FLOAT_EQ(puff->position_channel.x1[1], 1.0f);
    EXPECT_FLOAT_EQ(puff->alpha_channel.x1[0], 0.15f);
    EXPECT_FLOAT_EQ(puff->alpha_channel.x2[0], 0.7f);
  }
  EXPECT_EQ(puffs[0]->start.position, kSpot + D3DXVECTOR3(0.0f, 0.5f, 0.0f));
  EXPECT_FLOAT_EQ(puffs[0]->start.half_size.x, puff1);
  EXPECT_FLOAT_EQ(puffs[0]->half_size_channel.x1[0], 2.0f * puff1);
  EXPECT_DOUBLE_EQ(puffs[0]->life, life1);
  EXPECT_FLOAT_EQ(puffs[1]->start.position.x, kSpot.x + std::cos(a) * r * size);
  EXPECT_FLOAT_EQ(puffs[1]->start.position.y, kSpot.y + 0.5f);
  EXPECT_FLOAT_EQ(puffs[1]->start.position.z, kSpot.z + std::sin(a) * r * size);
  EXPECT_FLOAT_EQ(puffs[1]->start.half_size.x, puff2);
  EXPECT_DOUBLE_EQ(puffs[1]->life, life2);
}

TEST_F(SpawnersTest, APuffWithoutVelocityStaysPut) {
  CBillboard* puff = ef::SpawnSmokePuff(kSpot, 0xFFFFFFFFu, 1.0f, nullptr);
  ASSERT_NE(puff, nullptr);
  EXPECT_EQ(puff->layer, 2);
  // A null velocity selects the channel that does nothing, where the glow's drift selects the rate
  // channel.
  EXPECT_EQ(puff->position_channel.function, &ef::ChannelNone);
}

TEST_F(SpawnersTest, SparkBallsGrowShrinkAndMoveTheirPivots) {
  CBillboard* spark = ef::SpawnSparkBall(kSpot, 0xFFFFFFFFu, 0.5, 2.0f, 4.0f, 0.3f, 1.5f);
  ASSERT_NE(spark, nullptr);
  EXPECT_EQ(TextureOf(spark), "spark_ball");
  // The ball starts at 0.7 of the given sizes: 0.7 x 2 = 1.4 and 0.7 x 4 = 2.8.
  EXPECT_FLOAT_EQ(spark->start.half_size.x, 1.4f);
  EXPECT_FLOAT_EQ(spark->start.half_size.y, 2.8f);
  EXPECT_FLOAT_EQ(spark->start.uv[2], 0.25f);
  EXPECT_FLOAT_EQ(spark->start.angle, 0.3f);
  EXPECT_FLOAT_EQ(spark->anchor_channel.x1[1], 1.5f);
  EXPECT_FLOAT_EQ(spark->alpha_channel.x1[0], 0.1f);
  EXPECT_EQ(spark->depth_test, 0);
  // The argument order differs from the first spawner: 0.5 comes last here, but before the sizes
  // there.
  CBillboard* upside_down = ef::SpawnSparkBall2(kSpot, 0xFFFFFFFFu, 2.0f, 4.0f, 0.3f, 1.5f, 0.5);
  ASSERT_NE(upside_down, nullptr);
  EXPECT_FLOAT_EQ(upside_down->start.half_size.x, 4.0f);  // (height, width)
  EXPECT_FLOAT_EQ(upside_down->start.half_size.y, 2.0f);
  EXPECT_FLOAT_EQ(upside_down->start.anchor.y, 1.5f);
  // The top edge reads v = 1 and the bottom edge v = 0, which turns the picture upside down.
  EXPECT_FLOAT_EQ(upside_down->start.uv[1], 1.0f);
  EXPECT_FLOAT_EQ(upside_down->start.uv[3], 0.0f);
  // The target is 0.4 of the start size: 4 x 0.4 = 1.6 and 2 x 0.4 = 0.8.
  EXPECT_FLOAT_EQ(upside_down->half_size_channel.x1[0], 1.6f);
  EXPECT_FLOAT_EQ(upside_down->half_size_channel.x1[1], 0.8f);
  EXPECT_EQ(upside_down->anchor_channel.param.easing, &tovrane::EaseSquare);
  EXPECT_FLOAT_EQ(upside_down->anchor_channel.x1[1], 0.4f);
  EXPECT_FLOAT_EQ(upside_down->alpha_channel.x2[0], 0.9f);
}

TEST_F(SpawnersTest, BallPrimitivesTravelAlongTheirDirectionFacingTheCamera) {
  const D3DXVECTOR3 direction(0.0f, 0.0f, 1.0f);
  CPrimitive* ball = ef::SpawnBallPrimitives(kSpot, 0xFFFFFFFFu, 2.0f, 3.0f, direction, 5.0f, 0.4);
  ASSERT_NE(ball, nullptr);
  EXPECT_EQ(ball->layer, 2);
  EXPECT_EQ(TextureOf(ball), "ball_03");
  // The end position is the start plus direction times distance: z = 3 + 1 x 5 = 8.
  EXPECT_FLOAT_EQ(ball->position_channel.x1[2], 8.0f);
  EXPECT_EQ(ball->direction, direction);
  EXPECT_EQ(ball->face_camera, 1);
  EXPECT_EQ(ball->align, 0);
  EXPECT_EQ(ball->depth_test, 1);
}

// The ring model faces the camera without the depth test; the second lies flat with it.
class RingModelTest : public SpawnersTest, public ::testing::WithParamInterface<bool> {};

// Runs once for each spawner with the same arguments, so the two may differ only in facing the
// camera and in the depth test.
TEST_P(RingModelTest, GrowsFromNothingWithItsRimsGraded) {
  const bool facing = GetParam();
  const D3DXVECTOR3 at(0.0f, 1.0f, 0.0f);
  tovrane::CEffectModel* ring = facing ? ef::SpawnEffect06Model(at, 0x00969632u, 0xFFC85032u, 20.0f, 2.0f, 0.8)
                                       : ef::SpawnEffect06Model2(at, 0x00969632u, 0xFFC85032u, 20.0f, 2.0f, 0.8);
  ASSERT_NE(ring, nullptr);
  EXPECT_NE(ring->flags & tovrane::EffectRegistered, 0u);
  EXPECT_EQ(ring->layer, 5);
  EXPECT_DOUBLE_EQ(ring->life, 0.8);
  EXPECT_EQ(ring->model.columns, 32);
  EXPECT_EQ(ring->model.rows, 1);
  EXPECT_NE(ring->texture, nullptr);  // "effect06"
  EXPECT_EQ(ring->start.scale, D3DXVECTOR3(0.0f, 0.0f, 0.0f));
  // The top rim has alpha 0 and the bottom rim alpha 255, so the ring fades out from one rim to
  // the other.
  EXPECT_EQ(ring->start.top_color, 0x00969632u);
  EXPECT_EQ(ring->start.bottom_color, 0xFFC85032u);
  EXPECT_FLOAT_EQ(ring->start.uv[2], 8.0f);
  EXPECT_FLOAT_EQ(ring->start.uv[3], 2.0f);
  EXPECT_EQ(ring->scale_channel.param.easing, &tovrane::EaseSquareRoot);
  EXPECT_FLOAT_EQ(ring->scale_channel.x1[0], 20.0f);
  // The y scale stays 0 while x and z grow to 20, so the ring spreads without gaining height.
  EXPECT_FLOAT_EQ(ring->scale_channel.x1[1], 0.0f);
  EXPECT_FLOAT_EQ(ring->scale_channel.x1[2], 20.0f);
  EXPECT_EQ(ring->opacity_channel.function, &ef::ChannelEnvelope);
  EXPECT_FLOAT_EQ(ring->opacity_channel.x2[0], 0.7f);
  EXPECT_EQ(ring->face_camera, facing ? 1 : 0);
  EXPECT_EQ(ring->depth_test, facing ? 0 : 1);
  // It ends after its life.
  tovrane::UpdateAllEffects(0.0);
  // The step reaches the life exactly, which already ends the model; the pointer is not read after
  // this.
  tovrane::UpdateAllEffects(0.8);
  EXPECT_TRUE(TableEmpty());
}

TEST_P(RingModelTest, AMeshThatCannotBeBuiltLeavesNothing) {
  // Makes the next default-pool creation fail, so the mesh cannot be built. It has to come right
  // before the spawn, or another creation would use up the failure.
  platform::test::FailDefaultPoolCreations(1);
  const D3DXVECTOR3 at(0.0f, 1.0f, 0.0f);
  tovrane::CEffectModel* ring = GetParam() ? ef::SpawnEffect06Model(at, 0x00969632u, 0xFFC85032u, 20.0f, 1.0f, 0.8)
                                           : ef::SpawnEffect06Model2(at, 0x00969632u, 0xFFC85032u, 20.0f, 1.0f, 0.8);
  EXPECT_EQ(ring, nullptr);
  EXPECT_TRUE(TableEmpty());
  // The layer's live count is kept apart from the table slots, so a failed spawn must leave both
  // at zero.
  EXPECT_EQ(tovrane::EffectTable::Instance().LiveCount(5), 0);
}

INSTANTIATE_TEST_SUITE_P(Kinds, RingModelTest, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "Facing" : "Flat"; });

}  // namespace spawners_test
