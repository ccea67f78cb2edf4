// The battle configuration: entry types, typed reads with their defaults and log lines, the
// section checkers, and a missing or malformed file.
#include "data/config/bt_config.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <thread>

#include "support/program_folder.h"
#include "support/tagged_document.h"
#include "support/test_names.h"
#include "tlib/sys/log.h"

namespace {

using test_support::TaggedDocument;

// The value expected at each checker id. It exceeds INT32_MAX, so a signed element with the same
// bits reads as -18104593.
constexpr std::uint32_t kChecker = 0xFEEBBEEF;

bool IsChecker(std::int32_t id) {
  for (const std::int32_t checker : tovrane::btconfig_checker_ids)
    if (checker == id) return true;
  return false;
}

// 248 entries: every checker right but #101, which holds 5; the first few ids hold one of each
// kind of element.
std::string ConfigFile() {
  // An element's position in the array is its id, so adding or dropping one here shifts the ids
  // after it and breaks the read cases below.
  TaggedDocument doc = TaggedDocument::Array();
  doc.Double(0.5).Double(0.1).String("x").Signed(-7).Unsigned(4000000000u).Bool(true);  // ids 0-5
  doc.Double(3e10).Double(std::numeric_limits<double>::quiet_NaN()).Double(-2.7);     // ids 6-8
  doc.OpenArray().Signed(1).Close().Single(2.5f).Bool(false);                           // ids 9-11
  for (std::int32_t id = 12; id < 248; ++id) {
    // Id 101 is itself a checker id, so this test has to come before the IsChecker branch, which
    // would give it the right value.
    if (id == 101) {
      doc.Signed(5);
    } else if (IsChecker(id)) {
      doc.Unsigned(kChecker);
    } else {
      // Ordinary entries hold their own id, so a read that is off by one shows at once.
      doc.Signed(id);
    }
  }
  return doc.Bytes();
}

const std::u16string kSource = u"src\\battle\\btConfig";

std::u16string U16(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

// Builds one expected log line. The number in brackets is part of the logged text and the tests
// compare it exactly, so changing it in the log output breaks them.
std::u16string Line(int line, const std::u16string& message) {
  return kSource + u"(" + U16(std::to_string(line)) + u"): error: " + message + u"\r\n";
}

// Builds the lines for checkers from index first up to 17 that have no entry at all. A checker
// that is present but wrong logs a different text, with the value found and the number 239.
std::u16string CheckerLines(int first) {
  std::u16string lines;
  for (int i = first; i < 18; ++i) {
    const std::string text = "mismatch config id. #" + std::to_string(tovrane::btconfig_checker_ids[i]) + " checker" +
                             std::to_string(i);
    lines += Line(241, U16(text));
  }
  return lines;
}

// The loaded configuration and the log switch outlive a single test, so both are reset before and
// after each one. Otherwise a test would read the file of the one before it.
class BtConfig : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    tovrane::btconfig_unload();
    SetLogSwitch(1);
  }
  void TearDown() override {
    tovrane::btconfig_unload();
    SetLogSwitch(1);
    ProgramFolderTest::TearDown();
  }
  void WriteConfig(const std::string& bytes) const { WriteLoose("data/btConfig.dat", bytes); }
  // Loads first, so that only the read's own lines remain.
  void LoadQuietly() {
    tovrane::btconfig_load();
    capture_.Clear();
  }
};

TEST_F(BtConfig, ElementsBecomeEntriesOfTheirType) {
  WriteConfig(ConfigFile());
  using tovrane::btconfig_type;
  // The result of the find is dereferenced unchecked, so this is for ids inside the file. The
  // first call also triggers the load.
  const auto type_of = [](std::int32_t id) { return tovrane::btconfig_type_of(*tovrane::btconfig_find(id)); };
  EXPECT_EQ(type_of(0), btconfig_type::float32);  // 0.5 survives the trip through float
  EXPECT_EQ(type_of(1), btconfig_type::float64);  // 0.1 does not
  // The string and, below, the nested array keep their places as empty entries, so the ids after
  // them do not shift.
  EXPECT_EQ(type_of(2), btconfig_type::empty);
  EXPECT_EQ(type_of(3), btconfig_type::int32);
  EXPECT_EQ(type_of(4), btconfig_type::uint32);
  EXPECT_EQ(type_of(5), btconfig_type::boolean);
  EXPECT_EQ(type_of(9), btconfig_type::empty);
  EXPECT_EQ(type_of(10), btconfig_type::float32);
  // The file has 248 entries, so 247 is the last valid id.
  EXPECT_EQ(tovrane::btconfig_find(248), nullptr);
  EXPECT_EQ(tovrane::btconfig_find(-1), nullptr);
}

TEST_F(BtConfig, LoadingLogsUnknownElementsAndTheWrongChecker) {
  WriteConfig(ConfigFile());
  // Any find loads the file first. Unknown elements are logged in file order while entries are
  // built, and the checkers are tested after that, so the mismatch for 101 comes last.
  tovrane::btconfig_find(0);
  EXPECT_EQ(Log(), Line(212, u"unknown config type. 2:\"x\"") + Line(212, u"unknown config type. 9:[1]") +
                       Line(239, u"mismatch config id. #101 checker1 is 5"));
}

