// A small drawing surface for rasteriser tests: a colour target with an optional D24S8 depth
// buffer, helpers to build vertices, and comparison with reference pictures.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/raster/state.h"
#include "support/golden_picture.h"

namespace raster_test {

using namespace platform::d3d9::raster;

struct Canvas {
  int width, height;
  std::vector<std::uint32_t> color;
  std::vector<std::uint32_t> depth;
  PipelineState state;

  Canvas(int w, int h, std::uint32_t clear = 0xFF000000u, bool withDepth = false)
      : width(w), height(h), color(static_cast<std::size_t>(w) * h, clear) {
    SetDefaultState(state);
    state.target = {reinterpret_cast<std::uint8_t*>(color.data()), w, h, w * 4, true};
    state.viewport = {0, 0, static_cast<float>(w), static_cast<float>(h), 0, 1};
    state.lighting = false;
    state.cullMode = kCullNone;
    if (withDepth) {
      depth.assign(static_cast<std::size_t>(w) * h, 0xFFFFFF00u);
      state.depth = {reinterpret_cast<std::uint8_t*>(depth.data()), w, h, w * 4, 4, 24, 8};
      state.zEnable = true;
    }
  }
  std::uint32_t At(int x, int y) const { return color[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t StencilAt(int x, int y) const { return depth[static_cast<std::size_t>(y) * width + x] & 0xFF; }
};

// Pre-transformed vertex: x, y, z, rhw, diffuse, u, v (28 bytes).
struct TlVertex {
  float x, y, z, rhw;
  std::uint32_t color;
  float u, v;
};

inline VertexLayout TlLayout() {
  VertexLayout l;
  l.stride = sizeof(TlVertex);
  l.pretransformed = true;
  l.diffuse = 16;
  l.texCoord[0] = 20;
  return l;
}

// Draws four pre-transformed vertices as a fan of two triangles.
inline void DrawFan(Canvas& c, const TlVertex (&v)[4]) {
  DrawCall call;
  call.primitive = kTriangleFan;
  call.primitiveCount = 2;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v);
  call.vertexCount = 4;
  call.layout = TlLayout();
  Draw(c.state, call);
}

// Draws a screen rectangle [x0, x1) x [y0, y1) (edges as given, no offset) as a fan.
inline void DrawQuad(Canvas& c, float x0, float y0, float x1, float y1, std::uint32_t color, float u0 = 0,
                     float v0 = 0, float u1 = 1, float v1 = 1, float z = 0.5f) {
  const TlVertex v[4] = {{x0, y0, z, 1, color, u0, v0}, {x1, y0, z, 1, color, u1, v0}, {x1, y1, z, 1, color, u1, v1},
                         {x0, y1, z, 1, color, u0, v1}};
  DrawFan(c, v);
}

// The states of the multiply preset the game's blend records apply: ZERO / SRCCOLOR with its
// alpha separately by INVSRCALPHA / ONE, and a second stage that moves the colour toward the
// texture factor by the inverse of its alpha (BLENDCURRENTALPHA of CURRENT and TFACTOR, the
// alpha selected from CURRENT); the third stage off.
inline void UseMultiplyPreset(PipelineState& s, std::uint32_t factor) {
  s.blend = s.separateAlpha = true;
  s.blendOp = s.blendOpAlpha = kOpAdd;
  s.srcBlend = kZero;
  s.destBlend = kSrcColor;
  s.srcBlendAlpha = kInvSrcAlpha;
  s.destBlendAlpha = kOne;
  s.textureFactor = factor;
  StageState& second = s.stages[1];
  second.colorOp = kBlendCurrentAlpha;
  second.colorArg1 = kArgCurrent;
  second.colorArg2 = kArgFactor;
  second.alphaOp = kSelectArg1;
  second.alphaArg1 = kArgCurrent;
  second.resultArg = kArgCurrent;
  s.stages[2].colorOp = s.stages[2].alphaOp = kDisable;
}

// A texture view over texels the caller keeps alive.
inline TextureView MakeTexture(const std::vector<std::uint32_t>& texels, int w, int h) {
  TextureView t;
  t.levelCount = 1;
  t.levels[0] = {reinterpret_cast<const std::uint8_t*>(texels.data()), w, h, w * 4};
  return t;
}

// Writes the canvas to the test output folder and compares it with tests/data/golden/<name>.png,
// each channel within tolerance. Returns an empty string on success, else what differed.
std::string CheckGolden(const Canvas& c, const std::string& name, int tolerance = 2);

}  // namespace raster_test
