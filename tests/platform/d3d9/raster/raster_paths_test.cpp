// The rasteriser's fast span paths must draw what the general per-pixel path draws: the same
// scene is drawn once plainly and once with a do-nothing stencil test, which forces the
// general path, and the two pictures are compared.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/d3d9/raster/raster_canvas.h"
#include "platform/d3dx/d3dx9_math.h"
#include "support/test_names.h"

namespace raster_test {
namespace {

// Draws one ground plane receding into fog on two canvases of equal size and clear colour, and
// measures the largest difference in any colour channel. DrawScene builds the texture levels, sets
// the render state and issues the draw itself, so two calls that differ only in forceGeneral
// differ only in the stencil state. A count of changed pixels keeps two blank pictures from
// passing as equal. The thread test draws 300 overlapping blended triangles with thread counts 1
// and 0, demands identical colours, and leaves the count at 0.
struct GroundVertex {
  float x, y, z, nx, ny, nz;
  std::uint32_t color;
  float u, v;
};

// Halves the side until it reaches 1, so 32 gives six levels: 32, 16, 8, 4, 2 and 1. The XOR with
// the level number tints each level differently, so a sample from the wrong level changes the
// colour. Alpha stays 0xFF throughout.
std::vector<std::vector<std::uint32_t>> MipChain(int size) {
  std::vector<std::vector<std::uint32_t>> levels;
  for (int s = size, l = 0; s >= 1; s /= 2, ++l) {
    std::vector<std::uint32_t> t(static_cast<std::size_t>(s) * s);
    for (int y = 0; y < s; ++y)
      for (int x = 0; x < s; ++x)
        t[y * s + x] = 0xFF000000u | ((((x / 2 + y / 2) & 1) ? 0xE0C020u : 0x2040A0u) ^ (static_cast<std::uint32_t>(l) * 0x101010u));
    levels.push_back(std::move(t));
  }
  return levels;
}

void DrawScene(Canvas& c, bool forceGeneral, DWORD blend, bool alphaTest = false) {
  // The texture view below only points into these vectors, so they have to live until Draw
  // returns.
  const auto levels = MipChain(32);
  TextureView tex;
  for (std::size_t i = 0; i < levels.size(); ++i) {
    const int s = 32 >> i;
    tex.levels[i] = {reinterpret_cast<const std::uint8_t*>(levels[i].data()), s, s, s * 4};
  }
  tex.levelCount = static_cast<int>(levels.size());
  D3DXMATRIX view, proj;
  const D3DXVECTOR3 eye(0, 2, -3), at(0, 0, 6), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, 1.0f, static_cast<float>(c.width) / c.height, 0.5f, 40.0f);
  c.state.view = view;
  c.state.projection = proj;
  c.state.textures[0] = &tex;
  c.state.samplers[0].minFilter = c.state.samplers[0].magFilter = kFilterLinear;
  c.state.samplers[0].mipFilter = kFilterLinear;
  c.state.fog = true;
  c.state.fogVertexMode = kFogLinear;
  c.state.fogColor = 0xFF8090A0;
  // With this camera the ground's near edge lies about 3.4 deep in view space and its far edge
  // about 26.8, so the range 3 to 20 takes the fog from almost none to full within the picture.
  c.state.fogStart = 3;
  c.state.fogEnd = 20;
  c.state.blend = blend != kZero;  // zero: no blending at all
  c.state.srcBlend = kSrcAlpha;
  c.state.destBlend = blend;
  c.state.alphaTest = alphaTest;
  c.state.alphaFunc = kGreater;
  // The vertex alpha falls from 0xFF at the near edge to 0xC0 at the far edge, so this threshold
  // lies between the two.
  c.state.alphaRef = 0xD0;
  if (forceGeneral) {
    c.state.stencil = true;  // always passes and keeps: changes nothing but the path taken
    c.state.stencilFunc = kAlways;
  }
  // The texture coordinates advance by one for every two units of ground in both directions, and
  // the corner colours differ, so colour, alpha and texture all vary across the spans.
  const GroundVertex v[4] = {{-6, 0, 0, 0, 1, 0, 0xFFFFFFFF, 0, 0},
                             {-6, 0, 24, 0, 1, 0, 0xC0FFFFFF, 0, 12},
                             {6, 0, 24, 0, 1, 0, 0xC080FF80, 6, 12},
                             {6, 0, 0, 0, 1, 0, 0xFFFF8080, 6, 0}};
  DrawCall call;
  call.primitive = kTriangleFan;
  call.primitiveCount = 2;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v);
  call.vertexCount = 4;
  call.layout.stride = sizeof(GroundVertex);
  // Byte offsets into GroundVertex: 12 bytes of position, 12 of normal, then 4 of colour before
  // the texture coordinates at 28. They must follow any change to the struct.
  call.layout.normal = 12;
  call.layout.diffuse = 24;
  call.layout.texCoord[0] = 28;
  Draw(c.state, call);
}

