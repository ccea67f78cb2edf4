/*
 * Tests a software Direct3D 9 layer through its COM interfaces, then looks behind them with the
 * platform::d3d9 accessors, which reach surface bytes, stored state, buffers and presented frames
 * directly. Tests on the D3DDeviceTest fixture share its d3d_ and device_, while the plain
 * Direct3D tests create and release their own objects. The counts returned by Release are often
 * part of what is checked, so the order of the releases matters. Switches in platform::test make
 * chosen calls fail or describe made-up monitors and modes, and they act on the calls that come
 * after them.
 */
#include <cstdint>
#include <cstring>

#include "platform/d3d9/access.h"
#include "platform/d3d9/format.h"
#include "platform/d3d9/raster/state.h"
#include "platform/windows/window.h"
#include "support/d3d9_device.h"

namespace {

// Finds the texel by the row and the format's own size, so it works for 16-bit and 32-bit surfaces
// alike, and returns it as 0xAARRGGBB. The coordinates must lie inside the surface.
DWORD Pixel(IDirect3DSurface9* surface, UINT x, UINT y) {
  const platform::d3d9::SurfaceView v = platform::d3d9::ViewOf(surface);
  return platform::d3d9::ReadArgb(v.format, v.Row(y) + x * platform::d3d9::BytesPerPixel(v.format));
}

}  // namespace

// Shader versions of 0 tell a caller to use the fixed-function pipeline, so the caps for transform
// and lighting and for per-stage constants have to be present.
TEST(Direct3D, ReportsOneSoftwareAdapterWithoutShaders) {
  IDirect3D9Ex* d3d = nullptr;
  ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), S_OK);
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  D3DCAPS9 caps{};
  ASSERT_EQ(d3d->GetDeviceCaps(0, D3DDEVTYPE_HAL, &caps), D3D_OK);
  EXPECT_EQ(caps.VertexShaderVersion, 0u);
  EXPECT_EQ(caps.PixelShaderVersion, 0u);
  EXPECT_TRUE(caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT);
  EXPECT_TRUE(caps.PrimitiveMiscCaps & D3DPMISCCAPS_PERSTAGECONSTANT);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(0, &mode), D3D_OK);
  EXPECT_EQ(mode.Format, D3DFMT_X8R8G8B8);
  EXPECT_EQ(d3d->CheckDeviceType(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
  // An uncompressed two-channel texture format is offered, a compressed one is not.
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8L8), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_DXT5),
            D3DERR_NOTAVAILABLE);
  D3DADAPTER_IDENTIFIER9 id{};
  ASSERT_EQ(d3d->GetAdapterIdentifier(0, 0, &id), D3D_OK);
  EXPECT_GT(std::strlen(id.Description), 0u);
  // A count of 0 shows that none of the queries above left a reference behind.
  EXPECT_EQ(d3d->Release(), 0u);
  // The header's D3D_SDK_VERSION is 32, and a different number is turned away.
  EXPECT_EQ(Direct3DCreate9Ex(31, &d3d), D3DERR_NOTAVAILABLE);
}

// The mark has to show in both places: the format query reports the format as not available and
// the creation fails, leaving the output pointer null.
TEST_F(D3DDeviceTest, MarkedFormatIsRefusedEverywhere) {
  platform::test::SetFormatUnsupported(D3DFMT_A8R8G8B8, true);
  EXPECT_EQ(d3d_->CheckDeviceFormat(0, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, 0, D3DRTYPE_TEXTURE, D3DFMT_A8R8G8B8),
            D3DERR_NOTAVAILABLE);
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(texture, nullptr);
  // Taking the mark off makes the same creation work on the same device, so the refusal is not
  // remembered.
  platform::test::SetFormatUnsupported(D3DFMT_A8R8G8B8, false);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->Release(), 0u);
}

// Follows one shared count. The texture starts at 1, its level makes 2, AddRef 3 and Release 2.
// Binding makes 3, then the level's release leaves 2 and the texture's own leaves 1, which is the
// device's.
TEST_F(D3DDeviceTest, ReferenceCountsReachZeroAndLevelsShareTheTexture) {
  IDirect3DTexture9* texture = nullptr;
  // Zero levels asks for the full chain, in which each side is halved until both are 1.
  ASSERT_EQ(device_->CreateTexture(16, 8, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->GetLevelCount(), 5u);  // 16x8, 8x4, 4x2, 2x1, 1x1
  IDirect3DSurface9* level = nullptr;
  ASSERT_EQ(texture->GetSurfaceLevel(2, &level), D3D_OK);
  D3DSURFACE_DESC desc{};
  level->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 4u);
  EXPECT_EQ(desc.Height, 2u);
  EXPECT_EQ(texture->AddRef(), 3u);  // the level's reference is the texture's
  EXPECT_EQ(texture->Release(), 2u);
  EXPECT_EQ(device_->SetTexture(0, texture), D3D_OK);  // the device holds one more
  EXPECT_EQ(level->Release(), 2u);
  EXPECT_EQ(texture->Release(), 1u);
  EXPECT_EQ(device_->SetTexture(0, nullptr), D3D_OK);  // and gives it back: the texture goes

  IDirect3DVertexBuffer9* vb = nullptr;
  ASSERT_EQ(device_->CreateVertexBuffer(64, D3DUSAGE_WRITEONLY, D3DFVF_XYZ, D3DPOOL_DEFAULT, &vb, nullptr), D3D_OK);
  // The buffer is now held twice, by the test and by the stream. GetStreamSource adds a third
  // reference, so the release of "got" returns 2.
  device_->SetStreamSource(0, vb, 0, 12);
  IDirect3DVertexBuffer9* got = nullptr;
  UINT offset = 1, stride = 0;
  ASSERT_EQ(device_->GetStreamSource(0, &got, &offset, &stride), D3D_OK);
  EXPECT_EQ(got, vb);
  EXPECT_EQ(stride, 12u);
  EXPECT_EQ(got->Release(), 2u);
  // The device has to let go of the buffer first, or the release below would return 1.
  device_->SetStreamSource(0, nullptr, 0, 0);
  EXPECT_EQ(vb->Release(), 0u);

  IDirect3DDevice9* owner = nullptr;
  IDirect3DSurface9* offscreen = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_R5G6B5, D3DPOOL_SYSTEMMEM, &offscreen, nullptr), D3D_OK);
  ASSERT_EQ(offscreen->GetDevice(&owner), D3D_OK);
  EXPECT_EQ(owner, device_);
  // GetDevice added a reference, and giving it back leaves 1. The living surface therefore does
  // not show in the device's count.
  EXPECT_EQ(owner->Release(), 1u);
  EXPECT_EQ(offscreen->Release(), 0u);
}

