// The device records draws and carries them out later; whatever the application does in
// between (changing its vertex memory, locking or releasing a texture, clearing, switching
// render targets) the pictures are those of drawing each call as it is made.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/d3d9/access.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/format.h"
#include "platform/d3d9/raster/state.h"
#include "support/d3d9_device.h"

namespace {

struct PendingTlVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};

class PendingDrawsTest : public D3DDeviceTest {
 protected:
  void SetUp() override {
    D3DDeviceTest::SetUp();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->BeginScene();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_LIGHTING, FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  }

  // Source-alpha blending over what the target holds.
  void BlendOver() {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  }

  static void Quad(PendingTlVertex (&v)[4], float x0, float y0, float x1, float y1, D3DCOLOR color) {
    v[0] = {x0 - 0.5f, y0 - 0.5f, 0, 1, color, 0, 0};
    v[1] = {x1 - 0.5f, y0 - 0.5f, 0, 1, color, 1, 0};
    v[2] = {x0 - 0.5f, y1 - 0.5f, 0, 1, color, 0, 1};
    v[3] = {x1 - 0.5f, y1 - 0.5f, 0, 1, color, 1, 1};
  }

  HRESULT DrawQuad(float x0, float y0, float x1, float y1, D3DCOLOR color) {
    PendingTlVertex v[4];
    Quad(v, x0, y0, x1, y1, color);
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(PendingTlVertex));
  }

  // A 1 x 1 texture of one colour.
  IDirect3DTexture9* Texel(D3DCOLOR color) {
    IDirect3DTexture9* tex = nullptr;
    EXPECT_EQ(device_->CreateTexture(1, 1, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &tex, nullptr), D3D_OK);
    Fill(tex, color);
    return tex;
  }

  static void Fill(IDirect3DTexture9* tex, D3DCOLOR color) {
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(tex->LockRect(0, &locked, nullptr, 0), D3D_OK);
    std::memcpy(locked.pBits, &color, 4);
    tex->UnlockRect(0);
  }

  // The back buffer's pixel, after the scene ends.
  D3DCOLOR Pixel(UINT x, UINT y) {
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    D3DCOLOR c;
    std::memcpy(&c, static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
    back->UnlockRect();
    back->Release();
    return c;
  }

  // Ends the scene and presents it: the frame shown, empty when there is none.
  std::vector<D3DCOLOR> PresentScene() {
    device_->EndScene();
    EXPECT_EQ(device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0), D3D_OK);
    const platform::d3d9::PresentedFrame* shown = platform::d3d9::LastFrameOf(device_);
    return shown ? shown->pixels : std::vector<D3DCOLOR>();
  }

  // A render target's bytes, row after row without padding, through a copy in system memory
  // (render targets are not lockable).
  std::vector<std::uint8_t> TargetBytes(IDirect3DSurface9* target) {
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    IDirect3DSurface9* copy = nullptr;
    EXPECT_EQ(device_->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
              D3D_OK);
    EXPECT_EQ(device_->GetRenderTargetData(target, copy), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(copy->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    const std::size_t row = desc.Width * platform::d3d9::BytesPerPixel(desc.Format);
    std::vector<std::uint8_t> bytes;
    for (UINT y = 0; y < desc.Height; ++y) {
      const auto* at = static_cast<const std::uint8_t*>(locked.pBits) + static_cast<std::size_t>(y) * locked.Pitch;
      bytes.insert(bytes.end(), at, at + row);
    }
    copy->UnlockRect();
    copy->Release();
    return bytes;
  }

  // A render target's pixels as 0xAARRGGBB, row after row.
  std::vector<D3DCOLOR> TargetColors(IDirect3DSurface9* target) {
    D3DSURFACE_DESC desc{};
    target->GetDesc(&desc);
    const std::vector<std::uint8_t> bytes = TargetBytes(target);
    std::vector<D3DCOLOR> colors;
    for (std::size_t at = 0; at < bytes.size(); at += platform::d3d9::BytesPerPixel(desc.Format))
      colors.push_back(platform::d3d9::ReadArgb(desc.Format, &bytes[at]));
    return colors;
  }
};

TEST_F(PendingDrawsTest, VertexMemoryChangedAfterTheCallChangesNothing) {
  PendingTlVertex v[4];
  Quad(v, 0, 0, 8, 8, 0xFFFF0000);
  ASSERT_EQ(device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(PendingTlVertex)), D3D_OK);
  Quad(v, 0, 0, 8, 8, 0xFF0000FF);
  device_->EndScene();
  EXPECT_EQ(Pixel(3, 3), 0xFFFF0000u);
}

TEST_F(PendingDrawsTest, ATextureLockedBetweenDrawsIsReadAsItWasAtEachDraw) {
  IDirect3DTexture9* tex = Texel(0xFF00FF00);
  device_->SetTexture(0, tex);
  DrawQuad(0, 0, 8, 8, 0xFFFFFFFF);
  Fill(tex, 0xFFFF00FF);
  DrawQuad(8, 0, 16, 8, 0xFFFFFFFF);
  device_->SetTexture(0, nullptr);
  device_->EndScene();
  EXPECT_EQ(Pixel(3, 3), 0xFF00FF00u);
  EXPECT_EQ(Pixel(11, 3), 0xFFFF00FFu);
  tex->Release();
}

TEST_F(PendingDrawsTest, ATextureReleasedBeforeItsDrawRunsIsStillDrawn) {
  IDirect3DTexture9* tex = Texel(0xFF2080C0);
  device_->SetTexture(0, tex);
  DrawQuad(0, 0, 8, 8, 0xFFFFFFFF);
  device_->SetTexture(0, nullptr);
  tex->Release();  // the application's last reference: the recorded draw still holds one
  device_->EndScene();
  EXPECT_EQ(Pixel(3, 3), 0xFF2080C0u);
}

TEST_F(PendingDrawsTest, AClearAfterDrawsCoversThem) {
  DrawQuad(0, 0, 8, 8, 0xFFFF0000);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF102030, 1.0f, 0), D3D_OK);
  DrawQuad(8, 0, 16, 8, 0xFF00FF00);
  device_->EndScene();
  EXPECT_EQ(Pixel(3, 3), 0xFF102030u);
  EXPECT_EQ(Pixel(11, 3), 0xFF00FF00u);
}

