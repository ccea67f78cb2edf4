// What the drawing benchmarks share: the software device at 1280 x 720 on a program folder
// beside the build (where the frame pictures are copied), and the plain full-screen textured
// quad (a picture drawn 1:1) every drawing figure is compared with.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>

#include "support/app_device.h"
#include "gui/menu2/resources/frame_pictures.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"

namespace screen_bench {

// Starts the file system on the build's program folder and the device; the device, or null.
inline IDirect3DDevice9Ex* StartDevice() {
  tovrane::files::test::SetProgramFolder(ZERIN_BENCH_PROGRAM);
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  return test_support::OpenAppDevice();
}

// What the full-screen quad shows: a 1280 x 720 picture drawn 1:1 (the plain reference every
// drawing figure is compared with), or the first frame picture (32 x 32) tiled 40 x 22.5 times
// under wrap addressing, as a frame piece fills a menu.
enum class Picture { kOneToOne, kTiled };

// A 1280 x 720 ARGB picture with varying colour and alpha (null on failure).
inline IDirect3DTexture9* MakeScreenPicture(IDirect3DDevice9Ex* device) {
  IDirect3DTexture9* texture = nullptr;
  if (FAILED(device->CreateTexture(1280, 720, 1, D3DUSAGE_DYNAMIC, D3DFMT_A8R8G8B8, D3DPOOL_DEFAULT, &texture, nullptr)))
    return nullptr;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(texture->LockRect(0, &locked, nullptr, 0))) {
    for (int y = 0; y < 720; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      for (int x = 0; x < 1280; ++x)
        row[x] = (static_cast<std::uint32_t>(64 + (x + y) % 192) << 24) | (static_cast<std::uint32_t>(x & 0xFF) << 16) |
                 (static_cast<std::uint32_t>(y & 0xFF) << 8) | static_cast<std::uint32_t>((x ^ y) & 0xFF);
    }
    texture->UnlockRect(0);
  }
  return texture;
}

// One blended full-screen quad showing the picture, drawn as a scene of its own.
class FullScreenQuad {
 public:
  explicit FullScreenQuad(IDirect3DDevice9Ex* device, const Picture picture = Picture::kOneToOne)
      : device_(device), frame_(menu2::GetFramePicture(0)) {
    screen_ = picture == Picture::kOneToOne ? MakeScreenPicture(device) : nullptr;
    texture_ = picture == Picture::kOneToOne ? screen_ : (frame_ ? frame_->Plain() : nullptr);
    const float u = picture == Picture::kOneToOne ? 1.0f : 40.0f, v = picture == Picture::kOneToOne ? 1.0f : 22.5f;
    quad_[0] = {-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0};
    quad_[1] = {1279.5f, -0.5f, 0, 1, 0xFFFFFFFF, u, 0};
    quad_[2] = {1279.5f, 719.5f, 0, 1, 0xFFFFFFFF, u, v};
    quad_[3] = {-0.5f, 719.5f, 0, 1, 0xFFFFFFFF, 0, v};
  }
  ~FullScreenQuad() {
    device_->SetTexture(0, nullptr);
    if (screen_) screen_->Release();
  }
  FullScreenQuad(const FullScreenQuad&) = delete;
  FullScreenQuad& operator=(const FullScreenQuad&) = delete;

  bool ok() const { return texture_ != nullptr; }

  // The scene of the quad, its states set first (carried out when the next scene begins).
  void Draw() {
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device_->SetRenderState(D3DRS_ZENABLE, FALSE);
    device_->SetTexture(0, texture_);
    device_->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
    device_->BeginScene();
    device_->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad_, sizeof(vertex_t));
    device_->EndScene();
  }

 private:
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
  };
  IDirect3DDevice9Ex* device_;
  menu2::texture_ptr frame_;
  IDirect3DTexture9* screen_ = nullptr;
  IDirect3DTexture9* texture_ = nullptr;
  vertex_t quad_[4];
};

// Times one blended full-screen quad showing the picture.
inline void TimeFullScreenQuad(benchmark::State& state, IDirect3DDevice9Ex* device,
                               Picture picture = Picture::kOneToOne) {
  FullScreenQuad quad(device, picture);
  if (!quad.ok()) {
    state.SkipWithError("no picture to draw");
    return;
  }
  for (auto _ : state) quad.Draw();
}

// Carries out every draw recorded so far: a scene that begins carries out the last one's.
inline void CarryOutDraws(IDirect3DDevice9Ex* device) {
  device->BeginScene();
  device->EndScene();
}

}  // namespace screen_bench