// A texture made elsewhere (not by a device of this layer) is refused; cube textures are taken.
struct ForeignTexture : IDirect3DBaseTexture9 {
  HRESULT QueryInterface(REFIID, void**) override { return E_NOINTERFACE; }
  // The object lives on the test's stack, so the counts are constants and nothing is ever deleted.
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT GetDevice(IDirect3DDevice9**) override { return D3DERR_INVALIDCALL; }
  DWORD SetPriority(DWORD) override { return 0; }
  DWORD GetPriority() override { return 0; }
  void PreLoad() override {}
  // It reports itself as an ordinary texture, so a refusal cannot rest on the reported type.
  D3DRESOURCETYPE GetType() override { return D3DRTYPE_TEXTURE; }
  DWORD SetLOD(DWORD) override { return 0; }
  DWORD GetLOD() override { return 0; }
  DWORD GetLevelCount() override { return 1; }
  HRESULT SetAutoGenFilterType(D3DTEXTUREFILTERTYPE) override { return D3D_OK; }
  D3DTEXTUREFILTERTYPE GetAutoGenFilterType() override { return D3DTEXF_NONE; }
  void GenerateMipSubLevels() override {}
};

// The foreign texture is refused although it implements the whole interface. The cube texture is
// accepted and comes back as the same pointer.
TEST_F(D3DDeviceTest, OnlyTexturesOfThisLayerAreBound) {
  ForeignTexture foreign;
  EXPECT_EQ(device_->SetTexture(0, &foreign), D3DERR_INVALIDCALL);
  IDirect3DCubeTexture9* cube = nullptr;
  ASSERT_EQ(device_->CreateCubeTexture(8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &cube, nullptr), D3D_OK);
  EXPECT_EQ(device_->SetTexture(1, cube), D3D_OK);
  IDirect3DBaseTexture9* bound = nullptr;
  ASSERT_EQ(device_->GetTexture(1, &bound), D3D_OK);
  EXPECT_EQ(bound, cube);
  // GetTexture added a reference. It and the device's binding both have to go before the cube's
  // release can return 0.
  bound->Release();
  EXPECT_EQ(device_->SetTexture(1, nullptr), D3D_OK);
  EXPECT_EQ(cube->Release(), 0u);
}

