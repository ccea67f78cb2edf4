// The same scene drawn through either device: ZERIN_DEVICE chooses it at creation, as it does in
// the game. A small windowed back buffer (X8R8G8B8, D24S8 depth) with no window behind it.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "support/golden_picture.h"

namespace gl_scenes {

constexpr UINT kWidth = 64;
constexpr UINT kHeight = 48;

// The scenes' presentation parameters.
D3DPRESENT_PARAMETERS SceneParameters();

// One device of the asked kind ("gl" or "software"); released with the object.
class SceneDevice {
 public:
  explicit SceneDevice(const char* kind);
  ~SceneDevice();
  SceneDevice(const SceneDevice&) = delete;
  SceneDevice& operator=(const SceneDevice&) = delete;

  IDirect3DDevice9Ex* operator->() const { return device_; }
  IDirect3DDevice9Ex* get() const { return device_; }
  // Presents and returns the frame.
  test_support::Picture Present();

 private:
  IDirect3D9Ex* d3d_ = nullptr;
  IDirect3DDevice9Ex* device_ = nullptr;
};

// Pre-transformed vertices with a colour and one set of coordinates.
struct ScreenVertex {
  float x, y, z, rhw;
  D3DCOLOR color;
  float u, v;
};
constexpr DWORD kScreenFvf = D3DFVF_XYZRHW | D3DFVF_DIFFUSE | D3DFVF_TEX1;

// A rectangle of pixels [x0, x1) x [y0, y1) (corners on pixel edges), texture [0, 1] across it.
void DrawRect(IDirect3DDevice9* device, float x0, float y0, float x1, float y1, D3DCOLOR color, float z = 0.0f);
// A texture of one level whose texels are `texel(x, y)` (0xAARRGGBB) in `format`.
IDirect3DTexture9* MakeTexture(IDirect3DDevice9* device, UINT width, UINT height, D3DFORMAT format,
                               const std::function<D3DCOLOR(UINT, UINT)>& texel);
// A picture of colour and alpha gradients with a checker in blue.
D3DCOLOR Pattern(UINT x, UINT y);

}  // namespace gl_scenes
