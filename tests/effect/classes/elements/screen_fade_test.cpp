// The screen fade's envelope, fill and device states on the software device, its picture over a
// drawn frame, and the field fade's lifetime.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "effect/classes/elements/screen_fade.h"
#include "effect/golden_fixture.h"
#include "effect/runtime/effect_table.h"

namespace screen_fade_test {

using tovrane::efEffect::CFieldFade;
using tovrane::efEffect::CreateFieldFade;
using tovrane::efEffect::CreateScreenFade;
using tovrane::efEffect::CScreenFade;

class ScreenFadeTest : public EffectGoldenTest {
 protected:
  static std::int32_t Live(const std::int32_t layer) { return tovrane::EffectTable::Instance().LiveCount(layer); }

  // The special skills' fade: 1.5 s, in over the first third, out over the last.
  static CScreenFade* SkillFade(const D3DCOLOR colour) { return CreateScreenFade(colour, 1.5, 0.333, 0.666); }

  // Runs the first update (clock 0), then one step to `seconds`.
  static void RunTo(const double seconds) {
    tovrane::UpdateAllEffects(0.0);
    tovrane::UpdateAllEffects(seconds);
  }

  DWORD Render(const D3DRENDERSTATETYPE state) const {
    DWORD value = 0;
    EXPECT_EQ(device_->GetRenderState(state, &value), D3D_OK);
    return value;
  }
  DWORD ColorOp() const {
    DWORD value = 0;
    EXPECT_EQ(device_->GetTextureStageState(0, D3DTSS_COLOROP, &value), D3D_OK);
    return value;
  }