// Reads defaults before anything is set, then checks for each kind of state that a set value comes
// back and that bad input is refused.
TEST_F(D3DDeviceTest, StatesAreStoredAndReadBackWithDocumentedDefaults) {
  DWORD value = 0;
  device_->GetRenderState(D3DRS_ZENABLE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DZB_TRUE));  // an automatic depth buffer exists
  device_->GetRenderState(D3DRS_CULLMODE, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DCULL_CCW));
  device_->GetTextureStageState(1, D3DTSS_COLOROP, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTOP_DISABLE));
  device_->GetSamplerState(0, D3DSAMP_MINFILTER, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_POINT));

  EXPECT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA), D3D_OK);
  // The vertex samplers have numbers far above the pixel samplers' 0 to 15. They are accepted,
  // while 16, just past the pixel samplers, is refused below.
  EXPECT_EQ(device_->SetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR), D3D_OK);
  EXPECT_EQ(device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFFFFFF), D3D_OK);
  device_->GetRenderState(D3DRS_SRCBLEND, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DBLEND_SRCALPHA));
  device_->GetSamplerState(D3DVERTEXTEXTURESAMPLER0, D3DSAMP_MAGFILTER, &value);
  EXPECT_EQ(value, static_cast<DWORD>(D3DTEXF_LINEAR));
  EXPECT_EQ(device_->SetSamplerState(16, D3DSAMP_MAGFILTER, 0), D3DERR_INVALIDCALL);

  D3DMATRIX world{};
  world._11 = 2.0f;
  world._44 = 1.0f;
  ASSERT_EQ(device_->SetTransform(D3DTS_WORLD, &world), D3D_OK);
  D3DMATRIX back{};
  device_->GetTransform(D3DTS_WORLD, &back);
  EXPECT_EQ(std::memcmp(&back, &world, sizeof world), 0);
  // The matrix must also be in the state that the drawing code reads, not only in what
  // GetTransform returns.
  EXPECT_EQ(platform::d3d9::StateOf(device_)->world[0]._11, 2.0f);

  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Range = 5.0f;
  ASSERT_EQ(device_->SetLight(3, &light), D3D_OK);
  ASSERT_EQ(device_->LightEnable(3, TRUE), D3D_OK);
  BOOL enabled = FALSE;
  device_->GetLightEnable(3, &enabled);
  EXPECT_TRUE(enabled);
  // Light 2 was never set, so setting light 3 does not bring the lower indices into being.
  EXPECT_EQ(device_->GetLight(2, &light), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->LightEnable(5, TRUE), D3D_OK);  // a light never set becomes the default light
  device_->GetLight(5, &light);
  EXPECT_EQ(light.Type, D3DLIGHT_DIRECTIONAL);
  EXPECT_EQ(light.Direction.z, 1.0f);

  const D3DVIEWPORT9 viewport{8, 4, 16, 16, 0.25f, 0.75f};
  ASSERT_EQ(device_->SetViewport(&viewport), D3D_OK);
  D3DVIEWPORT9 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.X, 8u);
  EXPECT_EQ(vp.MaxZ, 0.75f);
  // One pixel wider than the back buffer is enough for a refusal.
  const D3DVIEWPORT9 too_big{0, 0, kWidth + 1, kHeight, 0, 1};
  EXPECT_EQ(device_->SetViewport(&too_big), D3DERR_INVALIDCALL);

  EXPECT_EQ(device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1), D3D_OK);
  device_->GetFVF(&value);
  // The value is 0x004 for the transformed position, 0x040 for the diffuse colour and 0x100 for
  // one texture coordinate set.
  EXPECT_EQ(value, 0x144u);
  // 16 bytes of position, 4 of colour and 8 for each coordinate pair: 28 with one pair and 36 with
  // two.
  EXPECT_EQ(platform::d3d9::FvfStride(0x144), 28u);
  EXPECT_EQ(platform::d3d9::FvfStride(0x244), 36u);
}

// One failing get is armed at a time, and arming another replaces it. Each step checks the chosen
// state and a neighbour, which must still be readable.
TEST_F(D3DDeviceTest, OneNamedStateGetCanBeMadeToFail) {
  DWORD value = 0;
  platform::test::FailRenderStateGet(D3DRS_SRCBLEND);
  EXPECT_EQ(device_->GetRenderState(D3DRS_SRCBLEND, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetRenderState(D3DRS_DESTBLEND, &value), D3D_OK);
  EXPECT_EQ(device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE), D3D_OK);  // setting still works

  platform::test::FailSamplerStateGet(1, D3DSAMP_MAGFILTER);
  EXPECT_EQ(device_->GetRenderState(D3DRS_SRCBLEND, &value), D3D_OK);  // the new control replaced the old
  EXPECT_EQ(device_->GetSamplerState(1, D3DSAMP_MAGFILTER, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetSamplerState(0, D3DSAMP_MAGFILTER, &value), D3D_OK);

  platform::test::FailTextureStageStateGet(2, D3DTSS_COLOROP);
  EXPECT_EQ(device_->GetTextureStageState(2, D3DTSS_COLOROP, &value), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetTextureStageState(2, D3DTSS_ALPHAOP, &value), D3D_OK);

  // Enabling light 0 first makes it exist. Otherwise GetLight would fail without the control, and
  // the test would show nothing.
  ASSERT_EQ(device_->LightEnable(0, TRUE), D3D_OK);
  D3DLIGHT9 light{};
  BOOL enabled = FALSE;
  platform::test::FailLightGet(0);
  EXPECT_EQ(device_->GetLight(0, &light), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->GetLightEnable(0, &enabled), D3D_OK);
  // Replaces the control on GetLight, so the two light queries change places: the first works
  // again and the second fails.
  platform::test::FailLightEnableGet(0);
  EXPECT_EQ(device_->GetLight(0, &light), D3D_OK);
  EXPECT_EQ(device_->GetLightEnable(0, &enabled), D3DERR_INVALIDCALL);

  // Disarms the last control, after which the get that just failed works.
  platform::test::ResetDirect3DControls();
  EXPECT_EQ(device_->GetLightEnable(0, &enabled), D3D_OK);
}

TEST_F(D3DDeviceTest, OneLightSetCanBeMadeToFail) {
  // It stores nothing; other indices, and the index after the reset, are set as usual.
  D3DLIGHT9 light{};
  light.Type = D3DLIGHT_POINT;
  light.Range = 5.0f;
  platform::test::FailLightSet(3);
  EXPECT_EQ(device_->SetLight(3, &light), D3DERR_INVALIDCALL);
  // Reading light 3 fails because the refused set left no light at that index. No control is armed
  // on the get itself.
  EXPECT_EQ(device_->GetLight(3, &light), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetLight(4, &light), D3D_OK);
  platform::test::ResetDirect3DControls();
  EXPECT_EQ(device_->SetLight(3, &light), D3D_OK);
}

// The viewport must shrink to the new target's 16 x 8 without a call to SetViewport.
TEST_F(D3DDeviceTest, RenderTargetSwitchResetsViewport) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 8, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DSurface9* surface = nullptr;
  target->GetSurfaceLevel(0, &surface);
  ASSERT_EQ(device_->SetRenderTarget(0, surface), D3D_OK);
  D3DVIEWPORT9 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 16u);
  EXPECT_EQ(vp.Height, 8u);
  // Target 0 cannot be empty, whereas null for target 1 is accepted, because it only confirms that
  // nothing is bound there.
  EXPECT_EQ(device_->SetRenderTarget(0, nullptr), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetRenderTarget(1, surface), D3DERR_INVALIDCALL);  // one target at a time
  EXPECT_EQ(device_->SetRenderTarget(1, nullptr), D3D_OK);
  // Putting the back buffer back makes the device drop its hold on the texture's surface. Without
  // this the last release would not reach 0.
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  device_->SetRenderTarget(0, back);
  back->Release();
  // The surface shares the texture's count, so it goes first.
  surface->Release();
  EXPECT_EQ(target->Release(), 0u);
}

