// The random, lot and registry commands through their bindings: `_random` over a table of bounds
// and `_frandom` on a fixed state of the global generator (one step per draw), the lots drawn by
// their weights and kept until `_clearlot`, and 4-byte registry values under "main".
#include "script/bindings/random_commands.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>

#include "app/settings/settings_values.h"
#include "data/random/xorshift128_draws.h"
#include "platform/kernel/registry.h"
#include "script/script_test_fixture.h"
#include "script/utility/lot_table.h"
#include "tlib/sys/random.h"
#include "tlib/sys/registry_settings.h"

namespace random_commands_test {

using tovrane::script::lot_table;

namespace {

// These tests run the script commands in a live engine and compare each answer with what the C++
// side works out from the same global generator. Every test starts from this fixed state and an
// empty lot table, so its draws are the same on each run. The expected value has to be taken from
// a copy of the state, or from a state put back afterwards, just before the command runs, because
// the command itself moves the generator on. The lot table and the registry are checked directly
// as well as through the commands.
constexpr xorshift128_t kState{123456789u, 362436069u, 521288629u, 88675123u};

class RandomCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The generator is global, so its state is kept here and put back in TearDown; otherwise later
    // tests would go on from wherever this one stopped.
    saved_ = global_xorshift128();
    global_xorshift128() = kState;
    lot_table().clear();
    StartEngine();
  }
  void TearDown() override {
    lot_table().clear();
    // Repeated here so that a forced registry failure cannot outlive a test that ends before its
    // own clearing call.
    platform::test::ClearRegistryFailures();
    global_xorshift128() = saved_;
    ScriptTest::TearDown();
  }

  // The expression's number in full (a script's own text of a number keeps only 14 digits).
  static double Number(const std::string& expression) {
    // Seventeen significant digits bring a double back exactly, which lets the tests compare with
    // EXPECT_EQ. The text is searched for "error" first, so a failed script shows its message
    // before std::stod throws on it.
    const std::string text = Evaluate("string.format('%.17g', " + expression + ")");
    EXPECT_EQ(text.find("error"), std::string::npos) << text;
    return std::stod(text);
  }
  // The shared integer draw the next command will take, the state left as it was.
  static std::int32_t NextDraw() {
    // Drawing from a copy only predicts the value. Call this right before the command under test,
    // since any draw in between makes the prediction stale. The result is never negative, so a
    // remainder by 6 lies in 0 to 5.
    xorshift128_t copy = global_xorshift128();
    return tovrane::random_range_on(0, 2147483647, copy);
  }
  static bool SameState(const xorshift128_t& a, const xorshift128_t& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
  }

 private:
  xorshift128_t saved_{};
};

// Both bounds are inclusive and name the values expected back, which are not always the bounds
// written in the call.
struct RandomCase {
  const char* name;
  const char* call;
  double least, most;
  bool every_value;  // a small range: 300 draws meet every value
};

class RandomTest : public RandomCommandsTest, public ::testing::WithParamInterface<RandomCase> {};

TEST_P(RandomTest, DrawsStayWithinTheBoundsOneStepEach) {
  const RandomCase& c = GetParam();
  std::set<double> seen;
  for (int i = 0; i < 300; ++i) {
    // The state expected afterwards is worked out before the call: a copy moved by exactly one
    // step. A command that drew twice, or not at all, would fail the comparison below.
    xorshift128_t after = global_xorshift128();
    xorshift128_step(after);
    const double value = Number(c.call);
    EXPECT_GE(value, c.least) << c.call;
    EXPECT_LE(value, c.most) << c.call;
    EXPECT_TRUE(SameState(global_xorshift128(), after)) << "one step of the global generator per call";
    seen.insert(value);
  }
  // The bounds are inclusive, so 1 to 6 must give 6 - 1 + 1 = 6 different values, and 0 to 2 must
  // give 3.
  if (c.every_value) EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.most - c.least + 1)) << c.call;
}

