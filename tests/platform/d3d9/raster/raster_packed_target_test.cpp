// 16-bit colour targets: the conversions match the device's own, and queued draws through the
// working copy give the pixels of converting the whole target to 32 bits and back around every
// draw call.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3d9/format.h"
#include "platform/d3d9/raster/packed_target.h"
#include "platform/d3d9/raster/span_kernels.h"
#include "platform/d3d9/raster/state.h"
#include "raster_canvas.h"

namespace raster_packed_target_test {

using namespace platform::d3d9::raster;

namespace {

using platform::d3d9::ReadArgb;
using platform::d3d9::WriteArgb;
using raster_test::TlLayout;
using raster_test::TlVertex;

struct Layout {
  const char* name;
  TargetFormat format;
  D3DFORMAT d3d;
  bool alpha;
};

constexpr Layout kLayouts[] = {{"r5g6b5", TargetFormat::kR5G6B5, D3DFMT_R5G6B5, false},
                               {"x1r5g5b5", TargetFormat::kX1R5G5B5, D3DFMT_X1R5G5B5, false},
                               {"a1r5g5b5", TargetFormat::kA1R5G5B5, D3DFMT_A1R5G5B5, true},
                               {"a4r4g4b4", TargetFormat::kA4R4G4B4, D3DFMT_A4R4G4B4, true}};

class PackedTarget : public ::testing::TestWithParam<Layout> {};

TEST_P(PackedTarget, ConvertsAsTheDeviceDoes) {
  const Layout& l = GetParam();
  for (std::uint32_t v = 0; v < 65536; ++v) {
    const auto pixel = static_cast<std::uint16_t>(v);
    ASSERT_EQ(ExpandPacked(l.format, pixel), ReadArgb(l.d3d, reinterpret_cast<const BYTE*>(&pixel))) << v;
  }
  for (std::uint32_t argb = 0; argb < 0x01000000u; argb += 0x010101u / 3 + 97) {
    const std::uint32_t c = argb | ((argb * 7) << 24);
    std::uint16_t expected = 0;
    WriteArgb(l.d3d, reinterpret_cast<BYTE*>(&expected), c);
    ASSERT_EQ(PackArgb(l.format, c), expected) << std::hex << c;
  }
}

// The row conversions (eight pixels at a time and the rest one by one) give each pixel's own
// conversion, every 16-bit value and a spread of 32-bit ones, from every start and length.
TEST_P(PackedTarget, RowsConvertAsPixelsDo) {
  const Layout& l = GetParam();
  std::vector<std::uint16_t> values(65536 + 15);
  for (std::uint32_t v = 0; v < values.size(); ++v) values[v] = static_cast<std::uint16_t>(v * 40503u);
  std::vector<std::uint32_t> widened(values.size());
  ExpandRow(l.format, values.data(), static_cast<int>(values.size()), widened.data());
  for (std::size_t i = 0; i < values.size(); ++i) ASSERT_EQ(widened[i], ExpandPacked(l.format, values[i])) << i;

  std::vector<std::uint32_t> argb(1 << 16);
  for (std::uint32_t i = 0; i < argb.size(); ++i) argb[i] = i * 0x9E3779B1u ^ (i << 24);
  for (const int start : {0, 1, 3, 7}) {
    for (const int n : {0, 1, 7, 8, 9, 15, 16, 17, 60000}) {
      std::vector<std::uint16_t> packed(static_cast<std::size_t>(n) + 1, 0xBEEF);
      PackRow(l.format, argb.data() + start, n, packed.data());
      std::vector<std::uint32_t> rounded(argb.begin() + start, argb.begin() + start + n + 1);
      RoundRow(l.format, rounded.data(), n);
      for (int i = 0; i < n; ++i) {
        const std::uint32_t c = argb[static_cast<std::size_t>(start + i)];
        ASSERT_EQ(packed[static_cast<std::size_t>(i)], PackArgb(l.format, c)) << std::hex << c;
        ASSERT_EQ(rounded[static_cast<std::size_t>(i)], ExpandPacked(l.format, PackArgb(l.format, c))) << std::hex << c;
      }
      EXPECT_EQ(packed[static_cast<std::size_t>(n)], 0xBEEF) << "written past the row";
      EXPECT_EQ(rounded[static_cast<std::size_t>(n)], argb[static_cast<std::size_t>(start + n)]) << "rounded past the row";
    }
  }
}

constexpr int kW = 61, kH = 47;

// Draws: overlapping translucent quads (two within one call), a textured rectangle drawn
// texel for texel, a stretched one, additive triangles, lines and points.
struct Scene {
  std::vector<std::uint32_t> picture;
  TextureView texture;
  std::vector<std::vector<TlVertex>> vertices;
  std::vector<DrawCall> calls;
  std::vector<PipelineState> states;