TEST_F(D3DDeviceTest, ClearFillsColourDepthAndStencilInsideRectangles) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF102030, 1.0f, 7),
            D3D_OK);
  // The right and bottom edges are exclusive: (4, 2) and (7, 5) are filled, (8, 5) is not.
  const D3DRECT rect{4, 2, 8, 6};
  // The stencil argument is 0 but its flag is missing, so the 7 from the first clear has to stay.
  ASSERT_EQ(device_->Clear(1, &rect, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 0.5f, 0), D3D_OK);
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  EXPECT_EQ(Pixel(back, 0, 0), 0xFF102030u);
  EXPECT_EQ(Pixel(back, 4, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(back, 7, 5), 0xFFFF0000u);
  EXPECT_EQ(Pixel(back, 8, 5), 0xFF102030u);
  back->Release();
  IDirect3DSurface9* depth = nullptr;
  device_->GetDepthStencilSurface(&depth);
  const platform::d3d9::SurfaceView dv = platform::d3d9::ViewOf(depth);
  // Pixel (5, 3) lies inside the rectangle, at four bytes per depth value. A depth stored in steps
  // may not hit 0.5 exactly, hence the tolerance, while 1.0 is exact.
  EXPECT_NEAR(platform::d3d9::ReadDepth(dv.format, dv.Row(3) + 5 * 4), 0.5f, 1e-6);
  EXPECT_EQ(platform::d3d9::ReadDepth(dv.format, dv.Row(0)), 1.0f);
  EXPECT_EQ(platform::d3d9::ReadStencil(dv.format, dv.Row(3) + 5 * 4), 7u);  // stencil not cleared the 2nd time
  depth->Release();
  // A count of 1 without a rectangle is contradictory and is refused.
  EXPECT_EQ(device_->Clear(1, nullptr, D3DCLEAR_TARGET, 0, 1.0f, 0), D3DERR_INVALIDCALL);
}

// In the default pool only the dynamic texture can be locked. One lock may be open for a level at
// a time, and an unlock without a lock is an error.
TEST_F(D3DDeviceTest, LockRulesFollowPoolAndUsage) {
  IDirect3DTexture9* plain = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &plain, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  EXPECT_EQ(plain->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(plain->Release(), 0u);
  IDirect3DTexture9* dynamic = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8L8, D3DPOOL_DEFAULT, &dynamic, nullptr), D3D_OK);
  const RECT part{2, 2, 4, 4};
  ASSERT_EQ(dynamic->LockRect(0, &lr, &part, 0), D3D_OK);
  // The pitch is that of the whole level, 8 texels x 2 bytes, although only a 2 x 2 part is
  // locked.
  EXPECT_EQ(lr.Pitch, 16);
  EXPECT_EQ(dynamic->LockRect(0, &lr, nullptr, 0), D3DERR_INVALIDCALL);  // already locked
  EXPECT_EQ(dynamic->UnlockRect(0), D3D_OK);
  EXPECT_EQ(dynamic->UnlockRect(0), D3DERR_INVALIDCALL);
  // The right and bottom edges at 9 go past the 8 x 8 level, so the lock is refused, not cut to
  // fit.
  const RECT outside{6, 6, 9, 9};
  EXPECT_EQ(dynamic->LockRect(0, &lr, &outside, 0), D3DERR_INVALIDCALL);
  EXPECT_EQ(dynamic->Release(), 0u);
  // An Ex device has no managed pool.
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &plain, nullptr), D3DERR_INVALIDCALL);
}

