// The spark recipes from a known generator state: the rising spark's draws and channels, the
// ten sparks of each ring on its circle with their colours and layers, the pulse and element
// colour tables (an index without a colour shows nothing), the two sparks that fly to a point,
// and the twinkle easing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "effect/classes/elements/element_fixture.h"
#include "effect/classes/elements/spark_recipes.h"

namespace spark_recipes_test {

using tovrane::CBillboard;
namespace ef = tovrane::efEffect;

// Each test calls a recipe, collects the billboards it registered with Particles(layer), and
// compares their start state and channels with values worked out by hand. Where a recipe draws
// random numbers, a Replay makes the same draws in the same order, so the expected numbers hang on
// that order. Ring recipes are table-driven: a case names the recipe or number, and the test looks
// at layers 2 and 5 to see where the sparks went. A few tests also advance the clock with
// StartAndRun and read the current state instead of the start state.
const D3DXVECTOR3 kCentre(1.0f, 2.0f, 3.0f);

class SparkRecipesTest : public ElementEffectTest {};

// Six draws are expected, in the order size, rotation, direction, reach, pull and climb. Each has
// a statement of its own because C++ does not fix the order in which the operands of one
// expression are evaluated; joining two draws could swap them.
TEST_F(SparkRecipesTest, ARisingSparkTakesItsDrawsInTheDocumentedOrder) {
  constexpr float S = 0.5f;
  constexpr double L = 0.8;
  float s0, rotation, phi, m, g, up;
  {
    Replay draw;
    // The half size lies near 0.8 to 1 times S: a draw of 0.5 gives 0.9 * 0.5 = 0.45.
    s0 = (0.8f + 0.2f * draw.U()) * S;
    rotation = kTurn * draw.U();
    phi = kTurn * draw.UAngle();
    m = 5.0f * draw.U();
    // Negative, so that the second-order term on x and z points against the outward one: a draw of
    // 0.5 gives -1.45.
    g = -(1.3f + 0.3f * draw.U());
    up = (7.5f + 4.5f * draw.U()) * S;
  }
  // The start and end colours differ in each of their four bytes, so a recipe that mixed them up
  // or swapped two components would fail below.
  ef::MakeParticles_691(kCentre, S, 0x80C86432u, 0x40102030u, 2, L);
  const std::vector<CBillboard*> sparks = Particles(2);
  ASSERT_EQ(sparks.size(), 1u);
  const CBillboard& spark = *sparks[0];
  EXPECT_EQ(TextureOf(&spark), "ball_02");
  EXPECT_DOUBLE_EQ(spark.life, L);
  EXPECT_EQ(spark.start.position, kCentre);
  EXPECT_EQ(spark.start.half_size, D3DXVECTOR2(s0, s0));
  EXPECT_FLOAT_EQ(spark.start.angle, rotation);
  EXPECT_EQ(spark.start.color, 0x80C86432u);
  EXPECT_EQ(spark.depth_test, 1);
  // Polar to flat coordinates: phi picks the direction in the x-z plane and m * S the reach. The
  // life is narrowed to float so that the divisions below are done in float.
  const float hx = m * S * std::cos(phi), hz = m * S * std::sin(phi), l = static_cast<float>(L);
  EXPECT_EQ(spark.position_channel.function, &ef::ChannelBallistic3);
  EXPECT_EQ(spark.position_channel.param.easing, &tovrane::EaseLinear);
  // First-order terms are divided by the life once and second-order terms twice. With L = 0.8 the
  // upward one is 0.5 / 0.8 = 0.625, and the divisor for x2 is 0.64.
  EXPECT_FLOAT_EQ(spark.position_channel.x1[0], hx / l);
  EXPECT_FLOAT_EQ(spark.position_channel.x1[1], S / l);
  EXPECT_FLOAT_EQ(spark.position_channel.x1[2], hz / l);
  EXPECT_FLOAT_EQ(spark.position_channel.x2[0], g * hx / (l * l));
  EXPECT_FLOAT_EQ(spark.position_channel.x2[1], up / (l * l));
  EXPECT_FLOAT_EQ(spark.position_channel.x2[2], g * hz / (l * l));
  EXPECT_EQ(spark.half_size_channel.function, &ef::ChannelLerp2);
  EXPECT_FLOAT_EQ(spark.half_size_channel.x1[0], 1.6f * s0);
  EXPECT_FLOAT_EQ(spark.half_size_channel.x1[1], 1.6f * s0);
  EXPECT_EQ(spark.color_channel.function, &ef::ChannelLerp4);
  EXPECT_EQ(spark.color_channel.param.easing, &tovrane::EaseLinear);
  // D3DCOLOR packs alpha in the top byte, then red, green and blue, while the channel holds red,
  // green, blue, alpha. So 0x40102030 is expected as 0x10, 0x20, 0x30, 0x40, each over 255.
  EXPECT_FLOAT_EQ(spark.color_channel.x1[0], 0x10 / 255.0f);
  EXPECT_FLOAT_EQ(spark.color_channel.x1[1], 0x20 / 255.0f);
  EXPECT_FLOAT_EQ(spark.color_channel.x1[2], 0x30 / 255.0f);
  EXPECT_FLOAT_EQ(spark.color_channel.x1[3], 0x40 / 255.0f);
  EXPECT_EQ(spark.alpha_channel.function, &ef::ChannelEnvelope);
  EXPECT_FLOAT_EQ(spark.alpha_channel.x1[0], 0.2f);
  EXPECT_FLOAT_EQ(spark.alpha_channel.x2[0], 0.6f);
}

TEST_F(SparkRecipesTest, ASparkOfSizeZeroStaysAtItsPointWithSizeZero) {
  // S is a factor of the half size, the outward reach and both vertical terms, so each of them
  // becomes 0. That is why exact comparison with the centre holds even half way through the life
  // of 1 s.
  ef::MakeParticles_691(kCentre, 0.0f, 0xFFFFFFFFu, 0u, 5, 1.0);
  StartAndRun(0.5);
  const std::vector<CBillboard*> sparks = Particles(5);
  ASSERT_EQ(sparks.size(), 1u);
  EXPECT_EQ(sparks[0]->current.position, kCentre);
  EXPECT_EQ(sparks[0]->current.half_size, D3DXVECTOR2(0.0f, 0.0f));
}

// A ring recipe, its lift and the sparks each point gets (colour, end colour, layer).
struct RingCase {
  const char* name;
  // The recipes share one signature: centre, ring radius, spark size.
  void (*make)(const D3DXVECTOR3&, float, float);
  float lift;
  // Within one layer the entries must stand in the order the recipe spawns them, because the test
  // pairs them with the particles in turn.
  std::vector<std::tuple<D3DCOLOR, D3DCOLOR, std::int32_t>> sparks;
};

class SparkRingTest : public SparkRecipesTest, public ::testing::WithParamInterface<RingCase> {};

// Checks the number of sparks per layer first, then walks the points and the case's entries
// together, taking the next particle from the matching layer each time.
TEST_P(SparkRingTest, TenPointsOnTheCircleOfRadiusRInTheHorizontalPlane) {
  const RingCase& ring = GetParam();
  constexpr float R = 2.5f, S = 0.4f;
  ring.make(kCentre, R, S);
  std::vector<CBillboard*> by_layer[2] = {Particles(2), Particles(5)};
  std::size_t expected[2] = {0, 0};
  // Layer 2 counts in slot 0 and anything else in slot 1, so a case may name just 2 or 5. Smoke571
  // gives {1, 1}, hence 10 sparks on each layer; Red570 gives {0, 1}, hence none and 10.
  for (const auto& [colour, end, layer] : ring.sparks) ++expected[layer == 2 ? 0 : 1];
  EXPECT_EQ(by_layer[0].size(), 10 * expected[0]);
  EXPECT_EQ(by_layer[1].size(), 10 * expected[1]);
  std::size_t next[2] = {0, 0};
  for (int point = 0; point < 10; ++point) {
    for (const auto& [colour, end, layer] : ring.sparks) {
      const int k = layer == 2 ? 0 : 1;
      // The size checks above do not stop the test, so this one must, or a recipe that spawned too
      // few sparks would be read past the end of the list.
      ASSERT_LT(next[k], by_layer[k].size());
      const CBillboard& spark = *by_layer[k][next[k]++];
      SCOPED_TRACE(point);
      EXPECT_EQ(TextureOf(&spark), "ball_02");
      EXPECT_DOUBLE_EQ(spark.life, 1.0);
      EXPECT_EQ(spark.start.color, colour);
      // The top byte is the end alpha: 0x32000000 gives 50 / 255, about 0.196.
      EXPECT_FLOAT_EQ(spark.color_channel.x1[3], static_cast<float>(end >> 24) / 255.0f);
      const D3DXVECTOR3 from = spark.start.position - kCentre;
      // The distance is taken in x and z alone, with a tolerance for the rounding in placing the
      // point and subtracting the centre. Height is checked apart, for example 2.0 + 0.6 = 2.6 for
      // a lifted ring.
      EXPECT_NEAR(std::hypot(from.x, from.z), R, 1e-5f);
      EXPECT_FLOAT_EQ(spark.start.position.y, kCentre.y + ring.lift);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Recipes, SparkRingTest,
    ::testing::Values(RingCase{"Red570", ef::MakeParticles_570, 0.0f, {{0x3CC85032u, 0u, 5}}},
                      RingCase{"Smoke571", ef::SpawnRingSparks, 0.6f, {{0x646464C8u, 0x32000000u, 2}, {0x1E6464C8u, 0u, 5}}},
                      RingCase{"Watery572", ef::MakeParticles_572, 0.0f, {{0x506464C8u, 0u, 5}}},
                      RingCase{"Deep573", ef::MakeParticles_573, 0.6f, {{0x643232C8u, 0x32000000u, 2}, {0x1E3232C8u, 0u, 5}}}),
    [](const ::testing::TestParamInfo<RingCase>& info) { return std::string(info.param.name); });

// A coloured ring (574 by index, 703 by variant): the colour and layer of all ten sparks.
struct ColouredRing {
  bool pulse;  // 574, else 703
  // May lie outside the recipe's table, even below 0, to test the fallback.
  std::int32_t number;
  D3DCOLOR colour;
  std::int32_t layer;
};

class ColouredRingTest : public SparkRecipesTest, public ::testing::WithParamInterface<ColouredRing> {};

TEST_P(ColouredRingTest, AllTenSparksTakeTheNumbersColourAndLayer) {
  const ColouredRing& c = GetParam();
  if (c.pulse) {
    ef::MakeParticles_574(kCentre, 2.0f, 0.5f, c.number);
  } else {
    ef::MakeParticles_703(kCentre, 2.0f, 0.5f, c.number);
  }
  // Looks at the layer the case does not name, so a spark put on the wrong one is caught as well
  // as a missing one.
  EXPECT_EQ(Particles(c.layer == 2 ? 5 : 2).size(), 0u);
  const std::vector<CBillboard*> sparks = Particles(c.layer);
  ASSERT_EQ(sparks.size(), 10u);
  for (const CBillboard* spark : sparks) EXPECT_EQ(spark->start.color, c.colour);
}

// The fallbacks differ: pulse numbers without an entry still make ten sparks but with colour 0,
// while unknown element numbers get a faint white, 0x32FFFFFF. The black rings, pulse 5 and
// element 12, are the ones on layer 2.
INSTANTIATE_TEST_SUITE_P(
    Tables, ColouredRingTest,
    ::testing::Values(ColouredRing{true, 0, 0x00000000u, 5}, ColouredRing{true, 1, 0xB43232C8u, 5},
                      ColouredRing{true, 2, 0x64C86432u, 5}, ColouredRing{true, 3, 0x78643296u, 5},
                      ColouredRing{true, 4, 0x6432C832u, 5}, ColouredRing{true, 5, 0x64000000u, 2},
                      ColouredRing{true, 6, 0x64969632u, 5}, ColouredRing{true, 7, 0x78C85032u, 5},
                      ColouredRing{true, 8, 0x00000000u, 5}, ColouredRing{true, 9, 0x00000000u, 5},
                      ColouredRing{true, -1, 0x00000000u, 5}, ColouredRing{false, 1, 0x3CC85032u, 5},
                      ColouredRing{false, 2, 0x503232C8u, 5}, ColouredRing{false, 3, 0x3232C832u, 5},
                      ColouredRing{false, 4, 0x32969632u, 5}, ColouredRing{false, 5, 0x46643296u, 5},
                      ColouredRing{false, 6, 0x3CC86432u, 5}, ColouredRing{false, 7, 0x503232C8u, 5},
                      ColouredRing{false, 12, 0x3C000000u, 2}, ColouredRing{false, 0, 0x32FFFFFFu, 5},
                      ColouredRing{false, 8, 0x32FFFFFFu, 5}, ColouredRing{false, 11, 0x32FFFFFFu, 5},
                      ColouredRing{false, 99, 0x32FFFFFFu, 5}),
    [](const ::testing::TestParamInfo<ColouredRing>& info) {
      const std::int32_t n = info.param.number;
      // A minus sign is not allowed in a test name, so -1 becomes "PulseMinus1". The prefix keeps
      // pulse 1 and element 1 apart, since names in a suite must be unique.
      return std::string(info.param.pulse ? "Pulse" : "Element") + (n < 0 ? "Minus" + std::to_string(-n) : std::to_string(n));
    });

TEST_F(SparkRecipesTest, TheFlickerSparkFadesInToTheColourWhileItFliesToTheTarget) {
  const D3DXVECTOR3 target(4.0f, 5.0f, 6.0f);
  CBillboard* spark = ef::SpawnFlickerSpark(kCentre, target, 0x80C86432u, 0.7f, 0.5);
  ASSERT_NE(spark, nullptr);
  EXPECT_TRUE(GeneratorUntouched());
  EXPECT_EQ(TextureOf(spark), "ball_02");
  EXPECT_EQ(spark->layer, 5);
  EXPECT_DOUBLE_EQ(spark->life, 0.5);
  EXPECT_EQ(spark->start.half_size, D3DXVECTOR2(0.7f, 0.7f));
  // The start colour keeps the red, green and blue but has its alpha cleared; the requested 0x80
  // is the alpha channel's goal instead, 128 / 255.
  EXPECT_EQ(spark->start.color, 0x00C86432u);
  EXPECT_EQ(spark->depth_test, 1);
  EXPECT_EQ(spark->position_channel.function, &ef::ChannelLerp3);
  EXPECT_EQ(spark->position_channel.param.easing, &tovrane::EaseSquareRoot);
  // The channel holds the end point itself, not an offset from the start.
  EXPECT_EQ(D3DXVECTOR3(spark->position_channel.x1), target);
  EXPECT_EQ(spark->alpha_channel.function, &ef::ChannelLerp1);
  EXPECT_EQ(spark->alpha_channel.param.easing, &ef::EaseFlicker);
  EXPECT_FLOAT_EQ(spark->alpha_channel.x1[0], 0x80 / 255.0f);
}

TEST_F(SparkRecipesTest, TheTwinkleCrossLeavesAfterImagesAndTwinklesOnItsWay) {
  const D3DXVECTOR3 target(4.0f, 5.0f, 6.0f);
  tovrane::CBBAfter* cross = ef::SpawnTwinkleCross(kCentre, target, 0xFF3232C8u, 0.3f, 0.6);
  ASSERT_NE(cross, nullptr);
  EXPECT_EQ(TextureOf(cross), "cross_00");
  EXPECT_EQ(cross->layer, 5);
  EXPECT_DOUBLE_EQ(cross->life, 0.6);
  EXPECT_EQ(cross->start.color, 0x003232C8u);
  EXPECT_DOUBLE_EQ(cross->interval, 0.1);
  EXPECT_DOUBLE_EQ(cross->after_image_life, 0.6);
  EXPECT_EQ(cross->depth_test, 0);
  EXPECT_EQ(cross->position_channel.param.easing, &tovrane::EaseSquareRoot);
  EXPECT_EQ(D3DXVECTOR3(cross->position_channel.x1), target);
  EXPECT_EQ(cross->alpha_channel.function, &ef::ChannelLerp1);
  EXPECT_EQ(cross->alpha_channel.param.easing, &ef::EaseTwinkle);
  EXPECT_FLOAT_EQ(cross->alpha_channel.x1[0], 1.0f);
  // At 0.15 s (a quarter of the way, a twinkle's peak) it shows fully; one after-image so far.
  StartAndRun(0.15);
  EXPECT_GE(cross->current.color >> 24, 0xFEu);
  // The cross itself plus one after-image: with an interval of 0.1 s, the second would come at 0.2
  // s.
  EXPECT_EQ(Particles(5).size(), 2u);
}

TEST(EaseTwinkle, IsZeroEveryTenthOfTheLifeAndOneHalfWayBetween) {
  for (const double t : {0.0, 0.1, 0.2, 1.0}) EXPECT_NEAR(ef::EaseTwinkle(t), 0.0f, 1e-6f) << t;
  for (const double t : {0.05, 0.15, 0.95}) EXPECT_NEAR(ef::EaseTwinkle(t), 1.0f, 1e-6f) << t;
  // A quarter of the way through one twinkle. The square root of 0.5 is the sine of 45 degrees, so
  // the rise is a sine arch and not a straight line, which would give 0.5.
  EXPECT_NEAR(ef::EaseTwinkle(0.025), std::sqrt(0.5f), 1e-6f);
}

}  // namespace spark_recipes_test