class SpanPaths : public ::testing::TestWithParam<DWORD> {};

TEST_P(SpanPaths, FastPathMatchesGeneralPath) {
  Canvas fast(96, 64, 0xFF302010u, true), general(96, 64, 0xFF302010u, true);
  DrawScene(fast, false, GetParam());
  DrawScene(general, true, GetParam());
  int worst = 0, drawn = 0;
  for (std::size_t i = 0; i < fast.color.size(); ++i) {
    drawn += fast.color[i] != 0xFF302010u;
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = static_cast<int>((fast.color[i] >> shift) & 0xFF) - static_cast<int>((general.color[i] >> shift) & 0xFF);
      worst = std::max(worst, std::abs(d));
    }
  }
  // The canvas has 6144 pixels, so about a third of them must have changed.
  EXPECT_GT(drawn, 2000);
  EXPECT_LE(worst, 1);
  // Comparing the two paths cannot show an error they share, so the unblended picture is also held
  // against a stored one.
  if (GetParam() == kZero) {
    EXPECT_EQ(CheckGolden(fast, "perspective_fog_mips"), "");
  }
}

// The parameter is the destination blend factor, and kZero switches blending off in DrawScene.
INSTANTIATE_TEST_SUITE_P(Blends, SpanPaths, ::testing::Values(kZero, kInvSrcAlpha, kOne),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                           if (info.param == kZero) return std::string("opaque");
                           return std::string(info.param == kOne ? "additive" : "alpha_over");
                         });

TEST(SpanPathsAlphaTest, FastPathMatchesGeneralPath) {
  Canvas fast(96, 64, 0xFF302010u, true), general(96, 64, 0xFF302010u, true);
  DrawScene(fast, false, kInvSrcAlpha, true);
  DrawScene(general, true, kInvSrcAlpha, true);
  int worst = 0, drawn = 0;
  for (std::size_t i = 0; i < fast.color.size(); ++i) {
    drawn += fast.color[i] != 0xFF302010u;
    for (int shift = 0; shift < 32; shift += 8) {
      const int d = static_cast<int>((fast.color[i] >> shift) & 0xFF) - static_cast<int>((general.color[i] >> shift) & 0xFF);
      worst = std::max(worst, std::abs(d));
    }
  }
  // The bound is lower than in the test without the alpha test, because rejected pixels keep the
  // clear colour.
  EXPECT_GT(drawn, 500);
  EXPECT_LE(worst, 1);
  EXPECT_EQ(fast.depth, general.depth);  // hidden by the alpha test: no depth written
}

}  // namespace
}  // namespace raster_test

namespace raster_test {
namespace {

// Splitting a draw into bands over the worker threads must not change a single pixel.
TEST(RasterThreads, BandsDrawTheSamePictureAsOneThread) {
  std::vector<TlVertex> fan;
  for (int i = 0; i < 300; ++i) {
    const float x = static_cast<float>((i * 37) % 240), y = static_cast<float>((i * 53) % 240);
    const std::uint32_t color = 0x80000000u | (static_cast<std::uint32_t>(i) * 0x010307u & 0xFFFFFF);
    fan.push_back({x, y, 0.5f, 1, color, 0, 0});
    fan.push_back({x + 60, y + 10, 0.5f, 1, color, 1, 0});
    fan.push_back({x + 20, y + 70, 0.5f, 1, color, 0, 1});
  }
  const auto draw = [&](int threads) {
    SetThreadCount(threads);
    Canvas c(256, 256, 0xFF000000u);
    c.state.blend = true;
    c.state.srcBlend = kSrcAlpha;
    c.state.destBlend = kInvSrcAlpha;
    DrawCall call;
    call.primitive = kTriangleList;
    call.primitiveCount = 300;
    call.vertices = reinterpret_cast<const std::uint8_t*>(fan.data());
    call.vertexCount = static_cast<UINT>(fan.size());
    call.layout = TlLayout();
    Draw(c.state, call);
    return c.color;
  };
  const auto one = draw(1);
  const auto all = draw(0);
  EXPECT_EQ(one, all);
  SetThreadCount(0);
}

}  // namespace
}  // namespace raster_test
