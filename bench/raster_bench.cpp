// Frame times of the software rasteriser on two reference frames at 1280 x 720: a story frame
// (full-screen background, three large blended pictures, a message window, 300 glyph quads)
// and a field frame (20,000 lit, textured, fogged triangles with depth, 300 blended
// particles; drawn call by call, and recorded with its clear and run together as the device
// draws a frame), against a full-screen Clear of the device and a memset of as many bytes; and a
// full-screen 1:1 picture drawn "over" beside the same drawn with the multiply preset, and a
// picture stretched over the screen from 32-bit and from 16-bit texels. The argument is the
// thread count; 0 uses every core.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <vector>

#include "support/app_device.h"
#include "device/d3d/d3d_application.h"
#include "platform/d3d9/format.h"
#include "platform/d3d9/raster/state.h"
#include "platform/d3dx/d3dx9_math.h"

namespace {

using namespace platform::d3d9::raster;

constexpr int kWidth = 1280, kHeight = 720;

struct TlVertex {
  float x, y, z, rhw;
  std::uint32_t color;
  float u, v;
};

struct FieldVertex {
  float x, y, z, nx, ny, nz, u, v;
};

TextureView MakeView(const std::vector<std::vector<std::uint32_t>>& levels, int w, int h, TexelLayout layout) {
  TextureView v;
  v.layout = layout;
  for (std::size_t i = 0; i < levels.size() && i < kMaxLevels; ++i) {
    v.levels[i] = {reinterpret_cast<const std::uint8_t*>(levels[i].data()), w, h, w * 4};
    v.levelCount = static_cast<int>(i) + 1;
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  return v;
}

std::vector<std::vector<std::uint32_t>> MakeLevels(int w, int h, bool alpha, bool mips) {
  std::vector<std::vector<std::uint32_t>> levels;
  for (;;) {
    std::vector<std::uint32_t> t(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const std::uint32_t a = alpha ? static_cast<std::uint32_t>((x * 7 + y * 3) & 0xFF) : 0xFFu;
        t[y * w + x] = (a << 24) | ((x * 255 / w) << 16) | ((y * 255 / h) << 8) | ((x ^ y) & 0xFF);
      }
    levels.push_back(std::move(t));
    if (!mips || (w == 1 && h == 1)) break;
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  return levels;
}

VertexLayout TlLayout() {
  VertexLayout l;
  l.stride = sizeof(TlVertex);
  l.pretransformed = true;
  l.diffuse = 16;
  l.texCoord[0] = 20;
  return l;
}

void DrawTl(const PipelineState& s, const TlVertex* v, UINT count, DWORD type, UINT primitives) {
  DrawCall call;
  call.primitive = type;
  call.primitiveCount = primitives;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v);
  call.vertexCount = count;
  call.layout = TlLayout();
  Draw(s, call);
}

void Quad(const PipelineState& s, float x0, float y0, float x1, float y1, std::uint32_t color) {
  const TlVertex v[4] = {{x0 - 0.5f, y0 - 0.5f, 0, 1, color, 0, 0}, {x1 - 0.5f, y0 - 0.5f, 0, 1, color, 1, 0},
                         {x1 - 0.5f, y1 - 0.5f, 0, 1, color, 1, 1}, {x0 - 0.5f, y1 - 0.5f, 0, 1, color, 0, 1}};
  DrawTl(s, v, 4, kTriangleFan, 2);
}

PipelineState BaseState(std::vector<std::uint32_t>& color) {
  PipelineState s;
  SetDefaultState(s);
  s.target = {reinterpret_cast<std::uint8_t*>(color.data()), kWidth, kHeight, kWidth * 4, false};
  s.viewport = {0, 0, kWidth, kHeight, 0, 1};
  s.lighting = false;
  s.cullMode = kCullNone;
  s.samplers[0].minFilter = s.samplers[0].magFilter = kFilterLinear;
  s.samplers[0].addressU = s.samplers[0].addressV = kClamp;
  return s;
}

void StoryFrame(benchmark::State& bench) {
  SetThreadCount(static_cast<int>(bench.range(0)));
  std::vector<std::uint32_t> color(static_cast<std::size_t>(kWidth) * kHeight);
  const auto bgLevels = MakeLevels(1024, 512, false, false);
  const auto picLevels = MakeLevels(512, 1024, true, false);
  std::vector<std::vector<std::uint32_t>> glyphLevels{std::vector<std::uint32_t>(256 * 256)};
  std::vector<std::uint8_t> glyphs(256 * 256);
  for (int i = 0; i < 256 * 256; ++i) glyphs[i] = static_cast<std::uint8_t>(((i % 256) * 13 + (i / 256) * 7) & 0xFF);
  const TextureView bg = MakeView(bgLevels, 1024, 512, TexelLayout::kXrgb32);
  const TextureView pic = MakeView(picLevels, 512, 1024, TexelLayout::kArgb32);
  TextureView glyph;
  glyph.layout = TexelLayout::kAlpha8;
  glyph.levels[0] = {glyphs.data(), 256, 256, 256};
  glyph.levelCount = 1;
  for (auto _ : bench) {
    PipelineState s = BaseState(color);
    s.textures[0] = &bg;
    Quad(s, 0, 0, kWidth, kHeight, 0xFFFFFFFF);
    s.blend = true;
    s.srcBlend = kSrcAlpha;
    s.destBlend = kInvSrcAlpha;
    s.textures[0] = &pic;
    for (int i = 0; i < 3; ++i) Quad(s, 40.0f + i * 400, 20, 40.0f + i * 400 + 380, 700, 0xFFFFFFFF);
    s.textures[0] = nullptr;
    Quad(s, 40, 500, 1240, 700, 0xC0102040);
    // Glyphs: colour from the constant, alpha from the A8 texture, as the text drawer does.
    s.textures[0] = &glyph;
    s.stages[0].colorArg1 = kArgConstant;
    s.stages[0].constant = 0xFFFFFFFF;
    for (int g = 0; g < 300; ++g) {
      const float x = 60.0f + (g % 50) * 23.0f, y = 520.0f + (g / 50) * 28.0f;
      const float u = (g % 10) / 10.0f, v = (g / 10 % 10) / 10.0f;
      const TlVertex q[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, u, v}, {x + 23.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, u + 0.1f, v},
                             {x + 23.5f, y + 23.5f, 0, 1, 0xFFFFFFFF, u + 0.1f, v + 0.1f},
                             {x - 0.5f, y + 23.5f, 0, 1, 0xFFFFFFFF, u, v + 0.1f}};
      DrawTl(s, q, 4, kTriangleFan, 2);
    }
    benchmark::DoNotOptimize(color.data());
    benchmark::ClobberMemory();
  }
}

// The 300 glyph quads of the story frame alone: small draws stay on the calling thread, so
// this is the serial part of that frame.
void GlyphQuads(benchmark::State& bench) {
  std::vector<std::uint32_t> color(static_cast<std::size_t>(kWidth) * kHeight);
  std::vector<std::uint8_t> glyphs(256 * 256, 0x80);
  TextureView glyph;
  glyph.layout = TexelLayout::kAlpha8;
  glyph.levels[0] = {glyphs.data(), 256, 256, 256};
  glyph.levelCount = 1;
  for (auto _ : bench) {
    PipelineState s = BaseState(color);
    s.blend = true;
    s.srcBlend = kSrcAlpha;
    s.destBlend = kInvSrcAlpha;
    s.textures[0] = &glyph;
    s.stages[0].colorArg1 = kArgConstant;
    s.stages[0].constant = 0xFFFFFFFF;
    for (int g = 0; g < 300; ++g) {
      // Each glyph reads its own 24 x 24 cell of the atlas, texel for pixel.
      const float x = 60.0f + (g % 50) * 23.0f, y = 520.0f + (g / 50) * 28.0f;
      const float u = (g % 10) * 24.0f / 256.0f, v = (g / 10 % 10) * 24.0f / 256.0f, e = 24.0f / 256.0f;
      const TlVertex q[4] = {{x - 0.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, u, v}, {x + 23.5f, y - 0.5f, 0, 1, 0xFFFFFFFF, u + e, v},
                             {x + 23.5f, y + 23.5f, 0, 1, 0xFFFFFFFF, u + e, v + e},
                             {x - 0.5f, y + 23.5f, 0, 1, 0xFFFFFFFF, u, v + e}};
      DrawTl(s, q, 4, kTriangleFan, 2);
    }
    benchmark::DoNotOptimize(color.data());
  }
}

// A 640 x 360 picture stretched bilinearly over the whole 1280 x 720 screen (a movie frame or
// a screenshot shown full-screen), from ARGB32 texels (range(1) 0) or R5G6B5 (1).
void StretchedPicture(benchmark::State& bench) {
  SetThreadCount(static_cast<int>(bench.range(0)));
  constexpr int kPicW = 640, kPicH = 360;
  std::vector<std::uint32_t> color(static_cast<std::size_t>(kWidth) * kHeight);
  const auto levels = MakeLevels(kPicW, kPicH, false, false);
  std::vector<std::uint16_t> narrow(levels[0].size());
  for (std::size_t i = 0; i < narrow.size(); ++i) {
    const std::uint32_t c = levels[0][i];
    narrow[i] = static_cast<std::uint16_t>(((c >> 8) & 0xF800u) | ((c >> 5) & 0x07E0u) | ((c >> 3) & 0x001Fu));
  }
  TextureView pic = MakeView(levels, kPicW, kPicH, TexelLayout::kXrgb32);
  if (bench.range(1) == 1) {
    pic.layout = TexelLayout::kOther;
    pic.levels[0] = {reinterpret_cast<const std::uint8_t*>(narrow.data()), kPicW, kPicH, kPicW * 2};
    pic.reader = [](DWORD format, const std::uint8_t* texel) -> std::uint32_t {
      return platform::d3d9::ReadArgb(static_cast<D3DFORMAT>(format), texel);
    };
    pic.format = kFormatR5G6B5;
    pic.bytesPerTexel = 2;
  }
  for (auto _ : bench) {
    PipelineState s = BaseState(color);
    s.textures[0] = &pic;
    Quad(s, 0, 0, kWidth, kHeight, 0xFFFFFFFF);
    benchmark::DoNotOptimize(color.data());
    benchmark::ClobberMemory();
  }
}

// The fixed cost of one draw call: a one-pixel textured quad.
void DrawCallOverhead(benchmark::State& bench) {
  std::vector<std::uint32_t> color(static_cast<std::size_t>(kWidth) * kHeight);
  std::vector<std::uint8_t> glyphs(256 * 256, 0x80);
  TextureView glyph;
  glyph.layout = TexelLayout::kAlpha8;
  glyph.levels[0] = {glyphs.data(), 256, 256, 256};
  glyph.levelCount = 1;
  PipelineState s = BaseState(color);
  s.blend = true;
  s.srcBlend = kSrcAlpha;
  s.destBlend = kInvSrcAlpha;
  s.textures[0] = &glyph;
  for (auto _ : bench) Quad(s, 10, 10, 11, 11, 0xFFFFFFFF);
}

// The field frame's textures, ground mesh and camera, made once per run.
struct FieldScene {
  std::vector<std::vector<std::uint32_t>> groundLevels = MakeLevels(256, 256, false, true);
  TextureView ground = MakeView(groundLevels, 256, 256, TexelLayout::kXrgb32);
  std::vector<std::vector<std::uint32_t>> sparkLevels = MakeLevels(32, 32, true, false);
  TextureView spark = MakeView(sparkLevels, 32, 32, TexelLayout::kArgb32);
  std::vector<FieldVertex> vertices;
  std::vector<std::uint16_t> indices;
  std::vector<TlVertex> particles;
  D3DXMATRIX view, proj;

