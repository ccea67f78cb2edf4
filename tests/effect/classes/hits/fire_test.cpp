// The burning ground and the moving fire from a known generator state: one smoke puff's six draws
// and its throw, the molotov's and the fire's bubbles and rings (switched off, capped in a long
// frame, nothing in a paused one), the fire tube's colour, the fire's low layer, the moving fire's
// sounds and end (also when its travel time is 0 or not a number), and the fires' louder sounds
// by scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "effect/classes/hits/fire.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/models/effect_model.h"
#include "effect/particles/particle_kinds.h"

namespace molotov_test {

using tovrane::CBillboard;
using tovrane::efEffect::CFire;
using tovrane::efEffect::CMolotov;
using tovrane::efEffect::CMoveFire;
namespace ef = tovrane::efEffect;

// Runs burning-ground and moving-fire effects for chosen lengths of time and counts what they have
// spawned, telling the parts apart by layer and texture: smoke puffs, bubbles, and rings that each
// come with a tube model. Chosen times fall between ticks or around a limit, so the counts show
// both the tick rates and the caps. Spawned parts are separate effects that can outlive the fire
// that made them. The later tests go through CreateEffectById or a recipe function and check what
// these hand on to the effects.
const D3DXVECTOR3 kAt(1.0f, 0.0f, 3.0f);
constexpr D3DCOLOR kSmoke = 0xA0C85032u;
constexpr D3DCOLOR kBubbles = 0xC8F0321Fu;

// Supplies short ways to start and count the fires. The two makers fix the arguments that the
// tests do not vary and return a plain pointer, which the tests never delete; Alive tells whether
// the effect system still holds it.
class MolotovTest : public UpperHitTest {
 protected:
  // The particles of the layer holding that texture.
  static std::vector<CBillboard*> WithTexture(const std::int32_t layer, const std::string& texture) {
    std::vector<CBillboard*> found;
    for (CBillboard* particle : Particles(layer)) {
      if (TextureOf(particle) == texture) found.push_back(particle);
    }
    return found;
  }
  // Looks at layer 5 alone, so a bubble spawned on another layer is not counted.
  static std::size_t Bubbles() { return WithTexture(5, "ball_03").size(); }
  static std::size_t Tubes() { return Live<tovrane::CEffectModel>().size(); }
  // Searches by address without reading the object, so the pointer may belong to an effect that
  // has ended.
  template <class Effect>
  static bool Alive(const Effect* effect) {
    const auto live = Live<Effect>();
    return std::find(live.begin(), live.end(), effect) != live.end();
  }
  static CMolotov* Molotov(const float ring_size, const double bubble_period, const std::int32_t bubble_count = 12) {
    return new CMolotov(kAt, 1.0f, ring_size, 0.4f, 3.0f, bubble_count, kSmoke, kBubbles, bubble_period, 1.2);
  }
  static CFire* Fire(const std::uint8_t layer_switch) {
    return new CFire(kAt, 1.0f, 1.0f, 0.4f, 3.0f, 13, kSmoke, kBubbles, layer_switch, 0.035, 1.4);
  }
};

TEST_F(MolotovTest, OnePuffTakesSixDrawsAndIsThrownOutAndPulledBack) {
  CBillboard* const puff = ef::SpawnFireSmoke(kAt, kSmoke, 0.5, 2.0f, true, 0.1, 5.0f, 3);
  ASSERT_NE(puff, nullptr);
  ASSERT_EQ(Particles(3).size(), 1u);
  Replay replay;
  // Values in braces are evaluated left to right, so r[0] to r[5] hold the draws in the order the
  // puff takes them: size, angle, direction, throw, pull and rise.
  const float r[6] = {replay.U(), replay.U(), replay.U(), replay.U(), replay.U(), replay.U()};
  const float s = (0.4f + 0.2f * r[0]) * 2.0f;
  EXPECT_EQ(puff->start.half_size, D3DXVECTOR2(s, s));
  EXPECT_FLOAT_EQ(puff->start.angle, kTurn * r[1]);
  EXPECT_EQ(TextureOf(puff), "smoke_00");
  const float a = kTurn * r[2];
  const float h = r[3] * 5.0f * 2.0f;
  // Between -1.6 and -1.3, always negative, so the second-order terms below point against the
  // throw and pull the puff back.
  const float g = -1.3f - 0.3f * r[4];
  // The puff's life. First-order terms are divided by it once and second-order ones by its square,
  // as for a speed and an acceleration, so the life changes the pace and not the shape of the
  // path.
  const float l = 0.5f;
  EXPECT_FLOAT_EQ(puff->position_channel.x1[0], h * std::cos(a) / l);
  EXPECT_FLOAT_EQ(puff->position_channel.x1[1], 2.0f / l);
  EXPECT_FLOAT_EQ(puff->position_channel.x1[2], h * std::sin(a) / l);
  EXPECT_FLOAT_EQ(puff->position_channel.x2[0], g * h * std::cos(a) / (l * l));
  EXPECT_FLOAT_EQ(puff->position_channel.x2[1], (5.0f + 3.0f * r[5]) * 2.0f / (l * l));
  EXPECT_FLOAT_EQ(puff->position_channel.x2[2], g * h * std::sin(a) / (l * l));
  EXPECT_FLOAT_EQ(puff->half_size_channel.x1[0], 2.4f * s);
  EXPECT_EQ(puff->depth_test, 1);
  EXPECT_DOUBLE_EQ(puff->clock, 0.1);
  // The molotov's puff is the same but never depth tested.
  global_xorshift128() = kSeed;
  CBillboard* const molotov_puff = ef::SpawnMolotovSmoke(kAt, kSmoke, 0.5, 2.0f, 0.1, 5.0f, 3);
  ASSERT_NE(molotov_puff, nullptr);
  EXPECT_EQ(molotov_puff->depth_test, 0);
  // This term uses the sixth draw, so it can match only if the molotov's puff takes five draws
  // before it as well.
  EXPECT_EQ(molotov_puff->position_channel.x2[1], puff->position_channel.x2[1]);
}

// Settings of a molotov and the parts expected after 0.2 s. Each ring tick makes one tube and one
// circle, so a single number serves for both.
struct SwitchCase {
  const char* name;
  float ring_size;
  double bubble_period;
  std::size_t bubbles;
  std::size_t tubes;
};

class MolotovSwitchTest : public MolotovTest, public ::testing::WithParamInterface<SwitchCase> {};

// 0.2 s: five bubble ticks, one ring tick.
TEST_P(MolotovSwitchTest, RingSizeAndBubblePeriodSwitchTheirPartsOff) {
  const SwitchCase& c = GetParam();
  Molotov(c.ring_size, c.bubble_period);
  StartAndRun(0.2);
  EXPECT_EQ(Bubbles(), c.bubbles);
  EXPECT_EQ(Tubes(), c.tubes);
  EXPECT_EQ(WithTexture(5, "circle_18").size(), c.tubes);
  // 20 puffs in every case: switching off rings or bubbles must not touch the smoke.
  EXPECT_EQ(WithTexture(5, "smoke_00").size(), 20u);
}

// A ring size of zero or below means no rings, and a bubble period of zero means no bubbles rather
// than endlessly many ticks in one frame.
INSTANTIATE_TEST_SUITE_P(Molotovs, MolotovSwitchTest,
                         ::testing::Values(SwitchCase{"Both", 1.0f, 0.04, 5, 1}, SwitchCase{"NoRings", 0.0f, 0.04, 5, 0},
                                           SwitchCase{"NegativeRings", -1.0f, 0.04, 5, 0},
                                           SwitchCase{"NoBubbles", 1.0f, 0.0, 0, 1}),
                         [](const ::testing::TestParamInfo<SwitchCase>& info) { return std::string(info.param.name); });

TEST_F(MolotovTest, ALongFrameNeverPassesTheBubbleCountOrTheRingLimit) {
  CMolotov* const molotov = Molotov(1.0f, 0.04, 5);
  // One frame holds all these ticks, so the limits must be checked for each spawn: 12 bubble ticks
  // may yield only the 5 allowed.
  StartAndRun(0.5);  // 12 bubble ticks, 2 ring ticks
  EXPECT_EQ(Bubbles(), 5u);
  EXPECT_EQ(molotov->bubbles_spawned, 5);
  EXPECT_EQ(Tubes(), 2u);
  // Four ring ticks have come due by now, but the limit is three. The first tube, with its life of
  // 0.7 s, is still there to be counted.
  tovrane::UpdateAllEffects(0.29);  // 0.79 s: two more ring ticks, one over the limit
  EXPECT_EQ(molotov->rings_spawned, 3);
  EXPECT_EQ(Tubes(), 3u);
  EXPECT_EQ(Bubbles(), 5u);
  EXPECT_TRUE(Alive(molotov));
  // 0.79 s and 0.81 s bracket the molotov's end.
  tovrane::UpdateAllEffects(0.02);
  EXPECT_FALSE(Alive(molotov));

  CFire* const fire = Fire(0);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.49);  // 4 ring ticks
  // Counted on the fire itself, because tubes left by the molotov may still be alive and would be
  // included in Tubes().
  EXPECT_EQ(fire->rings_spawned, 2);
  EXPECT_TRUE(Alive(fire));
  tovrane::UpdateAllEffects(0.02);
  EXPECT_FALSE(Alive(fire));
}

