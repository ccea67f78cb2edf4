// The cut-in: the picture names and loads, picture 10's slide with its streak planes, flash and
// end, the trail's colours, the draws (none at opacity 0), the sounds, and the factory's ids
// 557 to 559 and 674 (a picture that stays until the table is cleared, group 2, mirroring).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/scene3d/effect_runtime.h"
#include "effect/classes/elements/cut_in.h"
#include "effect/classes/hits/upper_hit_fixture.h"
#include "effect/factory/effect_factory.h"
#include "effect/particles/particle_kinds.h"
#include "platform/kernel/strings.h"

namespace cut_in_test {

using tovrane::efEffect::CCutIn;
using tovrane::efEffect::CutInPictureName;

const D3DXVECTOR3 kOrigin(0.0f, 0.0f, 0.0f);
const D3DXVECTOR2 kUnit(1.0f, 1.0f);

// The sound-recording frame of the hit tests, with small cut-in pictures in the picture folder.
class CutInTest : public UpperHitTest {
 protected:
  void SetUp() override {
    UpperHitTest::SetUp();
    // Pictures 44 and 99 are left out of this list on purpose: the test of missing pictures needs
    // them not to load.
    for (const char* name : {"cut010", "cut020", "cut033", "cutin05b", "cutin123a", "cut1500", "cutin12a", "cutin03a"}) {
      WritePng(std::string("bmp/effect/") + name + ".png", 16, 8);
    }
  }

