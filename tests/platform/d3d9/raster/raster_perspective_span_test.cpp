// The vector loops of perspective spans (the 3D field: per-pixel 1/w, mip maps, vertex fog,
// depth) must draw what the general per-pixel pipeline draws, within one step per channel:
// every case draws a receding ground once plainly and once with a do-nothing stencil test
// that forces the general path, and the pictures and depth buffers are compared.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/d3d9/format.h"
#include "platform/d3d9/raster/raster_canvas.h"
#include "platform/d3d9/raster/span_kernels.h"
#include "platform/d3dx/d3dx9_math.h"
#include "support/test_names.h"

namespace raster_test {
namespace {

// The 16-bit kinds and kLuminance hold kPicture's levels in that format.
enum class Texels { kPicture, kOpaque, kOddSizes, kGlyph, kNone, kR5G6B5, kX1R5G5B5, kA1R5G5B5, kA4R4G4B4, kLuminance };

D3DFORMAT StoredFormat(Texels kind) {
  switch (kind) {
    case Texels::kR5G6B5: return D3DFMT_R5G6B5;
    case Texels::kX1R5G5B5: return D3DFMT_X1R5G5B5;
    case Texels::kA1R5G5B5: return D3DFMT_A1R5G5B5;
    case Texels::kA4R4G4B4: return D3DFMT_A4R4G4B4;
    case Texels::kLuminance: return D3DFMT_L8;
    default: return D3DFMT_A8R8G8B8;
  }
}

std::uint32_t ReadAny(DWORD format, const std::uint8_t* texel) {
  return platform::d3d9::ReadArgb(static_cast<D3DFORMAT>(format), texel);
}

struct PerspectiveCase {
  const char* name;
  Texels texels;
  DWORD address;  // both axes
  DWORD minFilter, magFilter, mipFilter;
  DWORD destBlend;  // kZero: no blending
  bool fog = true;
  bool depth = false;      // tested against a nearer wall drawn first
  bool alphaTest = false;
  float lodBias = 0;
  DWORD maxMipLevel = 0;
  std::uint32_t multiplyFactor = 0;  // nonzero: the multiply preset toward this factor (destBlend unused)
  bool grid = false;  // the ground cut into small triangles of a few short rows each, as a field's mesh
  bool twice = false;  // each of the grid's triangles drawn again at once in other colours, blended over
};

struct PerspectiveGroundVertex {
  float x, y, z;
  std::uint32_t color;
  float u, v;
};

constexpr int kWidth = 96, kHeight = 64;

// Levels of w x h halved down to 1 x 1, with sharp edges, transparent texels and a tint per
// level so that a wrong level or weight shows.
struct MipTexture {
  std::vector<std::vector<std::uint32_t>> levels;
  std::vector<std::uint8_t> alpha;
  std::vector<std::vector<std::uint8_t>> stored;  // the levels in another format
  TextureView view;
  MipTexture(Texels kind, int w, int h) {
    for (int l = 0; l < kMaxLevels; ++l) {
      std::vector<std::uint32_t> t(static_cast<std::size_t>(w) * h);
      for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
          const std::uint32_t a = (x + y) % 5 == 0 ? 0x20 : ((x * 7 + y * 3 + l * 40) & 0xFF);
          const std::uint32_t rgb = ((x / 2 + y / 2) & 1) ? 0xE0C020u : 0x2040A0u;
          t[y * w + x] = (a << 24) | (rgb ^ (static_cast<std::uint32_t>(l) * 0x1F0B05u) ^ static_cast<std::uint32_t>(x * 9));
        }
      view.levels[l] = {nullptr, w, h, w * 4};
      levels.push_back(std::move(t));
      view.levelCount = l + 1;
      if (w == 1 && h == 1) break;
      w = std::max(1, w / 2);
      h = std::max(1, h / 2);
    }
    for (int l = 0; l < view.levelCount; ++l)
      view.levels[l].bits = reinterpret_cast<const std::uint8_t*>(levels[l].data());
    view.layout = kind == Texels::kOpaque ? TexelLayout::kXrgb32 : TexelLayout::kArgb32;
    if (const D3DFORMAT format = StoredFormat(kind); format != D3DFMT_A8R8G8B8) {
      const int bytes = format == D3DFMT_L8 ? 1 : 2;
      for (int l = 0; l < view.levelCount; ++l) {
        TextureLevel& level = view.levels[l];
        stored.emplace_back(levels[l].size() * bytes);
        for (std::size_t i = 0; i < levels[l].size(); ++i)
          platform::d3d9::WriteArgb(format, stored.back().data() + i * bytes, levels[l][i]);
        level = {stored.back().data(), level.width, level.height, level.width * bytes};
      }
      view.layout = format == D3DFMT_L8 ? TexelLayout::kLuminance8 : TexelLayout::kOther;
      view.reader = ReadAny;
      view.format = format;
      view.bytesPerTexel = bytes;
    }
    if (kind == Texels::kGlyph) {
      alpha.resize(static_cast<std::size_t>(view.levels[0].width) * view.levels[0].height);
      for (std::size_t i = 0; i < alpha.size(); ++i) alpha[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0 : i * 29);
      view.layout = TexelLayout::kAlpha8;
      view.levelCount = 1;
      view.levels[0] = {alpha.data(), view.levels[0].width, view.levels[0].height, view.levels[0].width};
    }
  }
};

// The ground from z 0 to z: one quad, or with grid a mesh of cells (their colours the corners'
// mixed) whose rows are a vector of pixels or two.
void DrawGround(Canvas& c, float z, float u0, float u1, float v1, std::uint32_t nearColor, std::uint32_t farColor,
                bool grid = false, bool twice = false) {
  const PerspectiveGroundVertex corners[4] = {{-6, 0, 0, nearColor, u0, 0}, {-6, 0, z, farColor, u0, v1},
                                   {6, 0, z, 0xC080FF80u, u1, v1}, {6, 0, 0, 0xFFFF8080u, u1, 0}};
  std::vector<PerspectiveGroundVertex> v(corners, corners + 4);
  std::vector<std::uint16_t> indices;
  if (grid) {
    constexpr int kAcross = 24, kDeep = 16;
    const auto mix = [](std::uint32_t a, std::uint32_t b, float t) {
      std::uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const float x = static_cast<float>((a >> shift) & 0xFF), y = static_cast<float>((b >> shift) & 0xFF);
        out |= static_cast<std::uint32_t>(x + (y - x) * t + 0.5f) << shift;
      }
      return out;
    };
    v.clear();
    for (int j = 0; j <= kDeep; ++j)
      for (int i = 0; i <= kAcross; ++i) {
        const float a = static_cast<float>(i) / kAcross, b = static_cast<float>(j) / kDeep;
        const std::uint32_t color = mix(mix(nearColor, 0xFFFF8080u, a), mix(farColor, 0xC080FF80u, a), b);
        v.push_back({-6 + 12 * a, 0, z * b, color, u0 + (u1 - u0) * a, v1 * b});
      }
    for (int j = 0; j < kDeep; ++j)
      for (int i = 0; i < kAcross; ++i) {
        const auto at = static_cast<std::uint16_t>(j * (kAcross + 1) + i);
        for (int k : {0, kAcross + 1, 1, 1, kAcross + 1, kAcross + 2}) indices.push_back(static_cast<std::uint16_t>(at + k));
      }
    if (twice) {  // each triangle again at once, in other colours: the order of the two shows
      const auto count = static_cast<std::uint16_t>(v.size());
      for (std::size_t i = 0, n = v.size(); i < n; ++i) {
        PerspectiveGroundVertex again = v[i];
        again.color = (again.color ^ 0x00FF00FFu) & 0x90FFFFFFu;
        v.push_back(again);
      }
      std::vector<std::uint16_t> both;
      for (std::size_t i = 0; i < indices.size(); i += 3) {
        both.insert(both.end(), indices.begin() + static_cast<std::ptrdiff_t>(i), indices.begin() + static_cast<std::ptrdiff_t>(i) + 3);
        for (int k = 0; k < 3; ++k) both.push_back(static_cast<std::uint16_t>(indices[i + k] + count));
      }
      indices = std::move(both);
    }
  }
  DrawCall call;
  call.primitive = grid ? kTriangleList : kTriangleFan;
  call.primitiveCount = grid ? static_cast<UINT>(indices.size() / 3) : 2;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v.data());
  call.vertexCount = static_cast<UINT>(v.size());
  call.indices = grid ? indices.data() : nullptr;
  call.layout.stride = sizeof(PerspectiveGroundVertex);
  call.layout.diffuse = 12;
  call.layout.texCoord[0] = 16;
  Draw(c.state, call);
}