TEST_F(D3DDeviceTest, UpdateTextureCopiesOnlyTheDirtyRegion) {
  IDirect3DTexture9* staging = nullptr;
  IDirect3DTexture9* drawn = nullptr;
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &staging, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &drawn, nullptr), D3D_OK);
  D3DLOCKED_RECT lr{};
  staging->LockRect(0, &lr, nullptr, 0);
  // The pitch is in bytes and the index in DWORDs, hence the division by 4.
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) static_cast<DWORD*>(lr.pBits)[y * lr.Pitch / 4 + x] = 0xFF00FF00u;
  staging->UnlockRect(0);
  // The ordinary lock marked the level as dirty. This update copies it and clears the mark, which
  // the unmarked write below depends on.
  ASSERT_EQ(device_->UpdateTexture(staging, drawn), D3D_OK);
  // The drawn texture cannot be locked, being a non-dynamic one in the default pool, so its texels
  // are read through a view.
  const platform::d3d9::SurfaceView dv = platform::d3d9::ViewOf(drawn, 0);
  EXPECT_EQ(reinterpret_cast<DWORD*>(dv.Row(7))[7], 0xFF00FF00u);

  // Written without marking: not copied; then marked: copied.
  staging->LockRect(0, &lr, nullptr, D3DLOCK_NO_DIRTY_UPDATE);
  static_cast<DWORD*>(lr.pBits)[0] = 0xFFFF0000u;
  staging->UnlockRect(0);
  device_->UpdateTexture(staging, drawn);
  // The old green is still there: the red was written but not marked, so the update had nothing to
  // copy.
  EXPECT_EQ(reinterpret_cast<DWORD*>(dv.Row(0))[0], 0xFF00FF00u);
  // Null marks the whole level.
  staging->AddDirtyRect(nullptr);
  device_->UpdateTexture(staging, drawn);
  EXPECT_EQ(reinterpret_cast<DWORD*>(dv.Row(0))[0], 0xFFFF0000u);
  // The copy goes from system memory to the default pool only, so swapped arguments are refused.
  EXPECT_EQ(device_->UpdateTexture(drawn, staging), D3DERR_INVALIDCALL);
  staging->Release();
  drawn->Release();
}

// Stretches one black and one white texel to four pixels. By point, pixel 1 samples at 1.5 x 0.5 =
// 0.75 and takes texel 0, and pixel 2 samples at 1.25 and takes texel 1.
TEST_F(D3DDeviceTest, StretchRectScalesByPointAndLinear) {
  IDirect3DSurface9* source = nullptr;
  IDirect3DSurface9* dest = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(2, 1, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &source, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateRenderTarget(4, 1, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, TRUE, &dest, nullptr), D3D_OK);
  const RECT left{0, 0, 1, 1}, right{1, 0, 2, 1};
  device_->ColorFill(source, &left, 0xFF000000);
  device_->ColorFill(source, &right, 0xFFFFFFFF);
  ASSERT_EQ(device_->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_POINT), D3D_OK);
  EXPECT_EQ(Pixel(dest, 1, 0), 0xFF000000u);
  EXPECT_EQ(Pixel(dest, 2, 0), 0xFFFFFFFFu);
  ASSERT_EQ(device_->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_LINEAR), D3D_OK);
  EXPECT_EQ(Pixel(dest, 0, 0), 0xFF000000u);  // edges clamp
  // Measured from the first texel's centre, pixel 1 lies at 0.75 - 0.5 = 0.25, and 0.25 x 255 =
  // 63.75 rounds to 0x40. Pixel 2 lies at 0.75, and 191.25 rounds to 0xBF.
  EXPECT_EQ(Pixel(dest, 1, 0), 0xFF404040u);  // a quarter of the way
  EXPECT_EQ(Pixel(dest, 2, 0), 0xFFBFBFBFu);
  EXPECT_EQ(Pixel(dest, 3, 0), 0xFFFFFFFFu);
  EXPECT_EQ(device_->StretchRect(source, nullptr, dest, nullptr, D3DTEXF_ANISOTROPIC), D3DERR_INVALIDCALL);
  source->Release();
  dest->Release();
}

// A scene can be neither closed before it is opened nor opened twice.
TEST_F(D3DDeviceTest, SceneBracketsAndDrawArgumentsAreChecked) {
  EXPECT_EQ(device_->EndScene(), D3DERR_INVALIDCALL);
  ASSERT_EQ(device_->BeginScene(), D3D_OK);
  EXPECT_EQ(device_->BeginScene(), D3DERR_INVALIDCALL);
  device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  // Five floats are the 20 bytes of one vertex: 16 of position and 4 of colour. The four zero
  // vertices cover no pixels, but the call is still valid and returns success.
  const float quad[4][5] = {};
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, 20), D3D_OK);
  // Asking for no primitives is an error here, not an empty draw.
  EXPECT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 0, quad, 20), D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->DrawPrimitive(D3DPT_TRIANGLELIST, 0, 1), D3DERR_INVALIDCALL);  // no stream
  ASSERT_EQ(device_->EndScene(), D3D_OK);
}

// The presented picture can be had in two ways: the hook receives it during the call, and
// LastFrameOf returns it afterwards.
TEST_F(D3DDeviceTest, PresentKeepsTheFrameAndCallsTheHook) {
  int calls = 0;
  HWND seen = nullptr;
  platform::d3d9::SetPresentHook([&](HWND window, const platform::d3d9::PresentedFrame& frame) {
    ++calls;
    seen = window;
    EXPECT_EQ(frame.width, kWidth);
  });
  // The alpha is 0 on purpose: the kept frame must hold 0xFF336699, opaque.
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00336699, 1.0f, 0);
  ASSERT_EQ(device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  // The hook refers to this test's local variables, so it has to be removed before they go out of
  // scope.
  platform::d3d9::SetPresentHook(nullptr);
  const platform::d3d9::PresentedFrame* frame = platform::d3d9::LastFrameOf(device_);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->number, 1u);
  EXPECT_EQ(frame->pixels[0], 0xFF336699u);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(seen, FakeWindow());
}

