// The script variable store and its 'SCR ' section form, including damaged sections.
#include "script/save/memory_variables.h"
#include "script/variables/script_variables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/test_names.h"

namespace script_variables_test {

using namespace tovrane::script;

namespace {

// Exercises the script variable store through its calls and through its section bytes, which
// Section builds by hand so that writer and loader are checked against an independent layout. The
// store outlives a single test, so the fixture empties it before and after each one. The damaged
// cases run as a parameterised suite: sound bytes are cut, retagged or given a false length, and
// loading must fail and leave nothing behind.
class ScriptVariablesTest : public ::testing::Test {
 protected:
  void SetUp() override { clear_script_vars(); }
  void TearDown() override { clear_script_vars(); }
};

// A section built byte by byte: entries given as name and first word; `length` overrides the
// stated length.
std::vector<std::uint8_t> Section(const std::vector<std::pair<std::string, std::uint32_t>>& entries,
                                  std::optional<std::uint32_t> length = std::nullopt) {
  // The head is 12 bytes: the tag, a word holding 1, and a length that stays zero until the
  // entries are in and the total is known.
  std::vector<std::uint8_t> bytes = {'S', 'C', 'R', ' ', 1, 0, 0, 0, 0, 0, 0, 0};
  for (const auto& [name, value] : entries) {
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.push_back(0);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    for (int i = 0; i < 4; ++i) bytes.push_back(0);
  }
  // The length counts the head as well: for one entry "a" it is 12 + 2 for the name and its NUL +
  // 8 for the cell = 22.
  const std::uint32_t stated = length.value_or(static_cast<std::uint32_t>(bytes.size()));
  std::memcpy(bytes.data() + 8, &stated, 4);
  return bytes;
}

TEST_F(ScriptVariablesTest, IntegerReadAsARealIsItsBitPattern) {
  set_script_var("n", 5);
  const double real = get_script_var_real("n");
  std::uint64_t bits = 0;
  // Copying the bits avoids any numeric conversion. The integer 5 gives a real whose 64 bits equal
  // 5, a tiny denormal number and not 5.0.
  std::memcpy(&bits, &real, sizeof bits);
  EXPECT_EQ(bits, 5u);
  EXPECT_NE(real, 5.0);
  EXPECT_EQ(get_script_var("n"), 5);
}

TEST_F(ScriptVariablesTest, AbsentVariablesReadZeroAndAreNotCreated) {
  EXPECT_EQ(get_script_var("none"), 0);
  EXPECT_EQ(get_script_var_real("none"), 0.0);
  EXPECT_EQ(get_script_var_cell("none"), script_cell_t{});
  // Checked before script_var_cell runs, because that call does create the entry it is asked for.
  EXPECT_TRUE(script_variables().empty());
  script_var_cell("made") = script_cell_t::from_real(2.5);
  EXPECT_EQ(get_script_var_real("made"), 2.5);
}

TEST_F(ScriptVariablesTest, NegativeIntegerKeepsASecondWordOfZero) {
  set_script_var("negative", -1);
  // The sign is not carried into the second word, so -1 is stored as FFFFFFFF and 0, not as a
  // 64-bit -1.
  EXPECT_EQ(get_script_var_cell("negative"), (script_cell_t{0xFFFFFFFFu, 0}));
  EXPECT_EQ(get_script_var("negative"), -1);
}

TEST_F(ScriptVariablesTest, SectionKeepsTheFirstOfTwoEqualNames) {
  const auto bytes = Section({{"A", 1}, {"B", 2}, {"A", 3}});
  ASSERT_TRUE(load_script_vars(bytes.data(), bytes.size()));
  EXPECT_EQ(get_script_var("A"), 1);
  EXPECT_EQ(get_script_var("B"), 2);
  EXPECT_EQ(script_variables().size(), 2u);
}

TEST_F(ScriptVariablesTest, SectionRoundTripsInByteOrderOfNames) {
  set_script_var("b", 2);
  // Bytes from 0x80 up must sort after ASCII, so names have to compare as unsigned bytes; the
  // names are set out of order to show the sorting.
  set_script_var("\xC3\xA9", 3);
  set_script_var("a", 1);
  std::vector<std::uint8_t> bytes;
  append_script_section(script_variables(), bytes);
  EXPECT_EQ(bytes, Section({{"a", 1}, {"b", 2}, {"\xC3\xA9", 3}}));
  clear_script_vars();
  ASSERT_TRUE(load_script_vars(bytes.data(), bytes.size()));
  EXPECT_EQ(get_script_var("\xC3\xA9"), 3);
}

TEST_F(ScriptVariablesTest, SectionBeforeOtherBytesIsReadToItsStatedLength) {
  auto bytes = Section({{"x", 9}});
  // The section states 22 bytes and 25 are passed; the three extra bytes must not be taken for
  // another name.
  bytes.insert(bytes.end(), {0xFF, 0xFF, 0xFF});
  ASSERT_TRUE(load_script_vars(bytes.data(), bytes.size()));
  EXPECT_EQ(script_variables().size(), 1u);
}

struct DamagedVariablesCase {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

class DamagedSectionTest : public ScriptVariablesTest, public ::testing::WithParamInterface<DamagedVariablesCase> {};

TEST_P(DamagedSectionTest, IsRefusedAndLeavesTheStoreEmpty) {
  // A variable set beforehand shows that a refused load also discards the old contents.
  set_script_var("old", 1);
  const auto& bytes = GetParam().bytes;
  EXPECT_FALSE(load_script_vars(bytes.data(), bytes.size()));
  EXPECT_TRUE(script_variables().empty());
}

std::vector<std::uint8_t> Cut(std::vector<std::uint8_t> bytes, std::size_t size) {
  bytes.resize(size);
  return bytes;
}

std::vector<std::uint8_t> WithTag(std::vector<std::uint8_t> bytes, std::uint8_t first) {
  bytes[0] = first;
  return bytes;
}

// The intact section for "a" is 22 bytes. A stated length of 13 ends right after the name's letter
// and 18 ends halfway through the cell; both fit within the bytes present, so the entry reader
// itself must notice them.
INSTANTIATE_TEST_SUITE_P(
    Sections, DamagedSectionTest,
    ::testing::Values(DamagedVariablesCase{"wrong tag", WithTag(Section({{"a", 1}}), 'X')},
                      DamagedVariablesCase{"shorter than its head", {'S', 'C', 'R', ' ', 1, 0, 0}},
                      DamagedVariablesCase{"length beyond the bytes", Cut(Section({{"a", 1}}), 16)},
                      DamagedVariablesCase{"length below the head", Section({}, 8)},
                      DamagedVariablesCase{"name without NUL", Section({{"a", 1}}, 13)},
                      DamagedVariablesCase{"cell cut short", Section({{"a", 1}}, 18)},
                      DamagedVariablesCase{"huge length", Section({{"a", 1}}, 0xFFFFFFFFu)}),
    test_support::ByName());

TEST_F(ScriptVariablesTest, MemoryNamesAreRegisteredOnce) {
  // The fixture clears the variables but not this list of names, so the test empties it at both
  // ends.
  test::ClearMemoryVarNames();
  add_memory_var_name("Flag");
  add_memory_var_name("Other");
  add_memory_var_name("Flag");
  EXPECT_EQ(memory_var_names(), (std::vector<std::string>{"Flag", "Other"}));
  test::ClearMemoryVarNames();
}

}  // namespace

}  // namespace script_variables_test