Canvas DrawCase(const PerspectiveCase& k, bool general) {
  Canvas c(kWidth, kHeight, 0xFF302010u, true);
  D3DXMATRIX view, proj;
  const D3DXVECTOR3 eye(0, 2, -3), at(0, 0, 6), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, 1.0f, static_cast<float>(kWidth) / kHeight, 0.5f, 40.0f);
  c.state.view = view;
  c.state.projection = proj;
  c.state.zFunc = kLess;
  if (general) {
    c.state.stencil = true;  // always passes and keeps: changes nothing but the path taken
    c.state.stencilFunc = kAlways;
  }
  if (k.depth) {  // a nearer slab, drawn first, hiding part of the ground
    c.state.textures[0] = nullptr;
    DrawGround(c, 3, 0, 0, 0, 0xFF00FF00u, 0xFF00FF00u);
    for (auto& d : c.depth) d = d == 0xFFFFFF00u ? d : d - 0x40000;  // nearer than the ground there
  }
  const bool odd = k.texels == Texels::kOddSizes;
  MipTexture tex(k.texels, odd ? 24 : 32, odd ? 20 : 16);
  c.state.textures[0] = k.texels == Texels::kNone ? nullptr : &tex.view;
  SamplerState& s = c.state.samplers[0];
  s.addressU = s.addressV = k.address;
  s.borderColor = 0x80FF00FFu;
  s.minFilter = k.minFilter;
  s.magFilter = k.magFilter;
  s.mipFilter = k.mipFilter;
  s.mipLodBias = k.lodBias;
  s.maxMipLevel = k.maxMipLevel;
  c.state.fog = k.fog;
  c.state.fogVertexMode = kFogLinear;
  c.state.fogColor = 0xFF8090A0;
  c.state.fogStart = 3;
  c.state.fogEnd = 20;
  c.state.blend = k.destBlend != kZero;
  c.state.srcBlend = kSrcAlpha;
  c.state.destBlend = k.destBlend;
  c.state.alphaTest = k.alphaTest;
  c.state.alphaFunc = kGreater;
  c.state.alphaRef = 0x70;
  if (k.multiplyFactor) {  // as the 3D part draws its multiply layer: depth tested, not written
    UseMultiplyPreset(c.state, k.multiplyFactor);
    c.state.stages[0].alphaOp = kModulate;
    c.state.zWrite = false;
  }
  // Coordinates past both ends of the texture, repeated many times into the distance.
  if (k.twice) c.state.zFunc = kLessEqual;  // the second time over passes where the first drew
  DrawGround(c, 24, -1.3f, 5.2f, 9.7f, 0xFFFFFFFFu, 0xC0FFFFFFu, k.grid, k.twice);
  return c;
}

