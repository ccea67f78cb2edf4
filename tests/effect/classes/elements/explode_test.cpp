// The explosion from a known generator state: the growing shell and the scatter inside a radius,
// in 3D and on a disc, the documented draws and settings of a fireball with its groups, the
// alphas a colour gives, an explosion kept alive until its first fireballs, one of no duration,
// and the fire explosion recipe's pieces by scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "effect/classes/elements/element_fixture.h"
#include "effect/classes/elements/explode.h"
#include "effect/classes/elements/smoke.h"
#include "effect/models/effect_model.h"

namespace explode_test {

using tovrane::CBillboard;
using tovrane::efEffect::CExplode;
namespace ef = tovrane::efEffect;

// The three coordinates differ, so a swapped axis or a forgotten centre shows up in the position
// checks.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);
constexpr D3DCOLOR kFire = 0x8CC85032u;

class ExplodeTest : public ElementEffectTest {
 protected:
  static float Distance(const CBillboard* fireball) {
    const D3DXVECTOR3 out = fireball->start.position - kAt;
    return D3DXVec3Length(&out);
  }
};

// The table holds an explosion from construction on, so these tests do not delete one. Alive only
// compares addresses, which lets a test ask about an explosion after the table has let it go.
TEST_F(ExplodeTest, AFreshExplosionRegistersWithItsIntervalByShape) {
  auto* ball = new CExplode(kAt, 10.0f, true, kFire, 1, false, 0.5, 2.0f, 0.0f);
  auto* disc = new CExplode(kAt, 10.0f, false, kFire, 1, false, 0.5, 2.0f, 0.0f);
  EXPECT_DOUBLE_EQ(ball->interval, 0.05);
  EXPECT_DOUBLE_EQ(disc->interval, 0.1);
  EXPECT_EQ(ball->layer, 16);
  EXPECT_EQ(ball->fireball_count, 0);
  EXPECT_EQ(ball->resources.textures.size(), 1u);
  EXPECT_TRUE(Alive(ball));
  EXPECT_TRUE(GeneratorUntouched());
}

// At 0.05 s between marks, 0.25 s passes five marks of four fireballs, hence 20. The next mark
// takes its radius from the clock before its frame: 10 * 0.25 / 0.5 = 5 units, times a spread of
// 0.8 to 1.2, gives 4 to 6.
TEST_F(ExplodeTest, TheShellPutsTheFireballsOfTheQuarterSecondMarkFourToSixUnitsOut) {
  auto* blast = new CExplode(kAt, 10.0f, true, kFire, 1, false, 0.5, 2.0f, 0.0f);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.25);  // the marks 0.05 to 0.25, radii from the clock 0 on
  EXPECT_EQ(Particles().size(), 20u);
  EXPECT_EQ(blast->fireball_count, 20);
  // The step is a hair over 0.05 s so that rounding cannot leave the clock just short of the mark
  // at 0.3.
  tovrane::UpdateAllEffects(0.0500001);  // one mark from the clock 0.25: radius 5
  const std::vector<CBillboard*> fireballs = Particles();
  ASSERT_EQ(fireballs.size(), 24u);
  // New fireballs follow the old ones in the list, and none of the first 20 has ended yet, as a
  // fireball lives at least 0.6 s.
  for (std::size_t i = 20; i < 24; ++i) {
    EXPECT_GT(Distance(fireballs[i]), 4.0f) << i;
    EXPECT_LE(Distance(fireballs[i]), 6.0f) << i;
  }
  EXPECT_TRUE(Alive(blast));
  tovrane::UpdateAllEffects(0.2);
  EXPECT_FALSE(Alive(blast));
}

