// Texture-stage operations and fog of the software pipeline, checked on single pixels.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/d3d9/raster/raster_canvas.h"
#include "support/test_names.h"

namespace raster_test {
namespace {

// One row sets the colour operation of stage 0 and its arguments. The rows say nothing of alpha,
// which the test takes from the factor, so each expected colour begins with 0x40.
struct StageCase {
  const char* name;
  DWORD op, arg1, arg2, arg0;
  std::uint32_t expected;  // for diffuse 0x80402010 and factor 0x40808080
};

class StageOperations : public ::testing::TestWithParam<StageCase> {};

// Direct3D 9 puts pixel centres at whole coordinates, so a square from -0.5 to 0.5 covers just the
// centre of pixel (0, 0), the one read back.
std::uint32_t Drawn(Canvas& c, std::uint32_t diffuse) {
  DrawQuad(c, -0.5f, -0.5f, 0.5f, 0.5f, diffuse);
  return c.At(0, 0);
}

// Channels are taken apart before they are compared, so a difference of one step in a low byte
// cannot borrow from the next. One step is allowed for rounding: 0x40 plus 0x80 less a half is
// 64.5, which may end as 0x40 or 0x41.
void ExpectNear(std::uint32_t got, std::uint32_t want) {
  for (int shift = 0; shift < 32; shift += 8) {
    const int d = static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF);
    EXPECT_LE(std::abs(d), 1) << std::hex << got << " vs " << want;
  }
}

TEST_P(StageOperations, ColourOperation) {
  const StageCase& k = GetParam();
  Canvas c(1, 1);
  c.state.textureFactor = 0x40808080;
  c.state.stages[0].colorOp = k.op;
  c.state.stages[0].colorArg1 = k.arg1;
  c.state.stages[0].colorArg2 = k.arg2;
  c.state.stages[0].colorArg0 = k.arg0;
  c.state.stages[0].alphaOp = kSelectArg1;
  c.state.stages[0].alphaArg1 = kArgFactor;
  ExpectNear(Drawn(c, 0x80402010), k.expected);
}

// Red traced for some rows, with diffuse 0x40 and factor 0x80: Modulate gives 64 x 128 / 255 = 32
// (0x20), and the 2x and 4x forms double that to 0x40 and 0x80. BlendFactorAlpha weighs diffuse by
// 0x40 / 255, about a quarter: 16 + 96 = 112 (0x70). MultiplyAdd adds argument 0 to the product:
// 0x80 + 0x20 = 0xA0. DotProduct3 measures channels from one half, where 0x80 is almost zero,
// hence black.
INSTANTIATE_TEST_SUITE_P(
    Table, StageOperations,
    ::testing::Values(StageCase{"SelectArg1", kSelectArg1, kArgDiffuse, kArgFactor, 0, 0x40402010},
                      StageCase{"SelectArg2", kSelectArg2, kArgDiffuse, kArgFactor, 0, 0x40808080},
                      StageCase{"Modulate", kModulate, kArgDiffuse, kArgFactor, 0, 0x40201008},
                      StageCase{"Modulate2x", kModulate2x, kArgDiffuse, kArgFactor, 0, 0x40402010},
                      StageCase{"Modulate4x", kModulate4x, kArgDiffuse, kArgFactor, 0, 0x40804020},
                      StageCase{"Add", kAdd, kArgDiffuse, kArgFactor, 0, 0x40C0A090},
                      StageCase{"AddSigned", kAddSigned, kArgDiffuse, kArgFactor, 0, 0x40412111},
                      StageCase{"Subtract", kSubtract, kArgFactor, kArgDiffuse, 0, 0x40406070},
                      StageCase{"BlendDiffuseAlpha", kBlendDiffuseAlpha, kArgDiffuse, kArgFactor, 0, 0x40605048},
                      StageCase{"BlendFactorAlpha", kBlendFactorAlpha, kArgDiffuse, kArgFactor, 0, 0x40706864},
                      StageCase{"SelectArg1_complement", kSelectArg1, kArgDiffuse | kArgComplement, kArgFactor, 0,
                                0x40BFDFEF},
                      StageCase{"SelectArg1_alpha_replicate", kSelectArg1, kArgDiffuse | kArgAlphaReplicate, kArgFactor,
                                0, 0x40808080},
                      StageCase{"Lerp", kLerp, kArgDiffuse, kArgFactor, kArgFactor, 0x40605048},
                      StageCase{"MultiplyAdd", kMultiplyAdd, kArgDiffuse, kArgFactor, kArgFactor, 0x40A09088},
                      StageCase{"DotProduct3", kDotProduct3, kArgFactor, kArgFactor, 0, 0x40000000}),
    test_support::ByName());

// Stage 0 writes its constant to the temporary register, so stage 1 must name that register to see
// it. Per channel the sum is 0x20 + 0x10, 0x40 + 0x10 and 0x60 + 0x10.
TEST(RasterStages, ConstantArgumentAndSecondStageWithTemporaryRegister) {
  Canvas c(1, 1);
  c.state.stages[0].colorOp = kSelectArg1;
  c.state.stages[0].colorArg1 = kArgConstant;
  c.state.stages[0].constant = 0xFF204060;
  c.state.stages[0].resultArg = kArgTemp;
  c.state.stages[1].colorOp = kAdd;
  c.state.stages[1].colorArg1 = kArgTemp;
  c.state.stages[1].colorArg2 = kArgDiffuse;
  c.state.stages[1].alphaOp = kSelectArg1;
  c.state.stages[1].alphaArg1 = kArgDiffuse;
  ExpectNear(Drawn(c, 0xFF101010), 0xFF305070);
}

struct FogCase {
  const char* name;
  DWORD tableMode;
  float z;
  std::uint32_t expected;  // white drawn into black fog
};

class TableFog : public ::testing::TestWithParam<FogCase> {};

// White over black fog makes each colour channel the fog factor itself. Linear fog is (0.75 - z) /
// 0.5 held to 0..1: z = 0.1 gives 1.3, so 1, and z = 0.5 gives 0.5, or 0x80. With density 2 and z
// = 0.5 the exponent is 1, which squaring leaves alone, so both exponential modes give 0.368 x 255
// = 94 (0x5E).
TEST_P(TableFog, FactorFromDepth) {
  const FogCase& k = GetParam();
  Canvas c(1, 1);
  c.state.fog = true;
  c.state.fogColor = 0xFF000000;
  c.state.fogTableMode = k.tableMode;
  c.state.fogStart = 0.25f;
  c.state.fogEnd = 0.75f;
  c.state.fogDensity = 2.0f;
  DrawQuad(c, -0.5f, -0.5f, 0.5f, 0.5f, 0xFFFFFFFF, 0, 0, 1, 1, k.z);
  ExpectNear(c.At(0, 0), k.expected);
}

INSTANTIATE_TEST_SUITE_P(Table, TableFog,
                         ::testing::Values(FogCase{"linear_before_the_start", kFogLinear, 0.1f, 0xFFFFFFFF},
                                           FogCase{"linear_halfway", kFogLinear, 0.5f, 0xFF808080},
                                           FogCase{"linear_past_the_end", kFogLinear, 0.9f, 0xFF000000},
                                           FogCase{"exp", kFogExp, 0.5f, 0xFF5E5E5E},     // e^-1
                                           FogCase{"exp2", kFogExp2, 0.5f, 0xFF5E5E5E}),  // e^-(1)^2
                         test_support::ByName());

}  // namespace
}  // namespace raster_test