// Unequal bounds give low + r % (high - low + 1), in either order. Equal bounds give r % bound
// instead, so 5 yields 0 to 4 and -3 yields 0 to 2. The full 32-bit range has 2^32 values, a count
// that wraps to 0, and the low bound is expected every time. With a top of 2147483646 the count
// exceeds any r, so the highest result is -2147483648 + 2147483647 = -1.
INSTANTIATE_TEST_SUITE_P(
    Bounds, RandomTest,
    ::testing::Values(RandomCase{"LowFirst", "_random(1, 6)", 1, 6, true},
                      RandomCase{"HighFirst", "_random(6, 1)", 1, 6, true},
                      RandomCase{"ZeroZero", "_random(0, 0)", 0, 0, true},
                      RandomCase{"EqualNegative", "_random(-3, -3)", 0, 2, true},
                      RandomCase{"EqualPositiveLeavesTheBoundOut", "_random(5, 5)", 0, 4, true},
                      RandomCase{"TruncatedBounds", "_random(1.9, -1.9)", -1, 1, true},
                      RandomCase{"WholeRangeWrapsToTheLowBound", "_random(-2147483648, 2147483647)", -2147483648.0,
                                 -2147483648.0, true},
                      RandomCase{"AllButTheTopValue", "_random(-2147483648, 2147483646)", -2147483648.0, -1, false},
                      RandomCase{"UpToTheTop", "_random(-5, 2147483647)", -5, 2147483647, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(RandomCommandsTest, TheDrawIsTheSharedIntegerDraw) {
  const std::int32_t r = NextDraw();
  EXPECT_EQ(Number("_random(1, 6)"), 1 + r % 6);
  const std::int32_t s = NextDraw();
  // A C++ remainder takes the sign of the dividend, so with s never negative the result is 0 to 6
  // although the bound is -7.
  EXPECT_EQ(Number("_random(-7, -7)"), s % -7);
  const std::int32_t t = NextDraw();
  EXPECT_EQ(Number("_random(-2147483648, 2147483646)"), -2147483648.0 + t);
}

TEST_F(RandomCommandsTest, FloatDrawsScaleTheSharedFloatDraw) {
  // Both floats are drawn first and the state is then rewound, so the two commands must meet the
  // same two draws in the same order.
  const xorshift128_t start = global_xorshift128();
  const float unit = random_float({0.0f, 0.99999994f});
  const float between = random_float({0.0f, 1.0f});
  global_xorshift128() = start;
  // Equal bounds scale a draw that ends at 0.99999994, the largest float below 1, which keeps the
  // product below 2.
  EXPECT_EQ(Number("_frandom(2, 2)"), static_cast<double>(unit * 2.0f));
  EXPECT_EQ(Number("_frandom(1, 0)"), static_cast<double>(between));
  for (int i = 0; i < 200; ++i) {
    const double equal = Number("_frandom(2, 2)");
    EXPECT_GE(equal, 0.0);
    EXPECT_LT(equal, 2.0);
    const double apart = Number("_frandom(1, 0)");
    EXPECT_GE(apart, 0.0);
    EXPECT_LT(apart, 1.0);
  }
  EXPECT_EQ(Evaluate("_frandom(0/0, 1e300) ~= nil"), "true") << "odd bounds answer a number";
}

TEST_F(RandomCommandsTest, LotsAreDrawnByTheirWeights) {
  ASSERT_TRUE(Run("_clearlot() _setlot(10, 1) _setlot(20, 0) _setlot(30, 3)"));
  EXPECT_EQ(Number("_totallot()"), 4);
  std::set<double> drawn;
  for (int i = 0; i < 200; ++i) {
    // The weights add up to 1 + 0 + 3 = 4. A remainder of 0 falls to lot 10, and 1, 2 or 3 fall to
    // lot 30; lot 20 adds nothing to the sum and is never reached.
    const std::int32_t r = NextDraw();
    const double lot = Number("_getlot()");
    EXPECT_EQ(lot, r % 4 == 0 ? 10 : 30) << "draw " << r % 4;
    drawn.insert(lot);
  }
  EXPECT_EQ(drawn, (std::set<double>{10, 30}));
  EXPECT_EQ(lot_table().lots().size(), 3u) << "drawing leaves the table as it was";
  ASSERT_TRUE(Run("_clearlot()"));
  EXPECT_EQ(Number("_totallot()"), 0);
  const xorshift128_t before = global_xorshift128();
  EXPECT_EQ(Number("_getlot()"), -1);
  EXPECT_TRUE(SameState(global_xorshift128(), before)) << "no draw without weights";
}

TEST_F(RandomCommandsTest, NoWeightsOrANegativeSumDrawNothing) {
  ASSERT_TRUE(Run("_setlot(5, 0) _setlot(6, 0)"));
  EXPECT_EQ(Number("_getlot()"), -1);
  ASSERT_TRUE(Run("_clearlot() _setlot(5, 2) _setlot(6, -4)"));
  EXPECT_EQ(Number("_totallot()"), -2);
  EXPECT_EQ(Number("_getlot()"), -1);
  // The third weight turns negative, so the sum is 2147483647 + 2147483647 - 2147483648 =
  // 2147483646. Any remainder by that sum is below the first weight, and lot 1 is the only
  // possible answer.
  ASSERT_TRUE(Run("_clearlot() _setlot(1, 2147483647) _setlot(2, 2147483647) _setlot(3, 1e300)"));
  EXPECT_EQ(Number("_totallot()"), 4294967294.0 - 2147483648.0) << "a weight out of range reads as -2147483648";
  EXPECT_EQ(Number("_getlot()"), 1) << "every draw lies below the first weight";
}

TEST_F(RandomCommandsTest, RegistryValuesAreFourByteWordsUnderMain) {
  ASSERT_TRUE(Run("_setregistry('Stamp', -5)"));
  EXPECT_EQ(Number("_getregistry('Stamp')"), -5);
  std::uint32_t read = 0;
  ASSERT_EQ(RegReadValue(u"Main", u"stamp", read), 1) << "names compare without case";
  EXPECT_EQ(read, 0xFFFFFFFBu);

  // Written from C++ rather than by the command, to show that the four bytes are read as a signed
  // number: all ones give -1.
  const std::uint32_t all_ones = 4294967295u;
  ASSERT_EQ(RegWriteValue(tovrane::kMainSection, u"Wide", REG_DWORD, &all_ones, sizeof all_ones), 1);
  EXPECT_EQ(Number("_getregistry('Wide')"), -1);
  const std::uint64_t eight = 7;
  ASSERT_EQ(RegWriteValue(tovrane::kMainSection, u"Eight", REG_QWORD, &eight, sizeof eight), 1);
  EXPECT_EQ(Number("_getregistry('Eight')"), 0) << "a value of eight bytes is not read";
  const std::uint16_t two = 9;
  ASSERT_EQ(RegWriteValue(tovrane::kMainSection, u"Two", REG_BINARY, &two, sizeof two), 1);
  EXPECT_EQ(Number("_getregistry('Two')"), 0) << "nor one of two";
  EXPECT_EQ(Number("_getregistry('Missing')"), 0);
  EXPECT_EQ(Number("_getregistry(nil)"), 0);
}

TEST_F(RandomCommandsTest, AFailedRegistryWriteIsIgnored) {
  platform::test::FailRegistryCall("RegSetValueExW", ERROR_CANTWRITE);
  EXPECT_TRUE(Run("_setregistry('Stamp', 3)"));
  platform::test::ClearRegistryFailures();
  // 0 is also the answer for a missing value, so the refused write left nothing behind.
  EXPECT_EQ(Number("_getregistry('Stamp')"), 0);
}

}  // namespace

}  // namespace random_commands_test