TEST_F(ExplodeTest, TheShellDrawsTheDirectionBeforeTheSpreadAndTheDiscLiesFlat) {
  struct Shape {
    bool spherical;
    double clock;  // one mark passed in a step of 0.03 s
  };
  // Each clock makes the step cross a single mark: 0.09 to 0.12 crosses 0.10 at the ball's
  // interval of 0.05, and 0.19 to 0.22 crosses 0.20 at the disc's 0.1.
  for (const Shape shape : {Shape{true, 0.12}, Shape{false, 0.22}}) {
    constexpr double kStep = 0.03;
    const auto radius = static_cast<float>(10.0 * (shape.clock - kStep) / 1.0);
    D3DXVECTOR3 first;
    {
      // The replay's scope closes before the explosion is made, which must then draw the same
      // numbers from the start of the sequence.
      Replay draw;
      D3DXVECTOR3 d;
      if (shape.spherical) {
        d = draw.Direction();
      } else {
        const float a = kTurn * draw.U();
        d = D3DXVECTOR3(std::cos(a), 0.0f, std::sin(a));
      }
      // The direction is drawn in statements of its own because C++ leaves the order of operands
      // within one expression open, and the order of the draws is what is tested.
      first = kAt + radius * (1.2f - 0.4f * draw.U()) * d;
    }
    auto* blast = new CExplode(kAt, 10.0f, shape.spherical, kFire, 1, false, 1.0, 2.0f, 0.0f);
    // Update is called directly instead of through the table, so the started flag and the clock
    // are set by hand. The clock must already stand at the end of the step.
    blast->flags |= tovrane::EffectStarted;
    blast->clock = shape.clock;
    blast->Update(kStep);
    const std::vector<CBillboard*> fireballs = Particles();
    ASSERT_EQ(fireballs.size(), 4u) << shape.spherical;
    EXPECT_FLOAT_EQ(fireballs[0]->start.position.x, first.x) << shape.spherical;
    EXPECT_FLOAT_EQ(fireballs[0]->start.position.y, first.y) << shape.spherical;
    EXPECT_FLOAT_EQ(fireballs[0]->start.position.z, first.z) << shape.spherical;
    if (!shape.spherical) {
      for (const CBillboard* fireball : fireballs) EXPECT_EQ(fireball->start.position.y, kAt.y);
    }
    // Clears the fireballs and restores the known generator state, so the second shape starts like
    // the first.
    ResetEffectRuntime();
  }
}

// ExplodeScatter in place of the end radius selects the scatter, and the last argument becomes its
// limit. In 0.5 s the ball passes 10 marks and the disc 5, so four a mark give 40 and 20.
TEST_F(ExplodeTest, TheScatterFillsTheStartRadiusFourFireballsAMark) {
  for (const bool spherical : {true, false}) {
    new CExplode(kAt, ef::ExplodeScatter, spherical, kFire, 1, false, 0.5, 2.0f, 3.0f);
    tovrane::UpdateAllEffects(0.0);
    tovrane::UpdateAllEffects(0.5);
    const std::vector<CBillboard*> fireballs = Particles();
    ASSERT_EQ(fireballs.size(), spherical ? 40u : 20u);
    float farthest = 0.0f;
    bool above = false;
    for (const CBillboard* fireball : fireballs) {
      farthest = std::max(farthest, Distance(fireball));
      above = above || fireball->start.position.y != kAt.y;
    }
    EXPECT_LE(farthest, 3.0f);
    // The lower bound catches a scatter that stays near the centre; it relies on the known
    // generator state.
    EXPECT_GT(farthest, 2.5f);
    EXPECT_EQ(above, spherical);
    ResetEffectRuntime();
  }
}

