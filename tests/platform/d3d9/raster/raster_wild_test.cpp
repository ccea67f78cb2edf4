// Draws whose depth or texture coordinates are infinite, not a number or beyond float range
// have a defined result: they draw (or not) inside their own area and leave the rest as drawn.
// Quads a fraction of a pixel wide, shaded across, draw on the span path as on the general path.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "platform/d3d9/raster/raster_canvas.h"
#include "platform/d3d9/raster/vertex.h"

namespace raster_test {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

struct WildDraw {
  std::string name;
  DWORD primitive;
  float z;           // depth of the first vertex
  float u;           // texture coordinate of the first vertex (textured draws only)
  bool textured;
  DWORD filter;
  bool mips;
};

class RasterWild : public ::testing::TestWithParam<WildDraw> {};

TEST_P(RasterWild, DrawsWithADefinedResultAndLeavesTheRestAlone) {
  const WildDraw& d = GetParam();
  Canvas c(16, 16, 0xFF000000u, true);
  DrawQuad(c, 0, 0, 8, 16, 0xFF00FF00u);  // the part no wild draw may touch
  const Canvas before = c;

  std::vector<std::uint32_t> texels(8 * 8, 0xFFFF0000u), small(4 * 4, 0xFF0000FFu);
  TextureView tex = MakeTexture(texels, 8, 8);
  if (d.mips) {
    tex.levelCount = 2;
    tex.levels[1] = {reinterpret_cast<const std::uint8_t*>(small.data()), 4, 4, 16};
  }
  if (d.textured) {
    c.state.textures[0] = &tex;
    c.state.samplers[0].minFilter = c.state.samplers[0].magFilter = d.filter;
    c.state.samplers[0].mipFilter = d.mips ? d.filter : kFilterNone;
  }
  const float u = d.textured ? d.u : 0.0f;
  const TlVertex v[3] = {{9, 1, d.z, 1, 0xFFFFFFFF, u, 0}, {15, 2, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                         {12, 14, 0.5f, 1, 0xFFFFFFFF, 0, 1}};
  DrawCall call;
  call.primitive = d.primitive;
  call.primitiveCount = d.primitive == kTriangleList ? 1 : (d.primitive == kLineList ? 1 : 3);
  call.vertices = reinterpret_cast<const std::uint8_t*>(v);
  call.vertexCount = 3;
  call.layout = TlLayout();
  Draw(c.state, call);

  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) ASSERT_EQ(c.At(x, y), before.At(x, y)) << x << "," << y;
}

std::vector<WildDraw> Cases() {
  std::vector<WildDraw> cases;
  const std::pair<const char*, float> depths[] = {{"z_inf", kInf}, {"z_minus_inf", -kInf}, {"z_nan", kNaN}};
  const std::pair<const char*, DWORD> shapes[] = {
      {"point", kPointList}, {"line", kLineList}, {"triangle", kTriangleList}};
  for (const auto& [zn, z] : depths)
    for (const auto& [sn, s] : shapes) cases.push_back({std::string(sn) + "_" + zn, s, z, 0, false, kFilterPoint, false});
  const std::pair<const char*, float> coords[] = {
      {"u_inf", kInf}, {"u_minus_inf", -kInf}, {"u_nan", kNaN}, {"u_3_4e38", 3.4e38f}};
  for (const auto& [un, uv] : coords)
    for (const DWORD f : {kFilterPoint, kFilterLinear})
      for (const bool mips : {false, true})
        cases.push_back({std::string("textured_") + un + (f == kFilterPoint ? "_point" : "_linear") +
                             (mips ? "_mips" : ""),
                         kTriangleList, 0.5f, uv, true, f, mips});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Draws, RasterWild, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<WildDraw>& info) { return info.param.name; });

// Table fog of a depth that is not a number, or infinite, takes the depth the depth test
// compares (the far plane for not a number): the far plane of a linear fog is the fog colour.
class RasterWildFog : public ::testing::TestWithParam<float> {};

TEST_P(RasterWildFog, TableFogOfAWildDepthIsTheFogAtTheDefinedDepth) {
  Canvas c(8, 8, 0xFF000000u);
  c.state.fog = true;
  c.state.fogTableMode = kFogLinear;
  c.state.fogStart = 0.0f;
  c.state.fogEnd = 1.0f;
  c.state.fogColor = 0xFF4080C0u;
  DrawQuad(c, 0, 0, 8, 8, 0xFFFF0000u, 0, 0, 1, 1, GetParam());
  EXPECT_EQ(c.At(4, 4) & 0x00FFFFFFu, 0x4080C0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, RasterWildFog, ::testing::Values(kNaN, kInf),
                         [](const ::testing::TestParamInfo<float>& info) {
                           return std::string(info.param != info.param ? "nan" : "inf");
                         });

TEST(RasterSaturate, NotANumberReadsAsZero) {
  EXPECT_EQ(Saturate(kNaN), 0.0f);
  EXPECT_EQ(Saturate(-kInf), 0.0f);
  EXPECT_EQ(Saturate(kInf), 1.0f);
  EXPECT_EQ(Vec4ToColor(Vec4{kNaN, kNaN, kNaN, kNaN}), 0u);
}

// Quads a fraction of a pixel wide shaded from black to white across: their colour changes by
// many whole ranges a pixel. The span path draws what the general path draws.
class RasterSliver : public ::testing::TestWithParam<float> {};

TEST_P(RasterSliver, ShadedAcrossDrawsAsTheGeneralPathDoes) {
  const float width = GetParam();
  Canvas drawn[2] = {Canvas(16, 4, 0), Canvas(16, 4, 0)};
  for (int general = 0; general < 2; ++general) {
    Canvas& c = drawn[general];
    c.state.specularEnable = general == 1;  // adds a zero specular colour, per pixel
    const float x0 = 3.0f - width / 2, x1 = 3.0f + width / 2;
    const TlVertex v[4] = {{x0, 0, 0.5f, 1, 0xFF000000u, 0, 0}, {x1, 0, 0.5f, 1, 0xFFFFFFFFu, 0, 0},
                           {x1, 4, 0.5f, 1, 0xFFFFFFFFu, 0, 0}, {x0, 4, 0.5f, 1, 0xFF000000u, 0, 0}};
    DrawFan(c, v);
  }
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 16; ++x)
      for (int shift = 0; shift < 32; shift += 8)
        ASSERT_NEAR((drawn[0].At(x, y) >> shift) & 0xFF, (drawn[1].At(x, y) >> shift) & 0xFF, 1) << x << "," << y;
  EXPECT_EQ(drawn[0].At(3, 1) >> 24, 0xFFu);  // the sliver is drawn
}

std::string WidthName(const ::testing::TestParamInfo<float>& info) {
  const char* const names[] = {"three_tenths", "two_hundredths", "five_thousandths"};
  return names[info.index];
}

INSTANTIATE_TEST_SUITE_P(Widths, RasterSliver, ::testing::Values(0.3f, 0.02f, 0.005f), WidthName);

}  // namespace
}  // namespace raster_test
