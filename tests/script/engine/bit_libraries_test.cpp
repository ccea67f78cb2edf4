// bit32 and flag32: every listed value and message, as a table of expressions.
#include "script/engine/bit_libraries.h"

#include <gtest/gtest.h>

#include <limits>

#include "script/script_test_fixture.h"
#include "support/test_names.h"

namespace {

struct BitCase {
  // GoogleTest takes letters, digits and underscores in test names and wants them unique within a
  // suite. These names contain spaces, so the suites pass ByName() to build the test name.
  std::string name;
  std::string expression;
  std::string result;  // tostring of the result, or "error: " and the message after the script position
  // GoogleTest prints the parameter through this operator, so a failed case shows its Lua
  // expression.
  friend std::ostream& operator<<(std::ostream& out, const BitCase& c) { return out << c.expression; }
};

class BitLibrariesTest : public script_test::ScriptTest, public ::testing::WithParamInterface<BitCase> {};

TEST_P(BitLibrariesTest, Answers) {
  StartEngine();
  // The answer is compared as text, so the sign counts: -1 and 4294967295 are the same 32 bits but
  // different answers.
  const std::string answer = Evaluate(GetParam().expression);
  const std::string& expected = GetParam().result;
  // rfind with start 0 tests for the prefix at the very beginning without searching the rest of
  // the text.
  if (expected.rfind("error: ", 0) != 0) {
    EXPECT_EQ(answer, expected);
    return;
  }
  // The interpreter puts the script position in front of the message.
  const std::string position = "error: [string \"return tostring(" + GetParam().expression + ")\"]:1: ";
  // Lua names a chunk loaded from a string after its text, so the position repeats the whole
  // expression; substr(7) drops the "error: " of the table. Lua shortens long chunk names, so the
  // expression of an error case has to stay short or the position no longer matches.
  EXPECT_EQ(answer, position + expected.substr(7));
}

// The prefix added here is what Answers looks for to tell a message from a value.
BitCase Error(std::string name, std::string expression, std::string message) {
  return {std::move(name), std::move(expression), "error: " + std::move(message)};
}

// Results are mostly unsigned, but bnot and replace answer signed numbers. A negative count shifts
// the other way, so lshift(8, -2) is 8 >> 2 = 2. Counts of 32 and more empty the word, except that
// arshift to the right fills with the sign bit: -8 by 1 is 0xFFFFFFFC, or 4294967292. Rotation
// takes the count modulo 32, so 33 moves the top bit to bit 0. Text that reads as a number is
// accepted, '12' & 10 = 8, while 'x' is refused.
INSTANTIATE_TEST_SUITE_P(
    Bit32, BitLibrariesTest,
    ::testing::Values(
        BitCase{"bnot of 0", "bit32.bnot(0)", "-1"}, BitCase{"band of minus 1 alone", "bit32.band(-1)", "4294967295"},
        BitCase{"bor of 1 2 4", "bit32.bor(1, 2, 4)", "7"}, BitCase{"bxor", "bit32.bxor(5, 3, 8)", "14"},
        BitCase{"band of strings", "bit32.band('12', 10)", "8"},
        BitCase{"lshift by 32", "bit32.lshift(1, 32)", "0"}, BitCase{"lshift by minus 32", "bit32.lshift(1, -32)", "0"},
        BitCase{"lshift of 8 by minus 2", "bit32.lshift(8, -2)", "2"},
        BitCase{"lshift into top bit", "bit32.lshift(1, 31)", "2147483648"},
        BitCase{"rshift of minus 1", "bit32.rshift(-1, 28)", "15"},
        BitCase{"rshift by minus 1", "bit32.rshift(1, -1)", "2"},
        BitCase{"rrotate of 1 by 1", "bit32.rrotate(1, 1)", "2147483648"},
        BitCase{"lrotate by 33", "bit32.lrotate(2147483648, 33)", "1"},
        BitCase{"arshift of minus 1 by 40", "bit32.arshift(-1, 40)", "4294967295"},
        BitCase{"arshift of minus 1 by minus 40", "bit32.arshift(-1, -40)", "0"},
        BitCase{"arshift of minus 8 by 1", "bit32.arshift(-8, 1)", "4294967292"},
        BitCase{"arshift by minus 1", "bit32.arshift(3, -1)", "6"},
        BitCase{"extract of the top bit", "bit32.extract(2147483648, 31)", "1"},
        BitCase{"extract of a field", "bit32.extract(0xF0, 4, 4)", "15"},
        BitCase{"extract of 32 bits", "bit32.extract(-1, 0, 32)", "0"},
        Error("extract past bit 31", "bit32.extract(5, 31, 2)", "bit32.extract: out of range. (field + width) >= 32"),
        Error("extract of field 32", "bit32.extract(5, 32)", "bit32.extract: out of range. field >= 32"),
        Error("extract of width 0", "bit32.extract(5, 0, 0)", "bit32.extract: out of range. (field + width) >= 32"),
        BitCase{"replace into the top bit", "bit32.replace(0, 1, 31)", "-2147483648"},
        BitCase{"replace of a field", "bit32.replace(0xFF, 0, 4, 4)", "15"},
        Error("replace of field 32", "bit32.replace(0, 1, 32)", "bit32.replace: out of range. field >= 32"),
        Error("replace past bit 31", "bit32.replace(0, 1, 30, 3)", "bit32.replace: out of range. (field + width) >= 32"),
        BitCase{"btest true", "bit32.btest(6, 2)", "true"}, BitCase{"btest false", "bit32.btest(6, 1)", "false"},
        BitCase{"btest alone", "bit32.btest(0)", "false"},
        Error("band without arguments", "bit32.band()", "bit32.band: invalid arguments."),
        Error("bor of a table", "bit32.bor(1, {})", "bit32.bor: invalid arguments."),
        Error("bxor of nil", "bit32.bxor(nil)", "bit32.bxor: invalid arguments."),
        Error("btest without arguments", "bit32.btest()", "bit32.btest: invalid arguments."),
        Error("bnot of two", "bit32.bnot(1, 2)", "bit32.bnot: invalid arguments."),
        Error("lshift of one", "bit32.lshift(1)", "bit32.lshift: invalid arguments."),
        Error("rshift of three", "bit32.rshift(1, 2, 3)", "bit32.rshift: invalid arguments."),
        Error("arshift of text", "bit32.arshift('x', 1)", "bit32.arshift: invalid arguments."),
        Error("lrotate of nil", "bit32.lrotate(nil, 1)", "bit32.lrotate: invalid arguments."),
        Error("rrotate of one", "bit32.rrotate(1)", "bit32.rrotate: invalid arguments."),
        Error("extract of one", "bit32.extract(1)", "bit32.extract: invalid arguments."),
        Error("replace of two", "bit32.replace(1, 2)", "bit32.replace: invalid arguments.")),
    test_support::ByName());

// Results are signed here, so raising the top bit gives -2147483648. set follows Lua's truth rule:
// nil and false take the flags away and 0 puts them up, so set(0, 0, 8) is 8. test is true when
// one of the flags is up: 6 has neither 1 nor 8, but it has 2. A first flag that is not a number
// leaves the value of up as it was, whereas a table as the second flag of test is an error.
INSTANTIATE_TEST_SUITE_P(
    Flag32, BitLibrariesTest,
    ::testing::Values(BitCase{"up of 1 with 2 and 4", "flag32.up(1, 2, 4)", "7"},
                      BitCase{"up into the top bit", "flag32.up(0, 2147483648)", "-2147483648"},
                      BitCase{"down of 7 with 2", "flag32.down(7, 2)", "5"},
                      BitCase{"set on", "flag32.set(0, true, 1, 4)", "5"},
                      BitCase{"set with nil", "flag32.set(0, nil, 1)", "0"},
                      BitCase{"set off", "flag32.set(7, false, 2)", "5"},
                      BitCase{"set with 0 counts as on", "flag32.set(0, 0, 8)", "8"},
                      BitCase{"test of 6 with 1 and 8", "flag32.test(6, 1, 8)", "false"},
                      BitCase{"test of 6 with 2", "flag32.test(6, 2)", "true"},
                      BitCase{"first flag not a number", "flag32.up(1, {})", "1"},
                      Error("up with one argument", "flag32.up(1)", "flag32.up: invalid arguments."),
                      Error("down of text", "flag32.down('x', 1)", "flag32.down: invalid arguments."),
                      Error("test with a table flag", "flag32.test(1, 1, {})", "flag32.test: invalid arguments."),
                      Error("set with two", "flag32.set(1, true)", "flag32.set: invalid arguments.")),
    test_support::ByName());

// The bits are given as an unsigned word, so that negative numbers can be listed by their two's
// complement pattern.
struct ConversionCase {
  std::string name;
  double number;
  std::uint32_t bits;
};

class ToBits32Test : public ::testing::TestWithParam<ConversionCase> {};

// The conversion is called directly, without an engine, so a failure here points to the number
// handling and not to the argument checks of the libraries.
TEST_P(ToBits32Test, Converts) { EXPECT_EQ(tovrane::script::ToBits32(GetParam().number), GetParam().bits); }

// The fraction is cut towards zero and the rest is taken modulo 2 to the 32: -2.9 becomes -2 and
// so 0xFFFFFFFE, 4294967301 leaves 5, and -2147483649 wraps to 0x7FFFFFFF. Infinity and NaN give
// 0. A plain cast to a 32-bit type is undefined in C++ for values out of its range, so these cases
// must hold whatever the processor does.
INSTANTIATE_TEST_SUITE_P(Numbers, ToBits32Test,
                         ::testing::Values(ConversionCase{"minus 1", -1.0, 0xFFFFFFFFu},
                                           ConversionCase{"minus 2.9", -2.9, 0xFFFFFFFEu},
                                           ConversionCase{"2.9", 2.9, 2u},
                                           ConversionCase{"largest unsigned", 4294967295.0, 0xFFFFFFFFu},
                                           ConversionCase{"2 to the 32", 4294967296.0, 0u},
                                           ConversionCase{"2 to the 32 plus 5", 4294967301.0, 5u},
                                           ConversionCase{"below the signed range", -2147483649.0, 0x7FFFFFFFu},
                                           ConversionCase{"infinity", std::numeric_limits<double>::infinity(), 0u},
                                           ConversionCase{"not a number", std::numeric_limits<double>::quiet_NaN(), 0u}),
                         test_support::ByName());

}  // namespace