TEST_F(PendingDrawsTest, ARenderTargetDrawnIntoIsSampledComplete) {
  IDirect3DTexture9* target = nullptr;
  ASSERT_EQ(device_->CreateTexture(16, 16, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &target, nullptr),
            D3D_OK);
  IDirect3DSurface9 *surface = nullptr, *back = nullptr;
  target->GetSurfaceLevel(0, &surface);
  device_->GetRenderTarget(0, &back);
  device_->SetRenderTarget(0, surface);
  DrawQuad(0, 0, 16, 16, 0xFF4060A0);
  device_->SetRenderTarget(0, back);
  device_->SetTexture(0, target);
  DrawQuad(0, 0, 16, 16, 0xFFFFFFFF);
  device_->SetTexture(0, nullptr);
  device_->EndScene();
  EXPECT_EQ(Pixel(8, 8), 0xFF4060A0u);
  surface->Release();
  back->Release();
  target->Release();
}

TEST_F(PendingDrawsTest, PresentShowsTheDrawsOfTheFrame) {
  DrawQuad(0, 0, 8, 8, 0xFFFF8000);
  const std::vector<D3DCOLOR> frame = PresentScene();
  ASSERT_EQ(frame.size(), static_cast<std::size_t>(kWidth) * kHeight);
  EXPECT_EQ(frame[3 * kWidth + 3], 0xFFFF8000u);
}

// A scene's draws stay recorded past its end (present copies the frame as they finish) and are
// carried out when the next scene begins at the latest: what is recorded stays within a scene.
TEST_F(PendingDrawsTest, AScenesDrawsRunByTheNextSceneAtTheLatest) {
  IDirect3DTexture9* tex = Texel(0xFF2080C0);
  device_->SetTexture(0, tex);
  DrawQuad(0, 0, 8, 8, 0xFFFFFFFF);
  device_->SetTexture(0, nullptr);
  const auto references = [&] {
    tex->AddRef();
    return tex->Release();
  };
  device_->EndScene();
  EXPECT_EQ(references(), 2u);  // the application's and the recorded draw's
  device_->BeginScene();
  EXPECT_EQ(references(), 1u);
  EXPECT_EQ(Pixel(3, 3), 0xFF2080C0u);
  tex->Release();
}

// The draws of a scene stay recorded until present, which copies each band of the frame as the
// draws finish with it: the frame is the back buffer (opaque) on one thread and on all.
TEST_F(PendingDrawsTest, PresentAfterManySmallDrawsShowsTheBackBuffer) {
  BlendOver();
  std::vector<std::uint32_t> frames[2];
  for (const int threads : {1, 0}) {
    platform::d3d9::raster::SetThreadCount(threads);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    for (int i = 0; i < 300; ++i) {
      const float x = static_cast<float>((i * 37) % 56), y = static_cast<float>((i * 53) % 24);
      DrawQuad(x, y, x + 9, y + 7, 0x60000000u | (static_cast<D3DCOLOR>(i) * 0x0103070Bu & 0xFFFFFF));
    }
    const std::vector<D3DCOLOR> frame = PresentScene();
    ASSERT_EQ(frame.size(), static_cast<std::size_t>(kWidth) * kHeight);
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x) ASSERT_EQ(frame[y * kWidth + x], Pixel(x, y) | 0xFF000000u) << x << ", " << y;
    frames[threads == 1 ? 0 : 1] = frame;
    device_->BeginScene();
  }
  platform::d3d9::raster::SetThreadCount(0);
  EXPECT_EQ(frames[0], frames[1]);
}

// A clear inside a scene is recorded among the draws (each band clears its rows in order with
// them): colour, depth and rectangles come out as a clear carried out at once between them.
class RecordedClear : public PendingDrawsTest, public ::testing::WithParamInterface<D3DFORMAT> {
 protected:
  std::vector<std::uint8_t> Picture(IDirect3DSurface9* surface, bool recorded) {
    device_->SetRenderTarget(0, surface);
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
    device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
    device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESS);
    BlendOver();
    device_->EndScene();
    device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER | D3DCLEAR_STENCIL, 0xFF204060, 1.0f, 0);
    device_->BeginScene();
    DrawQuad(0, 0, 40, 20, 0x80FF8000);  // writes depth 0: a second draw there fails the test
    const D3DRECT rects[2] = {{4, 2, 20, 12}, {30, 8, 70, 40}};  // the second past the target
    if (!recorded) device_->EndScene();
    EXPECT_EQ(device_->Clear(2, rects, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0x9010E020, 1.0f, 0), D3D_OK);
    if (!recorded) device_->BeginScene();
    DrawQuad(10, 5, 50, 28, 0x8040A0FF);
    device_->EndScene();
    std::vector<std::uint8_t> bytes = TargetBytes(surface);
    device_->BeginScene();
    return bytes;
  }
};

TEST_P(RecordedClear, DrawsWhatAClearCarriedOutAtOnceDraws) {
  IDirect3DSurface9* back = nullptr;
  ASSERT_EQ(device_->GetRenderTarget(0, &back), D3D_OK);
  IDirect3DTexture9* texture = nullptr;
  IDirect3DSurface9* surface = back;
  if (GetParam() != D3DFMT_X8R8G8B8) {
    ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, GetParam(), D3DPOOL_DEFAULT, &texture,
                                     nullptr),
              D3D_OK);
    texture->GetSurfaceLevel(0, &surface);
  }
  for (const int threads : {1, 0}) {
    platform::d3d9::raster::SetThreadCount(threads);
    const auto at_once = Picture(surface, false);
    EXPECT_EQ(Picture(surface, true), at_once) << "threads " << threads;
  }
  platform::d3d9::raster::SetThreadCount(0);
  device_->SetRenderTarget(0, back);
  if (texture) {
    surface->Release();
    texture->Release();
  }
  back->Release();
}

INSTANTIATE_TEST_SUITE_P(Targets, RecordedClear,
                         ::testing::Values(D3DFMT_X8R8G8B8, D3DFMT_R5G6B5, D3DFMT_A4R4G4B4, D3DFMT_X1R5G5B5),
                         [](const auto& info) {
                           switch (info.param) {
                             case D3DFMT_R5G6B5: return std::string("r5g6b5");
                             case D3DFMT_A4R4G4B4: return std::string("a4r4g4b4");
                             case D3DFMT_X1R5G5B5: return std::string("x1r5g5b5");
                             default: return std::string("x8r8g8b8");
                           }
                         });

