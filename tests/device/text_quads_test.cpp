// The quads text is drawn with: placement on pixel centres and rotation about the quad's centre.
#include "device/fonts/text_quads.h"

#include <gtest/gtest.h>

#include <numbers>
#include <vector>

namespace {

using device_fonts::AppendTextQuad;
using device_fonts::TextVertex;

TEST(TextQuads, EdgesSitHalfAPixelBeforeTheDestination) {
  std::vector<TextVertex> quads;
  AppendTextQuad(quads, {10, 20, 18, 36}, 1, 2, {0.25f, 0.5f, 0.75f, 1.0f}, 0xFF00FF00u, 0.5f, 0);
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_FLOAT_EQ(quads[0].x, 10.5f);
  EXPECT_FLOAT_EQ(quads[0].y, 21.5f);
  EXPECT_FLOAT_EQ(quads[3].x, 18.5f);
  EXPECT_FLOAT_EQ(quads[3].y, 37.5f);
  EXPECT_FLOAT_EQ(quads[1].u, 0.75f);
  EXPECT_FLOAT_EQ(quads[2].v, 1.0f);
  EXPECT_EQ(quads[2].colour, 0xFF00FF00u);
}

// A half turn about the destination's centre, (14, 28), taken before the half-pixel shift:
// each shifted corner goes to its mirror image through that centre.
TEST(TextQuads, RotationTurnsAboutTheUnshiftedCentre) {
  std::vector<TextVertex> quads;
  AppendTextQuad(quads, {10, 20, 18, 36}, 0, 0, {0, 0, 1, 1}, 0xFFFFFFFFu, 0, std::numbers::pi_v<float>);
  ASSERT_EQ(quads.size(), 4u);
  EXPECT_NEAR(quads[0].x, 18.5f, 1e-4f);
  EXPECT_NEAR(quads[0].y, 36.5f, 1e-4f);
  EXPECT_NEAR(quads[3].x, 10.5f, 1e-4f);
  EXPECT_NEAR(quads[3].y, 20.5f, 1e-4f);
}

}  // namespace
