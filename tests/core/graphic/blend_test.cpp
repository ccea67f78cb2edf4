// Blend records: capture from the device reuses a preset when one matches, applying sets the
// states in order, and the preset tables hold their documented values.
#include "core/graphic/blend.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/core_device_fixture.h"

namespace {

using tovrane::graphic::raw_blend_ex_t;

// Each test starts with a fresh 64 x 36 screen, large enough for the 16 x 4 picture drawn further
// down.
class BlendTest : public CoreDeviceTest {
 protected:
  void SetUp() override {
    CoreDeviceTest::SetUp();
    CreateScreen(64, 36);
  }
};

TEST_F(BlendTest, AlphaBlendingCapturesPresetOneNeverZero) {
  // Preset 0 is applied but preset 1 is captured: both describe the same blending, and the search
  // does not offer 0. The pointer comparison shows that the preset object itself is reused, not
  // copied.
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
  // Starts at 1 because preset 0 is captured as 1. Each of the others must come back under its own
  // id, which also means that no two of them hold equal values.
  for (std::size_t id = 1; id < tovrane::graphic::raw_blend_ex_presets().size(); ++id) {
    tovrane::graphic::raw_blend_ex_presets()[id]->apply();
    tovrane::graphic::blend_ex_ptr holder;
    raw_blend_ex_t::capture(holder);
    EXPECT_EQ(holder->id, static_cast<std::int32_t>(id));
  }
}

TEST_F(BlendTest, AnUnusualTextureFactorGivesANewRecord) {
  tovrane::graphic::raw_blend_ex_presets()[1]->apply();
  // One differing value out of the whole set is enough to rule out preset 1. The new record has id
  // -1 and takes the other values from the device, as the source blend below shows.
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
  // Starts from the default record with id 1, so the -1 below can come only from the capture.
  tovrane::graphic::blend_ptr holder = tovrane::graphic::default_blend();
  tovrane::graphic::current_blend(holder);
  EXPECT_EQ(holder->id, -1);
  EXPECT_EQ(holder->operation, static_cast<std::uint32_t>(D3DBLENDOP_MAX));
  // Moves the device to another operation first, so that applying the captured record has
  // something visible to undo.
  tovrane::graphic::apply_blend_preset(6);
  EXPECT_EQ(RenderState(D3DRS_BLENDOP), static_cast<DWORD>(D3DBLENDOP_REVSUBTRACT));
  holder->apply();
  EXPECT_EQ(RenderState(D3DRS_BLENDOP), static_cast<DWORD>(D3DBLENDOP_MAX));
  EXPECT_EQ(RenderState(D3DRS_SRCBLEND), static_cast<DWORD>(D3DBLEND_ONE));
}

TEST_F(BlendTest, TwoCapturesOfOneCopyingBlendAreTwoEqualRecords) {
  // One times the source plus zero times the destination copies the source. No simple preset
  // matches that, so a capture has to make a record of its own.
  Device()->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  Device()->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ZERO);
  Device()->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
  tovrane::graphic::blend_ptr first = tovrane::graphic::default_blend();
  tovrane::graphic::blend_ptr second = tovrane::graphic::default_blend();
  EXPECT_TRUE(tovrane::graphic::current_blend(first));
  EXPECT_TRUE(tovrane::graphic::current_blend(second));
  // Equal captures are not merged, so comparing pointers does not tell whether two captured blends
  // have the same values.
  ASSERT_NE(first, second);
  for (const tovrane::graphic::blend_ptr& captured : {first, second}) {
    EXPECT_EQ(captured->id, -1);
    EXPECT_EQ(captured->source, static_cast<std::uint32_t>(D3DBLEND_ONE));
    EXPECT_EQ(captured->destination, static_cast<std::uint32_t>(D3DBLEND_ZERO));
    EXPECT_EQ(captured->operation, static_cast<std::uint32_t>(D3DBLENDOP_ADD));
  }
}

TEST_F(BlendTest, ApplyingAnExtendedRecordSetsAllSixteenValues) {
  const auto& multiply = *tovrane::graphic::raw_blend_ex_presets()[5];
  multiply.apply();
  EXPECT_EQ(RenderState(D3DRS_SEPARATEALPHABLENDENABLE), 1u);
  // The destination is multiplied by the source colour, so a white source leaves it as it was.
  EXPECT_EQ(RenderState(D3DRS_DESTBLEND), static_cast<DWORD>(D3DBLEND_SRCCOLOR));
  EXPECT_EQ(RenderState(D3DRS_SRCBLENDALPHA), static_cast<DWORD>(D3DBLEND_INVSRCALPHA));
  EXPECT_EQ(RenderState(D3DRS_TEXTUREFACTOR), 0xFFFFFFFFu);
  // Stage 1 mixes by the current alpha, with the white texture factor as second argument: the
  // lower the alpha, the nearer the colour comes to white and the less it darkens the destination.
  EXPECT_EQ(StageState(1, D3DTSS_COLOROP), static_cast<DWORD>(D3DTOP_BLENDCURRENTALPHA));
  EXPECT_EQ(StageState(1, D3DTSS_COLORARG2), static_cast<DWORD>(D3DTA_TFACTOR));
  EXPECT_EQ(StageState(1, D3DTSS_RESULTARG), static_cast<DWORD>(D3DTA_CURRENT));
  EXPECT_EQ(StageState(2, D3DTSS_ALPHAOP), static_cast<DWORD>(D3DTOP_DISABLE));
}

