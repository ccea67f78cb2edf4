/*
 * Checks device loss, reset, exhausted video memory and the lifetime of resources around them. The
 * tests steer the device through platform::test switches and then watch result codes, states and
 * reference counts. A lost device must first move to D3DERR_DEVICENOTRESET before ResetEx
 * succeeds, and a successful reset makes it usable again. Release() returning 0 is used throughout
 * as proof that nobody else still holds the object.
 */
#include "platform/d3d9/access.h"
#include "platform/d3dx/d3dx9.h"
#include "support/d3d9_device.h"

TEST_F(D3DDeviceTest, LostDeviceRefusesResetUntilItCanBeReset) {
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICELOST);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICELOST);
  EXPECT_EQ(device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS p = WindowedParameters();
  // Refused because the device is still lost; the same parameters are accepted below once the
  // level is D3DERR_DEVICENOTRESET.
  EXPECT_EQ(device_->ResetEx(&p, nullptr), D3DERR_DEVICELOST);

  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICENOTRESET);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3DERR_DEVICENOTRESET);
  ASSERT_EQ(device_->ResetEx(&p, nullptr), D3D_OK);
  EXPECT_EQ(device_->TestCooperativeLevel(), D3D_OK);
  EXPECT_EQ(device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
}

TEST_F(D3DDeviceTest, ResetRestoresDefaultStatesAndResizesTheBackBuffer) {
  // Lighting is on by default in Direct3D 9, so it is switched off here to make the reset's effect
  // visible.
  device_->SetRenderState(D3DRS_LIGHTING, FALSE);
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(device_->CreateTexture(4, 4, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr), D3D_OK);
  device_->SetTexture(0, texture);

  D3DPRESENT_PARAMETERS p = WindowedParameters();
  p.BackBufferWidth = 128;
  p.BackBufferHeight = 96;
  ASSERT_EQ(device_->ResetEx(&p, nullptr), D3D_OK);
  // Starts as the wrong answer, so a GetRenderState that writes nothing fails the check.
  DWORD lighting = FALSE;
  device_->GetRenderState(D3DRS_LIGHTING, &lighting);
  EXPECT_TRUE(lighting);
  // A non-null marker that is never dereferenced: finding nullptr afterwards shows that GetTexture
  // wrote it.
  IDirect3DBaseTexture9* bound = reinterpret_cast<IDirect3DBaseTexture9*>(1);
  device_->GetTexture(0, &bound);
  EXPECT_EQ(bound, nullptr);
  EXPECT_EQ(texture->Release(), 0u);  // the reset dropped the device's reference
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, 128u);
  EXPECT_EQ(desc.Height, 96u);
  back->Release();
  D3DVIEWPORT9 vp{};
  device_->GetViewport(&vp);
  EXPECT_EQ(vp.Width, 128u);
}

// The forced error must come back from ResetEx unchanged, and the requested width of 200 must not
// reach the back buffer.
TEST_F(D3DDeviceTest, ResetFailureIsControllableAndChangesNothing) {
  platform::test::SetResetFailure(D3DERR_INVALIDCALL);
  D3DPRESENT_PARAMETERS p = WindowedParameters();
  p.BackBufferWidth = 200;
  EXPECT_EQ(device_->ResetEx(&p, nullptr), D3DERR_INVALIDCALL);
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  D3DSURFACE_DESC desc{};
  back->GetDesc(&desc);
  EXPECT_EQ(desc.Width, kWidth);
  back->Release();
  // Lifts the forced failure; the very same parameters then succeed, so the error came from the
  // switch and not from them.
  platform::test::SetResetFailure(D3D_OK);
  EXPECT_EQ(device_->ResetEx(&p, nullptr), D3D_OK);
}

