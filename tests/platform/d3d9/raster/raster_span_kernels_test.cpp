// The span kernels of the 2D paths (packed integer and vector loops, the rectangle path) must
// draw what the general per-pixel pipeline draws, within one step per channel: every case is
// drawn once plainly and once with a do-nothing stencil test that forces the general path,
// and the pictures are compared pixel by pixel.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/d3d9/raster/raster_canvas.h"
#include "platform/d3d9/raster/span_kernels.h"
#include "support/test_names.h"

namespace raster_test {
namespace {

// kTiledPicture: a power-of-two texture wrapped on both axes (particles, tiled pictures).
enum class Source { kPicture, kOpaquePicture, kWidePicture, kTiledPicture, kGlyph, kSparseGlyph, kGradient, kConstant };
enum class Shape {
  kTexelForPixel,
  kStretched,
  kShrunk,
  kPastTheEdges,
  kRotated,
  kTriangle,
  kLongRow,        // rows longer than one run of the vector loops
  kLongMirrored,   // the same, the texture walked right to left
  kLongPastTheEdges,
  kTexelForPixelWidths,  // texel for pixel, every width from 1 to the texture's, from either edge
  kIndexedQuads,         // one indexed list of quads as text draws them, one of them turned a little
  kTiledTexelForPixel,   // texel for pixel over long rows, many times the texture, from negative coordinates
  kShiftedTaps,          // one texel a pixel and shrunk by 4 / 5, shifted by fractions of a pixel, nine quads in one draw
};

struct SpanCase {
  const char* name;
  Source source;
  Shape shape;
  bool linear;
  std::uint32_t diffuse;  // the vertex colour
  DWORD destBlend;        // kZero: no blending
  bool targetAlpha = true;
  bool alphaTest = false;
  bool depth = false;     // depth-tested against an earlier draw
  DWORD alphaFunc = kGreater;  // against 0x60
  DWORD srcBlend = kSrcAlpha;
  DWORD blendOp = kOpAdd;
  bool separateAlpha = false;  // the subtractive preset's alpha: ZERO / DESTALPHA under REVSUBTRACT
  bool multiply = false;       // the multiply preset (UseMultiplyPreset) toward factor, over the fields above
  std::uint32_t factor = 0;
  int tolerance = 1;           // per channel
  bool alphaOne = false;       // its alpha by ONE / INVSRCALPHA (coverage gathered into a transparent picture)
};

// A case whose alpha blends by ONE / INVSRCALPHA, the colour by srcBlend / INVSRCALPHA.
SpanCase AlphaOne(const char* name, Source source, Shape shape, bool linear, std::uint32_t diffuse, DWORD srcBlend,
                  bool targetAlpha = true) {
  SpanCase k{name, source, shape, linear, diffuse, kInvSrcAlpha, targetAlpha};
  k.srcBlend = srcBlend;
  k.alphaOne = true;
  return k;
}

// A case of the multiply preset, its stage 0 modulating colour and alpha: drawn exactly as the
// general path draws it where the vertex colour is one colour (tolerance 0).
SpanCase Multiply(const char* name, Source source, Shape shape, bool linear, std::uint32_t diffuse,
                  std::uint32_t factor, bool targetAlpha = true, bool depth = false, bool alphaTest = false) {
  SpanCase k{name, source, shape, linear, diffuse, kSrcColor, targetAlpha, alphaTest, depth};
  k.multiply = true;
  k.factor = factor;
  k.tolerance = source == Source::kGradient || shape == Shape::kTriangle ? 1 : 0;
  return k;
}

constexpr int kKernelWidth = 300, kKernelHeight = 60;

std::vector<std::uint32_t> PictureTexels(int w, int h) {
  std::vector<std::uint32_t> t(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Sharp steps beside smooth ramps, and fully transparent and opaque texels.
      const std::uint32_t a = (x + y) % 7 == 0 ? 0 : ((x * 3 + y) % 5 == 0 ? 255 : (x * 37 + y * 11) & 0xFF);
      t[y * w + x] = (a << 24) | ((x * 255 / (w - 1)) << 16) | (((y * 97) & 0xFF) << 8) | ((x ^ y) * 23 & 0xFF);
    }
  return t;
}

struct Textures {
  std::vector<std::uint32_t> texels = PictureTexels(20, 16);
  std::vector<std::uint32_t> wideTexels = PictureTexels(600, 16);
  std::vector<std::uint32_t> tiledTexels = PictureTexels(32, 16);
  std::vector<std::uint8_t> alpha = std::vector<std::uint8_t>(20 * 16);
  std::vector<std::uint8_t> sparse = std::vector<std::uint8_t>(20 * 16);
  TextureView picture, opaque, wide, tiled, glyph, sparseGlyph;
  Textures() {
    // Strokes of ink between clear rows and clear runs of every length, as glyph cells have.
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 20; ++x) {
        const bool ink = y >= 3 && y < 13 && ((x >= 2 && x < 5) || x == 9 || (x >= 17 && y % 3 == 0));
        sparse[y * 20 + x] = ink ? static_cast<std::uint8_t>(40 + x * 9 + y * 5) : 0;
      }
    sparseGlyph.layout = TexelLayout::kAlpha8;
    sparseGlyph.levels[0] = {sparse.data(), 20, 16, 20};
    sparseGlyph.levelCount = 1;
    wide = MakeTexture(wideTexels, 600, 16);
    tiled = MakeTexture(tiledTexels, 32, 16);
    for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : i * 29);
    picture = MakeTexture(texels, 20, 16);
    opaque = picture;
    opaque.layout = TexelLayout::kXrgb32;
    glyph.layout = TexelLayout::kAlpha8;
    glyph.levels[0] = {alpha.data(), 20, 16, 20};
    glyph.levelCount = 1;
  }
};