  FieldScene() {
    // A 100 x 100 grid of gently rolling ground: 20,000 triangles.
    constexpr int kGrid = 100;
    for (int z = 0; z <= kGrid; ++z)
      for (int x = 0; x <= kGrid; ++x) {
        const float h = 0.6f * std::sin(x * 0.3f) * std::cos(z * 0.25f);
        vertices.push_back({(x - kGrid / 2) * 0.5f, h, z * 0.5f, 0, 1, 0, x * 0.25f, z * 0.25f});
      }
    for (int z = 0; z < kGrid; ++z)
      for (int x = 0; x < kGrid; ++x) {
        const auto i = static_cast<std::uint16_t>(z * (kGrid + 1) + x);
        for (int k : {0, kGrid + 1, 1, 1, kGrid + 1, kGrid + 2}) indices.push_back(static_cast<std::uint16_t>(i + k));
      }
    const D3DXVECTOR3 eye(0, 6, -4), at(0, 0, 12), up(0, 1, 0);
    D3DXMatrixLookAtLH(&view, &eye, &at, &up);
    D3DXMatrixPerspectiveFovLH(&proj, 0.8f, 16.0f / 9.0f, 0.5f, 100.0f);
    // Particles: camera-facing quads.
    for (int p = 0; p < 300; ++p) {
      const float x = 100.0f + (p * 37 % 1080), y = 200.0f + (p * 53 % 400), r = 8.0f + (p % 5) * 6.0f;
      const TlVertex q[4] = {{x - r, y - r, 0.2f, 1, 0x80FFC080, 0, 0}, {x + r, y - r, 0.2f, 1, 0x80FFC080, 1, 0},
                             {x + r, y + r, 0.2f, 1, 0x80FFC080, 1, 1}, {x - r, y + r, 0.2f, 1, 0x80FFC080, 0, 1}};
      for (int k : {0, 1, 2, 0, 2, 3}) particles.push_back(q[k]);
    }
  }