  // Variant -1 selects the plain `cut` names, and 0 as the second number leaves the second picture
  // empty. The caller does not delete the result; it is registered in the effect table.
  static CCutIn* Picture(const std::int32_t number, const float opacity = 1.0f, const std::uint8_t sound_flag = 0) {
    return new CCutIn(number, -1, 0, opacity, kOrigin, kUnit, nullptr, 0, sound_flag);
  }
  static std::int32_t LiveOnLayer(const std::int32_t layer) { return tovrane::EffectTable::Instance().LiveCount(layer); }
  // Only compares addresses and does not read through the pointer, so it can be asked about an
  // effect that has already ended.
  static bool Alive(const CCutIn* cut_in) {
    const std::vector<CCutIn*> live = Live<CCutIn>();
    return std::find(live.begin(), live.end(), cut_in) != live.end();
  }
  // The first update (clock 0), then one step to `seconds`.
  static void RunTo(const double seconds) {
    // The steps add to the clock, so this lands on `seconds` only when called once on a new
    // effect. Later moments are reached by passing UpdateAllEffects the difference.
    tovrane::UpdateAllEffects(0.0);
    tovrane::UpdateAllEffects(seconds);
  }
  static std::uint32_t Alpha(const D3DCOLOR colour) { return colour >> 24; }
};

struct NameCase {
  std::int32_t picture;
  std::int32_t variant;
  const char* name;
};

// CutInTest already derives from testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in a second Test base.
class CutInNameTest : public CutInTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(CutInNameTest, LoadsThePictureOfItsNumberAndVariant) {
  const NameCase& c = GetParam();
  // A variant of 0 or more gives `cutin`, at least two digits and a letter counted from a: 5 with
  // variant 1 is cutin05b. Variant -1 gives `cut` and at least three digits, so 10 becomes cut010
  // and 1500 keeps all four.
  EXPECT_EQ(platform::Utf16ToUtf8(CutInPictureName(c.picture, c.variant)), std::string("effect\\") + c.name);
  auto* const cut_in = new CCutIn(c.picture, c.variant, 0, 1.0f, kOrigin, kUnit, nullptr, 0, 0);
  ASSERT_NE(cut_in->main_picture, nullptr);
  EXPECT_EQ(TextureName(cut_in->main_picture), c.name);
  ASSERT_EQ(cut_in->resources.textures.size(), 1u);
  EXPECT_EQ(cut_in->resources.textures[0], cut_in->main_picture);
  EXPECT_EQ(cut_in->main_picture->reference_count, 2);  // the list's and the slot's
  EXPECT_EQ(cut_in->second_picture, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Names, CutInNameTest,
                         ::testing::Values(NameCase{5, 1, "cutin05b"}, NameCase{123, 0, "cutin123a"},
                                           NameCase{1500, -1, "cut1500"}, NameCase{10, -1, "cut010"},
                                           NameCase{20, -1, "cut020"}));

TEST_F(CutInTest, IsAnEffectOfLayerEightAppendedAtTheEndOfTheTable) {
  auto* const first = Picture(20);
  auto* const gone = Picture(20);
  auto* const last = Picture(20);
  delete gone;  // a free slot in the middle
  // The new effect must go to the end and not into the freed slot, so that its place in the table
  // follows the order of creation.
  auto* const cut_in = Picture(33);
  const auto& entries = tovrane::EffectTable::Instance().entries;
  EXPECT_EQ(cut_in->table_index, static_cast<std::int32_t>(entries.size()) - 1);
  EXPECT_GT(cut_in->table_index, last->table_index);
  EXPECT_EQ(LiveOnLayer(8), 3);
  EXPECT_EQ(cut_in->layer, 8);
  EXPECT_EQ(cut_in->group_mask, 1u);
  EXPECT_EQ(cut_in->draw_mask, 1u);
  EXPECT_EQ(first->main_scale, kUnit);
  EXPECT_EQ(first->main_offset, D3DXVECTOR2(0.0f, 0.0f));
  EXPECT_TRUE(first->slide.empty());
  EXPECT_FLOAT_EQ(cut_in->screen_scale, static_cast<float>(tovrane::GetD3DApplication()->Draw2DScale));
}

// A picture that fails to load must not stop the effect: number 44 stays in the table without
// drawing, and the pair goes on with its main picture alone.
TEST_F(CutInTest, AMissingPictureDrawsNothingAndAMissingSecondOneLeavesTheMain) {
  auto* const missing = Picture(44);
  EXPECT_EQ(missing->main_picture, nullptr);
  EXPECT_TRUE(missing->resources.textures.empty());
  auto* const pair = new CCutIn(12, 0, 99, 1.0f, kOrigin, kUnit, nullptr, 0, 0);
  EXPECT_EQ(TextureName(pair->main_picture), "cutin12a");
  EXPECT_EQ(pair->second_picture, nullptr);
  RunTo(0.1);
  const auto draws = RecordLayer(8);
  EXPECT_EQ(draws.size(), 10u);  // ten trail entries of the main picture only
}

TEST_F(CutInTest, PictureTenSlidesAndEndsAtOnePointEightSeconds) {
  auto* const cut_in = Picture(10);
  EXPECT_EQ(cut_in->main_scale, D3DXVECTOR2(1.2f, 1.2f));
  EXPECT_EQ(cut_in->main_offset, D3DXVECTOR2(-50.0f, 210.0f));
  ASSERT_EQ(cut_in->slide.size(), 4u);
  // 2 * sqrt(5120) = 143.11. Along the direction (5, -1), whose unit x is 5 / sqrt(26) = 0.98058,
  // that puts the main picture at x = -140.33 at first and at +140.33 at the exit. The second
  // picture comes from the opposite side.
  const float reach = 2.0f * std::sqrt(64.0f * 64.0f + 32.0f * 32.0f);
  D3DXVECTOR3 d(5.0f, -1.0f, 0.0f);
  D3DXVec3Normalize(&d, &d);
  EXPECT_NEAR(cut_in->main_trail[9].x, -reach * d.x, 1e-3f);  // the whole trail waits at the first key
  EXPECT_NEAR(cut_in->second_trail[9].x, reach * d.x, 1e-3f);
  RunTo(1.8);
  // The effect outlives its slide by about two thirds of a second. At exactly 1.8 s it is still
  // there, and the next millisecond ends it.
  ASSERT_TRUE(Alive(cut_in));
  EXPECT_NEAR(cut_in->main_trail[0].x, reach * d.x, 1e-3f);  // at the exit key while the trail follows
  EXPECT_FLOAT_EQ(cut_in->flash, 1.0f);
  tovrane::UpdateAllEffects(0.001);
  EXPECT_FALSE(Alive(cut_in));
  EXPECT_EQ(LiveOnLayer(8), 0);
}

// Which streak plane, and when its slot must become null. Both planes have the same life, but
// plane 1 runs 0.1 s ahead, so it is gone at 1.0333 s instead of 1.1333 s.
struct PlaneCase {
  std::size_t plane;
  double ends_at;  // the effect's clock
};

class CutInPlaneTest : public CutInTest, public ::testing::WithParamInterface<PlaneCase> {};

TEST_P(CutInPlaneTest, StreakPlanesEndWithTheSlideOut) {
  const PlaneCase& c = GetParam();
  auto* const cut_in = Picture(10);
  ASSERT_NE(cut_in->planes[c.plane], nullptr);
  EXPECT_EQ(cut_in->planes[c.plane]->layer, 5);
  EXPECT_DOUBLE_EQ(cut_in->planes[c.plane]->life, 1.1333333333333333);
  // One millisecond before the end; the step of 0.002 below lands one millisecond after it, so the
  // end is pinned from both sides.
  RunTo(c.ends_at - 0.001);
  EXPECT_NE(cut_in->planes[c.plane], nullptr);
  tovrane::UpdateAllEffects(0.002);
  // The slot has to be cleared once the plane has ended, as the cut-in itself goes on updating and
  // drawing.
  EXPECT_EQ(cut_in->planes[c.plane], nullptr);
  EXPECT_TRUE(Alive(cut_in));
}

INSTANTIATE_TEST_SUITE_P(Planes, CutInPlaneTest, ::testing::Values(PlaneCase{0, 1.1333333333333333}, PlaneCase{1, 1.0333333333333333}));

TEST_F(CutInTest, TheStreaksScrollAndTheThirdBandRunsInTheLayerFiveManager) {
  auto* const cut_in = Picture(10);
  // The cut-in keeps only two planes in its own slots; this third band lives among the particles
  // of layer 5 and is therefore not part of what layer 8 draws.
  const std::vector<tovrane::CBillboard*> bands = Particles(5);
  ASSERT_EQ(bands.size(), 1u);
  EXPECT_EQ(TextureOf(bands[0]), "effect06");
  EXPECT_EQ(bands[0]->start.color, 0x80FFFFFFu);
  EXPECT_NEAR(bands[0]->start.angle - cut_in->planes[0]->start.angle, 1.5707964f, 1e-6f);
  EXPECT_EQ(cut_in->planes[0]->start.color, 0xC8FFFFFFu);
  EXPECT_EQ(cut_in->planes[1]->start.color, 0x64FFFFFFu);
  // The slide's direction is atan2(-1, 5) = -0.1974, and a quarter turn more gives 1.3734. The
  // band above is turned by another quarter turn.
  EXPECT_NEAR(cut_in->planes[0]->start.angle, std::atan2(-1.0f, 5.0f) + 1.5707964f, 1e-6f);
  EXPECT_EQ(cut_in->planes[0]->start.position, D3DXVECTOR3(32.0f, 16.0f, 5.0f));
  RunTo(0.5);
  // The texture scrolls by k t^2: 0.25 for plane 0 at 0.5 s, 1.5 x 0.36 for plane 1 (0.1 s ahead).
  EXPECT_NEAR(cut_in->planes[0]->current.uv[1], 0.25f, 1e-5f);
  // Both ends of the strip move by the same amount, so uv[3] stays 1 above uv[1] and the texture
  // scrolls without being stretched.
  EXPECT_NEAR(cut_in->planes[0]->current.uv[3], 1.25f, 1e-5f);
  EXPECT_NEAR(cut_in->planes[1]->current.uv[1], 0.54f, 1e-5f);
}

TEST_F(CutInTest, TheTrailFadesFromTheNewestToTheOldestEntry) {
  auto* const cut_in = Picture(20);
  RunTo(0.5);
  EXPECT_EQ(cut_in->TrailColour(0), 0xFFFFFFFFu);
  EXPECT_EQ(cut_in->TrailColour(1), 91u << 24 | 0xFFFFFFu);
  EXPECT_EQ(cut_in->TrailColour(9), 10u << 24 | 0xFFFFFFu);
  cut_in->tint[0] = 0.0f;  // the older entries keep more of the tint
  // The shift is done before the mask, so this reads the red byte, the one that tint[0] changes.
  // The oldest entry falls to 26 while the newest stays at 255.
  EXPECT_EQ(cut_in->TrailColour(9) >> 16 & 0xFFu, 26u);
  EXPECT_EQ(cut_in->TrailColour(0) >> 16 & 0xFFu, 255u);
}

// The order being checked is that the flash reaches one half at 1.0 s with the picture still
// opaque, and only then does the picture fade, reaching alpha 0 when the slide ends.
TEST_F(CutInTest, TheFlashRisesToHalfWithFullAlphaThenThePictureFadesOut) {
  auto* const cut_in = Picture(10);
  RunTo(0.9);
  EXPECT_GT(cut_in->flash, 0.0f);
  EXPECT_LT(cut_in->flash, 0.5f);
  EXPECT_EQ(Alpha(cut_in->TrailColour(0)), 255u);
  tovrane::UpdateAllEffects(0.1);  // 1.0 s
  EXPECT_NEAR(cut_in->flash, 0.5f, 1e-5f);
  // One level of slack, because the clock is a sum of steps and may land slightly off 1.0.
  EXPECT_GE(Alpha(cut_in->TrailColour(0)), 254u);
  tovrane::UpdateAllEffects(0.1);  // 1.1 s
  // A straight fall from 1.0 s to 1.1333 s would leave a quarter at 1.1 s, about 63 of 255, which
  // is under this limit.
  EXPECT_LT(Alpha(cut_in->TrailColour(0)), 70u);
  tovrane::UpdateAllEffects(0.034);  // past 1.1333 s
  EXPECT_FLOAT_EQ(cut_in->flash, 1.0f);
  EXPECT_EQ(Alpha(cut_in->TrailColour(0)), 0u);
}

// A mark falls every 1 / 15 = 0.0667 s, so 0.05 s lies before the first and 0.07 s just after it.
// Between marks only entry 0 follows the slide.
TEST_F(CutInTest, TheTrailShiftsOncePerFifteenthOfASecond) {
  auto* const cut_in = Picture(10);
  RunTo(0.05);
  const D3DXVECTOR3 newest = cut_in->main_trail[0];
  EXPECT_EQ(cut_in->main_trail[1], cut_in->main_trail[9]);  // no mark passed yet
  tovrane::UpdateAllEffects(0.02);                          // 0.07: one mark
  // The shift copies the new position into entry 1, so the first two entries agree right after a
  // mark while the others still wait at the first key.
  EXPECT_EQ(cut_in->main_trail[0], cut_in->main_trail[1]);
  EXPECT_EQ(cut_in->main_trail[2], cut_in->main_trail[9]);
  EXPECT_NE(cut_in->main_trail[1], newest);
  // This step runs from 0.07 s to 1.07 s and crosses 15 marks, more than the trail has entries, so
  // no older position may survive in it.
  tovrane::UpdateAllEffects(1.0);  // many marks: every entry takes the newest
  EXPECT_EQ(cut_in->main_trail[9], cut_in->main_trail[0]);
}

TEST_F(CutInTest, OpacityZeroDrawsNothingWhileTheEffectRuns) {
  auto* const hidden = Picture(10, 0.0f);
  RunTo(0.5);
  EXPECT_TRUE(Alive(hidden));
  // Opacity affects only the drawing: the planes go on running, so raising it later shows the
  // effect at its current moment and not from its start.
  EXPECT_NE(hidden->planes[0], nullptr);
  EXPECT_TRUE(RecordLayer(8).empty());
  hidden->opacity = 1.0f;
  EXPECT_EQ(RecordLayer(8).size(), 12u);  // two streak planes and ten pictures
  tovrane::UpdateAllEffects(0.45);          // 0.95 s: with the flash, each picture twice
  platform::test::ResetDirect3DControls();  // forgets the draws recorded so far
  EXPECT_EQ(RecordLayer(8).size(), 22u);
}

TEST_F(CutInTest, TheDrawPutsBackTheDeviceStatesAndTheDepth) {
  Picture(10);
  // At 0.95 s both planes, the trail and the flash are drawn, so the states changed for any of
  // them have to be put back.
  RunTo(0.95);
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  device->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  // The 2D depth is a setting outside the device, so it needs its own check besides the render,
  // sampler and stage states.
  tovrane::SetDraw2DDepth(0.25f);
  RecordLayer(8);
  DWORD value = 0;
  device->GetRenderState(D3DRS_DESTBLEND, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_ZERO));
  device->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));
  device->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTADDRESS_CLAMP));
  device->GetTextureStageState(0, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_SELECTARG1));
  EXPECT_FLOAT_EQ(tovrane::GetDraw2DDepth(), 0.25f);
}