void DrawVertices(Canvas& c, const TlVertex* v, UINT count, DWORD primitive, UINT primitives) {
  DrawCall call;
  call.primitive = primitive;
  call.primitiveCount = primitives;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v);
  call.vertexCount = count;
  call.layout = TlLayout();
  Draw(c.state, call);
}

void DrawShape(Canvas& c, Shape shape, std::uint32_t color, float z) {
  switch (shape) {
    case Shape::kTexelForPixel:  // a 20 x 16 texture onto 20 x 16 pixels, as glyphs are drawn
      DrawQuad(c, 10.5f, 7.5f, 30.5f, 23.5f, color, 0, 0, 1, 1, z);
      DrawQuad(c, 41.5f, 30.5f, 61.5f, 46.5f, color, 0, 0, 1, 1, z);
      break;
    case Shape::kStretched: DrawQuad(c, 3.3f, 2.6f, 75.2f, 57.1f, color, 0.02f, 0.05f, 0.97f, 0.9f, z); break;
    case Shape::kShrunk: DrawQuad(c, 5.5f, 4.5f, 17.5f, 14.5f, color, 0, 0, 1, 1, z); break;
    case Shape::kPastTheEdges: DrawQuad(c, 2.5f, 1.5f, 77.5f, 58.5f, color, -0.4f, -0.3f, 1.3f, 1.45f, z); break;
    case Shape::kRotated: {
      const TlVertex v[4] = {{40, 2, z, 1, color, 0, 0}, {78, 30, z, 1, color, 1, 0}, {40, 58, z, 1, color, 1, 1},
                             {2, 30, z, 1, color, 0, 1}};
      DrawVertices(c, v, 4, kTriangleFan, 2);
      break;
    }
    case Shape::kTriangle: {
      const TlVertex v[3] = {{1, 1, z, 1, color, 0, 0}, {79, 12, z, 1, 0x80FF2040u, 1.2f, 0.1f},
                             {22, 59, z, 1, 0xFF20A0FFu, 0.3f, 1.1f}};
      DrawVertices(c, v, 3, kTriangleList, 1);
      break;
    }
    case Shape::kTiledTexelForPixel:  // the 32 x 16 tiled picture: 296 x 57 pixels, 9.25 x 3.5625 times
      DrawQuad(c, 1.5f, 1.5f, 297.5f, 58.5f, color, -1.75f, -0.8125f, 7.5f, 2.75f, z);
      break;
    case Shape::kLongRow: DrawQuad(c, 3.3f, 2.6f, 296.6f, 57.1f, color, 0.02f, 0.05f, 0.97f, 0.9f, z); break;
    case Shape::kLongMirrored: DrawQuad(c, 3.3f, 2.6f, 296.6f, 57.1f, color, 0.97f, 0.05f, 0.02f, 0.9f, z); break;
    case Shape::kLongPastTheEdges:
      DrawQuad(c, 1.5f, 1.5f, 298.5f, 58.5f, color, -0.23f, -0.3f, 1.31f, 1.45f, z);
      break;
    case Shape::kIndexedQuads: {
      std::vector<TlVertex> v;
      std::vector<std::uint16_t> indices;
      for (int q = 0; q < 8; ++q) {
        const float left = 1.5f + 36.0f * q, top = 3.5f + 4.0f * (q % 3), w = 6.0f + 2.0f * q, part = w / 20.0f;
        const float turn = q == 5 ? 0.4f : 0.0f;  // not a rectangle: drawn as two triangles
        const std::uint32_t tint = color ^ (static_cast<std::uint32_t>(q) * 0x00102030u);
        const auto b = static_cast<std::uint16_t>(v.size());
        v.push_back({left, top, z, 1, tint, 0, 0});
        v.push_back({left + w, top + turn, z, 1, tint, part, 0});
        v.push_back({left, top + 16, z, 1, tint, 0, 1});
        v.push_back({left + w, top + 16, z, 1, tint, part, 1});
        indices.insert(indices.end(), {b, static_cast<std::uint16_t>(b + 1), static_cast<std::uint16_t>(b + 3),
                                       static_cast<std::uint16_t>(b + 3), static_cast<std::uint16_t>(b + 2), b});
      }
      DrawCall call;
      call.primitive = kTriangleList;
      call.primitiveCount = static_cast<UINT>(indices.size() / 3);
      call.vertices = reinterpret_cast<const std::uint8_t*>(v.data());
      call.vertexCount = static_cast<UINT>(v.size());
      call.indices = indices.data();
      call.layout = TlLayout();
      Draw(c.state, call);
      break;
    }
    case Shape::kShiftedTaps: {  // as a soft backdrop draws its copy: every tap lighter than the one before
      std::vector<TlVertex> v;
      const float shifts[9][2] = {{0, 0},     {-1.25f, -1.25f}, {1.25f, -1.25f}, {-1.25f, 1.25f}, {1.25f, 1.25f},
                                  {0, -2.5f}, {0, 2.5f},        {-2.5f, 0},      {2.5f, 0}};
      for (int tap = 0; tap < 9; ++tap) {
        const auto tint = (color & 0x00FFFFFFu) | (static_cast<std::uint32_t>(tap == 0 ? 0xFF : 0x3F >> (tap / 5)) << 24);
        const float dx = shifts[tap][0], dy = shifts[tap][1];
        // Left: 20 texels onto 20 pixels; right: 20 texels onto 25 pixels.
        for (const auto& [left, width] : {std::pair{4.5f, 20.0f}, std::pair{40.5f, 25.0f}}) {
          const TlVertex tl{left + dx, 5.5f + dy, z, 1, tint, 0, 0}, tr{left + width + dx, 5.5f + dy, z, 1, tint, 1, 0};
          const TlVertex bl{left + dx, 21.5f + dy, z, 1, tint, 0, 1}, br{left + width + dx, 21.5f + dy, z, 1, tint, 1, 1};
          v.insert(v.end(), {tl, tr, br, br, bl, tl});
        }
      }
      DrawVertices(c, v.data(), static_cast<UINT>(v.size()), kTriangleList, static_cast<UINT>(v.size() / 3));
      break;
    }
    case Shape::kTexelForPixelWidths:  // the first w columns above, the last w below
      for (int w = 1, x = 1; w <= 20; x += w + 1, ++w) {
        const float left = static_cast<float>(x) - 0.5f, right = left + static_cast<float>(w), part = w / 20.0f;
        DrawQuad(c, left, 1.5f, right, 17.5f, color, 0, 0, part, 1, z);
        DrawQuad(c, left, 30.5f, right, 46.5f, color, 1 - part, 0, 1, 1, z);
      }
      break;
  }
}