  // The red channel of the centre pixel.
  std::uint32_t CentreRed() {
    const test_support::Picture frame = Frame();
    return (frame.pixels[static_cast<std::size_t>(frame.height / 2 * frame.width + frame.width / 2)] >> 16) & 0xFFu;
  }
};

struct AlphaCase {
  double seconds;
  std::uint32_t alpha;
};

class ScreenFadeAlphaTest : public ScreenFadeTest, public ::testing::WithParamInterface<AlphaCase> {};

TEST_P(ScreenFadeAlphaTest, RisesHoldsAndFallsInOpaqueBlack) {
  CScreenFade* fade = SkillFade(0xFF000000u);
  RunTo(GetParam().seconds);
  ASSERT_EQ(Live(8), 1);
  EXPECT_EQ(fade->CurrentAlpha(), GetParam().alpha) << GetParam().seconds;
}

INSTANTIATE_TEST_SUITE_P(Times, ScreenFadeAlphaTest,
                         ::testing::Values(AlphaCase{0.0, 0}, AlphaCase{0.25, 127}, AlphaCase{0.5, 255},
                                           AlphaCase{0.75, 255}, AlphaCase{0.999, 255}, AlphaCase{1.25, 127}));

TEST_F(ScreenFadeTest, IsAnEffectOfLayerEightThatEndsAtItsDuration) {
  CScreenFade* fade = SkillFade(0xFF000000u);
  EXPECT_EQ(fade->layer, 8);
  EXPECT_EQ(fade->group_mask, 1u);
  EXPECT_EQ(fade->draw_mask, 1u);
  EXPECT_NE(fade->flags & tovrane::EffectRegistered, 0u);
  EXPECT_EQ(fade->base_alpha, 255u);
  EXPECT_FLOAT_EQ(fade->fade_in, 0.333f);
  RunTo(1.499);
  EXPECT_EQ(Live(8), 1);
  tovrane::UpdateAllEffects(0.001);
  EXPECT_EQ(Live(8), 0);  // gone at 1.5 s
}

TEST_F(ScreenFadeTest, AColourOfAlpha128NeverExceedsIt) {
  CScreenFade* fade = SkillFade(0x80FFFFFFu);
  tovrane::UpdateAllEffects(0.0);
  std::uint32_t highest = 0;
  for (int step = 0; step < 89; ++step) {
    highest = std::max(highest, fade->CurrentAlpha());
    tovrane::UpdateAllEffects(1.0 / 60.0);
  }
  EXPECT_EQ(highest, 128u);
}

TEST_F(ScreenFadeTest, FillsTheFrameAtTheEnvelopesAlpha) {
  SkillFade(0xFF000000u);
  RunTo(0.25);
  BeginEffectScene(0xFFFFFFFFu, D3DBLEND_ZERO);
  tovrane::DrawEffectLayer(8, 0xFFFFFFFFu);
  device_->EndScene();
  // White under black at 127 / 255.
  EXPECT_NEAR(static_cast<int>(CentreRed()), 128, 1);
}

// Which state's read fails (none: -1): that one keeps the fade's value, every other comes back.
class ScreenFadeStatesTest : public ScreenFadeTest, public ::testing::WithParamInterface<int> {};

TEST_P(ScreenFadeStatesTest, PutsBackEveryStateItCouldRead) {
  SkillFade(0xFF000000u);
  RunTo(0.5);
  BeginEffectScene(0xFFFFFFFFu, D3DBLEND_ZERO);
  constexpr std::array<D3DRENDERSTATETYPE, 4> kRender = {D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_ZENABLE,
                                                          D3DRS_ZWRITEENABLE};
  const std::array<DWORD, 4> before = {D3DBLEND_ONE, D3DBLEND_ZERO, D3DZB_TRUE, TRUE};
  const std::array<DWORD, 4> fade_sets = {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, D3DZB_FALSE, FALSE};
  for (std::size_t i = 0; i < kRender.size(); ++i) device_->SetRenderState(kRender[i], before[i]);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  const int failing = GetParam();
  if (failing == 4) platform::test::FailTextureStageStateGet(0, D3DTSS_COLOROP);
  if (failing >= 0 && failing < 4) platform::test::FailRenderStateGet(kRender[static_cast<std::size_t>(failing)]);
  tovrane::DrawEffectLayer(8, 0xFFFFFFFFu);
  device_->EndScene();
  platform::test::ResetDirect3DControls();
  for (std::size_t i = 0; i < kRender.size(); ++i) {
    EXPECT_EQ(Render(kRender[i]), static_cast<int>(i) == failing ? fade_sets[i] : before[i]) << i;
  }
  EXPECT_EQ(ColorOp(), failing == 4 ? static_cast<DWORD>(D3DTOP_MODULATE) : static_cast<DWORD>(D3DTOP_SELECTARG1));
  EXPECT_LT(CentreRed(), 8u);  // the fill was drawn: black at full alpha
}

INSTANTIATE_TEST_SUITE_P(FailingRead, ScreenFadeStatesTest, ::testing::Values(-1, 0, 1, 2, 3, 4));

TEST_F(ScreenFadeTest, RedFadeOverAGreyQuadAtAQuarterSecond) {
  SkillFade(0xFFFF0000u);
  RunTo(0.25);
  BeginEffectScene(0xFF000000u, D3DBLEND_INVSRCALPHA);
  const RECT quad{64, 32, 192, 112};
  ASSERT_EQ(tovrane::D3D_ColorFillRect(&quad, 0xFF808080u), D3D_OK);
  tovrane::DrawEffectLayer(8, 0xFFFFFFFFu);
  device_->EndScene();
  EXPECT_TRUE(test_support::MatchesGolden(Frame(), "effects/elements/screen_fade_red.png", 2, 1.0 / 1000));
}

// Field fades: (duration, target, delay) and the clock at which the first update finds it ended,
// stepped in frames of 1/60 s; a lifetime of 0 makes none.
struct FieldCase {
  double duration;
  double delay;
  double ends_at;
};

class FieldFadeTest : public ScreenFadeTest, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(FieldFadeTest, LivesForItsDelayAndDuration) {
  const FieldCase& c = GetParam();
  CFieldFade* fade = CreateFieldFade(c.duration, 0.5f, c.delay);
  ASSERT_NE(fade, nullptr);
  EXPECT_EQ(fade->layer, 16);
  EXPECT_FLOAT_EQ(fade->current_value, 1.0f);
  EXPECT_FLOAT_EQ(fade->target_value, 0.5f);
  tovrane::UpdateAllEffects(0.0);
  double clock = 0.0;
  int updates = 0;
  while (Live(16) == 1 && updates < 600) {
    clock = fade->clock;
    tovrane::UpdateAllEffects(1.0 / 60.0);
    ++updates;
  }
  // The last clock it survived is below the end; the next step reached it.
  EXPECT_LT(clock, c.ends_at);
  EXPECT_GE(clock + 1.0 / 60.0, c.ends_at - 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Lifetimes, FieldFadeTest,
                         ::testing::Values(FieldCase{0.0, 0.2, 0.2}, FieldCase{1.0, 0.0, 1.0},
                                           FieldCase{0.5, 0.25, 0.75}));

TEST_F(ScreenFadeTest, AFieldFadeOfNoDurationAndNoDelayIsNone) {
  EXPECT_EQ(CreateFieldFade(0.0, 0.5f, 0.0), nullptr);
  EXPECT_EQ(Live(16), 0);
}

}  // namespace screen_fade_test