// A 16 x 4 picture of grey texels whose alpha rises from 0 to 255 along each row, drawn texel
// for pixel with the multiply preset over a cleared back buffer, its stage 0 modulating by a
// white vertex colour; general: with a stencil test that always passes and keeps, which the
// software device draws pixel by pixel instead of by spans. The back buffer's pixels.
std::vector<std::uint32_t> DrawMultiplied(IDirect3DDevice9* device, const bool general) {
  constexpr int kW = 16, kH = 4;
  // Every call clears first, so a second drawing does not build on the first one's result.
  device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_STENCIL, 0xFF8040C0u, 1.0f, 0);
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device->CreateTexture(kW, kH, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3D_OK);
  // The empty result then fails the caller's check on the number of pixels.
  if (!texture) return {};
  D3DLOCKED_RECT locked{};
  texture->LockRect(0, &locked, nullptr, 0);
  // Multiplying x by 17 spreads the 16 texels over the full range of alpha, from 0 to 15 * 17 =
  // 255; the colour is the same grey throughout.
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x)
      reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch)[x] =
          (static_cast<std::uint32_t>(x * 17) << 24) | 0x808080u;
  texture->UnlockRect(0);
  tovrane::graphic::raw_blend_ex_presets()[5]->apply();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetRenderState(D3DRS_STENCILENABLE, general ? TRUE : FALSE);
  device->SetRenderState(D3DRS_STENCILFUNC, D3DCMP_ALWAYS);
  // Set after the preset, so that these stage 0 values are the ones in force when drawing.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetTexture(0, texture);
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
  };
  // Direct3D 9 puts pixel centres at whole coordinates. Moving the edges by half a pixel brings
  // each texel's centre onto a pixel's: pixel 0 lies 0.5 / 16 of the way across, the middle of
  // texel 0.
  constexpr float kRight = kW - 0.5f, kBottom = kH - 0.5f;
  const vertex_t quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFFu, 0, 0}, {kRight, -0.5f, 0, 1, 0xFFFFFFFFu, 1, 0},
                            {-0.5f, kBottom, 0, 1, 0xFFFFFFFFu, 0, 1}, {kRight, kBottom, 0, 1, 0xFFFFFFFFu, 1, 1}};
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  EXPECT_EQ(device->BeginScene(), D3D_OK);
  device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(vertex_t));
  EXPECT_EQ(device->EndScene(), D3D_OK);
  // Unbinding drops the device's reference, so that the release below can free the texture.
  device->SetTexture(0, nullptr);
  texture->Release();
  std::vector<std::uint32_t> pixels;
  IDirect3DSurface9* target = nullptr;
  if (device->GetRenderTarget(0, &target) != D3D_OK) return pixels;
  // If the surface cannot be locked, the result stays empty and the caller's size check fails.
  if (target->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
    for (int y = 0; y < kH; ++y) {
      const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < kW; ++x) pixels.push_back(row[x] | 0xFF000000u);
    }
    target->UnlockRect();
  }
  target->Release();
  return pixels;
}

// Multiplication that leaves the destination where the source is clear: the span path draws
// exactly what the general path draws.
TEST_F(BlendTest, TheMultiplyPresetLeavesClearTexelsAndMultipliesOpaqueOnes) {
  const std::vector<std::uint32_t> fast = DrawMultiplied(Device(), false), general = DrawMultiplied(Device(), true);
  // 16 x 4 pixels; checked first because the lines below index into the result.
  ASSERT_EQ(fast.size(), 64u);
  EXPECT_EQ(fast, general);
  EXPECT_EQ(fast[0], 0xFF8040C0u);   // alpha 0: the cleared colour
  // By channel, 128 * 128 / 255 = 64.3 gives 0x40, 64 * 128 / 255 = 32.1 gives 0x20, and 192 * 128
  // / 255 = 96.4 gives 0x60.
  EXPECT_EQ(fast[15], 0xFF402060u);  // alpha 255: the cleared colour times 0x80 / 255, rounded
  // Each channel is compared by itself, since a whole pixel value would mostly tell about red. At
  // x = 5 alpha is 85, a third, so the factor is (128 / 3 + 255 * 2 / 3) / 255, about 0.83,
  // between the two ends checked above.
  for (int x = 1; x < 16; ++x)       // darker with every step of alpha
    for (const int shift : {0, 8, 16})
      EXPECT_LE((fast[x] >> shift) & 0xFF, (fast[x - 1] >> shift) & 0xFF) << x;
}

TEST(BlendRecords, DefaultsArePresetOneWithIdOne) {
  const auto& simple = *tovrane::graphic::default_blend();
  EXPECT_EQ(simple.id, 1);
  EXPECT_EQ(simple.destination, static_cast<std::uint32_t>(D3DBLEND_INVSRCALPHA));
  const auto& extended = *tovrane::graphic::default_blend_ex();
  EXPECT_EQ(extended.id, 1);
  EXPECT_TRUE(extended.same_values(*tovrane::graphic::raw_blend_ex_presets()[1]));
  // Equal in values and id but a separate object, so a pointer comparison with the preset does not
  // recognise the default.
  EXPECT_NE(tovrane::graphic::default_blend_ex(), tovrane::graphic::raw_blend_ex_presets()[1]);
}

// Uses no device fixture. The capture still reports success and fills the holder, but with a
// zeroed record of id -1, not with the default, so callers may read the holder without a null
// check.
TEST(BlendRecords, WithoutADeviceCaptureGivesAZeroRecord) {
  tovrane::graphic::blend_ex_ptr holder;
  EXPECT_TRUE(raw_blend_ex_t::capture(holder));
  EXPECT_EQ(holder->id, -1);
  EXPECT_EQ(holder->texture_factor, 0u);
}

}  // namespace