// A frame large enough to be copied in bands over the workers, its width not a whole number of
// the copy's blocks: every pixel arrives, opaque.
TEST_F(D3DDeviceTest, PresentCopiesALargeFrameWhole) {
  constexpr UINT kWide = 637;
  D3DPRESENT_PARAMETERS p = WindowedParameters();
  p.BackBufferWidth = kWide;
  p.BackBufferHeight = 480;
  IDirect3DDevice9Ex* large = nullptr;
  ASSERT_EQ(d3d_->CreateDeviceEx(D3DADAPTER_DEFAULT, D3DDEVTYPE_HAL, FakeWindow(), D3DCREATE_HARDWARE_VERTEXPROCESSING,
                                 &p, nullptr, &large),
            D3D_OK);
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(large->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
  D3DLOCKED_RECT locked{};
  ASSERT_EQ(back->LockRect(&locked, nullptr, 0), D3D_OK);
  // Mixes both coordinates so that a shifted or swapped band shows up. The mask clears the top
  // bit, so no pixel is opaque before the copy makes it so.
  const auto pattern = [](UINT x, UINT y) { return static_cast<std::uint32_t>((x * 2654435761u) ^ (y * 40503u)) & 0x7FFFFFFFu; };
  for (UINT y = 0; y < 480; ++y)
    for (UINT x = 0; x < kWide; ++x) {
      const std::uint32_t c = pattern(x, y);
      std::memcpy(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, &c, 4);
    }
  back->UnlockRect();
  back->Release();
  // Set only around the present, so that the copy runs with four threads, and put back to 0
  // afterwards.
  platform::d3d9::raster::SetThreadCount(4);
  ASSERT_EQ(large->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
  platform::d3d9::raster::SetThreadCount(0);
  const platform::d3d9::PresentedFrame* frame = platform::d3d9::LastFrameOf(large);
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->pixels.size(), kWide * 480u);
  // The frame has no padding between rows, so i % 637 and i / 637 give x and y. The assertion
  // stops at the first wrong pixel and prints its index.
  for (UINT i = 0; i < kWide * 480u; ++i) ASSERT_EQ(frame->pixels[i], pattern(i % kWide, i / kWide) | 0xFF000000u) << i;
  EXPECT_EQ(large->Release(), 0u);
}

TEST_F(D3DDeviceTest, CursorAndTextureMemoryAreReported) {
  IDirect3DSurface9* cursor = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(32, 32, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &cursor, nullptr), D3D_OK);
  EXPECT_EQ(device_->SetCursorProperties(3, 4, cursor), D3D_OK);
  device_->SetCursorPosition(100, 50, 0);
  // ShowCursor returns the previous setting, so the first call reports hidden and only the second
  // reports shown.
  EXPECT_FALSE(device_->ShowCursor(TRUE));
  EXPECT_TRUE(device_->ShowCursor(TRUE));
  const platform::d3d9::CursorState* state = platform::d3d9::CursorOf(device_);
  EXPECT_EQ(state->hotspot_y, 4u);
  EXPECT_EQ(state->x, 100);
  cursor->Release();

  const UINT before = device_->GetAvailableTextureMem();
  // The memory is reported in whole megabytes.
  EXPECT_EQ(before % (1024 * 1024), 0u);
  IDirect3DTexture9* big = nullptr;
  ASSERT_EQ(device_->CreateTexture(1024, 1024, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &big, nullptr), D3D_OK);
  // 1024 x 1024 texels of 4 bytes are exactly 4 megabytes, so rounding cannot hide the difference.
  // The release has to give back the same amount.
  EXPECT_EQ(device_->GetAvailableTextureMem(), before - 4u * 1024 * 1024);
  big->Release();
  EXPECT_EQ(device_->GetAvailableTextureMem(), before);
}

