// Reference pictures of the software pipeline: exact texels, every blend factor and
// operation, alpha test, stencil masking, scissor, a lit and fogged cube with depth, lines.
// Each test also leaves its picture in the test output folder.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/d3d9/raster/raster_canvas.h"
#include "platform/d3dx/d3dx9_math.h"

namespace raster_test {
namespace {

// Each test sets up a Canvas, draws through the pipeline and hands the result to CheckGolden;
// several first assert single pixels whose value can be worked out by hand, which still tell
// something when a reference is missing. State stays on the canvas from one draw to the next, so
// the order of state changes and draws matters within a test. Pattern supplies the opaque test
// texture: red grows with x, green with y, and blue alternates in 2 by 2 checks. It divides by w -
// 1 and h - 1, so both sizes must be at least 2.
std::vector<std::uint32_t> Pattern(int w, int h) {
  std::vector<std::uint32_t> t(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      t[y * w + x] = 0xFF000000u | ((x * 255 / (w - 1)) << 16) | ((y * 255 / (h - 1)) << 8) | (((x / 2 + y / 2) & 1) ? 0xFF : 0x30);
  return t;
}

// A background with colour and alpha varying over the canvas, drawn without blending.
void Background(Canvas& c) {
  const float w = static_cast<float>(c.width), h = static_cast<float>(c.height);
  const TlVertex v[4] = {{-0.5f, -0.5f, 0, 1, 0xFFFF2020, 0, 0},
                         {w - 0.5f, -0.5f, 0, 1, 0x0020FF20, 0, 0},
                         {w - 0.5f, h - 0.5f, 0, 1, 0x802020FF, 0, 0},
                         {-0.5f, h - 0.5f, 0, 1, 0xC0FFFFFF, 0, 0}};
  DrawCall call;
  call.primitive = kTriangleFan;
  call.primitiveCount = 2;
  call.vertices = reinterpret_cast<const std::uint8_t*>(v);
  call.vertexCount = 4;
  call.layout = TlLayout();
  // The whole state is put back afterwards, so a caller can set its blending before or after this
  // call.
  const PipelineState saved = c.state;
  c.state.blend = false;
  Draw(c.state, call);
  c.state = saved;
}

TEST(RasterGolden, TexturedQuadAtHalfPixelOffset) {
  Canvas c(48, 32, 0xFF202020u);
  const auto texels = Pattern(16, 16);
  const TextureView tex = MakeTexture(texels, 16, 16);
  c.state.textures[0] = &tex;
  // Pixel centres lie on whole coordinates, so 3.5 to 19.5 covers pixels 4 to 19, one for each of
  // the 16 texels. Pixel 4 samples at 0.5 / 16, the centre of texel 0, which is why the linear
  // filter below must also give exact texels.
  DrawQuad(c, 4 - 0.5f, 8 - 0.5f, 20 - 0.5f, 24 - 0.5f, 0xFFFFFFFF);
  c.state.samplers[0].minFilter = c.state.samplers[0].magFilter = kFilterLinear;
  DrawQuad(c, 26 - 0.5f, 8 - 0.5f, 42 - 0.5f, 24 - 0.5f, 0xFFFFFFFF);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      ASSERT_EQ(c.At(4 + x, 8 + y), texels[y * 16 + x]);
      ASSERT_EQ(c.At(26 + x, 8 + y), texels[y * 16 + x]);
    }
  EXPECT_EQ(CheckGolden(c, "textured_quad_half_pixel", 0), "");
}

TEST(RasterGolden, EveryBlendFactor) {
  constexpr int kCell = 6, kFactors = 15;
  Canvas c(kFactors * kCell, kFactors * kCell);
  Background(c);
  c.state.blend = true;
  c.state.blendFactor = 0x80C04080;
  for (int s = 0; s < kFactors; ++s)
    for (int d = 0; d < kFactors; ++d) {
      // Factors are numbered from 1, hence the shift: rows step through the source factor and
      // columns through the destination factor. The cell at s = 0, d = 1 blends with source 1 and
      // destination 2.
      c.state.srcBlend = static_cast<DWORD>(s + 1);
      c.state.destBlend = static_cast<DWORD>(d + 1);
      const float x = static_cast<float>(d * kCell) - 0.5f, y = static_cast<float>(s * kCell) - 0.5f;
      // Covers five of the cell's six pixels each way; the first row and column keep the
      // background for comparison.
      DrawQuad(c, x + 1, y + 1, x + kCell, y + kCell, 0x9060C0A0);
    }
  EXPECT_EQ(CheckGolden(c, "blend_factors"), "");
}

TEST(RasterGolden, EveryBlendOperationWithSeparateAlpha) {
  constexpr int kCell = 10;
  Canvas c(5 * kCell, 3 * kCell);
  Background(c);
  c.state.blend = true;
  const DWORD pairs[3][2] = {{kSrcAlpha, kInvSrcAlpha}, {kOne, kOne}, {kDestColor, kSrcColor}};
  for (int row = 0; row < 3; ++row)
    for (int op = 0; op < 5; ++op) {
      c.state.srcBlend = pairs[row][0];
      c.state.destBlend = pairs[row][1];
      c.state.blendOp = static_cast<DWORD>(op + 1);
      // Only the last row uses the separate alpha settings below. Reverse subtract with ZERO and
      // ONE gives destination alpha minus nothing, so there the background's alpha must survive
      // whatever the colour operation does.
      c.state.separateAlpha = row == 2;
      c.state.srcBlendAlpha = kZero;
      c.state.destBlendAlpha = kOne;
      c.state.blendOpAlpha = kOpRevSubtract;
      const float x = static_cast<float>(op * kCell) - 0.5f, y = static_cast<float>(row * kCell) - 0.5f;
      DrawQuad(c, x + 1, y + 1, x + kCell - 1, y + kCell - 1, 0xA0408060);
    }
  EXPECT_EQ(CheckGolden(c, "blend_operations"), "");
}

TEST(RasterGolden, AlphaTestEveryFunction) {
  Canvas c(64, 8 * 4, 0xFF000040u);
  std::vector<std::uint32_t> texels(64);
  // Alpha runs from 2 to 254 in steps of 4 and skips the reference 128: column 31 has 126 and
  // column 32 has 130. EQUAL therefore passes no column and NOTEQUAL passes them all.
  for (int x = 0; x < 64; ++x) texels[x] = (static_cast<std::uint32_t>(x * 4 + 2) << 24) | 0x00FFC040u;
  const TextureView tex = MakeTexture(texels, 64, 1);
  c.state.textures[0] = &tex;
  c.state.alphaTest = true;
  c.state.alphaRef = 0x80;
  for (int f = 0; f < 8; ++f) {
    c.state.alphaFunc = static_cast<DWORD>(f + 1);
    // Each function gets a band of three pixel rows, with a fourth left at the clear colour as a
    // gap.
    DrawQuad(c, -0.5f, static_cast<float>(f * 4) - 0.5f, 63.5f, static_cast<float>(f * 4 + 3) - 0.5f, 0xFFFFFFFF);
  }
  EXPECT_EQ(c.At(31, 4 * 1) & 0xFFFFFF, 0xFFC040u);  // LESS: alpha 126 passes
  EXPECT_EQ(c.At(40, 4 * 1), 0xFF000040u);           // alpha 162 does not
  EXPECT_EQ(c.At(0, 4 * 7) & 0xFFFFFF, 0xFFC040u);   // ALWAYS
  EXPECT_EQ(CheckGolden(c, "alpha_test"), "");
}

TEST(RasterGolden, StencilMaskedPair) {
  Canvas c(64, 64, 0xFF101010u, true);
  // The canvas is made with a depth buffer only for its stencil bits, which start at 0; the depth
  // test that comes with it is turned off.
  c.state.zEnable = false;
  c.state.stencil = true;
  // A disc writes 1 into the stencil buffer and nothing into colour.
  std::vector<TlVertex> disc{{32, 32, 0, 1, 0xFFFFFFFF, 0, 0}};
  // The loop runs to 24 inclusive to repeat the first rim point and close the disc: 1 centre and
  // 25 rim points make the 26 vertices a fan of 24 triangles needs.
  for (int i = 0; i <= 24; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 24.0f;
    disc.push_back({32 + 20 * std::cos(a), 32 + 20 * std::sin(a), 0, 1, 0xFFFFFFFF, 0, 0});
  }
  c.state.stencilFunc = kAlways;
  c.state.stencilRef = 1;
  c.state.stencilPass = kReplace;
  c.state.colorWriteMask = 0;
  DrawCall call;
  call.primitive = kTriangleFan;
  call.primitiveCount = 24;
  call.vertices = reinterpret_cast<const std::uint8_t*>(disc.data());
  call.vertexCount = static_cast<UINT>(disc.size());
  call.layout = TlLayout();
  Draw(c.state, call);
  // Colour writes must come back on before the quads, and the pass operation must return to keep,
  // or the first quad would alter the mask the second one tests.
  c.state.colorWriteMask = 0xF;
  c.state.stencilPass = kKeep;
  c.state.stencilFunc = kEqual;
  DrawQuad(c, 4, 4, 44, 60, 0xFFE04020);  // only inside the disc
  c.state.stencilFunc = kNotEqual;
  DrawQuad(c, 20, 4, 60, 60, 0xFF2060E0);  // only outside it
  // Both quads cover this pixel, so it keeps the first colour only if the second quad is rejected
  // inside the disc.
  EXPECT_EQ(c.At(32, 32), 0xFFE04020u);
  EXPECT_EQ(c.At(58, 32), 0xFF2060E0u);
  // The first quad covers this pixel, but the disc starts at x = 12 and the second quad at x = 20,
  // so the clear colour stays.
  EXPECT_EQ(c.At(6, 32), 0xFF101010u);
  EXPECT_EQ(CheckGolden(c, "stencil_pair"), "");
}

TEST(RasterGolden, ScissoredDraw) {
  Canvas c(64, 48, 0xFF000000u);
  const auto texels = Pattern(8, 8);
  const TextureView tex = MakeTexture(texels, 8, 8);
  c.state.textures[0] = &tex;
  c.state.samplers[0].magFilter = kFilterLinear;
  c.state.scissor = true;
  // Right and bottom are exclusive: columns 10 to 49 and rows 12 to 39 may change, although the
  // quad covers the whole canvas.
  c.state.scissorRect = {10, 12, 50, 40};
  DrawQuad(c, -0.5f, -0.5f, 63.5f, 47.5f, 0xFFFFFFFF);
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 64; ++x) {
      if (x < 10 || x >= 50 || y < 12 || y >= 40) {
        ASSERT_EQ(c.At(x, y), 0xFF000000u) << x << "," << y;
      }
    }
  EXPECT_EQ(CheckGolden(c, "scissor"), "");
}

struct LitVertex {
  float x, y, z, nx, ny, nz;
};

// Builds a cube of side 2 around the origin as 36 separate vertices, not shared between faces, so
// each face keeps its own flat normal.
std::vector<LitVertex> CubeTriangles() {
  std::vector<LitVertex> v;
  const float n[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const auto& f : n) {
    // Two axes spanning the face, ordered so that the face is clockwise seen from outside.
    const float u[3] = {f[1] + f[2] != 0 ? 1.0f : 0.0f, f[0] != 0 ? 1.0f : 0.0f, 0};
    // The second axis is the cross product of the normal and the first. For the face {1, 0, 0}, u
    // is {0, 1, 0} and w is {0, 0, 1}.
    const float w[3] = {f[1] * u[2] - f[2] * u[1], f[2] * u[0] - f[0] * u[2], f[0] * u[1] - f[1] * u[0]};
    const auto corner = [&](float a, float b) {
      return LitVertex{f[0] + a * u[0] + b * w[0], f[1] + a * u[1] + b * w[1], f[2] + a * u[2] + b * w[2], f[0], f[1], f[2]};
    };
    const LitVertex q[4] = {corner(-1, -1), corner(-1, 1), corner(1, 1), corner(1, -1)};
    // Two triangles share the diagonal from corner 0 to corner 2. Both must keep this order, since
    // the cube test culls counter-clockwise faces.
    for (int i : {0, 2, 1, 0, 3, 2}) v.push_back(q[i]);
  }
  return v;
}

TEST(RasterGolden, LitFoggedCubesWithDepth) {
  Canvas c(96, 72, 0xFF404860u, true);
  D3DXMATRIX view, proj;
  const D3DXVECTOR3 eye(0, 2.5f, -6), at(0, 0, 0), up(0, 1, 0);
  D3DXMatrixLookAtLH(&view, &eye, &at, &up);
  D3DXMatrixPerspectiveFovLH(&proj, 0.9f, 96.0f / 72.0f, 1.0f, 50.0f);
  c.state.view = view;
  c.state.projection = proj;
  c.state.cullMode = kCullCcw;
  c.state.lighting = true;
  c.state.specularEnable = true;
  c.state.ambient = 0xFF202020;
  c.state.material.diffuse = {0.9f, 0.7f, 0.3f, 1};
  c.state.material.ambient = {1, 1, 1, 1};
  c.state.material.specular = {1, 1, 1, 1};
  c.state.material.power = 12;
  c.state.lightCount = 2;
  c.state.lights[0].type = kDirectionalLight;
  c.state.lights[0].diffuse = {0.8f, 0.8f, 0.8f, 1};
  c.state.lights[0].specular = {0.5f, 0.5f, 0.5f, 1};
  c.state.lights[0].direction = {0.5f, -1, 0.7f};
  c.state.lights[1].type = kPointLight;
  c.state.lights[1].diffuse = {0.2f, 0.4f, 1.0f, 1};
  c.state.lights[1].position = {-3, 1, -2};
  c.state.lights[1].range = 20;
  c.state.lights[1].attenuation0 = 1;
  c.state.lights[1].attenuation1 = 0.1f;
  c.state.fog = true;
  c.state.fogVertexMode = kFogLinear;
  // Equal to the clear colour, so distant cubes fade into the background. The origin is 6.5 from
  // the eye and keeps (14 - 6.5) / 10 = 75 percent of its colour; the centre of the third cube, at
  // a depth of about 13, keeps about 10 percent.
  c.state.fogColor = 0xFF404860;
  c.state.fogStart = 4;
  c.state.fogEnd = 14;
  const std::vector<LitVertex> cube = CubeTriangles();
  DrawCall call;
  call.primitive = kTriangleList;
  call.primitiveCount = static_cast<UINT>(cube.size() / 3);
  call.vertices = reinterpret_cast<const std::uint8_t*>(cube.data());
  call.vertexCount = static_cast<UINT>(cube.size());
  call.layout.stride = sizeof(LitVertex);
  // The normal follows three floats of position; this offset and the stride must change together
  // with LitVertex.
  call.layout.normal = 12;
  const float placements[3][4] = {{-1.2f, 0, 0, 0.5f}, {1.0f, 0, 1.0f, 1.1f}, {3.5f, 0, 7, 0.3f}};
  for (const auto& p : placements) {
    D3DXMATRIX rot, move;
    D3DXMatrixRotationYawPitchRoll(&rot, p[3], -0.35f, 0);
    D3DXMatrixTranslation(&move, p[0], p[1], p[2]);
    D3DXMATRIX world;
    // Rotation comes first, so each cube turns about its own centre; the other order would swing
    // it around the world's origin.
    D3DXMatrixMultiply(&world, &rot, &move);
    c.state.world = world;
    Draw(c.state, call);
  }
  EXPECT_EQ(CheckGolden(c, "lit_fogged_cubes"), "");
}

TEST(RasterGolden, LinesAndStrips) {
  Canvas c(64, 64, 0xFF000000u);
  std::vector<TlVertex> star;
  for (int i = 0; i < 16; ++i) {
    const float a = static_cast<float>(i) * 6.2831853f / 16.0f;
    star.push_back({32, 32, 0, 1, 0xFFFFFFFF, 0, 0});
    star.push_back({32 + 28 * std::cos(a), 32 + 28 * std::sin(a), 0, 1, 0xFF00FF00u | (i * 16u << 16), 0, 0});
  }
  // Selects the interpolated vertex colour alone, so the line colours can be checked directly.
  c.state.stages[0].colorOp = kSelectArg2;
  c.state.stages[0].colorArg2 = kArgDiffuse;
  DrawCall call;
  call.primitive = kLineList;
  call.primitiveCount = 16;
  call.vertices = reinterpret_cast<const std::uint8_t*>(star.data());
  call.vertexCount = static_cast<UINT>(star.size());
  call.layout = TlLayout();
  Draw(c.state, call);
  const TlVertex zigzag[5] = {{2, 60, 0, 1, 0xFFFF0000, 0, 0}, {14, 50, 0, 1, 0xFFFFFF00, 0, 0}, {26, 60, 0, 1, 0xFF00FFFF, 0, 0},
                              {38, 50, 0, 1, 0xFF0000FF, 0, 0}, {62, 62, 0, 1, 0xFFFF00FF, 0, 0}};
  call.primitive = kLineStrip;
  call.primitiveCount = 4;
  call.vertices = reinterpret_cast<const std::uint8_t*>(zigzag);
  call.vertexCount = 5;
  Draw(c.state, call);
  EXPECT_EQ(c.At(59, 32) & 0xFF00, 0xFF00u);  // the first line ends right, nearly pure green
  // The first spoke runs from white at x = 32 to green at x = 60. At x = 59 it is 27/28 of the
  // way, which leaves red at about 255 / 28 = 9, below the limit of 16.
  EXPECT_LT((c.At(59, 32) >> 16) & 0xFF, 0x10u);
  EXPECT_EQ(CheckGolden(c, "lines"), "");
}

}  // namespace
}  // namespace raster_test