// Draws made under an unchanged state (a value changed and set back counts as unchanged) join
// the last recorded draw as one list of triangles, whatever their primitive type and count.
TEST_F(PendingDrawsTest, DrawsJoinedUnderOneStateDrawWhatEachCallAsked) {
  device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_CONSTANT);
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFF0000);
  DrawQuad(0, 0, 4, 4, 0xFFFFFFFF);  // a strip
  device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFF00FF00);
  device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFFFF0000);  // back as it was: joins
  const PendingTlVertex one[3] = {{8, 0, 0, 1, 0, 0, 0}, {12, 0, 0, 1, 0, 0, 0}, {8, 4, 0, 1, 0, 0, 0}};
  device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, one, sizeof(PendingTlVertex));  // an odd count of triangles
  PendingTlVertex quad[4];
  Quad(quad, 16, 0, 20, 4, 0xFFFFFFFF);
  const WORD list[6] = {0, 1, 3, 3, 2, 0};
  device_->DrawIndexedPrimitiveUP(D3DPT_TRIANGLELIST, 0, 4, 2, list, D3DFMT_INDEX16, quad, sizeof(PendingTlVertex));
  Quad(quad, 24, 0, 28, 4, 0xFFFFFFFF);
  std::swap(quad[2], quad[3]);
  device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(PendingTlVertex));
  device_->SetTextureStageState(0, D3DTSS_CONSTANT, 0xFF0000FF);  // a new state: a new draw
  DrawQuad(32, 0, 36, 4, 0xFFFFFFFF);
  device_->EndScene();
  EXPECT_EQ(Pixel(1, 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(8, 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(11, 3), 0xFF000000u);  // outside the single triangle
  EXPECT_EQ(Pixel(17, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(26, 2), 0xFFFF0000u);
  EXPECT_EQ(Pixel(33, 2), 0xFF0000FFu);
  EXPECT_EQ(Pixel(5, 1), 0xFF000000u);
}

// Many small blended draws run band by band over the worker pool: the picture is the one
// drawn on one thread, draw after draw.
TEST_F(PendingDrawsTest, ManySmallDrawsOnAllThreadsDrawTheOneThreadPicture) {
  BlendOver();
  const auto draw = [&](int threads) {
    platform::d3d9::raster::SetThreadCount(threads);
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    for (int i = 0; i < 300; ++i) {
      const float x = static_cast<float>((i * 37) % 56), y = static_cast<float>((i * 53) % 24);
      DrawQuad(x, y, x + 9, y + 7, 0x60000000u | (static_cast<D3DCOLOR>(i) * 0x0103070Bu & 0xFFFFFF));
    }
    std::vector<D3DCOLOR> pixels;
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x) pixels.push_back(Pixel(x, y));
    return pixels;
  };
  const auto one = draw(1);
  const auto all = draw(0);
  platform::d3d9::raster::SetThreadCount(0);
  EXPECT_EQ(one, all);
  device_->EndScene();
}


// A draw under the state of a recent recorded draw (not the last) shares that draw's state.
// Each case draws a sequence of overlapping blended quads once as it is and once with every
// draw made to start from a new state; the frames must be equal.
struct SharingCase {
  const char* name;
  int draws;
  // Sets up and makes draw i; textures are five 1 x 1 textures of different colours.
  void (*draw)(IDirect3DDevice9Ex* device, IDirect3DTexture9* const* textures, int i);
};

void PrintTo(const SharingCase& c, std::ostream* os) { *os << c.name; }

// A blended quad i, overlapping its neighbours, in a stride of `stride` bytes.
void BlendedQuad(IDirect3DDevice9Ex* device, int i, UINT stride = sizeof(PendingTlVertex), D3DPRIMITIVETYPE type = D3DPT_TRIANGLESTRIP) {
  const float x = static_cast<float>((i * 13) % 52), y = static_cast<float>((i * 7) % 22);
  const D3DCOLOR color = 0x70000000u | (static_cast<D3DCOLOR>(i) * 0x00305070u & 0xFFFFFF) | 0x404040u;
  std::uint8_t bytes[4 * 40] = {};
  const PendingTlVertex corners[4] = {{x - 0.5f, y - 0.5f, 0, 1, color, 0, 0},
                               {x + 11.5f, y - 0.5f, 0, 1, color, 1, 0},
                               {x - 0.5f, y + 9.5f, 0, 1, color, 0, 1},
                               {x + 11.5f, y + 9.5f, 0, 1, color, 1, 1}};
  for (int k = 0; k < 4; ++k) std::memcpy(bytes + k * stride, &corners[k], sizeof(PendingTlVertex));
  device->DrawPrimitiveUP(type, type == D3DPT_POINTLIST ? 4 : 2, bytes, stride);
}

class StateSharingTest : public PendingDrawsTest, public ::testing::WithParamInterface<SharingCase> {
 protected:
  std::vector<D3DCOLOR> Frame() {
    IDirect3DSurface9* back = nullptr;
    EXPECT_EQ(device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back), D3D_OK);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(back->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::vector<D3DCOLOR> pixels(kWidth * kHeight);
    for (UINT y = 0; y < kHeight; ++y)
      std::memcpy(&pixels[y * kWidth], static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch, kWidth * 4);
    back->UnlockRect();
    back->Release();
    return pixels;
  }

  // The case's frame; with `apart`, a transform set before every draw makes each one a new
  // state (pre-transformed vertices do not read it).
  std::vector<D3DCOLOR> Draw(const SharingCase& c, IDirect3DTexture9* const* textures, bool apart) {
    EXPECT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0), D3D_OK);
    EXPECT_EQ(device_->BeginScene(), D3D_OK);
    BlendOver();
    device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    const D3DMATRIX identity{{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}}};
    for (int i = 0; i < c.draws; ++i) {
      if (apart) device_->SetTransform(D3DTS_WORLD, &identity);
      c.draw(device_, textures, i);
    }
    EXPECT_EQ(device_->EndScene(), D3D_OK);
    return Frame();
  }
};

TEST_P(StateSharingTest, DrawsTheFrameOfDrawingEachCallUnderItsOwnState) {
  device_->EndScene();  // the fixture's scene
  IDirect3DTexture9* textures[5];
  for (int k = 0; k < 5; ++k) textures[k] = Texel(0xFF000000u | (0x3355AAu * static_cast<D3DCOLOR>(k + 1) & 0xFFFFFF));
  const std::vector<D3DCOLOR> apart = Draw(GetParam(), textures, true);
  const std::vector<D3DCOLOR> shared = Draw(GetParam(), textures, false);
  EXPECT_EQ(apart, shared);
  EXPECT_NE(apart, std::vector<D3DCOLOR>(kWidth * kHeight, 0xFF000000u));
  device_->SetTexture(0, nullptr);
  for (IDirect3DTexture9* t : textures) t->Release();
}

