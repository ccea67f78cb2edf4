// The wind spells and the hit rectangles: the rectangle of a particle from its position, size and
// pivot, its middle 60 per cent, the moving tornado's rectangle narrowing and its marker held in
// a paused group; the tornado's column and its swirls; the wind sonic's 24 gathering swirls, its
// rings and its late start; the swirl spawner's easing and the drifting orbit channel.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "effect/classes/elements/markers.h"
#include "effect/classes/elements/wind.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/models/effect_model.h"

namespace wind_test {

using tovrane::CBillboard;
using tovrane::EffectPoint;
namespace ef = tovrane::efEffect;

// The tests build a wind effect, step the shared runtime with UpdateAllEffects, and read what is
// left in it: live effects, billboards by texture and layer, and the list of sounds. Most first
// run an update of no length, so that the steps after it count from the effect's starting clock.
// An effect that ends disappears from Live, which is how the loops find its end; a pointer to it
// must not be used after that. The rectangle and channel tests need no stepping and check the
// arithmetic alone.
const D3DXVECTOR3 kGround(0.0f, 0.0f, 0.0f);

class WindTest : public UpperHitTest {
 protected:
  static std::vector<CBillboard*> Held(const std::string& texture, const std::int32_t layer) {
    std::vector<CBillboard*> held;
    for (CBillboard* particle : Particles(layer)) {
      if (TextureOf(particle) == texture) held.push_back(particle);
    }
    return held;
  }
  static void Run(const double seconds, const double step) {
    // The margin absorbs the rounding of the summed steps. Without it, 299 steps of 0.01 could add
    // up to just under 2.99 and bring on one step more, enough to reach the tornado's end at 3 s.
    for (double t = 0.0; t < seconds - 1e-9; t += step) tovrane::UpdateAllEffects(step);
  }
};

struct RectCase {
  const char* name;
  // The pivot is measured in half sizes, so 0.5 with a half height of 2 means 1 unit.
  D3DXVECTOR2 at, half_size, pivot;
  // The values run left, top, right, bottom, with y pointing up, so the second is the larger of
  // the two heights.
  EffectPoint whole;
};

class MarkerRectTest : public WindTest, public ::testing::WithParamInterface<RectCase> {};

TEST_P(MarkerRectTest, TheRectangleFollowsSizeAndPivot) {
  const RectCase& c = GetParam();
  tovrane::BillboardDesc desc = Desc({c.at.x, c.at.y, 5.0f}, 0xFFFFFFFFu, c.half_size);
  desc.anchor = c.pivot;
  const ef::EffectMarker marker(desc, 5, 1.0);
  std::vector<EffectPoint> points;
  // Both calls append to the same list, so the whole rectangle is entry 0 and the middle part
  // entry 1.
  ef::AppendMarkerRect(marker, &points);
  ef::AppendMarkerRectMiddle60(marker, &points);
  ASSERT_EQ(points.size(), 2u);
  const float width = c.whole.values[2] - c.whole.values[0];
  const float height = c.whole.values[1] - c.whole.values[3];
  // Taking a fifth off each side leaves three fifths. Centred is 6 wide and 8 high, so its middle
  // runs from -0.8 to 2.8 across and from 4.4 down to -0.4.
  const float middle[4] = {c.whole.values[0] + 0.2f * width, c.whole.values[1] - 0.2f * height,
                           c.whole.values[2] - 0.2f * width, c.whole.values[3] + 0.2f * height};
  for (int i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(points[0].values[i], c.whole.values[i]) << i;
    EXPECT_FLOAT_EQ(points[1].values[i], middle[i]) << i;
  }
}

// The two pivot axes work in opposite senses. A pivot of 0.5 in y moves the rectangle up by 0.5 *
// 2 = 1, giving 3 to -1, while -1 in x moves it right by a whole half width, so PivotLeftDown has
// its left edge on the point at 2.
INSTANTIATE_TEST_SUITE_P(
    Particles, MarkerRectTest,
    ::testing::Values(RectCase{"Centred", {1.0f, 2.0f}, {3.0f, 4.0f}, {0.0f, 0.0f}, {{-2.0f, 6.0f, 4.0f, -2.0f}}},
                      RectCase{"PivotUp", {0.0f, 0.0f}, {1.0f, 2.0f}, {0.0f, 0.5f}, {{-1.0f, 3.0f, 1.0f, -1.0f}}},
                      RectCase{"PivotLeftDown", {2.0f, 1.0f}, {2.0f, 1.0f}, {-1.0f, -1.0f}, {{2.0f, 1.0f, 6.0f, -1.0f}}}),
    [](const ::testing::TestParamInfo<RectCase>& info) { return std::string(info.param.name); });

TEST_F(WindTest, TheMoveTornadosRectangleNarrowsToHalfItsWidth) {
  tovrane::EffectRequest request;
  request.id = 341;
  request.position = {1.0f, 0.0f, 2.0f};
  request.scale = 2.0f;  // s = 4.5
  tovrane::CreateEffectById(request);
  const std::vector<ef::CMoveTornado*> tornadoes = Live<ef::CMoveTornado>();
  ASSERT_EQ(tornadoes.size(), 1u);
  EXPECT_EQ(Held("wind_00", 2).size(), 120u);
  const auto middle_width = [&] {
    std::vector<EffectPoint> points;
    tornadoes[0]->AppendPoints(&points);
    EXPECT_EQ(points.size(), 1u);
    // A failed size check does not stop the lambda, and a fatal check cannot be used where a value
    // is returned; at() then throws instead of reading an empty list.
    return points.at(0).values[2] - points.at(0).values[0];
  };
  tovrane::UpdateAllEffects(0.0);
  // Three fifths of the full width, which is twice the half width 1.2 * 4.5: 6.48 at the start.
  EXPECT_NEAR(middle_width(), 0.6f * 2.0f * 1.2f * 4.5f, 1e-4f);
  Run(2.99, 0.01);
  const float narrowed = 1.2f - 0.6f * (2.99f / 3.0f) * (2.99f / 3.0f);  // by the square of the time
  // Just before the end the factor is about 0.604, which gives a width of about 3.26.
  EXPECT_NEAR(middle_width(), 0.6f * 2.0f * narrowed * 4.5f, 1e-3f);
  Run(0.03, 0.01);
  EXPECT_TRUE(Live<ef::CMoveTornado>().empty());  // ended at 3 s
}

TEST_F(WindTest, AMarkerInAPausedGroupDoesNotAdvance) {
  // Kept by pointer, which is fine here because the test runs it for 1 s at most, short of its
  // end.
  auto* const tornado = new ef::CMoveTornado(kGround, 1.0f, 1.0f, 5.0, 0.0);
  tovrane::UpdateAllEffects(0.0);
  tovrane::UpdateAllEffects(0.5);
  EXPECT_DOUBLE_EQ(tornado->marker->clock, 0.5);
  const float x = tornado->marker->current.position.x;
  {
    // Lasts until the closing brace. Two updates of 0.5 s run inside it, so a marker that ignored
    // the pause would stand at 1.5 s.
    const tovrane::core::effect_group_scope_t paused(2, false);  // group 1 does not run
    tovrane::UpdateAllEffects(0.5);
    tovrane::UpdateAllEffects(0.5);
  }
  EXPECT_DOUBLE_EQ(tornado->marker->clock, 0.5);
  EXPECT_FLOAT_EQ(tornado->marker->current.position.x, x);
  // After the pause the marker goes on from 0.5 s and does not catch up the time it missed.
  tovrane::UpdateAllEffects(0.5);
  EXPECT_DOUBLE_EQ(tornado->marker->clock, 1.0);
  EXPECT_FLOAT_EQ(tornado->marker->current.position.x, 15.0f / 3.0f);  // a third of the 15 drift
}

struct ColumnCase {
  const char* name;
  float height;
  double step;
  std::size_t quads;
  // Seconds of summed steps, so it depends on the frame length: with steps of 0.3 the first sum
  // past 0.6667 is 0.9.
  double ends_after;
};

class TornadoTest : public WindTest, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(TornadoTest, TheColumnRisesToItsTotalAndEndsAfterTheSwirlTime) {
  const ColumnCase& c = GetParam();
  auto* const tornado = new ef::CTornado(kGround, 10.8f, c.height);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef077", "ef121"}));
  tovrane::UpdateAllEffects(0.0);
  double t = 0.0;
  // The limit of 5 s keeps a column that never ends from hanging the test.
  while (!Live<ef::CTornado>().empty() && t < 5.0) {
    tovrane::UpdateAllEffects(c.step);
    t += c.step;
  }
  // Half a step either way pins down the exact frame in which the tornado ended.
  EXPECT_NEAR(t, c.ends_after, c.step / 2.0);
  EXPECT_EQ(Held("wind_00", 2).size(), c.quads);
  EXPECT_FALSE(Held("wind_03", 2).empty());
  (void)tornado;
}

// Full and LongFrames expect the same 216 quads, so a long frame must make up for the ones it
// skipped. A height of 0 builds no column, but the swirls still appear and the time is unchanged.
INSTANTIATE_TEST_SUITE_P(Columns, TornadoTest,
                         ::testing::Values(ColumnCase{"Full", 36.0f, 1.0 / 60.0, 216u, 0.6667},
                                           ColumnCase{"LongFrames", 36.0f, 0.3, 216u, 0.9},
                                           ColumnCase{"Flat", 0.0f, 1.0 / 60.0, 0u, 0.6667}),
                         [](const ::testing::TestParamInfo<ColumnCase>& info) { return std::string(info.param.name); });

TEST_F(WindTest, TheWindSonicGathersExactly24SwirlsHoweverLongItsFrames) {
  for (const double step : {1.0 / 60.0, 0.05, 0.1, 0.2}) {
    // Clears the runtime so that nothing from the previous step length is counted.
    ResetEffectRuntime();
    new ef::CWindSonic(kGround, false, 1.0f, 0.0, 1.0f);
    tovrane::UpdateAllEffects(0.0);
    std::int32_t spawned = 0;
    for (int frame = 0; frame < 100 && !Live<ef::CWindSonic>().empty(); ++frame) {
      // Read before the update, because the sonic may be gone after it. The 24 swirls must
      // therefore be complete by the frame before the one that ends it.
      spawned = Live<ef::CWindSonic>()[0]->spawned;
      tovrane::UpdateAllEffects(step);
    }
    EXPECT_TRUE(Live<ef::CWindSonic>().empty()) << step;
    EXPECT_EQ(spawned, 24) << step;
  }
}

TEST_F(WindTest, TheRingsComeAtFourAndSixTenthsAndTheSonicEndsWithTheSecond) {
  new ef::CWindSonic(kGround, true, 1.0f, 0.0, 1.0f);
  tovrane::UpdateAllEffects(0.0);
  std::vector<int> ring_frames;
  int frame = 0;
  while (!Live<ef::CWindSonic>().empty() && frame < 60) {
    const std::size_t before = Live<tovrane::CEffectModel>().size();
    tovrane::UpdateAllEffects(0.01);
    ++frame;
    // A ring shows as a rise in the number of live models during one update. Frames last 0.01 s,
    // so 40 and 60 stand for 0.4 s and 0.6 s, and the second ring comes in the very update that
    // ends the sonic.
    if (Live<tovrane::CEffectModel>().size() > before) ring_frames.push_back(frame);
  }
  EXPECT_EQ(ring_frames, (std::vector<int>{40, 60}));
  EXPECT_EQ(frame, 60);
  const std::vector<CBillboard*> models_colour = Held("circle_11", 5);
  EXPECT_FALSE(models_colour.empty());
  // With the trail, the extra sound comes with each ring.
  std::size_t extra = 0;
  for (const std::string& sound : Sounds()) extra += sound == "ef044" ? 1 : 0;
  EXPECT_EQ(extra, 2u);
}

TEST_F(WindTest, ALateWindSonicKeepsItsSoundSpacingAndStartsLate) {
  auto* const sonic = new ef::CWindSonic(kGround, false, 0.5f, 0.3, 1.0f);
  EXPECT_DOUBLE_EQ(sonic->clock, -0.3);
  // Half of 255 is 127.5, cut down to 127.
  EXPECT_EQ(sonic->alpha, 127);
  EXPECT_TRUE(Sounds().empty());  // all three wait
  tovrane::UpdateAllEffects(0.0);
  std::vector<std::pair<int, std::string>> heard;
  for (int frame = 1; frame <= 100; ++frame) {
    const std::size_t before = Sounds().size();
    tovrane::UpdateAllEffects(0.01);
    // Notes just the sounds added by this update, with its frame number. Frame 31 is 0.3 s of
    // delay plus 0.01 s, and frame 70 is the delay plus 0.4 s.
    for (std::size_t i = before; i < Sounds().size(); ++i) heard.emplace_back(frame, Sounds()[i]);
  }
  // "ef075b" 0.01 s, 0.21 s and 0.41 s after the delay; the rings' sounds at 0.4 s and 0.6 s of
  // the sonic's own clock, which starts 0.3 s late.
  const std::vector<std::pair<int, std::string>> expected = {
      {31, "ef075b"}, {51, "ef075b"}, {70, "ef810"}, {70, "ef061"}, {71, "ef075b"}, {90, "ef810"}, {90, "ef061"}};
  EXPECT_EQ(heard, expected);
}

TEST_F(WindTest, AnUnchangedSwirlSizeTakesTheSquare) {
  // Start and end size are equal, which selects the square easing; the second swirl grows from 1
  // to 2 and gets the square root.
  CBillboard* const same = ef::SpawnWindSpin(kGround, 2.0f, 2.0f, 0x64FFFFFFu, 5, 1.0);
  CBillboard* const growing = ef::SpawnWindSpin(kGround, 1.0f, 2.0f, 0x64FFFFFFu, 5, 1.0);
  ASSERT_NE(same, nullptr);
  ASSERT_NE(growing, nullptr);
  EXPECT_EQ(same->half_size_channel.param.easing, &tovrane::EaseSquare);
  EXPECT_EQ(growing->half_size_channel.param.easing, &tovrane::EaseSquareRoot);
  // The channel holds the final angle, one full turn on from whatever angle the swirl started
  // with.
  EXPECT_FLOAT_EQ(same->angle_channel.x1[0], same->start.angle + 2.0f * 3.14159265f);
}

TEST(OrbitDrift, CirclesWhileDrifting) {
  const float base[3] = {1.0f, 2.0f, 3.0f};
  // The three values are the angle, the drift along x and the radius, here at the start and in b
  // at the end.
  const float a[3] = {0.0f, 0.0f, 2.0f};
  const float b[3] = {3.14159265f, 4.0f, 2.0f};
  float out[3];
  EXPECT_TRUE(ef::OrbitDriftChannel(out, base, 0.5, 1.0, tovrane::EaseLinear, a, b));
  // Half way, the angle is a quarter turn and the drift 2, so x is 1 + 0 + 2 = 3 and z is 3 + 2 =
  // 5, while y keeps its base. The tolerance is needed because the cosine of a rounded quarter
  // turn is not quite 0.
  EXPECT_NEAR(out[0], 1.0f + 2.0f * std::cos(3.14159265f / 2.0f) + 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(out[1], 2.0f);
  EXPECT_NEAR(out[2], 3.0f + 2.0f, 1e-5f);
}

}  // namespace wind_test