  explicit Scene(const PipelineState& base, bool scattered = false) {
    picture.resize(16 * 16);
    for (int i = 0; i < 256; ++i) picture[i] = (static_cast<std::uint32_t>(i * 37 % 256) << 24) | (i * 0x010305u);
    texture = raster_test::MakeTexture(picture, 16, 16);
    if (scattered) {
      Scattered(base);
      return;
    }
    auto quad = [](float x0, float y0, float x1, float y1, std::uint32_t c, float u1 = 1, float v1 = 1) {
      return std::vector<TlVertex>{{x0, y0, 0, 1, c, 0, 0}, {x1, y0, 0, 1, c, u1, 0}, {x1, y1, 0, 1, c, u1, v1},
                                   {x0, y0, 0, 1, c, 0, 0}, {x1, y1, 0, 1, c, u1, v1}, {x0, y1, 0, 1, c, 0, v1}};
    };
    PipelineState over = base;
    over.blend = true;
    over.srcBlend = kSrcAlpha;
    over.destBlend = kInvSrcAlpha;
    over.stages[0].colorOp = kSelectArg2;
    over.stages[0].alphaOp = kSelectArg2;
    Add(over, quad(3, 2, 40, 30, 0x80FF4010));
    auto two = quad(10, 10, 50, 40, 0x60208040);  // two overlapping quads in one call
    const auto second = quad(20, 5, 58, 35, 0x9040C0F0);
    two.insert(two.end(), second.begin(), second.end());
    Add(over, two);
    PipelineState textured = over;
    textured.stages[0].colorOp = kModulate;
    textured.stages[0].colorArg1 = kArgTexture;
    textured.stages[0].alphaOp = kModulate;
    textured.stages[0].alphaArg1 = kArgTexture;
    textured.textures[0] = &texture;
    Add(textured, quad(5.5f, 20.5f, 21.5f, 36.5f, 0xFFFFFFFF));
    textured.samplers[0].magFilter = kFilterLinear;
    textured.samplers[0].minFilter = kFilterLinear;
    Add(textured, quad(0, 0, 60, 46, 0xC0FFE0A0, 2.5f, 1.7f));
    PipelineState add = over;
    add.destBlend = kOne;
    Add(add, {{2, 44, 0, 1, 0xFF3060A0, 0, 0}, {58, 3, 0, 1, 0x80FF0000, 0, 0}, {30, 46, 0, 1, 0x2000FF00, 0, 0}});
    PipelineState general = over;
    general.srcBlend = kDestColor;
    general.destBlend = kSrcColor;
    Add(general, quad(8, 8, 30, 20, 0xA0C08040));
    PipelineState lines = over;
    Add(lines, {{0, 1, 0, 1, 0xFFFFFFFF, 0, 0}, {60, 45, 0, 1, 0x80FF00FF, 0, 0}}, kLineList, 1);
    Add(lines, {{10, 40, 0, 1, 0xC000FFFF, 0, 0}, {44, 12, 0, 1, 0x40FFFF00, 0, 0}}, kPointList, 2);
  }
  // Glyph-like draws: narrow pictures read texel for texel, apart in the same rows, then one
  // filling a gap between them, one at the row's right end, a thin one down every row, and a
  // call of two overlapping ones.
  void Scattered(const PipelineState& base) {
    PipelineState glyphs = base;
    glyphs.blend = true;
    glyphs.srcBlend = kSrcAlpha;
    glyphs.destBlend = kInvSrcAlpha;
    glyphs.stages[0].colorArg1 = kArgTexture;
    glyphs.stages[0].alphaOp = kModulate;
    glyphs.stages[0].alphaArg1 = kArgTexture;
    glyphs.textures[0] = &texture;
    PipelineState darken = glyphs;
    darken.srcBlend = kZero;
    darken.destBlend = kInvSrcColor;
    const auto glyph = [](float x, float y, int w, int h, std::uint32_t c) {
      const float x1 = x + static_cast<float>(w), y1 = y + static_cast<float>(h);
      const float u = static_cast<float>(w) / 16, v = static_cast<float>(h) / 16;
      return std::vector<TlVertex>{{x - 0.5f, y - 0.5f, 0, 1, c, 0, 0},   {x1 - 0.5f, y - 0.5f, 0, 1, c, u, 0},
                                   {x1 - 0.5f, y1 - 0.5f, 0, 1, c, u, v}, {x - 0.5f, y - 0.5f, 0, 1, c, 0, 0},
                                   {x1 - 0.5f, y1 - 0.5f, 0, 1, c, u, v}, {x - 0.5f, y1 - 0.5f, 0, 1, c, 0, v}};
    };
    for (int i = 0; i < 6; ++i) Add(i % 2 ? darken : glyphs, glyph(2.0f + 9 * i, 3.0f + (i % 3), 3 + i, 7, 0xFFFFFFFF));
    Add(glyphs, glyph(6, 4, 9, 5, 0xC080FF40));                       // over the gap and two of them
    Add(darken, glyph(static_cast<float>(kW - 5), 20, 5, 9, 0xFF808080));  // no room past the row's end
    Add(glyphs, glyph(30, 0, 2, kH, 0x80FFFFFF));                     // every row
    // One call of two: the first where nothing was drawn, the second over it and over glyphs
    // drawn before (rounded before it blends with them, never between the call's own two).
    auto pair = glyph(56, 12, 4, 6, 0xFF40C0FF);
    const auto over = glyph(40, 10, 20, 4, 0x90FF8020);
    pair.insert(pair.end(), over.begin(), over.end());
    Add(glyphs, pair);
  }
  void Add(const PipelineState& s, std::vector<TlVertex> v, DWORD primitive = kTriangleList, UINT count = 0) {
    vertices.push_back(std::move(v));
    states.push_back(s);
    DrawCall call;
    call.primitive = primitive;
    call.vertexCount = static_cast<UINT>(vertices.back().size());
    call.primitiveCount = count ? count : call.vertexCount / 3;
    call.layout = TlLayout();
    calls.push_back(call);
  }
  const DrawCall& Call(std::size_t i) {
    calls[i].vertices = reinterpret_cast<const std::uint8_t*>(vertices[i].data());
    return calls[i];
  }
};

std::vector<std::uint16_t> Start() {
  std::vector<std::uint16_t> pixels(static_cast<std::size_t>(kW) * kH);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint16_t>(i * 2654435761u >> 7);
  return pixels;
}

PipelineState Base(std::uint8_t* bits, int pitch, bool alpha, TargetFormat format) {
  PipelineState s;
  SetDefaultState(s);
  s.target = {bits, kW, kH, pitch, alpha, format};
  s.viewport = {0, 0, static_cast<float>(kW), static_cast<float>(kH), 0, 1};
  s.lighting = false;
  s.cullMode = kCullNone;
  return s;
}

// Every call drawn into a 32-bit copy of the target, converted back after each.
std::vector<std::uint16_t> Converted(const Layout& l, bool scattered) {
  std::vector<std::uint16_t> packed = Start();
  std::vector<std::uint32_t> wide(packed.size());
  Scene scene(Base(reinterpret_cast<std::uint8_t*>(wide.data()), kW * 4, l.alpha, TargetFormat::k32), scattered);
  for (std::size_t i = 0; i < scene.calls.size(); ++i) {
    for (std::size_t p = 0; p < packed.size(); ++p) wide[p] = ReadArgb(l.d3d, reinterpret_cast<const BYTE*>(&packed[p]));
    Draw(scene.states[i], scene.Call(i));
    for (std::size_t p = 0; p < packed.size(); ++p) WriteArgb(l.d3d, reinterpret_cast<BYTE*>(&packed[p]), wide[p]);
  }
  return packed;
}

// kJoined: each call joins the last recorded one where the queue lets it (calls whose pixels
// cannot meet), else is recorded on its own.
enum class Way { kAtOnce, kQueued, kRowsHandedOn, kJoined };

// Rows handed on after the draws are copied as they come: the copy is answered.
std::vector<std::uint16_t> Direct(const Layout& l, Way way, bool scattered) {
  std::vector<std::uint16_t> packed = Start();
  Scene scene(Base(reinterpret_cast<std::uint8_t*>(packed.data()), kW * 2, l.alpha, l.format), scattered);
  DrawQueue queue;
  std::uint64_t last = 0;
  for (std::size_t i = 0; i < scene.calls.size(); ++i) {
    if (way == Way::kAtOnce) {
      Draw(scene.states[i], scene.Call(i));
    } else if (way != Way::kJoined || i == 0 || std::memcmp(&scene.states[i], &scene.states[i - 1], sizeof(PipelineState)) != 0 ||
               !queue.Extend(last, scene.Call(i))) {
      last = queue.Add(scene.states[i], scene.Call(i));
    }
  }
  if (way != Way::kRowsHandedOn) {
    queue.Run();
    return packed;
  }
  std::vector<std::uint16_t> handed(packed.size());
  queue.Run(kH, [&](int first, int last) {
    std::memcpy(&handed[static_cast<std::size_t>(first) * kW], &packed[static_cast<std::size_t>(first) * kW],
                static_cast<std::size_t>(last - first + 1) * kW * 2);
  });
  return handed;
}

TEST_P(PackedTarget, DrawsWhatConvertingAroundEachCallDraws) {
  for (const bool scattered : {false, true}) {
    const auto expected = Converted(GetParam(), scattered);
    for (const int width : {128, 256}) {
      platform::test::SetSpanKernelWidth(width);
      const std::string how = (scattered ? "glyph-like draws, " : "mixed draws, ") + std::to_string(width);
      EXPECT_EQ(Direct(GetParam(), Way::kAtOnce, scattered), expected) << "drawn at once, " << how;
      // One thread draws the queue draw by draw, more threads band by band.
      for (const int threads : {1, 0}) {
        SetThreadCount(threads);
        const std::string on = threads ? "on one thread, " : "on all threads, ";
        EXPECT_EQ(Direct(GetParam(), Way::kQueued, scattered), expected) << "queued " << on << how;
        EXPECT_EQ(Direct(GetParam(), Way::kRowsHandedOn, scattered), expected) << "rows handed on " << on << how;
        EXPECT_EQ(Direct(GetParam(), Way::kJoined, scattered), expected) << "joined where apart " << on << how;
      }
    }
  }
  SetThreadCount(0);
  platform::test::SetSpanKernelWidth(0);
}

// A call joins the last recorded call into a 16-bit target only where none of its pixels can
// be one of that record's calls' (each blends with the target as rounded before it).
TEST_P(PackedTarget, CallsJoinOnlyWhereTheirPixelsCannotMeet) {
  std::vector<std::uint16_t> packed = Start();
  const PipelineState state = Base(reinterpret_cast<std::uint8_t*>(packed.data()), kW * 2, GetParam().alpha, GetParam().format);
  const auto quad = [](float x0, float y0, float x1, float y1) {
    return std::vector<TlVertex>{{x0, y0, 0, 1, 0x80FFFFFF, 0, 0}, {x1, y0, 0, 1, 0x80FFFFFF, 1, 0},
                                 {x1, y1, 0, 1, 0x80FFFFFF, 1, 1}, {x0, y0, 0, 1, 0x80FFFFFF, 0, 0},
                                 {x1, y1, 0, 1, 0x80FFFFFF, 1, 1}, {x0, y1, 0, 1, 0x80FFFFFF, 0, 1}};
  };
  const auto call = [](const std::vector<TlVertex>& v) {
    DrawCall c;
    c.primitive = kTriangleList;
    c.vertexCount = static_cast<UINT>(v.size());
    c.primitiveCount = c.vertexCount / 3;
    c.layout = TlLayout();
    c.vertices = reinterpret_cast<const std::uint8_t*>(v.data());
    return c;
  };
  const auto first = quad(2, 2, 10, 10), apart = quad(14, 2, 20, 10), below = quad(2, 13, 10, 20);
  const auto touching = quad(10.5f, 12, 13, 14), nan = quad(std::nanf(""), 30, 40, 40);
  DrawQueue queue;
  const std::uint64_t record = queue.Add(state, call(first));
  EXPECT_TRUE(queue.Extend(record, call(apart)));
  EXPECT_TRUE(queue.Extend(record, call(below)));
  EXPECT_FALSE(queue.Extend(record, call(touching))) << "a pixel from the first call and the others";
  EXPECT_FALSE(queue.Extend(record, call(nan)));
  queue.Run();
}

INSTANTIATE_TEST_SUITE_P(Layouts, PackedTarget, ::testing::ValuesIn(kLayouts),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace raster_packed_target_test