TEST_F(MolotovTest, TheTubeTakesFiveEighthsOfTheSmokeAlphaAndFadesTowardItsTopRim) {
  // The bubble period of 0 leaves smoke and rings, and 0.18 s is just long enough for the first
  // ring.
  Molotov(2.0f, 0.0);
  StartAndRun(0.18);
  const auto tubes = Live<tovrane::CEffectModel>();
  ASSERT_EQ(tubes.size(), 1u);
  const tovrane::CEffectModel* tube = tubes[0];
  EXPECT_EQ(tube->start.bottom_color, 0x64C85032u);  // 0xa0 x 0.625 = 100
  EXPECT_EQ(tube->start.top_color, 0x00C85032u);
  EXPECT_EQ(tube->layer, 5);
  EXPECT_DOUBLE_EQ(tube->life, 0.7);
  EXPECT_EQ(tube->start.scale, D3DXVECTOR3(1.56f, 4.0f, 1.56f));
  EXPECT_EQ(tube->start.position, kAt + D3DXVECTOR3(0.0f, 0.1f, 0.0f));
  EXPECT_FLOAT_EQ(tube->scale_channel.x1[0], 5.2f);
  // The tube is 4 high at its start and this channel's value is 1, so it sinks while it widens
  // from 1.56 toward 5.2.
  EXPECT_FLOAT_EQ(tube->scale_channel.x1[1], 1.0f);
  // The added angle is pi / 20, a turn of 9 degrees from wherever the tube began.
  EXPECT_FLOAT_EQ(tube->angle_channel.x1[0], tube->start.angle + 0.15707964f);
  EXPECT_EQ(TextureName(tube->texture), "effect09");
  EXPECT_EQ(tube->model.columns, 24);
  EXPECT_EQ(tube->depth_test, 0);
  // With back faces kept, the inside of the open tube shows as well as the outside.
  EXPECT_EQ(tube->cull_back_faces, 0);
  const auto rings = WithTexture(5, "circle_18");
  ASSERT_EQ(rings.size(), 1u);
  // The flat ring is 1.6 times as wide as the tube both here (2.496 to 1.56) and in the channel
  // (8.32 to 5.2), so the two grow in step.
  EXPECT_FLOAT_EQ(rings[0]->start.half_size.x, 1.248f * 2.0f);
  EXPECT_FLOAT_EQ(rings[0]->half_size_channel.x1[0], 4.16f * 2.0f);
  EXPECT_EQ(rings[0]->depth_test, 0);
}