// One thread sets up and draws the recorded draws one after another; more threads set them
// all up first and then draw band by band: the frames are the same.
TEST_P(StateSharingTest, OneThreadDrawsTheFrameOfAllThreads) {
  device_->EndScene();  // the fixture's scene
  IDirect3DTexture9* textures[5];
  for (int k = 0; k < 5; ++k) textures[k] = Texel(0xFF000000u | (0x3355AAu * static_cast<D3DCOLOR>(k + 1) & 0xFFFFFF));
  platform::d3d9::raster::SetThreadCount(1);
  const std::vector<D3DCOLOR> one = Draw(GetParam(), textures, false);
  platform::d3d9::raster::SetThreadCount(0);
  const std::vector<D3DCOLOR> all = Draw(GetParam(), textures, false);
  EXPECT_EQ(one, all);
  device_->SetTexture(0, nullptr);
  for (IDirect3DTexture9* t : textures) t->Release();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StateSharingTest,
    ::testing::Values(
        SharingCase{"TwoTexturesInTurn", 24,
                    [](IDirect3DDevice9Ex* d, IDirect3DTexture9* const* t, int i) {
                      d->SetTexture(0, t[i % 2]);
                      BlendedQuad(d, i);
                    }},
        SharingCase{"SettingsChangedAndSetBackBetween", 24,
                    [](IDirect3DDevice9Ex* d, IDirect3DTexture9* const* t, int i) {
                      d->SetTexture(0, t[i % 2]);
                      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
                      d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_ADD);
                      BlendedQuad(d, i);
                      d->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
                      d->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
                    }},
        // Every third draw changes the blending for good: later draws of the same texture
        // must not take an earlier draw's state.
        SharingCase{"SettingsChangedForGood", 30,
                    [](IDirect3DDevice9Ex* d, IDirect3DTexture9* const* t, int i) {
                      if (i % 3 == 2) d->SetRenderState(D3DRS_DESTBLEND, i % 2 ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
                      d->SetTexture(0, t[i % 2]);
                      BlendedQuad(d, i);
                    }},
        SharingCase{"MoreStatesThanRemembered", 30,
                    [](IDirect3DDevice9Ex* d, IDirect3DTexture9* const* t, int i) {
                      d->SetTexture(0, t[i % 5]);
                      BlendedQuad(d, i);
                    }},
        // Locking a texture runs the recorded draws: later draws find none to share.
        SharingCase{"DrawsRunBetween", 24,
                    [](IDirect3DDevice9Ex* d, IDirect3DTexture9* const* t, int i) {
                      d->SetTexture(0, t[i % 2]);
                      if (i % 5 == 4) {
                        D3DLOCKED_RECT locked{};
                        t[4]->LockRect(0, &locked, nullptr, 0);
                        t[4]->UnlockRect(0);
                      }
                      BlendedQuad(d, i);
                    }},
        SharingCase{"VerticesOfAnotherStride", 24,
                    [](IDirect3DDevice9Ex* d, IDirect3DTexture9* const* t, int i) {
                      d->SetTexture(0, t[i % 2]);
                      BlendedQuad(d, i, i % 4 < 2 ? sizeof(PendingTlVertex) : 40);
                    }},
        SharingCase{"PointsBetweenTriangles", 24,
                    [](IDirect3DDevice9Ex* d, IDirect3DTexture9* const* t, int i) {
                      d->SetTexture(0, t[i % 2]);
                      BlendedQuad(d, i, sizeof(PendingTlVertex), i % 3 ? D3DPT_TRIANGLESTRIP : D3DPT_POINTLIST);
                    }}),
    [](const ::testing::TestParamInfo<SharingCase>& info) { return std::string(info.param.name); });

// Texture targets drawn, sampled and drawn again (a 16-bit one among them, its depth buffer
// unbound while they are drawn) run as stages of one batch at present, the back buffer's first
// clear and draw beside them: the frame shows what carrying the draws out at every change of
// target gives, on one thread and on all.
TEST_F(PendingDrawsTest, TargetsDrawnThenSampledInStagesDrawWhatCarryingOutAtEachChangeDraws) {
  BlendOver();
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  IDirect3DTexture9* lockable = Texel(0xFFFFFFFF);
  const auto frame = [&](bool carry_out_at_each_change) {
    IDirect3DTexture9 *packed = nullptr, *wide = nullptr;
    EXPECT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &packed,
                                     nullptr),
              D3D_OK);
    EXPECT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &wide,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9 *packedSurface = nullptr, *wideSurface = nullptr, *back = nullptr, *depth = nullptr;
    packed->GetSurfaceLevel(0, &packedSurface);
    wide->GetSurfaceLevel(0, &wideSurface);
    device_->GetRenderTarget(0, &back);
    device_->GetDepthStencilSurface(&depth);
    device_->ColorFill(packedSurface, nullptr, 0xFF204080);
    device_->ColorFill(wideSurface, nullptr, 0x80000000);
    // A lock carries every recorded draw out.
    const auto change = [&] {
      if (carry_out_at_each_change) Fill(lockable, 0xFFFFFFFF);
    };
    device_->SetDepthStencilSurface(nullptr);
    device_->SetRenderTarget(0, packedSurface);
    change();
    device_->SetTexture(0, lockable);
    for (int i = 0; i < 6; ++i) DrawQuad(3.0f * i, 2.0f * i, 20.0f + 7 * i, 12.0f + 3 * i, 0x70FF8040u + 0x1830u * i);
    device_->SetRenderTarget(0, wideSurface);
    change();
    device_->SetTexture(0, packed);
    DrawQuad(4, 4, 60, 28, 0xC0FFFFFF);
    device_->SetRenderTarget(0, packedSurface);  // drawn again after it was sampled
    change();
    device_->SetTexture(0, lockable);
    DrawQuad(10, 0, 40, 30, 0x9040C0FF);
    device_->SetRenderTarget(0, back);
    device_->SetDepthStencilSurface(depth);
    change();
    // A clear and a draw that touch nothing drawn or read before (they may run beside it).
    device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
    device_->SetTexture(0, lockable);
    DrawQuad(30, 2, 62, 30, 0xA0FF40FF);
    device_->SetTexture(0, wide);
    DrawQuad(0, 0, 64, 32, 0xFFFFFFFF);
    device_->SetTexture(0, packed);
    DrawQuad(8, 8, 56, 24, 0x80FFFFFF);
    device_->SetTexture(0, nullptr);
    const std::vector<D3DCOLOR> out = PresentScene();
    depth->Release();
    back->Release();
    packedSurface->Release();
    wideSurface->Release();
    packed->Release();
    wide->Release();
    device_->BeginScene();
    return out;
  };
  for (const int threads : {1, 0}) {
    platform::d3d9::raster::SetThreadCount(threads);
    const std::vector<D3DCOLOR> expected = frame(true);
    ASSERT_EQ(expected.size(), static_cast<std::size_t>(kWidth) * kHeight);
    EXPECT_NE(expected[20 * kWidth + 30], expected[0]) << "the frame shows the targets";
    EXPECT_EQ(frame(false), expected) << (threads == 1 ? "on one thread" : "on all threads");
  }
  platform::d3d9::raster::SetThreadCount(0);
  lockable->Release();
}