class PerspectiveSpans : public ::testing::TestWithParam<PerspectiveCase> {};

TEST_P(PerspectiveSpans, DrawWhatTheGeneralPathDraws) {
  const Canvas fast = DrawCase(GetParam(), false), general = DrawCase(GetParam(), true);
  int worst = 0, at = 0, drawn = 0;
  for (std::size_t i = 0; i < fast.color.size(); ++i) {
    drawn += fast.color[i] != 0xFF302010u;
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = std::abs(static_cast<int>((fast.color[i] >> shift) & 0xFF) -
                             static_cast<int>((general.color[i] >> shift) & 0xFF));
      if (d > worst) worst = d, at = static_cast<int>(i);
    }
  }
  EXPECT_GT(drawn, 1000);
  EXPECT_LE(worst, 1) << "at " << at % kWidth << "," << at / kWidth << ": " << std::hex << fast.color[at]
                      << " against " << general.color[at];
  EXPECT_EQ(fast.depth, general.depth);
}

// The loops built for each instruction set compute the same thing.
TEST_P(PerspectiveSpans, EveryInstructionSetDrawsTheSamePicture) {
  if (!kernels::CpuHasAvx2()) GTEST_SKIP() << "the processor has only the baseline loops";
  platform::test::SetSpanKernelWidth(128);
  const Canvas baseline = DrawCase(GetParam(), false);
  platform::test::SetSpanKernelWidth(256);
  const Canvas wide = DrawCase(GetParam(), false);
  platform::test::SetSpanKernelWidth(0);
  EXPECT_EQ(baseline.color, wide.color);
  EXPECT_EQ(baseline.depth, wide.depth);
}

constexpr DWORD kPoint = kFilterPoint, kLinear = kFilterLinear, kNoMips = kFilterNone;