struct LayerCase {
  const char* name;
  std::uint8_t layer_switch;
  std::int32_t layer;
};

class FireLayerTest : public MolotovTest, public ::testing::WithParamInterface<LayerCase> {};

// 0.1 s: ten puffs, two bubbles, one ring.
TEST_P(FireLayerTest, TheLayerSwitchLowersAllButTheBubbles) {
  const LayerCase& c = GetParam();
  Fire(c.layer_switch);
  StartAndRun(0.1);
  const auto puffs = WithTexture(c.layer, "smoke_00");
  // The puffs are looked up on the expected layer only, so any that went to the other one would be
  // missing from the ten.
  ASSERT_EQ(puffs.size(), 10u);
  EXPECT_EQ(puffs[0]->depth_test, 1);
  EXPECT_EQ(WithTexture(c.layer, "circle_18").size(), 1u);
  EXPECT_EQ(WithTexture(c.layer, "circle_18")[0]->depth_test, 1);
  const auto tubes = Live<tovrane::CEffectModel>();
  ASSERT_EQ(tubes.size(), 1u);
  EXPECT_EQ(tubes[0]->layer, c.layer);
  EXPECT_EQ(tubes[0]->depth_test, 1);
  // Two bubbles, as 0.1 s holds two periods of 0.035 s. They are found on layer 5 with the switch
  // on or off.
  EXPECT_EQ(Bubbles(), 2u);
}