// Two 16-bit targets drawn one after the other (the second stage touches nothing of the first,
// so its bands run beside the first's), then both sampled: every frame on all threads shows
// what carrying the draws out at each change of target gives, the band that ends first leaving
// the other target's rows to the band drawing them.
TEST_F(PendingDrawsTest, TwoPackedTargetsDrawnInTurnKeepEveryPixelOnAllThreads) {
  BlendOver();
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  IDirect3DTexture9* lockable = Texel(0xFFFFFFFF);
  const auto frame = [&](bool carry_out_at_each_change) {
    IDirect3DTexture9* packed[2] = {};
    IDirect3DSurface9* surfaces[2] = {};
    for (int k = 0; k < 2; ++k) {
      EXPECT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT,
                                       &packed[k], nullptr),
                D3D_OK);
      packed[k]->GetSurfaceLevel(0, &surfaces[k]);
      device_->ColorFill(surfaces[k], nullptr, 0xFF102030);
    }
    IDirect3DSurface9 *back = nullptr, *depth = nullptr;
    device_->GetRenderTarget(0, &back);
    device_->GetDepthStencilSurface(&depth);
    device_->SetDepthStencilSurface(nullptr);
    device_->SetTexture(0, nullptr);
    for (int k = 0; k < 2; ++k) {
      device_->SetRenderTarget(0, surfaces[k]);
      if (carry_out_at_each_change) Fill(lockable, 0xFFFFFFFF);
      // Overlapping quads over both bands of rows: none joins the one before.
      for (int i = 0; i < 40; ++i)
        DrawQuad(static_cast<float>(i % 9) * 5.0f, static_cast<float>(i % 5), 20.0f + static_cast<float>(i % 9) * 5.0f,
                 static_cast<float>(kHeight) - static_cast<float>(i % 3), 0x30000000u + 0x0A1B2Cu * (i + 7 * k));
    }
    device_->SetRenderTarget(0, back);
    device_->SetDepthStencilSurface(depth);
    if (carry_out_at_each_change) Fill(lockable, 0xFFFFFFFF);
    device_->SetTexture(0, packed[0]);
    DrawQuad(0, 0, 32, kHeight, 0xFFFFFFFF);
    device_->SetTexture(0, packed[1]);
    DrawQuad(32, 0, 64, kHeight, 0xFFFFFFFF);
    device_->SetTexture(0, nullptr);
    const std::vector<D3DCOLOR> out = PresentScene();
    depth->Release();
    back->Release();
    for (int k = 0; k < 2; ++k) {
      surfaces[k]->Release();
      packed[k]->Release();
    }
    device_->BeginScene();
    return out;
  };
  platform::d3d9::raster::SetThreadCount(0);
  const std::vector<D3DCOLOR> expected = frame(true);
  ASSERT_EQ(expected.size(), static_cast<std::size_t>(kWidth) * kHeight);
  for (int round = 0; round < 200; ++round) {
    ASSERT_EQ(frame(false), expected) << "round " << round;
  }
  lockable->Release();
}

// A fill of the render target inside a scene, between draws, is recorded among them: the
// target shows what filling at once between the draws gives (16-bit and 32-bit targets).
TEST_F(PendingDrawsTest, AFillOfTheRenderTargetBetweenDrawsLeavesWhatAFillAtOnceLeaves) {
  BlendOver();
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  IDirect3DSurface9* back = nullptr;
  device_->GetRenderTarget(0, &back);
  IDirect3DTexture9* lockable = Texel(0xFFFFFFFF);
  for (const D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_A8R8G8B8}) {
    const auto picture = [&](bool carry_out_first) {
      IDirect3DTexture9* target = nullptr;
      EXPECT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &target, nullptr),
                D3D_OK);
      IDirect3DSurface9* surface = nullptr;
      target->GetSurfaceLevel(0, &surface);
      device_->SetRenderTarget(0, surface);
      DrawQuad(2, 2, 40, 20, 0x90FF8040);
      // A lock carries out every recorded draw.
      if (carry_out_first) Fill(lockable, 0xFFFFFFFF);
      const RECT part{10, 4, 50, 24};
      EXPECT_EQ(device_->ColorFill(surface, &part, 0xFF3060C0), D3D_OK);
      device_->SetRenderTarget(0, surface);
      DrawQuad(20, 10, 60, 30, 0x6020C0FF);
      device_->SetRenderTarget(0, back);
      const std::vector<D3DCOLOR> out = TargetColors(surface);
      surface->Release();
      target->Release();
      return out;
    };
    for (const int threads : {1, 0}) {
      platform::d3d9::raster::SetThreadCount(threads);
      const std::vector<D3DCOLOR> expected = picture(true);
      EXPECT_EQ(expected[6 * kWidth + 12], expected[5 * kWidth + 45]) << "filled over the first draw";
      EXPECT_NE(expected[6 * kWidth + 12], expected[28 * kWidth + 5]) << "filled";
      EXPECT_EQ(picture(false), expected) << format << (threads == 1 ? " on one thread" : " on all threads");
    }
  }
  platform::d3d9::raster::SetThreadCount(0);
  lockable->Release();
  back->Release();
}