// Textures, render targets, depth surfaces and vertex buffers each have their own creation call,
// so each is tried. The pointers passed in start as null, and the texture's must still be null
// after the failure.
TEST_F(D3DDeviceTest, ExhaustedVideoMemoryFailsDefaultPoolOnly) {
  platform::test::SetVideoMemoryExhausted(true);
  IDirect3DTexture9* texture = nullptr;
  EXPECT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(texture, nullptr);
  IDirect3DSurface9* surface = nullptr;
  EXPECT_EQ(device_->CreateRenderTarget(8, 8, D3DFMT_A8R8G8B8, D3DMULTISAMPLE_NONE, 0, FALSE, &surface, nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  EXPECT_EQ(device_->CreateDepthStencilSurface(8, 8, D3DFMT_D16, D3DMULTISAMPLE_NONE, 0, TRUE, &surface, nullptr),
            D3DERR_OUTOFVIDEOMEMORY);
  IDirect3DVertexBuffer9* vb = nullptr;
  EXPECT_EQ(device_->CreateVertexBuffer(64, 0, 0, D3DPOOL_DEFAULT, &vb, nullptr), D3DERR_OUTOFVIDEOMEMORY);
  // The switch is still on here: system memory does not count against video memory, so this
  // creation succeeds.
  ASSERT_EQ(device_->CreateTexture(8, 8, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &texture, nullptr), D3D_OK);
  EXPECT_EQ(texture->Release(), 0u);
}

TEST_F(D3DDeviceTest, ResourcesOutlivingTheDeviceForgetIt) {
  IDirect3DSurface9* surface = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(4, 4, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &surface, nullptr), D3D_OK);
  // A count of 0 shows that the living surface holds no reference that would keep the device
  // alive.
  EXPECT_EQ(device_->Release(), 0u);
  // The object is gone after its last release, so the fixture's pointer must not be left dangling.
  device_ = nullptr;
  // Starts non-null, so the check below proves that the failing GetDevice also clears its output.
  IDirect3DDevice9* owner = reinterpret_cast<IDirect3DDevice9*>(1);
  EXPECT_EQ(surface->GetDevice(&owner), D3DERR_INVALIDCALL);
  EXPECT_EQ(owner, nullptr);
  EXPECT_EQ(surface->Release(), 0u);
}

// The application's reset cycle: back a render texture up to system memory, lose the
// device, reset it, re-create the texture and restore its picture.
TEST_F(D3DDeviceTest, RenderTextureSurvivesAResetThroughItsBackup) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device_, 32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  IDirect3DSurface9* level = nullptr;
  target->GetSurfaceLevel(0, &level);
  // The four bytes all differ, so swapped channels would show in the final comparison.
  ASSERT_EQ(device_->ColorFill(level, nullptr, 0xFFC08040), D3D_OK);
  IDirect3DTexture9* backup = nullptr;
  ASSERT_EQ(D3DXCreateTexture(device_, 32, 16, 1, 0, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &backup), D3D_OK);
  IDirect3DSurface9* saved = nullptr;
  backup->GetSurfaceLevel(0, &saved);
  // Source and destination are both 32 x 16, so no filter is needed, and a colour key of 0 turns
  // keying off.
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(saved, nullptr, nullptr, level, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
  // The level goes first, as a surface taken from a texture keeps that texture alive; only then
  // can the target's count reach 0 before the reset.
  level->Release();
  EXPECT_EQ(target->Release(), 0u);

  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICELOST);
  D3DPRESENT_PARAMETERS p = WindowedParameters();
  EXPECT_EQ(device_->ResetEx(&p, nullptr), D3DERR_DEVICELOST);
  platform::test::SetDeviceCooperativeLevel(D3DERR_DEVICENOTRESET);
  ASSERT_EQ(device_->ResetEx(&p, nullptr), D3D_OK);

  // Only the system memory copy was kept across the reset, so the new target starts without the
  // picture and is filled from saved.
  ASSERT_EQ(D3DXCreateTexture(device_, 32, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target),
            D3D_OK);
  target->GetSurfaceLevel(0, &level);
  ASSERT_EQ(D3DXLoadSurfaceFromSurface(level, nullptr, nullptr, saved, nullptr, nullptr, D3DX_FILTER_NONE, 0), D3D_OK);
  const platform::d3d9::SurfaceView v = platform::d3d9::ViewOf(level);
  // Row 15, column 31 is the last texel of the 32 x 16 picture, so a copy that stopped short would
  // be noticed.
  EXPECT_EQ(reinterpret_cast<const DWORD*>(v.Row(15))[31], 0xFFC08040u);
  level->Release();
  saved->Release();
  EXPECT_EQ(backup->Release(), 0u);
  EXPECT_EQ(target->Release(), 0u);
}