TEST_F(CutInTest, WithTheSoundFlagThreeSoundsPlayTheLastTwoAfterNineTenths) {
  Picture(33, 1.0f, 1);
  // The first sound plays in the constructor, before any update. The steps to 0.89 s and 0.91 s
  // then enclose the 0.9 s at which the other two start.
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef70z2"}));
  RunTo(0.89);
  EXPECT_EQ(Sounds().size(), 1u);
  tovrane::UpdateAllEffects(0.02);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef70z2", "ef906", "ef907"}));
}

TEST_F(CutInTest, WithoutTheSoundFlagOnlyOneSoundPlays) {
  Picture(33);
  // Runs past 0.9 s to show that the later pair of sounds does not play without the flag.
  RunTo(2.0);
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef720"}));
}

TEST_F(CutInTest, Id558StaysOnTheScreenUntilTheTableIsCleared) {
  tovrane::EffectRequest request;
  request.id = 558;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  // The factory returns null even though it made a cut-in, so the test finds it among the live
  // effects.
  const auto cut_ins = Live<CCutIn>();
  ASSERT_EQ(cut_ins.size(), 1u);
  EXPECT_EQ(TextureName(cut_ins[0]->main_picture), "cut020");
  tovrane::UpdateAllEffects(0.0);
  for (int second = 0; second < 30; ++second) tovrane::UpdateAllEffects(1.0);
  EXPECT_EQ(LiveOnLayer(8), 1);
  // The oldest trail entry is still at the origin after thirty seconds, so this picture has no
  // slide that could carry it away.
  EXPECT_EQ(cut_ins[0]->main_trail[9], kOrigin);
  tovrane::ClearAllEffects();
  EXPECT_EQ(LiveOnLayer(8), 0);
}