// Fills inside a scene of a texture that is not the render target (a page's text target cleared
// while the frame is drawn), among draws that sample it before and after and a draw into it:
// the frame and the texture show what carrying out every step at once gives, for 16-bit and
// 32-bit textures and one whose fills are carried out at once (X1R5G5B5), on one thread and on all.
TEST_F(PendingDrawsTest, AFillOfATextureSampledAroundItLeavesWhatAFillAtOnceLeaves) {
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  IDirect3DSurface9* back = nullptr;
  device_->GetRenderTarget(0, &back);
  IDirect3DTexture9* lockable = Texel(0xFFFFFFFF);
  for (const D3DFORMAT format : {D3DFMT_R5G6B5, D3DFMT_A8R8G8B8, D3DFMT_X1R5G5B5}) {
    const auto frame = [&](bool carry_out_at_each_step) {
      const auto step = [&] {
        if (carry_out_at_each_step) Fill(lockable, 0xFFFFFFFF);  // a lock carries out every recorded draw
      };
      IDirect3DTexture9* texture = nullptr;
      EXPECT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &texture,
                                       nullptr),
                D3D_OK);
      IDirect3DSurface9* surface = nullptr;
      texture->GetSurfaceLevel(0, &surface);
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      EXPECT_EQ(device_->ColorFill(surface, nullptr, 0xFF204080), D3D_OK);
      step();
      device_->SetTexture(0, texture);
      DrawQuad(0, 0, 32, 16, 0xFFFFFFFF);  // the first fill
      step();
      const RECT part{8, 4, 40, 20};
      EXPECT_EQ(device_->ColorFill(surface, &part, 0xFFC06020), D3D_OK);
      step();
      DrawQuad(32, 0, 64, 16, 0xFFFFFFFF);  // both fills
      device_->SetTexture(0, nullptr);
      device_->SetRenderTarget(0, surface);
      BlendOver();
      DrawQuad(20, 10, 50, 28, 0x8040C0FF);
      device_->SetRenderTarget(0, back);
      step();
      device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
      device_->SetTexture(0, texture);
      DrawQuad(0, 16, 64, 32, 0xFFFFFFFF);  // the fills and the draw
      device_->SetTexture(0, nullptr);
      std::vector<D3DCOLOR> out = PresentScene();
      const std::vector<D3DCOLOR> texels = TargetColors(surface);
      out.insert(out.end(), texels.begin(), texels.end());
      surface->Release();
      texture->Release();
      device_->BeginScene();
      return out;
    };
    for (const int threads : {1, 0}) {
      platform::d3d9::raster::SetThreadCount(threads);
      const std::vector<D3DCOLOR> expected = frame(true);
      ASSERT_EQ(expected.size(), 2u * kWidth * kHeight);
      EXPECT_NE(expected[6 * kWidth + 12], expected[6 * kWidth + 44]) << "the second quad shows the second fill";
      EXPECT_NE(expected[26 * kWidth + 2], expected[26 * kWidth + 30]) << "the last quad shows the draw";
      EXPECT_EQ(frame(false), expected) << format << (threads == 1 ? " on one thread" : " on all threads");
    }
  }
  platform::d3d9::raster::SetThreadCount(0);
  lockable->Release();
  back->Release();
}

// A 16-bit render target: the calls are recorded (a texture locked between them sees them
// drawn) and each blends with the target's own 16-bit pixels, as converting the target to 32
// bits and back around every call gives.
TEST_F(PendingDrawsTest, DrawsIntoA16BitTargetBlendWithItsOwnBits) {
  const D3DCOLOR colors[3] = {0x80FF8040, 0x60207FC0, 0xB0C0C0C0};
  const auto draw = [&](int i) { return DrawQuad(2.0f + i * 5, 1.0f + i * 3, 30.0f + i * 7, 20.0f + i * 4, colors[i]); };
  BlendOver();
  device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  IDirect3DTexture9 *packed = nullptr, *wide = nullptr;
  ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &packed,
                                   nullptr),
            D3D_OK);
  ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT, &wide,
                                   nullptr),
            D3D_OK);
  IDirect3DSurface9 *packedSurface = nullptr, *wideSurface = nullptr;
  packed->GetSurfaceLevel(0, &packedSurface);
  wide->GetSurfaceLevel(0, &wideSurface);
  // The 32-bit target rounded through R5G6B5 after each call by hand.
  device_->SetRenderTarget(0, wideSurface);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF306090, 1.0f, 0);
  IDirect3DSurface9* rounding = nullptr;
  ASSERT_EQ(device_->CreateOffscreenPlainSurface(kWidth, kHeight, D3DFMT_X8R8G8B8, D3DPOOL_SYSTEMMEM, &rounding, nullptr),
            D3D_OK);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(draw(i), D3D_OK);
    ASSERT_EQ(device_->GetRenderTargetData(wideSurface, rounding), D3D_OK);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(rounding->LockRect(&locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < kHeight; ++y)
      for (UINT x = 0; x < kWidth; ++x) {
        BYTE* texel = static_cast<BYTE*>(locked.pBits) + y * locked.Pitch + x * 4;
        std::uint16_t rounded = 0;
        platform::d3d9::WriteArgb(D3DFMT_R5G6B5, reinterpret_cast<BYTE*>(&rounded),
                                  platform::d3d9::ReadArgb(D3DFMT_X8R8G8B8, texel));
        platform::d3d9::WriteArgb(D3DFMT_X8R8G8B8, texel,
                                  platform::d3d9::ReadArgb(D3DFMT_R5G6B5, reinterpret_cast<const BYTE*>(&rounded)));
      }
    rounding->UnlockRect();
    ASSERT_EQ(device_->UpdateSurface(rounding, nullptr, wideSurface, nullptr), D3D_OK);
  }
  rounding->Release();
  const std::vector<BYTE> wideBytes = TargetBytes(wideSurface);
  device_->SetRenderTarget(0, packedSurface);
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF306090, 1.0f, 0);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(draw(i), D3D_OK);
  const std::vector<BYTE> packedBytes = TargetBytes(packedSurface);
  for (UINT i = 0; i < kWidth * kHeight; ++i) {
    std::uint16_t expected = 0;
    platform::d3d9::WriteArgb(D3DFMT_R5G6B5, reinterpret_cast<BYTE*>(&expected),
                              platform::d3d9::ReadArgb(D3DFMT_X8R8G8B8, &wideBytes[i * 4]));
    std::uint16_t got;
    std::memcpy(&got, &packedBytes[i * 2], 2);
    ASSERT_EQ(got, expected) << "pixel " << i % kWidth << "," << i / kWidth;
  }
  IDirect3DSurface9* back = nullptr;
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  device_->SetRenderTarget(0, back);
  back->Release();
  packedSurface->Release();
  wideSurface->Release();
  packed->Release();
  wide->Release();
}

}  // namespace

namespace {

class RecordedPointCopy : public PendingDrawsTest, public ::testing::WithParamInterface<int> {
 protected:
  void TearDown() override {
    platform::d3d9::raster::SetThreadCount(0);
    PendingDrawsTest::TearDown();
  }