std::vector<std::uint32_t> DrawCase(const SpanCase& k, bool general) {
  // A target without alpha keeps its alpha bytes opaque; the stencil buffer is always there.
  Canvas c(kKernelWidth, kKernelHeight, k.targetAlpha ? 0x80402010u : 0xFF402010u, true);
  c.state.target.hasAlpha = k.targetAlpha;
  c.state.zEnable = k.depth;
  c.state.zFunc = kLess;
  // Always passes and keeps: changes nothing but the path taken. The background takes the
  // general path in both pictures, so that they differ only by the case's draw.
  c.state.stencil = true;
  c.state.stencilFunc = kAlways;
  // A background with a colour gradient, so that blending has something to read, and for the
  // depth cases a band nearer than the case's draw.
  const float right = kKernelWidth - 0.5f, bottom = kKernelHeight - 0.5f;
  const TlVertex bg[4] = {{-0.5f, -0.5f, 0.5f, 1, 0x20FF4010, 0, 0}, {right, -0.5f, 0.5f, 1, 0xE010FF40, 0, 0},
                          {right, bottom, 0.5f, 1, 0x804010FF, 0, 0}, {-0.5f, bottom, 0.5f, 1, 0xFF808080, 0, 0}};
  DrawVertices(c, bg, 4, kTriangleFan, 2);
  if (k.depth) DrawQuad(c, 20, 10, 50, 40, 0xFF00FF00u, 0, 0, 1, 1, 0.2f);
  c.state.stencil = general;

  Textures t;
  c.state.blend = k.destBlend != kZero;
  c.state.srcBlend = k.srcBlend;
  c.state.destBlend = k.destBlend;
  c.state.blendOp = k.blendOp;
  c.state.separateAlpha = k.separateAlpha || k.alphaOne;
  c.state.srcBlendAlpha = k.alphaOne ? kOne : kZero;
  c.state.destBlendAlpha = k.alphaOne ? kInvSrcAlpha : kDestAlpha;
  c.state.blendOpAlpha = k.alphaOne ? kOpAdd : kOpRevSubtract;
  c.state.alphaTest = k.alphaTest;
  c.state.alphaFunc = k.alphaFunc;
  c.state.alphaRef = 0x60;
  c.state.samplers[0].minFilter = c.state.samplers[0].magFilter = k.linear ? kFilterLinear : kFilterPoint;
  c.state.samplers[0].addressU = kClamp;
  c.state.samplers[0].addressV = kWrap;
  switch (k.source) {
    case Source::kPicture: c.state.textures[0] = &t.picture; break;
    case Source::kOpaquePicture: c.state.textures[0] = &t.opaque; break;
    case Source::kWidePicture: c.state.textures[0] = &t.wide; break;
    case Source::kTiledPicture:
      c.state.textures[0] = &t.tiled;
      c.state.samplers[0].addressU = kWrap;
      break;
    case Source::kGlyph:  // colour from the constant, alpha from the texture, as the text drawer does
      c.state.textures[0] = &t.glyph;
      c.state.stages[0].colorArg1 = kArgConstant;
      c.state.stages[0].constant = 0xFF20C0E0;
      break;
    case Source::kSparseGlyph:
      c.state.textures[0] = &t.sparseGlyph;
      c.state.stages[0].colorArg1 = kArgConstant;
      c.state.stages[0].constant = 0xFF20C0E0;
      break;
    case Source::kGradient:
    case Source::kConstant: break;
  }
  if (k.source == Source::kGradient) {
    const TlVertex v[3] = {{0, 0, 0.3f, 1, 0xFFFF0000, 0, 0}, {80, 10, 0.3f, 1, 0x4000FF00, 0, 0},
                           {20, 60, 0.3f, 1, 0xA00000FF, 0, 0}};
    DrawVertices(c, v, 3, kTriangleList, 1);
  }
  if (k.multiply) {
    UseMultiplyPreset(c.state, k.factor);
    c.state.stages[0].alphaOp = kModulate;
  }
  DrawShape(c, k.shape, k.diffuse, 0.3f);
  return c.color;
}

int WorstChannelDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b, int* at) {
  int worst = 0;
  for (std::size_t i = 0; i < a.size(); ++i)
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = std::abs(static_cast<int>((a[i] >> shift) & 0xFF) - static_cast<int>((b[i] >> shift) & 0xFF));
      if (d > worst) worst = d, *at = static_cast<int>(i);
    }
  return worst;
}

class SpanKernels : public ::testing::TestWithParam<SpanCase> {};

TEST_P(SpanKernels, DrawWhatTheGeneralPathDraws) {
  const auto fast = DrawCase(GetParam(), false);
  const auto general = DrawCase(GetParam(), true);
  int at = 0;
  const int worst = WorstChannelDifference(fast, general, &at);
  EXPECT_LE(worst, GetParam().tolerance) << "at " << at % kKernelWidth << "," << at / kKernelWidth << ": " << std::hex
                                         << fast[at] << " against " << general[at];
}

// The loops built for each instruction set compute the same thing.
TEST_P(SpanKernels, EveryInstructionSetDrawsTheSamePicture) {
  if (!kernels::CpuHasAvx2()) GTEST_SKIP() << "the processor has only the baseline loops";
  platform::test::SetSpanKernelWidth(128);
  const auto baseline = DrawCase(GetParam(), false);
  platform::test::SetSpanKernelWidth(256);
  const auto wide = DrawCase(GetParam(), false);
  platform::test::SetSpanKernelWidth(0);
  EXPECT_EQ(baseline, wide);
}

constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kTint = 0xC0FFA040u, kFactor = 0x5030C080u;

INSTANTIATE_TEST_SUITE_P(
    Cases, SpanKernels,
    ::testing::Values(
        SpanCase{"picture_over_texel_for_pixel", Source::kPicture, Shape::kTexelForPixel, false, kWhite, kInvSrcAlpha},
        // The text planes' blends: ZERO / INVSRCCOLOR (shadow, mask) and ONE / ONE (words).
        SpanCase{"picture_inv_src_color_texel_for_pixel", Source::kOpaquePicture, Shape::kTexelForPixel, false, kWhite,
                 kInvSrcColor, false, false, false, kGreater, kZero},
        SpanCase{"picture_inv_src_color_stretched_alpha", Source::kPicture, Shape::kStretched, true, kTint,
                 kInvSrcColor, true, false, false, kGreater, kZero},
        SpanCase{"glyph_inv_src_color_rotated_depth", Source::kGlyph, Shape::kRotated, true, kWhite, kInvSrcColor,
                 true, false, true, kGreater, kZero},
        SpanCase{"picture_one_one_texel_for_pixel", Source::kOpaquePicture, Shape::kTexelForPixel, false, kWhite, kOne,
                 false, false, false, kGreater, kOne},
        SpanCase{"picture_one_one_tinted_alpha_test", Source::kPicture, Shape::kShrunk, true, kTint, kOne, true, true,
                 false, kGreater, kOne},
        SpanCase{"gradient_one_one", Source::kGradient, Shape::kTriangle, false, kTint, kOne, true, false, false,
                 kGreater, kOne},
        SpanCase{"sparse_glyph_one_one_past_the_edges", Source::kSparseGlyph, Shape::kPastTheEdges, true, kWhite, kOne,
                 false, false, false, kGreater, kOne},
        // The multiplying presets: ZERO / SRCCOLOR (a filter over the screen) and ZERO / INVDESTCOLOR.
        SpanCase{"picture_src_color_texel_for_pixel", Source::kPicture, Shape::kTexelForPixel, false, kTint,
                 kSrcColor, true, false, false, kGreater, kZero},
        SpanCase{"picture_src_color_rotated_no_target_alpha", Source::kPicture, Shape::kRotated, true, kWhite,
                 kSrcColor, false, false, false, kGreater, kZero},
        SpanCase{"gradient_src_color_depth", Source::kGradient, Shape::kTriangle, false, kTint, kSrcColor, true, false,
                 true, kGreater, kZero},
        SpanCase{"constant_inv_dest_color", Source::kConstant, Shape::kStretched, false, 0x9040A0C0u, kInvDestColor,
                 true, false, false, kGreater, kZero},
        SpanCase{"glyph_inv_dest_color_alpha_test", Source::kGlyph, Shape::kTexelForPixel, false, kWhite,
                 kInvDestColor, false, true, false, kGreater, kZero},
        SpanCase{"tiled_picture_inv_dest_color_long_rows", Source::kTiledPicture, Shape::kTiledTexelForPixel, true,
                 kWhite, kInvDestColor, true, false, false, kGreater, kZero},
        // The multiply preset: textured and not, texel alpha 0, partial and 255 (the pictures
        // have all three), factor white or a colour.
        Multiply("picture_multiply_texel_for_pixel", Source::kPicture, Shape::kTexelForPixel, false, kTint, kWhite),
        Multiply("picture_multiply_toward_colour_stretched", Source::kPicture, Shape::kStretched, true, kWhite,
                 kFactor, false),
        Multiply("picture_multiply_long_past_the_edges", Source::kPicture, Shape::kLongPastTheEdges, true, kTint,
                 kFactor),
        Multiply("tiled_picture_multiply_texel_for_pixel", Source::kTiledPicture, Shape::kTiledTexelForPixel, false,
                 kWhite, kFactor),
        Multiply("opaque_picture_multiply_rotated_depth", Source::kOpaquePicture, Shape::kRotated, true, kTint, kWhite,
                 true, true),
        Multiply("glyph_multiply_toward_colour_every_width", Source::kSparseGlyph, Shape::kTexelForPixelWidths, false,
                 kWhite, kFactor),
        Multiply("glyph_multiply_indexed_quads_alpha_test", Source::kGlyph, Shape::kIndexedQuads, false, kTint, kWhite,
                 false, false, true),
        Multiply("constant_multiply_toward_colour", Source::kConstant, Shape::kStretched, false, 0x9040A0C0u, kFactor),
        Multiply("constant_multiply_clear", Source::kConstant, Shape::kShrunk, false, 0x0040A0C0u, kFactor, false),
        Multiply("constant_multiply_opaque", Source::kConstant, Shape::kShrunk, false, 0xFF40A0C0u, kWhite),
        Multiply("gradient_multiply_toward_colour", Source::kGradient, Shape::kTriangle, false, kTint, kFactor),
        // The subtractive preset: SRCALPHA / ONE under REVSUBTRACT, its alpha alike or separate.
        SpanCase{"picture_subtract_texel_for_pixel", Source::kPicture, Shape::kTexelForPixel, false, kWhite, kOne,
                 true, false, false, kGreater, kSrcAlpha, kOpRevSubtract},
        SpanCase{"picture_subtract_separate_stretched", Source::kPicture, Shape::kStretched, true, kTint, kOne, true,
                 false, false, kGreater, kSrcAlpha, kOpRevSubtract, true},
        SpanCase{"glyph_subtract_separate_rotated_depth", Source::kGlyph, Shape::kRotated, true, kWhite, kOne, true,
                 false, true, kGreater, kSrcAlpha, kOpRevSubtract, true},
        SpanCase{"gradient_subtract_no_target_alpha", Source::kGradient, Shape::kTriangle, false, kTint, kOne, false,
                 true, false, kGreater, kSrcAlpha, kOpRevSubtract},
        SpanCase{"picture_over_stretched", Source::kPicture, Shape::kStretched, true, kWhite, kInvSrcAlpha},
        // A premultiplied picture over (ONE / INVSRCALPHA), and coverage gathered into a
        // transparent picture ("source over", its alpha by ONE / INVSRCALPHA).
        AlphaOne("picture_premultiplied_texel_for_pixel", Source::kPicture, Shape::kTexelForPixel, false, kWhite, kOne),
        AlphaOne("picture_premultiplied_stretched_no_target_alpha", Source::kPicture, Shape::kStretched, true, kTint,
                 kOne, false),
        AlphaOne("glyph_over_alpha_one_texel_for_pixel", Source::kGlyph, Shape::kTexelForPixel, false, kWhite,
                 kSrcAlpha),
        AlphaOne("picture_over_alpha_one_rotated", Source::kPicture, Shape::kRotated, true, kTint, kSrcAlpha),
        SpanCase{"opaque_picture_over_shifted_taps", Source::kOpaquePicture, Shape::kShiftedTaps, true, 0xFFB2B2B2u,
                 kInvSrcAlpha, false},
        SpanCase{"picture_over_shifted_taps_alpha_test", Source::kPicture, Shape::kShiftedTaps, true, kTint,
                 kInvSrcAlpha, true, true},
        SpanCase{"picture_over_stretched_point", Source::kPicture, Shape::kStretched, false, kWhite, kInvSrcAlpha},
        SpanCase{"picture_over_shrunk", Source::kPicture, Shape::kShrunk, true, kWhite, kInvSrcAlpha},
        SpanCase{"picture_over_tinted", Source::kPicture, Shape::kStretched, true, kTint, kInvSrcAlpha},
        SpanCase{"picture_over_past_the_edges", Source::kPicture, Shape::kPastTheEdges, true, kWhite, kInvSrcAlpha},
        SpanCase{"picture_over_rotated", Source::kPicture, Shape::kRotated, true, kWhite, kInvSrcAlpha},
        SpanCase{"picture_over_triangle", Source::kPicture, Shape::kTriangle, true, kWhite, kInvSrcAlpha},
        SpanCase{"picture_over_no_target_alpha", Source::kPicture, Shape::kStretched, true, kWhite, kInvSrcAlpha, false},
        SpanCase{"picture_over_alpha_test", Source::kPicture, Shape::kStretched, true, kTint, kInvSrcAlpha, true, true},
        SpanCase{"picture_opaque", Source::kPicture, Shape::kStretched, true, kWhite, kZero},
        SpanCase{"picture_opaque_tinted_past_the_edges", Source::kPicture, Shape::kPastTheEdges, false, kTint, kZero},
        SpanCase{"picture_add", Source::kPicture, Shape::kStretched, true, kWhite, kOne},
        SpanCase{"picture_add_tinted_no_target_alpha", Source::kPicture, Shape::kRotated, true, kTint, kOne, false},
        SpanCase{"opaque_picture_stretched", Source::kOpaquePicture, Shape::kStretched, true, kWhite, kZero, false},
        SpanCase{"opaque_picture_over_tinted", Source::kOpaquePicture, Shape::kShrunk, true, kTint, kInvSrcAlpha},
        SpanCase{"picture_over_long_rows", Source::kPicture, Shape::kLongRow, true, kWhite, kInvSrcAlpha},
        SpanCase{"picture_opaque_long_mirrored", Source::kPicture, Shape::kLongMirrored, true, kWhite, kZero},
        SpanCase{"picture_over_long_past_the_edges", Source::kPicture, Shape::kLongPastTheEdges, true, kTint,
                 kInvSrcAlpha},
        SpanCase{"wide_picture_over_long_rows", Source::kWidePicture, Shape::kLongRow, true, kWhite, kInvSrcAlpha},
        // Texels past the edges through the vector addressing of both axes, as particles read them.
        SpanCase{"tiled_picture_add_past_the_edges", Source::kTiledPicture, Shape::kPastTheEdges, true, kTint, kOne},
        SpanCase{"tiled_picture_over_past_the_edges_point", Source::kTiledPicture, Shape::kPastTheEdges, false, kWhite,
                 kInvSrcAlpha},
        // Texel for pixel under wrap addressing, as a frame piece is tiled over a menu.
        SpanCase{"tiled_picture_over_texel_for_pixel", Source::kTiledPicture, Shape::kTiledTexelForPixel, false,
                 kWhite, kInvSrcAlpha},
        SpanCase{"tiled_picture_add_texel_for_pixel_linear", Source::kTiledPicture, Shape::kTiledTexelForPixel, true,
                 kTint, kOne},
        SpanCase{"tiled_picture_opaque_texel_for_pixel", Source::kTiledPicture, Shape::kTiledTexelForPixel, false,
                 kTint, kZero, false},
        SpanCase{"tiled_picture_opaque_texel_for_pixel_linear", Source::kTiledPicture, Shape::kTiledTexelForPixel,
                 true, kWhite, kZero, false},
        SpanCase{"tiled_picture_add_rotated_depth", Source::kTiledPicture, Shape::kRotated, true, kTint, kOne, true,
                 false, true},
        SpanCase{"wide_picture_opaque_long_mirrored", Source::kWidePicture, Shape::kLongMirrored, true, kWhite, kZero,
                 false},
        SpanCase{"wide_picture_add_long_past_the_edges", Source::kWidePicture, Shape::kLongPastTheEdges, true, kWhite,
                 kOne},
        SpanCase{"glyph_over_texel_for_pixel", Source::kGlyph, Shape::kTexelForPixel, false, kWhite, kInvSrcAlpha},
        SpanCase{"glyph_over_tinted", Source::kGlyph, Shape::kTexelForPixel, false, kTint, kInvSrcAlpha, false},
        SpanCase{"glyph_over_texel_for_pixel_linear", Source::kGlyph, Shape::kTexelForPixel, true, kWhite, kInvSrcAlpha},
        SpanCase{"picture_over_texel_for_pixel_linear", Source::kPicture, Shape::kTexelForPixel, true, kTint,
                 kInvSrcAlpha},
        SpanCase{"opaque_picture_texel_for_pixel_linear", Source::kOpaquePicture, Shape::kTexelForPixel, true, kWhite,
                 kZero, false},
        SpanCase{"glyph_over_scaled", Source::kGlyph, Shape::kStretched, true, kWhite, kInvSrcAlpha},
        SpanCase{"glyph_over_alpha_test", Source::kGlyph, Shape::kTexelForPixel, false, kWhite, kInvSrcAlpha, true, true},
        SpanCase{"gradient_over", Source::kGradient, Shape::kRotated, false, 0x90FFFFFFu, kInvSrcAlpha},
        SpanCase{"gradient_add_alpha_test", Source::kGradient, Shape::kTriangle, false, kTint, kOne, true, true},
        SpanCase{"constant_over", Source::kConstant, Shape::kStretched, false, 0x9040A0C0u, kInvSrcAlpha, false},
        SpanCase{"constant_opaque", Source::kConstant, Shape::kStretched, false, 0x9040A0C0u, kZero},
        SpanCase{"picture_over_depth", Source::kPicture, Shape::kStretched, true, kWhite, kInvSrcAlpha, true, false,
                 true},
        SpanCase{"picture_add_depth_alpha_test", Source::kPicture, Shape::kRotated, true, kTint, kOne, false, true,
                 true},
        SpanCase{"glyph_opaque_depth", Source::kGlyph, Shape::kTexelForPixel, false, kWhite, kZero, true, false,
                 true},
        SpanCase{"sparse_glyph_over_every_width", Source::kSparseGlyph, Shape::kTexelForPixelWidths, false, kWhite,
                 kInvSrcAlpha},
        SpanCase{"sparse_glyph_over_every_width_tinted", Source::kSparseGlyph, Shape::kTexelForPixelWidths, false,
                 kTint, kInvSrcAlpha, false},
        SpanCase{"sparse_glyph_add_every_width_linear", Source::kSparseGlyph, Shape::kTexelForPixelWidths, true, kWhite,
                 kOne},
        SpanCase{"sparse_glyph_over_alpha_test_passing_clear", Source::kSparseGlyph, Shape::kTexelForPixelWidths,
                 false, kTint, kInvSrcAlpha, false, true, false, kLessEqual},
        SpanCase{"glyph_opaque_every_width", Source::kGlyph, Shape::kTexelForPixelWidths, false, kTint, kZero},
        SpanCase{"picture_over_every_width", Source::kPicture, Shape::kTexelForPixelWidths, false, kTint,
                 kInvSrcAlpha},
        SpanCase{"opaque_picture_add_every_width_linear", Source::kOpaquePicture, Shape::kTexelForPixelWidths, true,
                 kWhite, kOne, false},
        SpanCase{"picture_over_every_width_alpha_test", Source::kPicture, Shape::kTexelForPixelWidths, false, kWhite,
                 kInvSrcAlpha, true, true},
        SpanCase{"sparse_glyph_over_indexed_quads", Source::kSparseGlyph, Shape::kIndexedQuads, false, kTint,
                 kInvSrcAlpha, false},
        SpanCase{"picture_add_indexed_quads_linear", Source::kPicture, Shape::kIndexedQuads, true, kWhite, kOne}),
    test_support::ByName());

}  // namespace
}  // namespace raster_test