INSTANTIATE_TEST_SUITE_P(Fires, FireLayerTest,
                         ::testing::Values(LayerCase{"Switched", 1, 3}, LayerCase{"Plain", 0, 5}),
                         [](const ::testing::TestParamInfo<LayerCase>& info) { return std::string(info.param.name); });

TEST_F(MolotovTest, APausedFrameSpawnsNothing) {
  Molotov(1.0f, 0.04);
  tovrane::UpdateAllEffects(0.0);
  // The second call of zero length shows that it is the lack of time, not being the first frame,
  // that stops the spawning.
  tovrane::UpdateAllEffects(0.0);
  EXPECT_TRUE(Particles(5).empty());
  EXPECT_EQ(Tubes(), 0u);
  // Even the random draws must not happen in a paused frame, or everything random after it would
  // come out differently.
  EXPECT_TRUE(GeneratorUntouched());
  tovrane::UpdateAllEffects(0.05);
  const std::size_t after = Particles(5).size();
  EXPECT_GT(after, 0u);
  tovrane::UpdateAllEffects(0.0);
  EXPECT_EQ(Particles(5).size(), after);
}

TEST_F(MolotovTest, TheMovingFireSoundsOnceAndEndsWithThePuffThatArrives) {
  const D3DXVECTOR3 end(4.0f, 2.0f, 3.0f);
  auto* const fire = new CMoveFire(kAt, end, kSmoke, 0.1, 1.0f);
  tovrane::UpdateAllEffects(0.0);
  // Stays below the 0.01 s at which the ball appears; the next step reaches 0.016 s and passes it.
  tovrane::UpdateAllEffects(0.008);
  EXPECT_TRUE(Sounds().empty());
  EXPECT_TRUE(Particles(5).empty());
  tovrane::UpdateAllEffects(0.008);  // passes 0.01 s
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef044", "ef064"}));
  const auto balls = WithTexture(5, "smoke");
  ASSERT_EQ(balls.size(), 1u);
  ASSERT_NE(dynamic_cast<tovrane::CBBAfter*>(balls[0]), nullptr);
  EXPECT_DOUBLE_EQ(balls[0]->life, 0.1);
  EXPECT_EQ(balls[0]->start.half_size, D3DXVECTOR2(2.5f, 2.5f));
  int frames = 0;
  // The frame limit turns a fire that never ends into a failed check instead of a test that hangs.
  while (Alive(fire) && frames < 20) {
    tovrane::UpdateAllEffects(0.02);
    ++frames;
  }
  EXPECT_FALSE(Alive(fire));
  EXPECT_EQ(Sounds().size(), 2u);
  // The last puff is where the trail reached the end or just past it.
  const CBillboard* last = Particles(5).back();
  // The share of the way covered, measured on x: a puff at x = 4 gives 1, and one at 4.75 gives
  // 1.25.
  const float f = (last->start.position.x - kAt.x) / (end.x - kAt.x);
  EXPECT_GE(f, 1.0f);
  EXPECT_LT(f, 1.3f);
}

class MoveFireTimeTest : public MolotovTest, public ::testing::WithParamInterface<double> {};

// Dividing by such a time would give an infinite or undefined share of the way. The fire must
// treat it as having arrived, with its puff exactly on the end point.
TEST_P(MoveFireTimeTest, ATravelTimeNotAboveZeroArrivesAtTheFirstTrailTick) {
  const D3DXVECTOR3 end(4.0f, 2.0f, 3.0f);
  auto* const fire = new CMoveFire(kAt, end, kSmoke, GetParam(), 1.0f);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.02);  // the ball, of no life
  EXPECT_TRUE(Alive(fire));
  ASSERT_EQ(Particles(5).size(), 1u);
  // The ball's life must come out as 0 in all three cases, so a negative or NaN time is not passed
  // on.
  EXPECT_EQ(Particles(5)[0]->life, 0.0);
  tovrane::UpdateAllEffects(0.02);  // the first trail tick at 0.025 s
  EXPECT_FALSE(Alive(fire));
  const CBillboard* puff = Particles(5).back();
  EXPECT_EQ(puff->start.position, end);
  EXPECT_DOUBLE_EQ(puff->life, 0.4);
}