  // A 16-bit render target's texels.
  std::vector<std::uint16_t> Texels16(IDirect3DSurface9* target) {
    const std::vector<std::uint8_t> bytes = TargetBytes(target);
    std::vector<std::uint16_t> texels(bytes.size() / 2);
    std::memcpy(texels.data(), bytes.data(), texels.size() * 2);
    return texels;
  }
};

// The frame shrunk into a 16-bit texture by a point StretchRect between draws (the save
// picture): the texture holds the draws made before it and none made after; a draw made before
// it that samples the texture reads its old picture, one made after it reads the new.
TEST_P(RecordedPointCopy, ShrinksTheFrameAsDrawnSoFar) {
  platform::d3d9::raster::SetThreadCount(GetParam());
  IDirect3DTexture9* shrunk = nullptr;
  ASSERT_EQ(device_->CreateTexture(kWidth / 2, kHeight / 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X1R5G5B5, D3DPOOL_DEFAULT,
                                   &shrunk, nullptr),
            D3D_OK);
  IDirect3DSurface9 *surface = nullptr, *back = nullptr;
  shrunk->GetSurfaceLevel(0, &surface);
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  ASSERT_EQ(device_->ColorFill(surface, nullptr, 0xFF0000FF), D3D_OK);  // the old picture: blue
  DrawQuad(0, 0, 32, 32, 0xFFFF0000);
  device_->SetTexture(0, shrunk);
  DrawQuad(32, 0, 48, 16, 0xFFFFFFFF);  // the old picture, sampled before the copy
  device_->SetTexture(0, nullptr);
  ASSERT_EQ(device_->StretchRect(back, nullptr, surface, nullptr, D3DTEXF_NONE), D3D_OK);
  DrawQuad(0, 0, 8, 8, 0xFF00FF00);  // after the copy: not in the texture
  device_->SetTexture(0, shrunk);
  DrawQuad(48, 16, 64, 32, 0xFFFFFFFF);  // the new picture
  device_->SetTexture(0, nullptr);
  device_->EndScene();
  const std::vector<std::uint16_t> texels = Texels16(surface);
  constexpr std::uint16_t kRed = 0x7C00, kBlue = 0x001F, kBlack = 0;
  EXPECT_EQ(texels[1 * (kWidth / 2) + 1], kRed);
  EXPECT_EQ(texels[2 * (kWidth / 2) + 20], kBlue);
  EXPECT_EQ(texels[12 * (kWidth / 2) + 20], kBlack);
  EXPECT_EQ(Pixel(3, 3), 0xFF00FF00u);
  EXPECT_EQ(Pixel(50, 18), 0xFFFF0000u);
  EXPECT_EQ(Pixel(40, 4), 0xFF0000FFu);
  surface->Release();
  back->Release();
  shrunk->Release();
}

// Recorded among many draws over every band, the copy holds the frame as those draws left it,
// not the full-screen draw made after it.
TEST_P(RecordedPointCopy, TakesEveryBandAsTheDrawsBeforeItLeftIt) {
  platform::d3d9::raster::SetThreadCount(GetParam());
  IDirect3DTexture9* shrunk = nullptr;
  ASSERT_EQ(device_->CreateTexture(kWidth / 2, kHeight / 2, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X1R5G5B5, D3DPOOL_DEFAULT,
                                   &shrunk, nullptr),
            D3D_OK);
  IDirect3DSurface9 *surface = nullptr, *back = nullptr;
  shrunk->GetSurfaceLevel(0, &surface);
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  const auto quads = [&] {
    for (int i = 0; i < 200; ++i) {
      const float x = static_cast<float>((i * 37) % 56), y = static_cast<float>((i * 53) % 24);
      DrawQuad(x, y, x + 9, y + 7, 0xFF000000u | (static_cast<D3DCOLOR>(i) * 0x0103070Bu & 0xFFFFFF));
    }
  };
  quads();
  device_->EndScene();
  std::vector<std::uint16_t> expected;
  for (UINT y = 0; y < kHeight / 2; ++y)
    for (UINT x = 0; x < kWidth / 2; ++x) {
      std::uint16_t texel = 0;
      platform::d3d9::WriteArgb(D3DFMT_X1R5G5B5, reinterpret_cast<BYTE*>(&texel), Pixel(x * 2 + 1, y * 2 + 1));
      expected.push_back(texel);
    }
  device_->BeginScene();
  device_->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
  quads();
  ASSERT_EQ(device_->StretchRect(back, nullptr, surface, nullptr, D3DTEXF_POINT), D3D_OK);
  DrawQuad(0, 0, kWidth, kHeight, 0xFFFFFFFF);
  PresentScene();
  EXPECT_EQ(Texels16(surface), expected);
  EXPECT_EQ(Pixel(5, 5), 0xFFFFFFFFu);
  surface->Release();
  back->Release();
  shrunk->Release();
}

// A picture copied onto the whole frame between draws (a frozen backdrop under a menu) covers
// what was drawn before it and lies under what is drawn after it, in every band.
TEST_P(RecordedPointCopy, APictureCopiedOntoTheFrameLiesBetweenTheDrawsAroundIt) {
  platform::d3d9::raster::SetThreadCount(GetParam());
  IDirect3DTexture9* picture = nullptr;
  ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_X8R8G8B8, D3DPOOL_DEFAULT,
                                   &picture, nullptr),
            D3D_OK);
  IDirect3DSurface9 *surface = nullptr, *back = nullptr;
  picture->GetSurfaceLevel(0, &surface);
  device_->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &back);
  const RECT left{0, 0, kWidth / 2, kHeight};
  ASSERT_EQ(device_->ColorFill(surface, nullptr, 0xFF0000FF), D3D_OK);
  ASSERT_EQ(device_->ColorFill(surface, &left, 0xFF00FFFF), D3D_OK);
  for (int i = 0; i < 100; ++i) {
    const float x = static_cast<float>(i % 50), y = static_cast<float>(i % 20);
    DrawQuad(x, y, x + 12, y + 10, 0xFFFF0000);
  }
  ASSERT_EQ(device_->StretchRect(surface, nullptr, back, nullptr, D3DTEXF_POINT), D3D_OK);
  DrawQuad(0, 0, 8, 8, 0xFF00FF00);
  PresentScene();
  EXPECT_EQ(Pixel(3, 3), 0xFF00FF00u);
  EXPECT_EQ(Pixel(10, 9), 0xFF00FFFFu);
  EXPECT_EQ(Pixel(kWidth - 2, kHeight - 2), 0xFF0000FFu);
  surface->Release();
  back->Release();
  picture->Release();
}

INSTANTIATE_TEST_SUITE_P(Threads, RecordedPointCopy, testing::Values(1, 0),
                         [](const testing::TestParamInfo<int>& info) { return info.param == 1 ? "one" : "all"; });

