// The hit and slash recipes and the hit-look compositions as a script author meets them through
// the effect factory: the ball burst's sound by size, the directed slash's angle and colours,
// the halved circles, the crosses that keep their alpha, the blood sheet's cells, the slash
// across the view, the colour sets and every id of the family made without the placeholder.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect/classes/elements/hit_colours.h"
#include "effect/classes/elements/hit_recipes.h"
#include "effect/classes/hits/smoke_test.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/particle_kinds.h"
#include "platform/kernel/debug_output.h"

namespace hit_recipes_test {

using tovrane::CBillboard;
using tovrane::EffectRequest;
namespace ef = tovrane::efEffect;

const D3DXVECTOR3 kSpot(1.0f, 2.0f, 3.0f);

// The parameter defaults to 0 here, which the slash treats as not mirrored; a negative one mirrors
// its angle.
EffectRequest Request(const std::int32_t id, const float first = 0.0f, const float second = 0.0f, const float param = 0.0f) {
  EffectRequest request;
  request.id = id;
  request.position = kSpot;
  request.scale = 1.0f;
  request.param.x = param;
  request.SetValue(first);
  request.extra = second;
  return request;
}

class HitRecipesTest : public UpperHitTest {
 protected:
  // The order of Particles is kept, so an index in the result follows the order in which a recipe
  // made its particles. The blood lies on layer 2 and has to be asked for there.
  static std::vector<CBillboard*> Held(const std::string& texture, const std::int32_t layer = 5) {
    std::vector<CBillboard*> held;
    for (CBillboard* particle : Particles(layer)) {
      if (TextureOf(particle) == texture) held.push_back(particle);
    }
    return held;
  }
};

struct SoundCase {
  float size;
  const char* sound;
};

// The two sizes sit on either side of the limit: 3.0 still counts as small, and 3.01 takes the
// other sound.
class BallSoundTest : public HitRecipesTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(BallSoundTest, SizesUpToThreePlayTheSmallSound) {
  ef::MakeParticles_295(kSpot, 0xC8C86432u, GetParam().size, 0x00C86432u, 0x00C83232u);
  EXPECT_EQ(Held("ball_03").size(), 16u + 1u);  // the balls and the shine burst's ball
  EXPECT_EQ(Sounds(), std::vector<std::string>{GetParam().sound});
}

INSTANTIATE_TEST_SUITE_P(Sizes, BallSoundTest, ::testing::Values(SoundCase{3.0f, "sb002"}, SoundCase{3.01f, "sb000"}));

// first is the angle in degrees, second picks the colour set and param mirrors the angle when
// negative; the last three are the expected angle and colours.
struct SlashCase {
  const char* name;
  float first;
  float second;
  float param;
  float degrees;
  D3DCOLOR light;
  D3DCOLOR main;
};

class SlashTest : public HitRecipesTest, public ::testing::WithParamInterface<SlashCase> {};

TEST_P(SlashTest, TheSlashTakesItsAngleAndColours) {
  const SlashCase& c = GetParam();
  // The result can be dropped: for this family the factory returns null, and the particles are
  // looked up afterwards.
  tovrane::CreateEffectById(Request(291, c.first, c.second, c.param));
  const std::vector<CBillboard*> held = Particles(5);
  ASSERT_EQ(held.size(), 4u);
  const float r = c.degrees * 0.01745329f;
  for (const CBillboard* particle : held) {
    EXPECT_FLOAT_EQ(particle->start.angle, r);
    EXPECT_DOUBLE_EQ(particle->life, 0.2);
    EXPECT_EQ(particle->depth_test, 0);
  }
  EXPECT_EQ(TextureOf(held[0]), "ball_03");
  // The ball is made first and takes the light colour; the three particles after it take the main
  // one.
  EXPECT_EQ(held[0]->start.color, c.light);
  for (std::size_t i = 1; i < held.size(); ++i) EXPECT_EQ(held[i]->start.color, c.main) << i;
  const CBillboard& streak = *held[3];
  EXPECT_EQ(TextureOf(&streak), "hit2");
  // The streak travels 4 units along (sin r, cos r), so an angle of 0 points up and 90 degrees to
  // +x. At 330 degrees it ends 2 units to the left and 3.46 up.
  EXPECT_NEAR(streak.position_channel.x1[0], kSpot.x + 4.0f * std::sin(r), 1e-5f);
  EXPECT_NEAR(streak.position_channel.x1[1], kSpot.y + 4.0f * std::cos(r), 1e-5f);
  EXPECT_EQ(Sounds(), std::vector<std::string>{"sb024"});
}

// An angle of -30 becomes -30 + 360 = 330, and mirrored it becomes 30. The colour value is cut to
// a whole number, so 6.9 picks set 6, while 0, 7 and a value that is not a number fall back to the
// defaults. The last needs its own case, as C++ does not define its conversion to an integer.
INSTANTIATE_TEST_SUITE_P(
    Requests, SlashTest,
    ::testing::Values(SlashCase{"NegativeAngleWrapsAround", -30.0f, 1.0f, 1.0f, 330.0f, 0xB4C83232u, 0xFFC83232u},
                      SlashCase{"NegativeParameterMirrors", -30.0f, 2.0f, -1.0f, 30.0f, 0xB43232C8u, 0xFF3232C8u},
                      SlashCase{"SevenTakesTheDefaults", 45.0f, 7.0f, 0.0f, 45.0f, 0x786464C8u, 0xC86464C8u},
                      SlashCase{"ZeroTakesTheDefaults", 45.0f, 0.0f, 0.0f, 45.0f, 0x786464C8u, 0xC86464C8u},
                      SlashCase{"SixPointNineIsSix", 90.0f, 6.9f, 0.0f, 90.0f, 0x6EC86432u, 0xDCC86432u},
                      SlashCase{"NotANumberTakesTheDefaults", 0.0f, std::nanf(""), 0.0f, 0.0f, 0x786464C8u, 0xC86464C8u}),
    [](const ::testing::TestParamInfo<SlashCase>& info) { return std::string(info.param.name); });

TEST_F(HitRecipesTest, TheRepeatedSlashDelaysEachRepeatByItsStartClock) {
  EffectRequest request = Request(154, 3.0f);
  tovrane::CreateEffectById(request);
  const std::vector<CBillboard*> held = Particles(5);
  ASSERT_EQ(held.size(), 12u);  // three slashes of four
  // All twelve particles exist at once and wait on negative clocks. i / 4 is an integer division
  // that gives the slash: clocks 0, -0.05 and -0.1 for four particles each.
  for (std::size_t i = 0; i < held.size(); ++i) EXPECT_DOUBLE_EQ(held[i]->clock, -0.05 * static_cast<double>(i / 4)) << i;
}

TEST_F(HitRecipesTest, TheCirclesTakeHalfTheColoursAlpha) {
  ef::MakeParticles_285b(kSpot, 0xFFC83232u, 2.0f, 0.1);
  const std::vector<CBillboard*> circles = Held("circle_11");
  ASSERT_EQ(circles.size(), 2u);
  // 0xFF / 2 is 127, or 0x7F; the red, green and blue bytes stay as they were.
  EXPECT_EQ(circles[0]->start.color, 0x7FC83232u);
  EXPECT_EQ(circles[1]->start.color, 0x7FC83232u);
  // The delay passed in is applied to the first circle, and the second follows 0.05 s later.
  EXPECT_DOUBLE_EQ(circles[0]->clock, -0.1);
  EXPECT_DOUBLE_EQ(circles[1]->clock, -0.15);
}

TEST_F(HitRecipesTest, TheCrossesKeepFullAlphaUntilTheyDie) {
  tovrane::CreateEffectById(Request(591));
  const std::vector<CBillboard*> crosses = Held("cross_01");
  ASSERT_EQ(crosses.size(), 3u);
  CBillboard& first = *crosses[0];
  // The samples run from near the start to just before the end of the 1.2 s life, so a fade
  // anywhere along the way would show.
  for (const double clock : {0.05, 0.6, 1.19}) {
    first.clock = clock;
    ASSERT_TRUE(first.Update(0.0)) << clock;
    EXPECT_EQ(first.current.color >> 24, 0x78u) << clock;
  }
  first.clock = 0.36;  // past 30 per cent the cross has shrunk to its final size
  first.Update(0.0);
  EXPECT_FLOAT_EQ(first.current.half_size.x, 1.0f);
  first.clock = 1.2;
  EXPECT_FALSE(first.Update(0.0));
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef014", "ef044", "ef109b"}));
  // Fifteen frames at 60 a second make 0.25 s, enough for the two delayed sounds to come up.
  for (int frame = 0; frame < 15; ++frame) tovrane::UpdateAllEffects(1.0 / 60.0);  // the later two play
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef014", "ef044", "ef109b", "ef044", "ef044"}));
}

// The curve is the fourth root of t / 0.3, held at 1 afterwards. At 0.3 / 16 that is the fourth
// root of 1 / 16, which is 0.5. With a life of 1.2 s the end is reached at 0.36 s.
TEST(HitEasing, TheQuickFourthRootReachesOneAtThirtyPerCent) {
  EXPECT_FLOAT_EQ(ef::EaseQuickFourthRoot(0.0), 0.0f);
  EXPECT_FLOAT_EQ(ef::EaseQuickFourthRoot(0.3 / 16.0), 0.5f);
  EXPECT_FLOAT_EQ(ef::EaseQuickFourthRoot(0.3), 1.0f);
  EXPECT_FLOAT_EQ(ef::EaseQuickFourthRoot(0.9), 1.0f);
}

TEST_F(HitRecipesTest, BloodShowsItsFourCellsAndStaysOnTheLast) {
  ef::MakeParticles_173(kSpot, 1.0f);
  const std::vector<CBillboard*> held = Held("blood_00", 2);
  ASSERT_EQ(held.size(), 12u);
  for (std::size_t i = 0; i < held.size(); ++i) {
    auto* const sprite = dynamic_cast<tovrane::CBBSprite*>(held[i]);
    ASSERT_NE(sprite, nullptr);
    // Every fourth sprite, from the first on, runs through cells 4 to 7, the second row of the
    // sheet; the others run through 12 to 15, the last row.
    const std::uint32_t first = i % 4 == 0 ? 4u : 12u;
    EXPECT_EQ(sprite->sheet.first_frame, first) << i;
    // The start delays have to be read before cell_shown, which overwrites the clock. The last
    // sprite waits 0.055 s.
    EXPECT_DOUBLE_EQ(sprite->clock, -0.005 * static_cast<double>(i)) << i;
    // Cells are 0.25 wide in a 4 x 4 sheet: cell n starts at column n % 4, row n / 4.
    const auto cell_shown = [&](const double clock) {
      // Turns the shown texture corner back into a cell number. A corner at (0.25, 0.75) gives
      // column 1 and row 3, so cell 1 + 4 * 3 = 13. Rounding instead of truncating keeps a small
      // float error from naming the cell before.
      sprite->clock = clock;
      sprite->Update(0.0);
      return static_cast<std::uint32_t>(std::lround(sprite->current.uv[0] / 0.25f)) +
             4u * static_cast<std::uint32_t>(std::lround(sprite->current.uv[1] / 0.25f));
    };
    EXPECT_EQ(cell_shown(0.0), first) << i;
    // The samples at 0.11 and 0.21 lie just after the changes of cell, and 0.499 shows the fourth
    // cell still held late on.
    EXPECT_EQ(cell_shown(0.11), first + 1) << i;
    EXPECT_EQ(cell_shown(0.21), first + 2) << i;
    EXPECT_EQ(cell_shown(0.499), first + 3) << i;
  }
}

TEST_F(HitRecipesTest, TheLargeBloodSplashStartsOnTheFirstCell) {
  ef::MakeParticles_174(kSpot, 2.0f);
  const std::vector<CBillboard*> held = Held("blood_00", 2);
  ASSERT_EQ(held.size(), 13u);
  for (std::size_t i = 0; i < 12; ++i) {
    // Here the small sprites alternate between the two rows, unlike the one in four of the smaller
    // recipe.
    EXPECT_EQ(dynamic_cast<tovrane::CBBSprite*>(held[i])->sheet.first_frame, i % 2 == 1 ? 12u : 4u) << i;
  }
  // The large splash is made last, so it has index 12, but it starts without a delay. Its half
  // size doubles over its life, from 1.8 to 3.6.
  auto* const large = dynamic_cast<tovrane::CBBSprite*>(held[12]);
  EXPECT_EQ(large->sheet.first_frame, 0u);
  EXPECT_FLOAT_EQ(large->start.half_size.x, 1.8f);
  EXPECT_FLOAT_EQ(large->half_size_channel.x1[0], 3.6f);
  EXPECT_EQ(large->anchor_channel.function, ef::ChannelNone);
  EXPECT_DOUBLE_EQ(large->clock, 0.0);
}

// The slashes lie across the view: at a = 162 degrees the offset d is 0.6 s M (1, 0, 0), M the
// turn about the vertical that carries +z onto the flattened view; the first slash is at p - d.
struct ViewCase {
  // eye and up set a camera that looks at the origin, and first_offset is where the first slash
  // must lie relative to the spot.
  const char* name;
  D3DXVECTOR3 eye;
  D3DXVECTOR3 up;
  D3DXVECTOR3 first_offset;
};

class SlashAcrossTheViewTest : public HitRecipesTest, public ::testing::WithParamInterface<ViewCase> {};

TEST_P(SlashAcrossTheViewTest, TheOffsetsTurnWithTheView) {
  const D3DXVECTOR3 at(0.0f, 0.0f, 0.0f);
  tovrane::D3D_SetCamera(&GetParam().eye, &at, &GetParam().up);
  // The effects read the view from EffectView, so it has to be brought up to date after the camera
  // is set and before the recipe runs.
  tovrane::EffectView::Update();
  ef::MakeParticles_617(kSpot, 1.0f, 162.0f * 0.01745329f);
  const std::vector<CBillboard*> streaks = Held("hit2");
  ASSERT_EQ(streaks.size(), 12u);  // six slashes of two streaks
  // Each slash has two streaks, so index 0 belongs to the first slash and index 2 to the second,
  // which lies on the spot itself.
  const D3DXVECTOR3 offset = streaks[0]->start.position - kSpot;
  EXPECT_NEAR(offset.x, GetParam().first_offset.x, 1e-5f);
  EXPECT_NEAR(offset.y, GetParam().first_offset.y, 1e-5f);
  EXPECT_NEAR(offset.z, GetParam().first_offset.z, 1e-5f);
  EXPECT_EQ(streaks[2]->start.position, kSpot);
}

// Looking along +x, the turn that carries +z onto +x carries +x onto -z, so d is (0, 0, -0.6) and
// the first slash lies at +0.6 in z. Straight down the flattened view has no length, and the
// offsets are expected as they are for AlongZ.
INSTANTIATE_TEST_SUITE_P(
    Views, SlashAcrossTheViewTest,
    ::testing::Values(ViewCase{"AlongZ", {0.0f, 0.0f, -10.0f}, {0.0f, 1.0f, 0.0f}, {-0.6f, 0.0f, 0.0f}},
                      ViewCase{"AlongX", {-10.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 0.6f}},
                      ViewCase{"FromBehind", {0.0f, 0.0f, 10.0f}, {0.0f, 1.0f, 0.0f}, {0.6f, 0.0f, 0.0f}},
                      ViewCase{"StraightDown", {0.0f, 10.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {-0.6f, 0.0f, 0.0f}}),
    [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

TEST(HitColours, ACallWithoutOutputsDoesNothingAndEachOutputIsOptional) {
  // Both calls pass only null outputs and have nothing to check; they show that such a call
  // returns without writing.
  ef::VariantScatterColours(1, nullptr, nullptr, nullptr, nullptr);
  ef::VariantHitColours(9, nullptr, nullptr, nullptr, nullptr);
  D3DCOLOR ring = 0;
  ef::VariantScatterColours(2, nullptr, nullptr, nullptr, &ring);
  EXPECT_EQ(ring, 0xF03232C8u);
  D3DCOLOR flash = 0, soft_flash = 0, circles = 0;
  ef::VariantHitColours(6, nullptr, nullptr, &flash, nullptr);
  // The soft set keeps the red, green and blue of the flash but raises its alpha from 0x8C to
  // 0xDC.
  ef::VariantHitColoursSoft(6, nullptr, &circles, &soft_flash, nullptr);
  EXPECT_EQ(flash, 0x8C502814u);
  EXPECT_EQ(soft_flash, 0xDC502814u);
  EXPECT_EQ(circles, 0x64C86432u);
  D3DCOLOR streak = 0;
  ef::VariantScatterColours(0, &streak, nullptr, nullptr, nullptr);
  EXPECT_EQ(streak, 0x8C6464C8u);
}

struct FlashCase {
  std::int32_t id;
  D3DCOLOR flash;
  D3DCOLOR circles;  // at half alpha
};

class VariantFlashTest : public HitRecipesTest, public ::testing::WithParamInterface<FlashCase> {};

// Id 298 flashes in the normal set and 300 in the soft one. The recipe halves the circles' alpha,
// so the soft set's 0x64, which is 100, arrives as 50, or 0x32.
TEST_P(VariantFlashTest, VariantSixFlashesInItsSetsColour) {
  tovrane::CreateEffectById(Request(GetParam().id, 6.0f));
  const std::vector<CBillboard*> glows = Held("ball_02");
  ASSERT_EQ(glows.size(), 2u);
  for (const CBillboard* glow : glows) EXPECT_EQ(glow->start.color, GetParam().flash);
  EXPECT_EQ(Held("hit1").size(), 1u);
  const std::vector<CBillboard*> circles = Held("circle_11");
  ASSERT_EQ(circles.size(), 2u);
  EXPECT_EQ(circles[0]->start.color, GetParam().circles);
}

INSTANTIATE_TEST_SUITE_P(Ids, VariantFlashTest, ::testing::Values(FlashCase{298, 0x8C502814u, 0x6EC86432u}, FlashCase{300, 0xDC502814u, 0x32C86432u}));

TEST_F(HitRecipesTest, EveryIdOfTheFamilyIsMadeWithoutThePlaceholder) {
  // The capture starts before the first request and is read once at the end, so a single message
  // from any of the ids fails the test.
  platform::test::DebugOutputCapture log;
  std::vector<std::int32_t> ids = {11, 12, 18, 154, 160, 161, 162, 163, 166, 167, 168, 169, 170, 171, 173, 174, 591, 617};
  for (std::int32_t id = 290; id <= 302; ++id) ids.push_back(id);
  for (const std::int32_t id : ids) {
    // Null is the expected answer here: these recipes leave their particles behind and hand the
    // requester no effect to own.
    EXPECT_EQ(tovrane::CreateEffectById(Request(id, 2.0f, 3.0f, 1.0f)), nullptr) << id;
    EXPECT_TRUE(Live<ef::CSmokeTest>().empty()) << id;
    // Particles on either layer will do, since the blood recipes put theirs on layer 2.
    EXPECT_FALSE(Particles(5).empty() && Particles(2).empty()) << id;
    // Without the reset, particles left by one id would let the next pass without making its own.
    ResetEffectRuntime();
  }
  EXPECT_EQ(log.Text().find(u"no maker"), std::u16string::npos);
}

}  // namespace hit_recipes_test