TEST_F(D3DDeviceTest, DeclarationsAndBuffersHoldWhatWasGiven) {
  const D3DVERTEXELEMENT9 elements[] = {
      {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
      {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
      D3DDECL_END()};
  IDirect3DVertexDeclaration9* declaration = nullptr;
  ASSERT_EQ(device_->CreateVertexDeclaration(elements, &declaration), D3D_OK);
  UINT count = 0;
  declaration->GetDeclaration(nullptr, &count);
  // The count includes the end marker, which the internal list below leaves out.
  EXPECT_EQ(count, 3u);
  EXPECT_EQ(platform::d3d9::ElementsOf(declaration)->size(), 2u);
  device_->SetFVF(D3DFVF_XYZ);
  device_->SetVertexDeclaration(declaration);
  // Starts at 1 so that the 0 has to come from the call.
  DWORD fvf = 1;
  device_->GetFVF(&fvf);
  EXPECT_EQ(fvf, 0u);  // a declaration replaces the FVF
  // Unbinding gives back the device's reference, so the release that follows can return 0.
  device_->SetVertexDeclaration(nullptr);
  EXPECT_EQ(declaration->Release(), 0u);
  // The same usage and index given twice would be ambiguous, so the creation fails.
  const D3DVERTEXELEMENT9 twice[] = {elements[0], elements[0], D3DDECL_END()};
  EXPECT_EQ(device_->CreateVertexDeclaration(twice, &declaration), D3DERR_INVALIDCALL);

  IDirect3DIndexBuffer9* indices = nullptr;
  ASSERT_EQ(device_->CreateIndexBuffer(12, D3DUSAGE_DYNAMIC, D3DFMT_INDEX16, D3DPOOL_DEFAULT, &indices, nullptr), D3D_OK);
  void* data = nullptr;
  // The returned pointer already stands at byte 4. The 7 written as its first WORD is therefore
  // found at bytes[4] below, low byte first.
  ASSERT_EQ(indices->Lock(4, 4, &data, D3DLOCK_DISCARD), D3D_OK);
  static_cast<WORD*>(data)[0] = 7;
  EXPECT_EQ(indices->Unlock(), D3D_OK);
  // Offset 10 and size 4 would end at 14, past the 12 bytes.
  EXPECT_EQ(indices->Lock(10, 4, &data, 0), D3DERR_INVALIDCALL);
  UINT size = 0;
  D3DFORMAT format = D3DFMT_UNKNOWN;
  const BYTE* bytes = platform::d3d9::BufferBytes(indices, &size, &format);
  EXPECT_EQ(size, 12u);
  EXPECT_EQ(format, D3DFMT_INDEX16);
  EXPECT_EQ(bytes[4], 7);
  EXPECT_EQ(indices->Release(), 0u);
}

TEST_F(D3DDeviceTest, SurfacesMoveBetweenSystemAndDeviceMemory) {
  IDirect3DSurface9* system = nullptr;
  IDirect3DSurface9* video = nullptr;
  IDirect3DSurface9* target = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &system, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(8, 8, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &video, nullptr), D3D_OK);
  ASSERT_EQ(device_->CreateRenderTarget(4, 4, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &target, nullptr),
            D3D_OK);
  D3DLOCKED_RECT lr{};
  system->LockRect(&lr, nullptr, 0);
  // The second texel of the first row is the single one that the rectangle {1, 0, 2, 1} picks out.
  static_cast<DWORD*>(lr.pBits)[1] = 0xFF112233u;
  system->UnlockRect();
  const RECT one{1, 0, 2, 1};
  const POINT at{5, 6};
  // Moves that texel from (1, 0) to (5, 6). The destination is given as a point, since this copy
  // does not scale.
  ASSERT_EQ(device_->UpdateSurface(system, &one, video, &at), D3D_OK);
  EXPECT_EQ(Pixel(video, 5, 6), 0xFF112233u);
  // (8, 8) is just outside the 8 x 8 surface.
  const POINT off{8, 8};
  EXPECT_EQ(device_->UpdateSurface(system, &one, video, &off), D3DERR_INVALIDCALL);
  EXPECT_EQ(target->LockRect(&lr, nullptr, 0), D3DERR_INVALIDCALL);  // not lockable
  device_->ColorFill(target, nullptr, 0xFFABCDEF);
  // The target was created as not lockable, so its pixels are read by copying them into a system
  // memory surface of the same size and format.
  ASSERT_EQ(device_->GetRenderTargetData(target, system), D3D_OK);
  EXPECT_EQ(Pixel(system, 3, 3), 0xFFABCDEFu);
  system->Release();
  video->Release();
  target->Release();
}

TEST(Direct3D, FullScreenDeviceNeedsAMatchingDisplayMode) {
  IDirect3D9Ex* d3d = nullptr;
  ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), S_OK);
  // Windowed stays 0, which asks for full screen.
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = 1280;
  p.BackBufferHeight = 720;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.FullScreen_RefreshRateInHz = 60;
  D3DDISPLAYMODEEX mode{sizeof(D3DDISPLAYMODEEX), 1280, 720, 60, D3DFMT_X8R8G8B8, D3DSCANLINEORDERING_PROGRESSIVE};
  // A made-up handle: the test creates no window for it.
  const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x99));
  const DWORD flags = D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_MULTITHREADED | D3DCREATE_FPU_PRESERVE;
  IDirect3DDevice9Ex* device = nullptr;
  // Full screen needs a display mode. A missing one is refused, and so is one whose width of 800
  // does not match the back buffer's 1280.
  EXPECT_EQ(d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, window, flags, &p, nullptr, &device), D3DERR_INVALIDCALL);
  D3DDISPLAYMODEEX wrong = mode;
  wrong.Width = 800;
  EXPECT_EQ(d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, window, flags, &p, &wrong, &device), D3DERR_INVALIDCALL);
  ASSERT_EQ(d3d->CreateDeviceEx(0, D3DDEVTYPE_HAL, window, flags, &p, &mode, &device), D3D_OK);
  D3DDISPLAYMODE current{};
  device->GetDisplayMode(0, &current);
  EXPECT_EQ(current.Width, 1280u);
  EXPECT_EQ(current.RefreshRate, 60u);
  EXPECT_TRUE(device->GetSoftwareVertexProcessing());
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
}

// A windowed device reports the desktop mode of the display its adapter stands for.
TEST(Direct3D, AWindowedDeviceReportsItsAdaptersDesktopMode) {
  // The second monitor spans 1920 to 3200, so it is 1280 x 720 and lies to the right of the
  // primary one.
  const platform::test::HeadlessMonitor second{RECT{1920, 0, 3200, 720}, 96};
  platform::test::SetHeadlessMonitors(&second, 1);
  const platform::test::DisplayModeSpec modes[] = {{1920, 1080, 60}, {1280, 720, 75}};
  platform::test::SetHeadlessDisplayModes(modes, 2);
  IDirect3D9Ex* d3d = nullptr;
  ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), S_OK);
  D3DPRESENT_PARAMETERS p{};
  p.Windowed = TRUE;
  p.BackBufferWidth = 640;
  p.BackBufferHeight = 360;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  const HWND window = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x99));
  IDirect3DDevice9Ex* device = nullptr;
  // Ordinal 1 is the second monitor's adapter, which exists because the mode list was set before.
  ASSERT_EQ(d3d->CreateDeviceEx(1, D3DDEVTYPE_HAL, window, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &p, nullptr, &device),
            D3D_OK);
  D3DDISPLAYMODE current{}, desktop{};
  ASSERT_EQ(device->GetDisplayMode(0, &current), D3D_OK);
  ASSERT_EQ(d3d->GetAdapterDisplayMode(1, &desktop), D3D_OK);
  // This is the monitor's size. The back buffer's 640 x 360 has no part in it.
  EXPECT_EQ(current.Width, 1280u);
  EXPECT_EQ(current.Height, 720u);
  EXPECT_EQ(current.RefreshRate, desktop.RefreshRate);
  EXPECT_EQ(current.Format, desktop.Format);
  EXPECT_EQ(device->Release(), 0u);
  EXPECT_EQ(d3d->Release(), 0u);
  // The monitors and modes do not belong to the device or to d3d, so releasing those would not
  // undo them.
  platform::test::ResetHeadlessDisplayModes();
  platform::test::SetHeadlessMonitors(nullptr, 0);
}