INSTANTIATE_TEST_SUITE_P(
    Cases, PerspectiveSpans,
    ::testing::Values(
        PerspectiveCase{"trilinear_wrap_opaque", Texels::kPicture, kWrap, kLinear, kLinear, kLinear, kZero},
        PerspectiveCase{"trilinear_wrap_over", Texels::kPicture, kWrap, kLinear, kLinear, kLinear, kInvSrcAlpha},
        PerspectiveCase{"trilinear_wrap_add_no_fog", Texels::kPicture, kWrap, kLinear, kLinear, kLinear, kOne, false},
        PerspectiveCase{"trilinear_clamp", Texels::kPicture, kClamp, kLinear, kLinear, kLinear, kZero},
        PerspectiveCase{"trilinear_mirror", Texels::kPicture, kMirror, kLinear, kLinear, kLinear, kZero},
        PerspectiveCase{"trilinear_border", Texels::kPicture, kBorder, kLinear, kLinear, kLinear, kInvSrcAlpha},
        PerspectiveCase{"trilinear_odd_sizes_wrap", Texels::kOddSizes, kWrap, kLinear, kLinear, kLinear, kZero},
        PerspectiveCase{"trilinear_opaque_texels", Texels::kOpaque, kWrap, kLinear, kLinear, kLinear, kInvSrcAlpha},
        PerspectiveCase{"nearest_level_wrap", Texels::kPicture, kWrap, kLinear, kLinear, kPoint, kZero},
        PerspectiveCase{"point_filters_wrap", Texels::kPicture, kWrap, kPoint, kPoint, kPoint, kZero},
        PerspectiveCase{"point_magnified_linear_minified", Texels::kPicture, kWrap, kLinear, kPoint, kNoMips, kZero},
        PerspectiveCase{"point_filters_clamp_no_mips", Texels::kPicture, kClamp, kPoint, kPoint, kNoMips, kZero},
        PerspectiveCase{"bilinear_no_mips_no_fog", Texels::kPicture, kWrap, kLinear, kLinear, kNoMips, kZero, false},
        PerspectiveCase{"lod_bias_and_top_level", Texels::kPicture, kWrap, kLinear, kLinear, kLinear, kZero, true, false,
                        false, 0.7f, 1},
        PerspectiveCase{"glyph_texels", Texels::kGlyph, kWrap, kLinear, kLinear, kNoMips, kInvSrcAlpha},
        PerspectiveCase{"vertex_colour_only", Texels::kNone, kWrap, kLinear, kLinear, kNoMips, kInvSrcAlpha},
        PerspectiveCase{"depth_tested", Texels::kPicture, kWrap, kLinear, kLinear, kLinear, kZero, true, true},
        PerspectiveCase{"depth_tested_alpha_test", Texels::kPicture, kWrap, kLinear, kLinear, kLinear, kInvSrcAlpha,
                        true, true, true},
        PerspectiveCase{"alpha_test_add", Texels::kPicture, kClamp, kLinear, kLinear, kLinear, kOne, true, false, true},
        PerspectiveCase{"multiply_preset_depth_tested", Texels::kPicture, kWrap, kLinear, kLinear, kLinear, kZero, true,
                        true, false, 0, 0, 0xFFFFFFFFu},
        PerspectiveCase{"multiply_preset_toward_colour_no_fog", Texels::kPicture, kWrap, kLinear, kLinear, kNoMips,
                        kZero, false, false, false, 0, 0, 0x5030C080u},
        // Texels of 16 bits and L8, widened as the sampler reads them.
        PerspectiveCase{"r5g6b5_trilinear_wrap", Texels::kR5G6B5, kWrap, kLinear, kLinear, kLinear, kZero},
        PerspectiveCase{"x1r5g5b5_nearest_level_clamp", Texels::kX1R5G5B5, kClamp, kLinear, kLinear, kPoint, kZero},
        PerspectiveCase{"a1r5g5b5_point_filters_wrap", Texels::kA1R5G5B5, kWrap, kPoint, kPoint, kPoint, kZero},
        PerspectiveCase{"a4r4g4b4_trilinear_wrap_over", Texels::kA4R4G4B4, kWrap, kLinear, kLinear, kLinear,
                        kInvSrcAlpha},
        PerspectiveCase{"a4r4g4b4_bilinear_clamp_no_mips", Texels::kA4R4G4B4, kClamp, kLinear, kLinear, kNoMips, kOne},
        PerspectiveCase{"luminance_trilinear_mirror_depth", Texels::kLuminance, kMirror, kLinear, kLinear, kLinear,
                        kZero, true, true},
        PerspectiveCase{"luminance_point_magnified_wrap", Texels::kLuminance, kWrap, kLinear, kPoint, kNoMips, kZero},
        // A mesh of small triangles: the vectors of several short rows shaded side by side.
        PerspectiveCase{"grid_trilinear_wrap_depth_tested", Texels::kPicture, kWrap, kLinear, kLinear, kLinear, kZero,
                        true, true, false, 0, 0, 0, true},
        PerspectiveCase{"grid_depth_tested_alpha_test_over", Texels::kPicture, kWrap, kLinear, kLinear, kLinear,
                        kInvSrcAlpha, true, true, true, 0, 0, 0, true},
        PerspectiveCase{"grid_add_clamp_no_fog", Texels::kPicture, kClamp, kLinear, kLinear, kLinear, kOne, false,
                        false, false, 0, 0, 0, true},
        PerspectiveCase{"grid_twice_over_itself", Texels::kPicture, kWrap, kLinear, kLinear, kLinear, kInvSrcAlpha,
                        true, true, false, 0, 0, 0, true, true}),
    test_support::ByName());

}  // namespace
}  // namespace raster_test