// Clears recorded one after another (a frame clearing its target and depth buffer several
// times): what a later clear covers shows the later one, the rest the earlier one.
TEST_F(PendingDrawsTest, ClearsOverEachOtherLeaveWhatTheLastOneWrote) {
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFFFF0000, 0.0f, 0), D3D_OK);
  const D3DRECT left{0, 0, 32, 32};
  ASSERT_EQ(device_->Clear(1, &left, D3DCLEAR_TARGET, 0xFF00FF00, 1.0f, 0), D3D_OK);
  ASSERT_EQ(device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 1.0f, 0), D3D_OK);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, TRUE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  const auto quad = [&](float z, D3DCOLOR color) {
    PendingTlVertex v[4];
    Quad(v, 40, 0, 48, 8, color);
    for (PendingTlVertex& corner : v) corner.z = z;
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(PendingTlVertex));
  };
  ASSERT_EQ(quad(0.5f, 0xFF0000FF), D3D_OK);   // in front of the depth of the last clear
  ASSERT_EQ(quad(0.75f, 0xFFFFFFFF), D3D_OK);  // behind what the first quad wrote
  device_->EndScene();
  EXPECT_EQ(Pixel(5, 5), 0xFF00FF00u);
  EXPECT_EQ(Pixel(60, 5), 0xFFFF0000u);
  EXPECT_EQ(Pixel(44, 5), 0xFF0000FFu);
}

// Fills of a 16-bit texture one after another (a page's text target cleared for a new speaker
// and again for the new page), the one before covered by the one after or not: each pixel
// holds what the last fill over it wrote, on one thread and on all.
TEST_F(PendingDrawsTest, FillsOfA16BitTextureOverEachOtherLeaveWhatTheLastOneWrote) {
  for (const int threads : {1, 0}) {
    platform::d3d9::raster::SetThreadCount(threads);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_R5G6B5, D3DPOOL_DEFAULT, &texture,
                                     nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    const RECT left{0, 0, 32, 32}, corner{40, 0, 64, 16};
    EXPECT_EQ(device_->ColorFill(surface, &left, 0xFFFF0000), D3D_OK);
    EXPECT_EQ(device_->ColorFill(surface, nullptr, 0xFF00FF00), D3D_OK);  // covers the one before
    EXPECT_EQ(device_->ColorFill(surface, &corner, 0xFF0000FF), D3D_OK);  // covers a part
    const std::vector<std::uint8_t> bytes = TargetBytes(surface);
    const auto texel = [&](UINT x, UINT y) {
      std::uint16_t t = 0;
      std::memcpy(&t, &bytes[(y * kWidth + x) * 2], 2);
      return t;
    };
    EXPECT_EQ(texel(5, 5), 0x07E0u);
    EXPECT_EQ(texel(50, 5), 0x001Fu);
    EXPECT_EQ(texel(50, 20), 0x07E0u);
    surface->Release();
    texture->Release();
  }
  platform::d3d9::raster::SetThreadCount(0);
}

// A picture drawn as thousands of fills one after another (a radar of a floor's cells), then a
// fill over a corner and single texels again: each texel holds what the last fill over it wrote,
// far back in the run of fills as near its end, on one thread and on all.
TEST_F(PendingDrawsTest, ThousandsOfFillsLeaveWhatTheLastFillOverEachTexelWrote) {
  for (const int threads : {1, 0}) {
    platform::d3d9::raster::SetThreadCount(threads);
    IDirect3DTexture9* texture = nullptr;
    ASSERT_EQ(device_->CreateTexture(kWidth, kHeight, 1, D3DUSAGE_RENDERTARGET, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT,
                                     &texture, nullptr),
              D3D_OK);
    IDirect3DSurface9* surface = nullptr;
    texture->GetSurfaceLevel(0, &surface);
    const auto colour = [](UINT x, UINT y) { return 0xFF000000u | (x << 8) | y; };
    EXPECT_EQ(device_->ColorFill(surface, nullptr, 0xFFFF0000), D3D_OK);
    for (UINT y = 0; y < 24; ++y)
      for (UINT x = 0; x < kWidth; ++x) {
        const RECT texel{static_cast<LONG>(x), static_cast<LONG>(y), static_cast<LONG>(x + 1), static_cast<LONG>(y + 1)};
        ASSERT_EQ(device_->ColorFill(surface, &texel, colour(x, y)), D3D_OK);
      }
    const RECT corner{0, 0, 8, 8};
    EXPECT_EQ(device_->ColorFill(surface, &corner, 0xFF00FF00), D3D_OK);  // covers the first fills
    const RECT again{3, 3, 4, 4};
    EXPECT_EQ(device_->ColorFill(surface, &again, 0xFF0000FF), D3D_OK);
    const std::vector<std::uint8_t> bytes = TargetBytes(surface);
    const auto texel = [&](UINT x, UINT y) {
      std::uint32_t t = 0;
      std::memcpy(&t, &bytes[(y * kWidth + x) * 4], 4);
      return t;
    };
    EXPECT_EQ(texel(0, 0), 0xFF00FF00u);
    EXPECT_EQ(texel(7, 7), 0xFF00FF00u);
    EXPECT_EQ(texel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(texel(8, 0), colour(8, 0));
    EXPECT_EQ(texel(kWidth - 1, 23), colour(kWidth - 1, 23));
    EXPECT_EQ(texel(5, 28), 0xFFFF0000u);
    surface->Release();
    texture->Release();
  }
  platform::d3d9::raster::SetThreadCount(0);
}

// 2D drawn at depth 0 with a LESSEQUAL test that writes nothing passes over any stored depth;
// a call further away under the same state is still tested, also when it joins such a draw.
TEST_F(PendingDrawsTest, ADepthTestAtDepthZeroPassesAndOthersAreStillTested) {
  device_->Clear(0, nullptr, D3DCLEAR_ZBUFFER, 0, 0.25f, 0);
  device_->SetRenderState(D3DRS_ZENABLE, D3DZB_TRUE);
  device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
  device_->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
  const auto quad = [&](float x0, float x1, float z, D3DCOLOR color) {
    PendingTlVertex v[4];
    Quad(v, x0, 0, x1, 8, color);
    for (PendingTlVertex& corner : v) corner.z = z;
    return device_->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, v, sizeof(PendingTlVertex));
  };
  ASSERT_EQ(quad(0, 8, 0.0f, 0xFFFF0000), D3D_OK);
  ASSERT_EQ(quad(8, 16, 0.5f, 0xFF00FF00), D3D_OK);
  ASSERT_EQ(quad(16, 24, 0.1f, 0xFF0000FF), D3D_OK);
  ASSERT_EQ(quad(24, 32, 0.0f, 0xFFFFFFFF), D3D_OK);
  device_->EndScene();
  EXPECT_EQ(Pixel(3, 3), 0xFFFF0000u);
  EXPECT_EQ(Pixel(11, 3), 0xFF000000u);
  EXPECT_EQ(Pixel(19, 3), 0xFF0000FFu);
  EXPECT_EQ(Pixel(27, 3), 0xFFFFFFFFu);
}

}  // namespace