TEST_F(CutInTest, Id557SlidesPictureTenAndId559ShowsTheValuesNumber) {
  tovrane::EffectRequest request;
  request.id = 557;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  request.id = 559;
  // The number is passed as an integer here, while id 674 takes its picture number as a float.
  request.SetValue(std::int32_t{33});
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const auto cut_ins = Live<CCutIn>();
  ASSERT_EQ(cut_ins.size(), 2u);
  EXPECT_EQ(TextureName(cut_ins[0]->main_picture), "cut010");
  EXPECT_EQ(cut_ins[0]->slide.size(), 4u);
  EXPECT_EQ(TextureName(cut_ins[1]->main_picture), "cut033");
  EXPECT_EQ(Sounds(), (std::vector<std::string>{"ef720"}));  // the second one cools down
}

TEST_F(CutInTest, Id674BuildsAPairInGroupTwoScaledAndMirroredByTheParameter) {
  tovrane::EffectRequest request;
  request.id = 674;
  // The fractions are cut off, not rounded: 12.7 selects picture 12 and 3.2 selects picture 3,
  // both in variant a. The negative param.x below is what turns on the mirroring.
  request.SetValue(12.7f);
  request.extra = 3.2f;
  request.param.x = -1.5f;
  request.scale = 0.5f;
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  // The request to join group 2 must be cleared again after the pair is made, or effects created
  // later would end up in that group too.
  EXPECT_EQ(tovrane::core::effect_table_state().join_group_2, 0);
  const auto cut_ins = Live<CCutIn>();
  ASSERT_EQ(cut_ins.size(), 1u);
  const CCutIn& pair = *cut_ins[0];
  EXPECT_EQ(pair.group_mask, 2u);
  EXPECT_EQ(TextureName(pair.main_picture), "cutin12a");
  EXPECT_EQ(TextureName(pair.second_picture), "cutin03a");
  EXPECT_EQ(pair.flip, 1);
  // The scale has to be in the trail entries from the start, the oldest included, since the draw
  // goes through all ten.
  EXPECT_EQ(pair.main_trail_scale[9], D3DXVECTOR2(0.5f, 0.5f));
  EXPECT_EQ(pair.second_trail_scale[0], D3DXVECTOR2(0.5f, 0.5f));
  tovrane::UpdateAllEffects(0.0);
  EXPECT_EQ(RecordLayer(8).size(), 20u);  // both pictures in every trail entry
}

