// The story frame the drawing benchmarks share, issued through the device as the game issues
// it at 1280 x 720: a background picture stretched over the screen with the 2D blit, three
// blended pictures as planes, a message window of the 2D quads (a tinted body and a nine-piece
// frame from a window skin), 300 glyphs of marked-up text through D3DFont::Draw, and PresentEx
// into memory. A hook runs first in each frame (drawing into other targets), another over the
// pictures.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "support/app_device.h"
#include "bench_font.h"
#include "scratch_folder.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/plane.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "platform/d3d9/raster/state.h"
#include "support/picture_files.h"

namespace story_bench {


using namespace tovrane;
using Clock = std::chrono::steady_clock;

constexpr UINT kWidth = 1280, kHeight = 720;

inline std::uint32_t Landscape(int x, int y) {
  return (static_cast<std::uint32_t>(x * 255 / 1024) << 16) | (static_cast<std::uint32_t>(y * 255 / 512) << 8) |
         static_cast<std::uint32_t>((x ^ y) & 0xFF);
}

// An RGBA picture whose alpha falls off towards its edges, as a character portrait's does.
inline std::vector<std::uint8_t> Portrait(int w, int h) {
  test_support::PngLayout layout;
  layout.width = w;
  layout.height = h;
  layout.color_type = 6;
  std::vector<std::uint16_t> samples;
  samples.reserve(static_cast<std::size_t>(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
      samples.insert(samples.end(), {static_cast<std::uint16_t>(x * 255 / w), static_cast<std::uint16_t>(y * 255 / h),
                                     static_cast<std::uint16_t>((x * 7 + y * 3) & 0xFF),
                                     static_cast<std::uint16_t>(std::min(255, edge * 4))});
    }
  return test_support::MakePng(layout, samples);
}

// A 48 x 48 window skin: a 16-pixel frame around a translucent body.
inline std::vector<std::uint8_t> WindowSkin() {
  test_support::PngLayout layout;
  layout.width = layout.height = 48;
  layout.color_type = 6;
  std::vector<std::uint16_t> samples;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      const bool frame = x < 16 || y < 16 || x >= 32 || y >= 32;
      samples.insert(samples.end(), {static_cast<std::uint16_t>(frame ? 200 : 20), static_cast<std::uint16_t>(frame ? 180 : 30),
                                     static_cast<std::uint16_t>(frame ? 120 : 70), static_cast<std::uint16_t>(frame ? 255 : 192)});
    }
  return test_support::MakePng(layout, samples);
}

// Latin and Japanese with two colour changes: 31 visible glyphs per line.
inline const std::u16string kLine =
    u"Party [ffd040]\u52C7\u8005[] reached \u5730\u4E0B\u8FF7\u5BAE B3 and found [80ff80]\u5B9D\u7BB1[] x2";
constexpr int kLines = 10;  // 310 glyphs

// The fastest of 31 full-screen clears of the back buffer: the unit the frames are reported in.
inline double FullScreenClearSeconds(IDirect3DDevice9Ex* device) {
  double best = 1e9;
  for (int i = 0; i < 31; ++i) {
    const auto start = Clock::now();
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF203040, 1.0f, 0);  // carried out at once
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

// Runs `frame` once per iteration of the benchmark; answers the mean seconds of one.
template <class Frame>
double SecondsPerFrame(benchmark::State& state, Frame&& frame) {
  const auto start = Clock::now();
  for (auto _ : state) frame();
  return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
}

// The device every case draws into as the game opens it: a 1280 x 720 back buffer with the
// D24S8 depth buffer beside it, presenting at once.
inline bool OpenDevice() {
  return test_support::OpenAppDevice(
             {.width = kWidth, .height = kHeight, .depth = D3DFMT_D24S8, .present_immediately = true}) != nullptr;
}

// Whether a story frame opens a device of its own or draws on the one open (beside the game's
// frame, in the same run).
enum class StoryDevice { kOwn, kOpen };

class Story {
 public:
  explicit Story(const StoryDevice device = StoryDevice::kOwn) : owns_device_(device == StoryDevice::kOwn) {
    folder_ = bench_scratch::ScratchFolder("zerin-story-bench");
    std::filesystem::create_directories(folder_);
    ok_ = owns_device_ ? OpenDevice() : GetD3DDevice() != nullptr;
    device_ = GetD3DDevice();
    ok_ = ok_ && Load("background.bmp", test_support::MakeBmp(1024, 512, Landscape), D3DFMT_X8R8G8B8, &background_) &&
          Load("portrait.png", Portrait(512, 1024), D3DFMT_A8R8G8B8, &portrait_) &&
          Load("window.png", WindowSkin(), D3DFMT_A8R8G8B8, &skin_);
    for (int i = 0; ok_ && i < 3; ++i) {
      ok_ = D3DPlane::CreateForTexture(portrait_, &planes_[i], nullptr) == S_OK;
      if (!ok_) break;
      D3DPlane& plane = *planes_[i];
      plane.position[0] = 40.0f + i * 400;
      plane.position[1] = 20;
      plane.scale[0] = 380.0f / 512;
      plane.scale[1] = 680.0f / 1024;
      plane.texture_filter = D3DTEXF_LINEAR;
      plane.flags |= PlanePositionsChanged | PlaneDrawnEachFrame;
    }
    D3DFont::SetDevice(device_);
    ok_ = ok_ && SUCCEEDED(bench_font::CreateTextFont(&font_));
  }

  ~Story() {
    if (owns_device_) {
      D3DFont::ReleaseAll();
      D3DFont::SetDevice(nullptr);
    } else if (font_) {
      font_->Release();
    }
    GdiplusShutdownShared();
    for (D3DPlane* plane : planes_)
      if (plane) plane->Release();
    for (D3DTexture* texture : {background_, portrait_, skin_})
      if (texture) texture->Release();
    if (owns_device_) D3DApplication::Destroy();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  bool ok() const { return ok_; }
  IDirect3DDevice9Ex* device() const { return device_; }
  D3DFont* font() const { return font_; }
  // Runs at the start of each frame, in the scene, before anything is drawn on the screen.
  std::function<void()> before_drawing;
  // Runs over the pictures, before the message window (a character in front of them).
  std::function<void()> over_pictures;

  void Frame() {
    device_->BeginScene();
    if (before_drawing) before_drawing();
    device_->SetRenderState(D3DRS_ZENABLE, D3DZB_FALSE);
    device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    const D3DFloatRect screen{0, 0, static_cast<float>(kWidth), static_cast<float>(kHeight)};
    D3D_SetTexture(background_, &screen, nullptr, 0xFFFFFFFF, 0.0f);
    device_->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    DrawPlanes();
    if (over_pictures) over_pictures();
    MessageWindow({40, 500, 1240, 700});
    for (int line = 0; line < kLines; ++line)
      font_->Draw(64, 516 + (line % 5) * 34, kLine.data(), kLine.data() + kLine.size());
    device_->EndScene();
    device_->PresentEx(nullptr, nullptr, nullptr, nullptr, 0);
  }

  // The time of one full-screen fill on this device, the fastest of a few.
  double FillSeconds() { return FullScreenClearSeconds(device_); }

 private:
  bool Load(const char* name, const std::vector<std::uint8_t>& bytes, D3DFORMAT format, D3DTexture** out) {
    const std::filesystem::path path = folder_ / name;
    test_support::WriteBytes(path, bytes);
    return D3D_LoadTexture(test_support::U16Path(path).c_str(), out, 0, 0, format, D3DPOOL_MANAGED) == S_OK;
  }

  // A tinted body and the nine pieces of the skin's frame, 16 pixels wide.
  void MessageWindow(const RECT& r) {
    D3D_ColorFillRect(&r, 0xA0102040);
    const LONG xs[4] = {r.left, r.left + 16, r.right - 16, r.right};
    const LONG ys[4] = {r.top, r.top + 16, r.bottom - 16, r.bottom};
    const LONG cut[4] = {0, 16, 32, 48};
    for (int row = 0; row < 3; ++row)
      for (int column = 0; column < 3; ++column) {
        if (row == 1 && column == 1) continue;  // the body is the fill
        const RECT destination{xs[column], ys[row], xs[column + 1], ys[row + 1]};
        const RECT source{cut[column], cut[row], cut[column + 1], cut[row + 1]};
        D3D_SetTextureRect(skin_, &destination, &source, 0xFFFFFFFF, 0.0f);
      }
  }

  bool owns_device_;
  std::filesystem::path folder_;
  bool ok_ = false;
  IDirect3DDevice9Ex* device_ = nullptr;
  D3DTexture* background_ = nullptr;
  D3DTexture* portrait_ = nullptr;
  D3DTexture* skin_ = nullptr;
  D3DPlane* planes_[3]{};
  D3DFont* font_ = nullptr;
};

}  // namespace story_bench