TEST_F(ExplodeTest, AFireballTakesItsDrawsInTheDocumentedOrder) {
  std::uint32_t alpha;
  float rotation, rise, swell;
  double life;
  {
    Replay draw;
    // Each draw has its own statement to fix the order. The rise goes up to 0.4 times the size,
    // here 1, and the swell from 0.7 to 1.4 times it, here 1.75 to 3.5.
    alpha = 0x8Cu * (xorshift128_next() % 100u + 100u) / 255u;
    rotation = kTurn * draw.U();
    life = 0.6 + 0.3 * draw.U();
    rise = draw.U() * 0.4f * 2.5f;
    swell = (0.7f + 0.7f * draw.U()) * 2.5f;
  }
  auto* blast = new CExplode(kAt, 10.0f, true, kFire, 1, true, 0.5, 2.5f, 0.0f);
  const D3DXVECTOR3 point(4.0f, 5.0f, 6.0f);
  blast->SpawnFireball(point);
  const std::vector<CBillboard*> fireballs = Particles();
  ASSERT_EQ(fireballs.size(), 1u);
  const CBillboard& fireball = *fireballs[0];
  EXPECT_EQ(TextureOf(&fireball), "explo_00");
  EXPECT_EQ(fireball.layer, 5);
  EXPECT_EQ(fireball.start.position, point);
  EXPECT_EQ(fireball.start.half_size, D3DXVECTOR2(0.0f, 0.0f));
  EXPECT_EQ(fireball.start.color, (alpha << 24) | 0x00C85032u);
  EXPECT_EQ(fireball.current.color, 0x00C85032u);  // nothing shows before its first update
  EXPECT_FLOAT_EQ(fireball.start.angle, rotation);
  EXPECT_DOUBLE_EQ(fireball.life, life);
  EXPECT_EQ(fireball.position_channel.function, &ef::ChannelRate3);
  EXPECT_EQ(fireball.position_channel.param.easing, &tovrane::EaseLinear);
  EXPECT_EQ(fireball.position_channel.x1[0], 0.0f);
  EXPECT_FLOAT_EQ(fireball.position_channel.x1[1], rise);
  EXPECT_EQ(fireball.half_size_channel.function, &ef::ChannelLerp2);
  EXPECT_EQ(fireball.half_size_channel.param.easing, &tovrane::EaseFourthRoot);
  EXPECT_FLOAT_EQ(fireball.half_size_channel.x1[0], swell);
  EXPECT_FLOAT_EQ(fireball.half_size_channel.x1[1], swell);
  EXPECT_EQ(fireball.alpha_channel.function, &ef::ChannelEnvelope);
  EXPECT_FLOAT_EQ(fireball.alpha_channel.x2[0], 0.6f);
  EXPECT_EQ(fireball.depth_test, 1);
  EXPECT_EQ(blast->fireball_count, 1);
}

struct GroupCase {
  std::int32_t group;
  bool in_group_2;
  std::uint32_t group_mask;
  std::uint32_t draw_mask;
};

class FireballGroupTest : public ExplodeTest, public ::testing::WithParamInterface<GroupCase> {};

TEST_P(FireballGroupTest, TakesTheExplosionsGroupOrGroup2UnderTheSwitch) {
  const GroupCase& c = GetParam();
  auto* blast = new CExplode(kAt, 10.0f, true, kFire, c.group, false, 0.5, 2.0f, 0.0f);
  // The switch is global. It is raised after the explosion is built, so only the spawn sees it,
  // and lowered before the first assertion, as a failed ASSERT leaves the test at once and would
  // pass the switch on to later tests.
  tovrane::core::effect_table_state().join_group_2 = c.in_group_2 ? 1 : 0;
  blast->SpawnFireball(kAt);
  tovrane::core::effect_table_state().join_group_2 = 0;
  const std::vector<CBillboard*> fireballs = Particles();
  ASSERT_EQ(fireballs.size(), 1u);
  EXPECT_EQ(fireballs[0]->group_mask, c.group_mask);
  EXPECT_EQ(fireballs[0]->draw_mask, c.draw_mask);
  EXPECT_EQ(fireballs[0]->depth_test, 0);
}

// Group -1 turns into all bits set. The switch replaces the group mask by 2 but leaves the draw
// mask as the explosion's group gives it.
INSTANTIATE_TEST_SUITE_P(Groups, FireballGroupTest,
                         ::testing::Values(GroupCase{1, false, 1u, 1u}, GroupCase{-1, false, 0xFFFFFFFFu, 0xFFFFFFFFu},
                                           GroupCase{1, true, 2u, 1u}, GroupCase{-1, true, 2u, 0xFFFFFFFFu}));

// With integer division 140 * 100 / 255 is 54 and 140 * 199 / 255 is 109. One frame of 10 s passes
// 200 marks, which gives 800 fireballs.
TEST_F(ExplodeTest, AColourAlphaOf0x8CGivesFireballAlphasFrom54To109) {
  new CExplode(kAt, ef::ExplodeScatter, true, kFire, 1, false, 20.0, 2.0f, 1.0f);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(10.0);
  const std::vector<CBillboard*> fireballs = Particles();
  ASSERT_EQ(fireballs.size(), 800u);
  EXPECT_EQ(StartAlphas(fireballs), std::make_pair(54u, 109u));
}