  // The lit, fogged, depth-tested ground.
  PipelineState GroundState(std::vector<std::uint32_t>& color, std::vector<std::uint32_t>& depth) const {
    PipelineState s = BaseState(color);
    s.depth = {reinterpret_cast<std::uint8_t*>(depth.data()), kWidth, kHeight, kWidth * 4, 4, 24, 8};
    s.zEnable = true;
    s.view = view;
    s.projection = proj;
    s.cullMode = kCullCcw;
    s.lighting = true;
    s.ambient = 0xFF303030;
    s.material.diffuse = s.material.ambient = {1, 1, 1, 1};
    s.lightCount = 1;
    s.lights[0].diffuse = {1, 0.95f, 0.9f, 1};
    s.lights[0].direction = {0.3f, -1, 0.4f};
    s.fog = true;
    s.fogVertexMode = kFogLinear;
    s.fogColor = 0xFF8090A0;
    s.fogStart = 10;
    s.fogEnd = 45;
    s.textures[0] = &ground;
    s.samplers[0].addressU = s.samplers[0].addressV = kWrap;
    s.samplers[0].mipFilter = kFilterLinear;
    return s;
  }
  DrawCall GroundCall() const {
    DrawCall call;
    call.primitive = kTriangleList;
    call.primitiveCount = static_cast<UINT>(indices.size() / 3);
    call.vertices = reinterpret_cast<const std::uint8_t*>(vertices.data());
    call.vertexCount = static_cast<UINT>(vertices.size());
    call.indices = indices.data();
    call.layout.stride = sizeof(FieldVertex);
    call.layout.normal = 12;
    call.layout.texCoord[0] = 24;
    return call;
  }
  // Additive, depth-tested, no depth write, over the ground's state.
  PipelineState ParticleState(PipelineState s) const {
    s.lighting = false;
    s.fog = false;
    s.zWrite = false;
    s.blend = true;
    s.srcBlend = kSrcAlpha;
    s.destBlend = kOne;
    s.textures[0] = &spark;
    s.samplers[0].mipFilter = kFilterNone;
    s.cullMode = kCullNone;
    return s;
  }
  DrawCall ParticleCall() const {
    DrawCall call;
    call.primitive = kTriangleList;
    call.primitiveCount = static_cast<UINT>(particles.size() / 3);
    call.vertices = reinterpret_cast<const std::uint8_t*>(particles.data());
    call.vertexCount = static_cast<UINT>(particles.size());
    call.layout = TlLayout();
    return call;
  }
};

// Each call drawn at once, the depth buffer filled by the calling thread.
void FieldFrame(benchmark::State& bench) {
  SetThreadCount(static_cast<int>(bench.range(0)));
  std::vector<std::uint32_t> color(static_cast<std::size_t>(kWidth) * kHeight);
  std::vector<std::uint32_t> depth(static_cast<std::size_t>(kWidth) * kHeight);
  const FieldScene scene;
  for (auto _ : bench) {
    for (auto& d : depth) d = 0xFFFFFF00u;
    const PipelineState s = scene.GroundState(color, depth);
    Draw(s, scene.GroundCall());
    Draw(scene.ParticleState(s), scene.ParticleCall());
    benchmark::DoNotOptimize(color.data());
    benchmark::ClobberMemory();
  }
}

// As the device draws a frame: the clear of colour and depth and both draws recorded, then
// run together, each band clearing its rows before it draws them.
void FieldFrameQueued(benchmark::State& bench) {
  SetThreadCount(static_cast<int>(bench.range(0)));
  std::vector<std::uint32_t> color(static_cast<std::size_t>(kWidth) * kHeight);
  std::vector<std::uint32_t> depth(static_cast<std::size_t>(kWidth) * kHeight);
  const FieldScene scene;
  DrawQueue queue;
  for (auto _ : bench) {
    const PipelineState s = scene.GroundState(color, depth);
    ClearCall clear;
    clear.target = s.target;
    clear.color = 0xFF8090A0;
    clear.depth = s.depth;
    clear.depthValue = 0xFFFFFF00u;
    clear.depthMask = 0xFFFFFFFFu;
    clear.rects.push_back({0, 0, kWidth - 1, kHeight - 1});
    queue.AddClear(clear);
    queue.Add(s, scene.GroundCall());
    queue.Add(scene.ParticleState(s), scene.ParticleCall());
    queue.Run();
    benchmark::DoNotOptimize(color.data());
    benchmark::ClobberMemory();
  }
}

// A 1280 x 720 picture drawn 1:1 over the whole target, point-filtered; argument 0 the kind:
// 0 "source over", 1 the multiply preset (ZERO / SRCCOLOR, its alpha by INVSRCALPHA / ONE,
// a second stage moving the colour toward the texture factor by the inverse alpha), its stage 0
// modulating texture by vertex colour; argument 1 the thread count (0 every core). per_px is the
// time per pixel drawn, in seconds.
void FullScreenPicture(benchmark::State& bench) {
  SetThreadCount(static_cast<int>(bench.range(1)));
  std::vector<std::uint32_t> color(static_cast<std::size_t>(kWidth) * kHeight, 0xFF806040u);
  const auto levels = MakeLevels(kWidth, kHeight, true, false);
  const TextureView pic = MakeView(levels, kWidth, kHeight, TexelLayout::kArgb32);
  PipelineState s = BaseState(color);
  s.samplers[0].minFilter = s.samplers[0].magFilter = kFilterPoint;
  s.textures[0] = &pic;
  s.blend = true;
  s.srcBlend = kSrcAlpha;
  s.destBlend = kInvSrcAlpha;
  if (bench.range(0) == 1) {
    s.separateAlpha = true;
    s.srcBlend = kZero;
    s.destBlend = kSrcColor;
    s.blendOpAlpha = kOpAdd;
    s.srcBlendAlpha = kInvSrcAlpha;
    s.destBlendAlpha = kOne;
    s.textureFactor = 0xFFFFFFFFu;
    s.stages[0].alphaOp = kModulate;
    s.stages[1].colorOp = kBlendCurrentAlpha;
    s.stages[1].colorArg1 = kArgCurrent;
    s.stages[1].colorArg2 = kArgFactor;
    s.stages[1].alphaOp = kSelectArg1;
    s.stages[1].alphaArg1 = kArgCurrent;
  }
  for (auto _ : bench) {
    Quad(s, 0, 0, kWidth, kHeight, 0xFFE0F0FFu);
    benchmark::DoNotOptimize(color.data());
    benchmark::ClobberMemory();
  }
  bench.counters["per_px"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight,
                                                benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

// The references the frames are measured against: the device's Clear of a 1280 x 720 back
// buffer, and a memset of the same bytes (a plain store loop runs several times slower).
void FullScreenMemset(benchmark::State& bench) {
  std::vector<std::uint32_t> color(static_cast<std::size_t>(kWidth) * kHeight);
  int value = 0x20;
  for (auto _ : bench) {
    std::memset(color.data(), value++ & 0xFF, color.size() * sizeof(std::uint32_t));
    benchmark::DoNotOptimize(color.data());
    benchmark::ClobberMemory();
  }
}

void FullScreenClear(benchmark::State& bench) {
  SetThreadCount(static_cast<int>(bench.range(0)));
  IDirect3DDevice9Ex* const device = test_support::OpenAppDevice(
      {.width = kWidth, .height = kHeight, .depth = D3DFMT_UNKNOWN, .present_immediately = true});
  if (!device) {
    bench.SkipWithError("no device");
  } else {
    D3DCOLOR color = 0xFF203040;
    for (auto _ : bench) device->Clear(0, nullptr, D3DCLEAR_TARGET, color++, 1.0f, 0);  // carried out at once
  }
  tovrane::D3DApplication::Destroy();
}

BENCHMARK(FullScreenMemset)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(FullScreenClear)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond)->UseRealTime();
BENCHMARK(StoryFrame)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FullScreenPicture)->ArgsProduct({{0, 1}, {1, 0}})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(StretchedPicture)
    ->ArgsProduct({{1, 0}, {0, 1}})
    ->ArgNames({"threads", "r5g6b5"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(GlyphQuads)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(DrawCallOverhead)->Unit(benchmark::kMicrosecond);
BENCHMARK(FieldFrame)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(FieldFrameQueued)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(5)->ReportAggregatesOnly(true);
