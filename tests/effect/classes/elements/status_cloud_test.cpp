// The battle status cloud from a known generator state: the rain of puff trios on every 0.04 s
// mark until 0.7 s, the bubbles until 1.2 s (also for the marks before 0.7 s of the update that
// crosses it), a bubble's draws and settings, and the recipes' smoke clouds and status clouds.
#include <gtest/gtest.h>

#include <vector>

#include "effect/classes/elements/element_fixture.h"
#include "effect/classes/elements/smoke.h"
#include "effect/classes/elements/status_cloud.h"
#include "effect/particles/particle_kinds.h"

namespace status_cloud_test {

using tovrane::CBillboard;
using tovrane::efEffect::CBatStatus;
using tovrane::efEffect::CSmoke;
namespace ef = tovrane::efEffect;

// Drives the cloud in two ways: Step sets its clock by hand and calls Update once, to test a
// single frame, while the longer run goes through UpdateAllEffects as in play. What the cloud
// emitted is then counted by layer, puffs on 2 and bubbles on the layer given to the constructor.
// An update answers for the marks after clock - dt up to clock, and the clock at its end decides
// between puffs and bubbles. The last tests call the recipes and inspect the smokes and clouds
// they registered.
const D3DXVECTOR3 kAt(1.0f, 2.0f, 3.0f);
// The two colours differ in alpha alone, 0xA0 against 0x78, which is enough to show if the cloud
// mixed them up.
constexpr D3DCOLOR kSmoke = 0xA032C832u;
constexpr D3DCOLOR kBubble = 0x7832C832u;

class StatusCloudTest : public ElementEffectTest {
 protected:
  // A started status cloud brought from clock - dt to clock.
  static bool Step(CBatStatus& cloud, const double clock, const double dt) {
    // Update is called directly here, without the runtime, so the started flag has to be set by
    // hand; the other flags are kept.
    cloud.flags |= tovrane::EffectStarted;
    // Update expects a clock that already includes dt, so the end of the frame is stored before
    // the call.
    cloud.clock = clock;
    return cloud.Update(dt);
  }
  static std::size_t Puffs() { return Particles(2).size(); }
  // Fits clouds built with bubble layer 5; a test that uses another layer has to read that layer
  // itself.
  static std::size_t Bubbles() { return Particles(5).size(); }
};

TEST_F(StatusCloudTest, AFreshCloudRegistersOnLayer16WithItsSmokeTexture) {
  auto* cloud = new CBatStatus(kAt, kSmoke, kBubble, 5);
  EXPECT_EQ(cloud->layer, 16);
  EXPECT_TRUE(Alive(cloud));
  EXPECT_EQ(cloud->resources.textures.size(), 1u);
  EXPECT_EQ(cloud->position, kAt);
  EXPECT_TRUE(GeneratorUntouched());
}

// A frame from clock - dt to clock: the trios (three puffs each) and bubbles it makes.
struct FrameCase {
  const char* name;
  // The clock is the one at the end of the frame: 0.21 with dt 0.1 covers 0.11 to 0.21.
  double clock, dt;
  std::size_t trios, bubbles;
  // What Update returns; false means the cloud has finished.
  bool alive;
};

class StatusFrameTest : public StatusCloudTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(StatusFrameTest, EmitsOnePieceForEveryMarkItCrossed) {
  const FrameCase& c = GetParam();
  auto* cloud = new CBatStatus(kAt, kSmoke, kBubble, 5);
  EXPECT_EQ(Step(*cloud, c.clock, c.dt), c.alive);
  EXPECT_EQ(Puffs(), 3 * c.trios);
  EXPECT_EQ(Bubbles(), c.bubbles);
}

// The first update covers no time and emits nothing, so there is no piece for a mark at 0. TheEnd
// covers 1.19 to 1.21 and still emits the bubble of the mark at 1.2 before it reports the end.
INSTANTIATE_TEST_SUITE_P(
    Frames, StatusFrameTest,
    ::testing::Values(FrameCase{"FirstUpdate", 0.0, 0.0, 0, 0, true},
                      FrameCase{"TwoMarksIn0_1", 0.1, 0.1, 2, 0, true},     // 0.04, 0.08
                      FrameCase{"ThreeMarksIn0_1", 0.21, 0.1, 3, 0, true},  // 0.12, 0.16, 0.2
                      FrameCase{"CrossingTheRainsEnd", 0.75, 0.1, 0, 2, true},  // 0.68 and 0.72 bubble
                      FrameCase{"LastBubbles", 1.19, 0.1, 0, 2, true},
                      FrameCase{"TheEnd", 1.21, 0.02, 0, 1, false}),
    [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

TEST_F(StatusCloudTest, RainsForSevenTenthsThenBubblesUntil1_2) {
  auto* cloud = new CBatStatus(kAt, kSmoke, kBubble, 5);
  constexpr double kStep = 1.0 / 32.0;  // exact clocks
  // An update of no length comes first, so that the frames counted below start from clock 0.
  tovrane::UpdateAllEffects(0.0);
  std::size_t rain_end_puffs = 0;
  int frames = 0;
  while (Alive(cloud) && frames < 100) {
    tovrane::UpdateAllEffects(kStep);
    ++frames;
    // Keeps the last count taken before 0.7 s. That is frame 22 at 22 / 32 = 0.6875, just past the
    // seventeenth mark at 17 * 0.04 = 0.68.
    if (frames * kStep < 0.7) rain_end_puffs = Puffs();
  }
  EXPECT_EQ(frames, 39);  // 39 / 32 is the first clock at or past 1.2
  EXPECT_EQ(rain_end_puffs, 3u * 17u);  // the marks 0.04 to 0.68
  // The marks up to 1.2 number 30, and 17 went to the rain. A bubble lives 1 s and the first
  // appears after 0.7 s, so none has expired when the cloud ends near 1.22 s.
  EXPECT_EQ(Bubbles(), 30u - 17u);  // the marks 0.72 to 1.2
}

TEST_F(StatusCloudTest, ABubbleTakesItsDrawsInTheDocumentedOrder) {
  D3DXVECTOR3 d;
  float l, b, rise;
  {
    Replay draw;
    // The replay must keep this order: direction, distance, size, rise. A draw of 0.25 for the
    // distance gives 6 - 1 = 5.
    d = draw.Direction();
    l = 6.0f - 4.0f * draw.U();
    b = 0.3f + 0.2f * draw.U();
    rise = 1.5f + draw.U();
  }
  auto* cloud = new CBatStatus(kAt, kSmoke, kBubble, 3);
  // The frame runs from 0.87 to 0.9 and holds a single mark, 22 * 0.04, well after the rain, so
  // the bubble's draws are the first ones made.
  Step(*cloud, 0.9, 0.03);  // crosses the mark at 0.88
  const std::vector<CBillboard*> bubbles = Particles(3);
  ASSERT_EQ(bubbles.size(), 1u);
  auto* bubble = dynamic_cast<tovrane::CBBSprite*>(bubbles[0]);
  ASSERT_NE(bubble, nullptr);
  // The direction is scaled by the distance, and the whole is lifted 2.5 above the cloud's point.
  const D3DXVECTOR3 at = kAt + D3DXVECTOR3(l * d.x, l * d.y + 2.5f, l * d.z);
  EXPECT_EQ(TextureOf(bubble), "bubble_00");
  EXPECT_DOUBLE_EQ(bubble->life, 1.0);
  EXPECT_EQ(bubble->start.position, at);
  EXPECT_EQ(bubble->start.half_size, D3DXVECTOR2(b, b));
  EXPECT_EQ(bubble->start.color, kBubble);
  EXPECT_EQ(bubble->depth_test, 0);
  EXPECT_EQ(bubble->sheet.mode, 2);
  EXPECT_DOUBLE_EQ(bubble->sheet.duration, 1.0);
  // Cells half the sheet wide and high, in 2 columns, make the 4 frames of a 2 by 2 sheet.
  EXPECT_FLOAT_EQ(bubble->sheet.cell_width, 0.5f);
  EXPECT_FLOAT_EQ(bubble->sheet.cell_height, 0.5f);
  EXPECT_EQ(bubble->sheet.columns, 2u);
  EXPECT_EQ(bubble->sheet.frame_count, 4u);
  EXPECT_EQ(bubble->sheet.first_frame, 0u);
  EXPECT_EQ(bubble->sheet.easing, &tovrane::EaseLinear);
  EXPECT_EQ(bubble->position_channel.function, &ef::ChannelLerp3);
  EXPECT_EQ(D3DXVECTOR3(bubble->position_channel.x1), at + D3DXVECTOR3(0.0f, rise, 0.0f));
  EXPECT_EQ(bubble->alpha_channel.function, &ef::ChannelEnvelope);
  EXPECT_FLOAT_EQ(bubble->alpha_channel.x1[0], 0.1f);
  EXPECT_FLOAT_EQ(bubble->alpha_channel.x2[0], 0.7f);
}

TEST_F(StatusCloudTest, TheStatusSetPutsTheSmokeAThirdOfTheScaleAboveItsClock0_2) {
  ef::MakeBatStatusSet_493(kAt, kSmoke, 2.0f, 6.0f, kBubble, 5);
  const std::vector<CSmoke*> smokes = EffectsOf<CSmoke>();
  ASSERT_EQ(smokes.size(), 1u);
  // A scale of 6 lifts the smoke by 6 / 3 = 2. The same scale is its final radius, while the
  // argument before it is the size factor.
  EXPECT_EQ(smokes[0]->position, kAt + D3DXVECTOR3(0.0f, 2.0f, 0.0f));
  EXPECT_FLOAT_EQ(smokes[0]->final_radius, 6.0f);
  EXPECT_FLOAT_EQ(smokes[0]->size_factor, 2.0f);
  EXPECT_FLOAT_EQ(smokes[0]->start_radius, 0.0f);
  EXPECT_DOUBLE_EQ(smokes[0]->interval, 0.012);
  EXPECT_EQ(smokes[0]->colour, kSmoke);
  EXPECT_FALSE(smokes[0]->has_velocity);
  // A positive clock: the smoke begins as if it had already run for 0.2 s.
  EXPECT_DOUBLE_EQ(smokes[0]->clock, 0.2);
  const std::vector<CBatStatus*> clouds = EffectsOf<CBatStatus>();
  ASSERT_EQ(clouds.size(), 1u);
  EXPECT_EQ(clouds[0]->smoke_colour, kSmoke);
  EXPECT_EQ(clouds[0]->bubble_colour, kBubble);
  EXPECT_EQ(clouds[0]->bubble_layer, 5);
}

TEST_F(StatusCloudTest, AScaleOfZeroMakesNoSmokeAndStreamsOf1_8) {
  // Size and scale are both 0: the smoke is left out, yet the status cloud is still made.
  ef::MakeBatStatusSet_493(kAt, kSmoke, 0.0f, 0.0f, kBubble, 5);
  EXPECT_TRUE(EffectsOf<CSmoke>().empty());
  EXPECT_EQ(EffectsOf<CBatStatus>().size(), 1u);
  EXPECT_FLOAT_EQ(ef::StatusStreamRadius(0.0f), 1.8f);
  EXPECT_FLOAT_EQ(ef::StatusStreamRadius(2.0f), 1.2f);
}

TEST_F(StatusCloudTest, EveryStatusAtOnceMakesFiveCloudsAndSixSmokes) {
  ef::MakeBatStatusSet_504(kAt, 3.0f);
  const std::vector<CBatStatus*> clouds = EffectsOf<CBatStatus>();
  // Must stop the test on a wrong count, because the loop below indexes five clouds.
  ASSERT_EQ(clouds.size(), 5u);
  const D3DCOLOR bubbles[] = {0x7832C832u, 0x78C86496u, 0x78C86432u, 0x5AFFFFFFu, 0x78C83232u};
  for (std::size_t i = 0; i < 5; ++i) {
    EXPECT_EQ(clouds[i]->bubble_colour, bubbles[i]);
    EXPECT_EQ(clouds[i]->bubble_layer, 5);
  }
  const std::vector<CSmoke*> smokes = EffectsOf<CSmoke>();
  ASSERT_EQ(smokes.size(), 6u);
  // The sixth smoke, the black one, has no cloud of its own and is made last.
  EXPECT_EQ(smokes.back()->colour, 0x78000000u);
  for (const CSmoke* smoke : smokes) EXPECT_EQ(smoke->position, kAt + D3DXVECTOR3(0.0f, 1.0f, 0.0f));
}

}  // namespace status_cloud_test
