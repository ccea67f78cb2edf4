// The light normal of lit 3D sprites, as a table of light set-ups around a sprite at the origin
// seen from (0, 0, -10).
#include "core/sprite/sprite_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds directional and point lights, hands them with their enable flags to the normal
// calculation and compares the answer with a table of expected vectors. Directional and Point fill
// in a zeroed light, a table row lists such lights, and the parameterised test copies them into
// the slot arrays before its one call. A directional lightness of 0 gives the black light one row
// needs.
D3DLIGHT9 Directional(float x, float y, float z, float lightness = 1.0f) {
  D3DLIGHT9 l{};
  l.Type = D3DLIGHT_DIRECTIONAL;
  l.Diffuse = {lightness, lightness, lightness, 1.0f};
  l.Direction = {x, y, z};
  return l;
}

D3DLIGHT9 Point(float x, float y, float z, float range, float a0, float a1, float a2) {
  D3DLIGHT9 l{};
  l.Type = D3DLIGHT_POINT;
  l.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
  l.Position = {x, y, z};
  l.Range = range;
  l.Attenuation0 = a0;
  l.Attenuation1 = a1;
  l.Attenuation2 = a2;
  return l;
}

struct NormalCase {
  std::string name;
  std::vector<D3DLIGHT9> lights;
  D3DXVECTOR3 expected;
};

class SpriteLightNormalTest : public testing::TestWithParam<NormalCase> {};

TEST_P(SpriteLightNormalTest, GivesTheExpectedNormal) {
  D3DLIGHT9 lights[tovrane::kSpriteLightSlots]{};
  bool enabled[tovrane::kSpriteLightSlots]{};
  // The loop is bounded by the row, so a row may list at most kSpriteLightSlots lights; the slots
  // after the last one stay zeroed and disabled.
  for (std::size_t i = 0; i < GetParam().lights.size(); ++i) {
    lights[i] = GetParam().lights[i];
    enabled[i] = true;
  }
  const D3DXVECTOR3 n = tovrane::SpriteLightNormal({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -10.0f}, lights, enabled);
  ASSERT_TRUE(std::isfinite(n.x) && std::isfinite(n.y) && std::isfinite(n.z));
  EXPECT_NEAR(n.x, GetParam().expected.x, 1e-5f);
  EXPECT_NEAR(n.y, GetParam().expected.y, 1e-5f);
  EXPECT_NEAR(n.z, GetParam().expected.z, 1e-5f);
}

// One component of a unit vector at 45 degrees, about 0.7071: (0, -1, 0) and (0, 0, 1) meet at (0,
// -0.7071, 0.7071), which reversed is (0, 0.7071, -0.7071).
const float kHalf = std::sqrt(0.5f);

// The point lights stand 5 units from the origin, so a range of 1 leaves the sprite out and a
// range of 100 takes it in.
INSTANTIATE_TEST_SUITE_P(
    Lights, SpriteLightNormalTest,
    testing::Values(
        NormalCase{"NoLightFacesTheEye", {}, {0.0f, 0.0f, -1.0f}},
        NormalCase{"ALightAlongTheSightFacesBack", {Directional(0, 0, 1)}, {0.0f, 0.0f, -1.0f}},
        // Down (0, -1, 0) leaned half-way to the sight (0, 0, 1), reversed.
        NormalCase{"ALightFromAboveLeansHalfWay", {Directional(0, -1, 0)}, {0.0f, kHalf, -kHalf}},
        NormalCase{"ABlackLightDoesNotCount", {Directional(0, -1, 0, 0.0f)}, {0.0f, 0.0f, -1.0f}},
        NormalCase{"APointLightOutOfRangeDoesNotCount", {Point(0, 5, 0, 1.0f, 1, 0, 0)}, {0.0f, 0.0f, -1.0f}},
        NormalCase{"ZeroAttenuationDoesNotCount", {Point(0, 5, 0, 100.0f, 0, 0, 0)}, {0.0f, 0.0f, -1.0f}},
        NormalCase{"APointLightAboveLeansHalfWay", {Point(0, 5, 0, 100.0f, 1, 0, 0)}, {0.0f, kHalf, -kHalf}},
        // Equal weights: the second moves the first half-way (0.5 x 1 / 1) towards itself.
        NormalCase{"TwoEqualLightsMeetHalfWay", {Directional(0, -1, 0), Directional(0, 1, 0)}, {0.0f, 0.0f, -1.0f}}),
    [](const testing::TestParamInfo<NormalCase>& info) { return info.param.name; });

}  // namespace