TEST_F(CutInTest, Id674WithValuesThatAreNoNumbersLoadsNothing) {
  tovrane::EffectRequest request;
  request.id = 674;
  // Converting a NaN or an infinity to an integer is undefined in C++, so such values must be
  // caught before they become picture numbers. The expected result is an effect without a picture
  // that draws nothing.
  request.SetValue(std::numeric_limits<float>::quiet_NaN());
  request.extra = -std::numeric_limits<float>::infinity();
  request.param.x = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(tovrane::CreateEffectById(request), nullptr);
  const auto cut_ins = Live<CCutIn>();
  ASSERT_EQ(cut_ins.size(), 1u);
  EXPECT_EQ(cut_ins[0]->main_picture, nullptr);
  // A NaN compares false with zero in either direction, so it must not count as a negative
  // parameter and mirror the picture.
  EXPECT_EQ(cut_ins[0]->flip, 0);
  tovrane::UpdateAllEffects(0.0);
  EXPECT_TRUE(RecordLayer(8).empty());
}

TEST_F(CutInTest, AScaleOfNoNumberOrOfHugeSizeDrawsWithoutFault) {
  new CCutIn(20, -1, 0, 1.0f, kOrigin, D3DXVECTOR2(std::numeric_limits<float>::quiet_NaN(), 1.0f), nullptr, 0, 0);
  // 3e38 is close to the largest float, about 3.4e38, so merely doubling it gives infinity. Both
  // effects must still submit their ten trail entries.
  new CCutIn(20, -1, 0, 1.0f, D3DXVECTOR3(3e38f, 0.0f, 0.0f), D3DXVECTOR2(3e38f, 3e38f), nullptr, 1, 0);
  tovrane::UpdateAllEffects(0.0);
  EXPECT_EQ(RecordLayer(8).size(), 20u);
}

}  // namespace cut_in_test
