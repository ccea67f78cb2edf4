// Blend records: capture from the device reuses a preset when one matches, applying sets the
// states in order, and the preset tables hold their documented values.
#include "core/graphic/blend.h"

#include <gtest/gtest.h>

#include "core/core_device_fixture.h"

namespace {

using tovrane::graphic::raw_blend_ex_t;

class BlendTest : public CoreDeviceTest {
 protected:
  void SetUp() override {
    CoreDeviceTest::SetUp();
    CreateScreen(64, 36);
  }
};

TEST_F(BlendTest, AlphaBlendingCapturesPresetOneNeverZero) {
  tovrane::graphic::raw_blend_ex_presets()[0]->apply();
  tovrane::graphic::blend_ex_ptr holder;
  EXPECT_TRUE(raw_blend_ex_t::capture(holder));
  EXPECT_EQ(holder, tovrane::graphic::raw_blend_ex_presets()[1]);
  EXPECT_EQ(holder->id, 1);

  tovrane::graphic::apply_blend_preset(0);
  tovrane::graphic::blend_ptr simple;
  EXPECT_TRUE(tovrane::graphic::current_blend(simple));
  EXPECT_EQ(simple, tovrane::graphic::raw_blend_presets()[1]);
}

TEST_F(BlendTest, EveryExtendedPresetFromOneUpIsRecognised) {
  for (std::size_t id = 1; id < tovrane::graphic::raw_blend_ex_presets().size(); ++id) {
    tovrane::graphic::raw_blend_ex_presets()[id]->apply();
    tovrane::graphic::blend_ex_ptr holder;
    raw_blend_ex_t::capture(holder);
    EXPECT_EQ(holder->id, static_cast<std::int32_t>(id));
  }
}

TEST_F(BlendTest, AnUnusualTextureFactorGivesANewRecord) {
  tovrane::graphic::raw_blend_ex_presets()[1]->apply();
  Device()->SetRenderState(D3DRS_TEXTUREFACTOR, 0x80FFFFFF);
  tovrane::graphic::blend_ex_ptr holder;
  raw_blend_ex_t::capture(holder);
  EXPECT_EQ(holder->id, -1);
  EXPECT_EQ(holder->texture_factor, 0x80FFFFFFu);
  EXPECT_EQ(holder->source, static_cast<std::uint32_t>(D3DBLEND_SRCALPHA));
}

TEST_F(BlendTest, AnUnmatchedSimpleBlendIsANewRecord) {
  Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Device()->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_MAX);
  tovrane::graphic::blend_ptr holder = tovrane::graphic::default_blend();
  tovrane::graphic::current_blend(holder);
  EXPECT_EQ(holder->id, -1);
  EXPECT_EQ(holder->operation, static_cast<std::uint32_t>(D3DBLENDOP_MAX));
  tovrane::graphic::apply_blend_preset(6);
  EXPECT_EQ(RenderState(D3DRS_BLENDOP), static_cast<DWORD>(D3DBLENDOP_REVSUBTRACT));
  holder->apply();
  EXPECT_EQ(RenderState(D3DRS_BLENDOP), static_cast<DWORD>(D3DBLENDOP_MAX));
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
}

TEST_F(BlendTest, ApplyingAnExtendedRecordSetsAllSixteenValues) {
  const auto& multiply = *tovrane::graphic::raw_blend_ex_presets()[5];
  multiply.apply();
  EXPECT_EQ(RenderState(D3DRS_SEPARATEALPHABLENDENABLE), 1u);
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_SRCCOLOR));
  EXPECT_EQ(RenderState(D3DRS_SRCBLENDALPHA), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
  EXPECT_EQ(StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_BLENDCURRENTALPHA));
  EXPECT_EQ(StageState(1, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_TFACTOR));
  EXPECT_EQ(StageState(1, D3DTSS_RESULTARG), static_cast<DWORD>(D3DTA_CURRENT));
  EXPECT_EQ(StageState(2, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));
}

TEST(BlendRecords, DefaultsArePresetOneWithIdOne) {
  const auto& simple = *tovrane::graphic::default_blend();
  EXPECT_EQ(simple.id, 1);
  EXPECT_EQ(simple.destination, static_cast<std::uint32_t>(D3DBLEND_INVSRCALPHA));
  const auto& extended = *tovrane::graphic::default_blend_ex();
  EXPECT_EQ(extended.id, 1);
  EXPECT_TRUE(extended.same_values(*tovrane::graphic::raw_blend_ex_presets()[1]));
  EXPECT_NE(tovrane::graphic::default_blend_ex(), tovrane::graphic::raw_blend_ex_presets()[1]);
}

TEST(BlendRecords, WithoutADeviceCaptureGivesAZeroRecord) {
  tovrane::graphic::blend_ex_ptr holder;
  EXPECT_TRUE(raw_blend_ex_t::capture(holder));
  EXPECT_EQ(holder->id, -1);
  EXPECT_EQ(holder->texture_factor, 0u);
}

}  // namespace