// The disc's interval of 0.1 s is longer than the duration of 0.05 s. At 0.06 no mark has passed,
// so the end is put off; at 0.11 the mark at 0.1 gives four fireballs and the explosion goes in
// the same update.
TEST_F(ExplodeTest, AFrameCrossingNoMarkKeepsItAliveUntilItSpawnedOnce) {
  auto* blast = new CExplode(kAt, 5.0f, false, kFire, 1, false, 0.05, 2.0f, 0.0f);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.06);  // past the duration, before the first mark at 0.1
  EXPECT_TRUE(Alive(blast));
  EXPECT_TRUE(Particles().empty());
  tovrane::UpdateAllEffects(0.05);
  EXPECT_FALSE(Alive(blast));
  EXPECT_EQ(Particles().size(), 4u);
}

// A duration of 0 is the exception to waiting for the first fireballs: the explosion ends without
// a spawn or a draw.
TEST_F(ExplodeTest, NoDurationEndsAtTheFirstUpdate) {
  auto* blast = new CExplode(kAt, 5.0f, true, kFire, 1, false, 0.0, 2.0f, 0.0f);
  tovrane::UpdateAllEffects(0.0);
  EXPECT_FALSE(Alive(blast));
  EXPECT_TRUE(Particles().empty());
  EXPECT_TRUE(GeneratorUntouched());
}

struct FireCase {
  float scale;
  double duration;
  float size;
};

class FireExplosionTest : public ExplodeTest, public ::testing::WithParamInterface<FireCase> {};

TEST_P(FireExplosionTest, MakesTwoRingsTwoCloudsAndAnExplosionSizedByTheScale) {
  const FireCase& c = GetParam();
  ef::MakeEffectModelSet_481(kAt, 0xC8C85032u, c.scale);
  const auto blasts = EffectsOf<CExplode>();
  ASSERT_EQ(blasts.size(), 1u);
  const CExplode& blast = *blasts[0];
  EXPECT_DOUBLE_EQ(blast.duration, c.duration);
  EXPECT_FLOAT_EQ(blast.fireball_size, c.size);
  EXPECT_FLOAT_EQ(blast.end_radius, c.scale);
  EXPECT_FLOAT_EQ(blast.start_radius, 0.0f);
  EXPECT_FALSE(blast.spherical);
  EXPECT_EQ(blast.colour, 0xC8C85032u);
  EXPECT_EQ(blast.particle_group, -1);
  EXPECT_FALSE(blast.depth_test);
  const auto clouds = EffectsOf<ef::CSmoke>();
  ASSERT_EQ(clouds.size(), 2u);
  for (const ef::CSmoke* cloud : clouds) {
    // At scale 8 the clouds stand 1 unit above the centre and end with a radius of 9.6.
    EXPECT_EQ(cloud->position, kAt + D3DXVECTOR3(0.0f, c.scale / 8.0f, 0.0f));
    EXPECT_FLOAT_EQ(cloud->final_radius, 1.2f * c.scale);
    EXPECT_EQ(cloud->colour, 0x78F0F0F0u);
    EXPECT_DOUBLE_EQ(cloud->clock, 0.2);
  }
  const auto rings = EffectsOf<tovrane::CEffectModel>();
  ASSERT_EQ(rings.size(), 2u);
  for (const tovrane::CEffectModel* ring : rings) {
    EXPECT_EQ(ring->start.top_color, 0x506464C8u);
    EXPECT_EQ(ring->start.bottom_color, 0x64C85032u);
    EXPECT_FLOAT_EQ(ring->scale_channel.x1[0], 2.4f * c.scale);
    EXPECT_DOUBLE_EQ(ring->life, 0.6);
    EXPECT_EQ(ring->face_camera, 0);
  }
  // Slot order tells the rings apart: the second has a negative clock and so starts 0.07 s after
  // the first.
  EXPECT_EQ(rings[0]->clock, 0.0);
  EXPECT_DOUBLE_EQ(rings[1]->clock, -0.07);
}

// The expected values are not proportional to the scale: from 4 to 8 the duration doubles but the
// size only goes from 3.8 to 5.6, and at 13 the duration stays at 0.8 while the size still grows.
INSTANTIATE_TEST_SUITE_P(Scales, FireExplosionTest,
                         ::testing::Values(FireCase{4.0f, 0.4, 3.8f}, FireCase{8.0f, 0.8, 5.6f},
                                           FireCase{13.0f, 0.8, 6.5f}));

}  // namespace explode_test