// NaN fails every ordering comparison, so a check for zero or less would let it through; only a
// check that the time is above zero rejects all three.
INSTANTIATE_TEST_SUITE_P(Times, MoveFireTimeTest,
                         ::testing::Values(0.0, -1.0, std::numeric_limits<double>::quiet_NaN()));

struct FireSoundCase {
  int id;
  float scale;
  std::vector<std::string> sounds;
};

class FireSoundTest : public MolotovTest, public ::testing::WithParamInterface<FireSoundCase> {};

TEST_P(FireSoundTest, TheLouderSoundsJoinFromScaleFiveAndSeven) {
  const FireSoundCase& c = GetParam();
  tovrane::EffectRequest request;
  request.id = c.id;
  request.position = kAt;
  request.scale = c.scale;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  // The whole list is compared, so the order counts too: sounds for a large scale come after the
  // basic pair.
  EXPECT_EQ(Sounds(), c.sounds);
  const auto fires = Live<CFire>();
  ASSERT_EQ(fires.size(), 1u);
  EXPECT_FLOAT_EQ(fires[0]->smoke_scale, c.scale / 2.0f);
  EXPECT_EQ(fires[0]->layer_switch, 1);
  EXPECT_EQ(fires[0]->bubble_count, 13);
}

// 5.0 and 7.0 are the exact thresholds and already add their sound, so both comparisons include
// the limit. At 4.0 only the basic pair plays.
INSTANTIATE_TEST_SUITE_P(
    Ids, FireSoundTest,
    ::testing::Values(FireSoundCase{60, 4.0f, {"ef064", "ef228"}}, FireSoundCase{60, 5.0f, {"ef064", "ef228", "ef704"}},
                      FireSoundCase{60, 7.0f, {"ef064", "ef228", "ef704", "ef703"}},
                      FireSoundCase{215, 5.0f, {"ef063", "ef064", "ef704"}},
                      FireSoundCase{215, 7.0f, {"ef063", "ef064", "ef704", "ef703"}}));

TEST_F(MolotovTest, TheRecipesPlayTheirSoundsBeforeTheMolotov) {
  ef::MakeMolotov_335({0.0f, 0.0f, 0.0f}, 2.0f);
  // All four sounds play at a scale of 2, so this recipe does not wait for the thresholds that ids
  // 60 and 215 use.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef063", "ef064", "ef704", "ef703"}));
  const auto circles = WithTexture(5, "circle_11");
  ASSERT_EQ(circles.size(), 2u);
  // The second circle starts 0.18 s after the first, held as a negative clock.
  EXPECT_DOUBLE_EQ(circles[1]->clock, -0.18);
  EXPECT_FLOAT_EQ(circles[0]->half_size_channel.x1[0], 8.4f);
  const auto molotovs = Live<CMolotov>();
  ASSERT_EQ(molotovs.size(), 1u);
  EXPECT_EQ(molotovs[0]->bubble_count, 18);
  EXPECT_FLOAT_EQ(molotovs[0]->bubble_size, 0.4f);
  EXPECT_FLOAT_EQ(molotovs[0]->bubble_spread, 6.0f);
  EXPECT_EQ(molotovs[0]->smoke_colour, kSmoke);
}

// Feeds scales that break ordinary arithmetic. A NaN or infinity that reached a timer or a loop
// limit could keep a fire alive for ever.
class HostileScaleTest : public MolotovTest, public ::testing::WithParamInterface<float> {};

// A scale that is not a number, endless or negative burns out in its time like any other.
TEST_P(HostileScaleTest, TheBurningGroundStillEndsInItsTime) {
  for (const int id : {46, 60, 335, 534}) {
    tovrane::EffectRequest request;
    request.id = id;
    request.scale = GetParam();
    tovrane::CreateEffectById(request);
  }
  tovrane::UpdateAllEffects(0.0);
  // Nine frames make 0.9 s, past both the molotov's end at about 0.8 s and the fire's at about 0.5
  // s, so both lists must be empty.
  for (int frame = 0; frame < 9; ++frame) tovrane::UpdateAllEffects(0.1);
  EXPECT_TRUE(Live<CMolotov>().empty());
  EXPECT_TRUE(Live<CFire>().empty());
}

INSTANTIATE_TEST_SUITE_P(Scales, HostileScaleTest,
                         ::testing::Values(std::numeric_limits<float>::quiet_NaN(),
                                           std::numeric_limits<float>::infinity(), -5.0f));

}  // namespace molotov_test