TEST_F(BtConfig, LoadingWritesNothingWithTheLogSwitchOff) {
  WriteConfig(ConfigFile());
  SetLogSwitch(0);
  tovrane::btconfig_find(0);
  // The switch silences the line but does not change the result: the empty entry still gives the
  // default of 3.
  EXPECT_EQ(tovrane::btconfig_int(2, 3), 3);
  EXPECT_EQ(Log(), u"");
}

enum class Reader { as_int, as_double, as_float };

// The default and the expected value are doubles for all three readers, because a double holds
// each int32 and each float exactly.
struct ReadCase {
  std::string name;
  std::int32_t id;
  Reader reader;
  double fallback;
  double expected;
  std::u16string line;  // the read's own log line, if any
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case's name instead
// of its raw bytes.
void PrintTo(const ReadCase& c, std::ostream* out) { *out << c.name; }

class BtConfigRead : public BtConfig, public testing::WithParamInterface<ReadCase> {};

TEST_P(BtConfigRead, GivesTheValueOrTheDefault) {
  const ReadCase& c = GetParam();
  WriteConfig(ConfigFile());
  // Loading here logs the two unknown elements and the wrong checker. Without the clearing, those
  // lines would be mixed with the one line each case expects.
  LoadQuietly();
  double actual = 0;
  switch (c.reader) {
    case Reader::as_int: actual = tovrane::btconfig_int(c.id, static_cast<std::int32_t>(c.fallback)); break;
    case Reader::as_double: actual = tovrane::btconfig_double(c.id, c.fallback); break;
    case Reader::as_float: actual = tovrane::btconfig_float(c.id, static_cast<float>(c.fallback)); break;
  }
  EXPECT_EQ(actual, c.expected);
  EXPECT_EQ(Log(), c.line);
}

const std::u16string kIrregular = Line(120, u"btConfig irregular value");

// An id outside the file gives the default silently, while an empty entry gives it with a log
// line. Read as int, 4000000000 keeps its bits and becomes 4000000000 - 4294967296 = -294967296.
// The real 3e10 and NaN have no int32 value and both give -2147483648. A double entry read as
// float is rounded first, so 0.1 comes back as 0.1f widened.
INSTANTIATE_TEST_SUITE_P(
    Cases, BtConfigRead,
    testing::Values(ReadCase{"float entry as double", 0, Reader::as_double, 9, 0.5, u""},
                    ReadCase{"float entry as int truncates", 0, Reader::as_int, 9, 0, u""},
                    ReadCase{"double entry as double", 1, Reader::as_double, 9, 0.1, u""},
                    ReadCase{"double entry as float", 1, Reader::as_float, 9, static_cast<double>(0.1f), u""},
                    ReadCase{"past the end gives the default silently", 248, Reader::as_int, 42, 42, u""},
                    ReadCase{"negative id gives the default silently", -1, Reader::as_double, 2.5, 2.5, u""},
                    ReadCase{"empty entry as int", 2, Reader::as_int, 7, 7, kIrregular},
                    ReadCase{"empty entry as double", 2, Reader::as_double, 1.5, 1.5, kIrregular},
                    ReadCase{"container entry as float", 9, Reader::as_float, 0.25, 0.25, kIrregular},
                    ReadCase{"signed as int", 3, Reader::as_int, 0, -7, u""},
                    ReadCase{"signed as double", 3, Reader::as_double, 0, -7.0, u""},
                    ReadCase{"unsigned as int keeps its 32 bits", 4, Reader::as_int, 0, -294967296, u""},
                    ReadCase{"unsigned as double stays unsigned", 4, Reader::as_double, 0, 4e9, u""},
                    ReadCase{"true as int", 5, Reader::as_int, 9, 1, u""},
                    ReadCase{"false as float", 11, Reader::as_float, 9, 0, u""},
                    ReadCase{"real above int32 as int", 6, Reader::as_int, 0, -2147483648.0, u""},
                    ReadCase{"NaN as int", 7, Reader::as_int, 0, -2147483648.0, u""},
                    ReadCase{"negative real truncates toward zero", 8, Reader::as_int, 0, -2, u""},
                    ReadCase{"single real as float", 10, Reader::as_float, 0, 2.5, u""},
                    ReadCase{"plain signed entry", 84 + 1, Reader::as_int, 0, 85, u""}),
    test_support::ByName());

TEST_F(BtConfig, NoLineForAReadWithTheLogSwitchOff) {
  WriteConfig(ConfigFile());
  LoadQuietly();
  // The load ran with the switch on, so this shows that each read looks at the switch itself and
  // does not rely on its state at load time.
  SetLogSwitch(0);
  EXPECT_EQ(tovrane::btconfig_int(2, 7), 7);
  EXPECT_EQ(Log(), u"");
}

TEST_F(BtConfig, AnEmptyCheckerLogsItsReadErrorThenTheMismatch) {
  TaggedDocument doc = TaggedDocument::Array();
  for (std::int32_t id = 0; id < 248; ++id) {
    // Id 84 is checker 0. Its null becomes an empty entry, which is reported three times: when the
    // element is read, when the checker reads the entry as a number, and when the result does not
    // match. The line number 105 differs from the 120 of the typed reads.
    if (id == 84) {
      doc.Null();
    } else {
      doc.Unsigned(IsChecker(id) ? kChecker : 0);
    }
  }
  WriteConfig(doc.Bytes());
  tovrane::btconfig_load();
  EXPECT_EQ(Log(), Line(212, u"unknown config type. 84:null") + Line(105, u"btConfig irregular value") +
                       Line(239, u"mismatch config id. #84 checker0 is (empty)"));
}

TEST_F(BtConfig, ASignedCheckerWithTheSameBitsHolds) {
  TaggedDocument doc = TaggedDocument::Array();
  // Checkers are compared by their 32 bits and not by entry type, so -18104593 passes just as the
  // unsigned value does and the log stays empty.
  for (std::int32_t id = 0; id < 248; ++id) doc.Signed(IsChecker(id) ? static_cast<std::int32_t>(kChecker) : 1);
  WriteConfig(doc.Bytes());
  tovrane::btconfig_load();
  EXPECT_EQ(Log(), u"");
}

const std::u16string kNotArray = u"src/tlib/tdlDeserialize(88): error: deserialize. not array \"btConfig\"\r\n";

TEST_F(BtConfig, ARootThatIsNotAnArrayGivesEveryDefault) {
  // An object at the root yields no entries, so reads fall back to their defaults and all 18
  // checkers are reported after the one line about the root.
  WriteConfig(TaggedDocument::Object().Key("a").Signed(1).Bytes());
  EXPECT_EQ(tovrane::btconfig_int(6, 100), 100);
  EXPECT_EQ(tovrane::btconfig_double(12, 1.0), 1.0);
  EXPECT_EQ(Log(), kNotArray + CheckerLines(0));
}

TEST_F(BtConfig, AMissingFileGivesEveryDefault) {
  EXPECT_EQ(tovrane::btconfig_find(0), nullptr);
  // The level cap comes from the configuration too and falls back to 100 without it.
  EXPECT_EQ(tovrane::btconfig_level_cap(), 100);
  // The file reader's own line comes first.
  const std::u16string log = Log();
  // The wording after these 16 characters is left unchecked, so the test compares just the start
  // and the tail of the log.
  EXPECT_EQ(log.substr(0, 16), u"File not found. ");
  const std::u16string tail = kNotArray + CheckerLines(0);
  // Stops the test when the log is shorter than the tail. The subtraction below would otherwise
  // wrap around and substr would throw.
  ASSERT_GE(log.size(), tail.size());
  EXPECT_EQ(log.substr(log.size() - tail.size()), tail);
}

TEST_F(BtConfig, AShortFileReportsTheMissingCheckers) {
  TaggedDocument doc = TaggedDocument::Array();
  // Ids 0 to 149 include the first six checkers, which are right. The other twelve, index 6 to 17,
  // have no entry and are reported as missing.
  for (std::int32_t id = 0; id < 150; ++id) doc.Unsigned(IsChecker(id) ? kChecker : 3);
  WriteConfig(doc.Bytes());
  EXPECT_EQ(tovrane::btconfig_int(149, 0), 3);
  EXPECT_EQ(Log(), CheckerLines(6));  // 154 is the first checker past the end
}

TEST_F(BtConfig, LoadsOnceUntilUnloaded) {
  WriteConfig(TaggedDocument::Array().Signed(1).Bytes());
  EXPECT_EQ(tovrane::btconfig_int(0, 0), 1);
  // Rewriting the file has no effect while the configuration is loaded: the read still gives 1,
  // and 2 appears only after the unload.
  WriteConfig(TaggedDocument::Array().Signed(2).Bytes());
  EXPECT_EQ(tovrane::btconfig_int(0, 0), 1);
  tovrane::btconfig_unload();
  EXPECT_EQ(tovrane::btconfig_int(0, 0), 2);
}

// Nothing is loaded before the threads start, so either may be first, and the other must wait for
// finished entries rather than see a half-filled table. Both therefore read -7.
TEST_F(BtConfig, TwoFirstReadersLoadOnce) {
  WriteConfig(ConfigFile());
  std::int32_t first = 0, second = 0;
  std::thread a([&first] { first = tovrane::btconfig_int(3, 0); });
  std::thread b([&second] { second = tovrane::btconfig_int(3, 0); });
  a.join();
  b.join();
  EXPECT_EQ(first, -7);
  EXPECT_EQ(second, -7);
  const std::u16string log = Log();
  const std::u16string mismatch = Line(239, u"mismatch config id. #101 checker1 is 5");
  // Must be an assertion: if the line were absent, both searches below would return npos and
  // compare equal.
  ASSERT_NE(log.find(mismatch), std::u16string::npos);
  // The first and the last occurrence coincide only if the line was logged once, which shows that
  // the load ran a single time.
  EXPECT_EQ(log.find(mismatch), log.rfind(mismatch));
}

}  // namespace
