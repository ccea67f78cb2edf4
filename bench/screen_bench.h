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

// Times one blended full-screen quad showing the picture.
inline void TimeFullScreenQuad(benchmark::State& state, IDirect3DDevice9Ex* device,
                               Picture picture = Picture::kOneToOne) {
  const menu2::texture_ptr frame = menu2::GetFramePicture(0);
  IDirect3DTexture9* const screen = picture == Picture::kOneToOne ? MakeScreenPicture(device) : nullptr;
  IDirect3DTexture9* const texture = picture == Picture::kOneToOne ? screen : (frame ? frame->Plain() : nullptr);
  if (!texture) {
    state.SkipWithError("no picture to draw");
    return;
  }
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
  };
  const float u = picture == Picture::kOneToOne ? 1.0f : 40.0f, v = picture == Picture::kOneToOne ? 1.0f : 22.5f;
  const vertex_t quad[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFFFFFF, 0, 0},
                            {1279.5f, -0.5f, 0, 1, 0xFFFFFFFF, u, 0},
                            {1279.5f, 719.5f, 0, 1, 0xFFFFFFFF, u, v},
                            {-0.5f, 719.5f, 0, 1, 0xFFFFFFFF, 0, v}};
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  device->SetRenderState(D3DRS_ZENABLE, FALSE);
  device->SetTexture(0, texture);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1);
  for (auto _ : state) {
    device->BeginScene();
    device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(vertex_t));
    device->EndScene();
  }
  device->SetTexture(0, nullptr);
  if (screen) screen->Release();
}

}  // namespace screen_bench