TEST_F(D3DDeviceTest, DialogBoxModeIsRecordedUnlessTheCallFails) {
  EXPECT_FALSE(platform::d3d9::DialogBoxModeOf(device_));
  EXPECT_EQ(device_->SetDialogBoxMode(TRUE), D3D_OK);
  EXPECT_TRUE(platform::d3d9::DialogBoxModeOf(device_));
  // With a failing result the call must leave the recorded mode alone, so it stays TRUE.
  platform::test::SetDialogBoxModeResult(D3DERR_INVALIDCALL);
  EXPECT_EQ(device_->SetDialogBoxMode(FALSE), D3DERR_INVALIDCALL);
  EXPECT_TRUE(platform::d3d9::DialogBoxModeOf(device_));
  // A positive HRESULT counts as success, so the mode is recorded, and the caller still gets the 1
  // and not D3D_OK.
  platform::test::SetDialogBoxModeResult(1);
  EXPECT_EQ(device_->SetDialogBoxMode(FALSE), 1);
  EXPECT_FALSE(platform::d3d9::DialogBoxModeOf(device_));
}

// Given a mode list, the headless screen's monitors are the adapters, primary first.
TEST(Direct3D, AdaptersFollowTheMonitorsOnceTheModesAreGiven) {
  const platform::test::HeadlessMonitor second{RECT{1920, 0, 3200, 720}, 96};
  platform::test::SetHeadlessMonitors(&second, 1);
  IDirect3D9Ex* d3d = nullptr;
  ASSERT_EQ(Direct3DCreate9Ex(D3D_SDK_VERSION, &d3d), S_OK);
  // The second monitor is already set at this point, so it is the mode list that turns monitors
  // into adapters.
  EXPECT_EQ(d3d->GetAdapterCount(), 1u) << "without a mode list the fixed adapter stays";
  EXPECT_EQ(d3d->GetAdapterModeCount(0, D3DFMT_X8R8G8B8), 8u);
  const platform::test::DisplayModeSpec modes[] = {{1920, 1080, 60}, {1280, 720, 75}};
  // The existing d3d object follows the new list and does not have to be created again.
  platform::test::SetHeadlessDisplayModes(modes, 2);
  ASSERT_EQ(d3d->GetAdapterCount(), 2u);
  D3DDISPLAYMODE mode{};
  ASSERT_EQ(d3d->GetAdapterDisplayMode(1, &mode), D3D_OK);
  // The adapter's current mode is taken by the monitor's size: 1280 x 720 and not the list's first
  // entry.
  EXPECT_EQ(mode.Width, 1280u);
  EXPECT_EQ(mode.Height, 720u);
  // Both given modes are listed, and the entries carry the format that was asked for.
  EXPECT_EQ(d3d->GetAdapterModeCount(1, D3DFMT_R5G6B5), 2u);
  ASSERT_EQ(d3d->EnumAdapterModes(1, D3DFMT_R5G6B5, 1, &mode), D3D_OK);
  EXPECT_EQ(mode.RefreshRate, 75u);
  EXPECT_EQ(mode.Format, D3DFMT_R5G6B5);
  // With two modes, index 2 is the first one past the end.
  EXPECT_EQ(d3d->EnumAdapterModes(1, D3DFMT_R5G6B5, 2, &mode), D3DERR_INVALIDCALL);
  MONITORINFO info{};
  // GetMonitorInfoW requires the size to be filled in beforehand.
  info.cbSize = sizeof info;
  ASSERT_TRUE(GetMonitorInfoW(d3d->GetAdapterMonitor(1), &info));
  EXPECT_EQ(info.rcMonitor.left, 1920);
  // An ordinal past the last adapter gives no monitor, and the type check below refuses it as
  // well.
  EXPECT_EQ(d3d->GetAdapterMonitor(2), nullptr);
  EXPECT_EQ(d3d->CheckDeviceType(1, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3D_OK);
  EXPECT_EQ(d3d->CheckDeviceType(2, D3DDEVTYPE_HAL, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE), D3DERR_INVALIDCALL);
  platform::test::ResetHeadlessDisplayModes();
  platform::test::SetHeadlessMonitors(nullptr, 0);
  // After both resets the same object is back to the single fixed adapter.
  EXPECT_EQ(d3d->GetAdapterCount(), 1u);
  EXPECT_EQ(d3d->Release(), 0u);
}
