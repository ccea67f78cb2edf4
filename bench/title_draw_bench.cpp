// A title screen of 12 items (a 1280 x 720 backdrop and 11 buttons of 200 x 64, five with drop
// shadows, one hovered with its glow) drawn by draw_title_items on the software device, beside
// the same 12 pictures drawn with one D3D_SetTexture each in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "app/shell_state.h"
#include "device/d3d/texture.h"
#include "frontend/title/title_draw.h"
#include "frontend/title/title_items.h"
#include "support/app_device.h"

namespace {

using tovrane::D3DTexture;

// Returns null when the texture cannot be created. If only the lock fails, the texture is still
// returned, with its pixels unwritten.
D3DTexture* MakePicture(const UINT width, const UINT height, const std::uint32_t seed) {
  D3DTexture* texture = nullptr;
  if (FAILED(tovrane::D3D_CreateTexture(&texture, width, height, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED))) return nullptr;
  D3DLOCKED_RECT locked{};
  if (SUCCEEDED(texture->Plain()->LockRect(0, &locked, nullptr, 0))) {
    for (UINT y = 0; y < height; ++y) {
      // Pitch counts bytes and may exceed width * 4, so the row offset is added to a byte pointer
      // before the cast to pixels.
      auto* row = reinterpret_cast<std::uint32_t*>(static_cast<BYTE*>(locked.pBits) + y * locked.Pitch);
      // Opaque pixels whose red and green shift with the seed: x = 100, y = 2, seed = 40 gives red
      // 340 & 0xFF = 84, green 50, blue 100 ^ 2 = 102, so 0xFF543266.
      for (UINT x = 0; x < width; ++x)
        row[x] = 0xFF000000u | ((x * 3 + seed) & 0xFF) << 16 | ((y * 5 + seed) & 0xFF) << 8 | ((x ^ y) & 0xFF);
    }
    texture->Plain()->UnlockRect(0);
  }
  return texture;
}

// Fills the shared title data that both benchmarks draw from. The device is opened first because
// the pictures are created on it.
struct TitleScreen {
  TitleScreen() {
    device = test_support::OpenAppDevice();
    tovrane::SetClientSize(1280, 720);
    tovrane::frontend::create_title_data();
    Add({0, 0, 1280, 720}, MakePicture(1280, 720, 0), nullptr, 0);
    for (int i = 0; i < 11; ++i) {
      // Four buttons to a row: i = 5 is column 1, row 1, so its corner is (360, 280).
      const LONG x = 80 + (i % 4) * 280, y = 120 + (i / 4) * 160;
      const std::uint32_t flags = (i % 2 == 0 ? 1u : 0u) | (i == 3 ? 2u : 0u);
      Add({x, y, x + 200, y + 64}, MakePicture(200, 64, static_cast<std::uint32_t>(i * 40)),
          i == 3 ? MakePicture(200, 64, 200) : nullptr, flags);
    }
    // An index into the items, where the backdrop is 0 and button i is i + 1; 4 is therefore
    // button 3, the one given a second picture.
    tovrane::frontend::title_data()->hover = 4;
    tovrane::frontend::title_data()->hover_time = 0.2;
  }
  // The items point to textures of the device, so they go before it does.
  ~TitleScreen() {
    tovrane::frontend::release_title_data();
    tovrane::D3DApplication::Destroy();
  }
  // Appends, so the order of calls fixes each item's index. The source rectangles have the
  // target's size, which draws the pictures unscaled.
  void Add(const RECT rect, D3DTexture* normal, D3DTexture* hover, const std::uint32_t flags) {
    auto item = std::make_unique<tovrane::frontend::CTitleItem>();
    item->rect = rect;
    item->textures = {normal, hover, nullptr};
    item->src[0] = item->src[1] = {0, 0, rect.right - rect.left, rect.bottom - rect.top};
    item->flags = flags;
    item->layer = 1;
    tovrane::frontend::title_data()->items.push_back(std::move(item));
  }
  IDirect3DDevice9Ex* device = nullptr;
};

void BM_DrawTitleItems(benchmark::State& state) {
  TitleScreen screen;
  if (!screen.device) {
    state.SkipWithError("no device");
    return;
  }
  for (auto _ : state) {
    screen.device->BeginScene();
    tovrane::frontend::draw_title_items();
    screen.device->EndScene();
  }
}
BENCHMARK(BM_DrawTitleItems)->Unit(benchmark::kMillisecond);

void BM_SamePicturesWithSetTexture(benchmark::State& state) {
  TitleScreen screen;
  if (!screen.device) {
    state.SkipWithError("no device");
    return;
  }
  tovrane::frontend::draw_title_items();  // the same device states
  for (auto _ : state) {
    screen.device->BeginScene();
    // Only the first picture of each item is drawn, so a frame is 12 calls, without shadows or
    // glow.
    for (const auto& item : tovrane::frontend::title_data()->items) {
      const RECT& r = item->rect;
      const tovrane::D3DFloatRect d{static_cast<float>(r.left), static_cast<float>(r.top), static_cast<float>(r.right),
                                    static_cast<float>(r.bottom)};
      tovrane::D3D_SetTexture(item->textures[0], &d, nullptr, 0xFFFFFFFFu, 0.0f);
    }
    screen.device->EndScene();
  }
}
BENCHMARK(BM_SamePicturesWithSetTexture)->Unit(benchmark::kMillisecond);

}  // namespace
