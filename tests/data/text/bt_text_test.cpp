// The battle text tables: loading the seven files, main texts and variants, keys, warnings,
// reloading and shared texts.
#include "data/text/bt_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

#include "data/text/bt_text_fixture.h"
#include "support/test_names.h"

namespace {

using test_support::TaggedDocument;

// Seven tables but "btTextSource", with one problem of each kind.
void WriteFixtureTables(const std::function<void(const std::string&, const std::string&)>& write) {
  TaggedDocument text = TaggedDocument::Object();
  text.Key("0").OpenObject();
  // The same number is treated in two ways: as a direct member, key 8 is skipped with a warning,
  // while inside the array of key 9 it becomes the text "42".
  text.Key("7").String("caption").Key("8").Signed(42).Key("9").OpenArray().Signed(42).Close();
  text.Key("10").OpenArray().String("only").Close().Key("12").OpenArray().Close();
  // "shared" comes again under key 21 in btTextSystem, for the test of shared blocks. The blank in
  // " 30" is skipped when the key is read as a number.
  text.Key("20").String("shared").Key(" 30").String("spaced key").Close();
  text.Key("1").OpenObject().Key("5").OpenArray().String("first").String("v1").Close();
  // The key "x" has no digits and is stored under id 0.
  text.Key("-3").String("minus").Key("x").String("not a number").Close();
  // A group must be an object. This one is skipped with a warning, and category 2 gets its texts
  // from the next table instead.
  text.Key("2").String("not an object");
  write("btText", text.Bytes());

  TaggedDocument categorized = TaggedDocument::Object();
  // Category 1, id 5 is in btText as well, so this array has to be merged with the one already
  // loaded.
  categorized.Key("1").OpenObject().Key("5").OpenArray().String("second").String("v2").String("v3").Close().Close();
  categorized.Key("2").OpenObject().Key("1").OpenArray().String("s1").Null().String("s2").Close();
  categorized.Key("2").OpenArray().Null().Bool(true).OpenObject().Close().Close().Close();
  write("btTextCategorized", categorized.Bytes());

  // An empty object is a valid table: it adds no text and no warning.
  write("btTextRace", TaggedDocument::Object().Bytes());
  write("btTextItem", TaggedDocument::Array().String("root is no object").Bytes());
  TaggedDocument skill = TaggedDocument::Object();
  // The three escaped bytes are the UTF-8 form of U+D55C, which the lookups expect back as a
  // single UTF-16 unit.
  skill.Key("3").OpenObject().Key("1").OpenArray().String("x\xED\x95\x9C").String("y\xED\x95\x9C").Close().Close();
  write("btTextSkill", skill.Bytes());
  write("btTextSystem", TaggedDocument::Object().Key("0").OpenObject().Key("21").String("shared").Close().Bytes());
}

class BtText : public test_support::BtTextTest {
 protected:
  void SetUp() override {
    BtTextTest::SetUp();
    // With btTextSource left unwritten, the first load in each test meets one missing file.
    WriteFixtureTables([this](const std::string& name, const std::string& doc) { WriteTable(name, doc); });
  }
};

struct LookupCase {
  std::string name;
  std::int32_t category, id, index;
  // An empty optional differs from an empty string: a null variant has an entry whose text is
  // empty, while an index past the variants has no entry.
  std::optional<std::u16string> expected;  // none: no entry
};
void PrintTo(const LookupCase& c, std::ostream* out) { *out << c.name; }

class BtTextLookup : public BtText, public testing::WithParamInterface<LookupCase> {};

TEST_P(BtTextLookup, FindsTheEntry) {
  const LookupCase& c = GetParam();
  const tovrane::bt_text_entry_t* const entry = tovrane::find_bt_text_variant(c.category, c.id, c.index);
  // Presence is settled first. For a case that expects no entry the test ends at the return below,
  // before anything is read from the null pointer.
  ASSERT_EQ(entry != nullptr, c.expected.has_value());
  if (!entry) return;
  const tovrane::wstring_t& wide = tovrane::bt_text_wide(entry);
  EXPECT_EQ(std::u16string(wide.empty() ? u"" : wide.c_str()), *c.expected);
}

// For category 1, id 5 the two arrays act as one list: first, v1, second, v2, v3. Index 4 is
// therefore v3, and 5 is past the end. Index 0 gives the main text, which the later file replaced
// with "second". Null gives the text "null" as element 0 but an empty text as a variant.
INSTANTIATE_TEST_SUITE_P(
    Cases, BtTextLookup,
    testing::Values(LookupCase{"plain string", 0, 7, 0, u"caption"},
                    LookupCase{"number member is skipped", 0, 8, 0, std::nullopt},
                    LookupCase{"number as element 0 gives its decimal text", 0, 9, 0, u"42"},
                    LookupCase{"one element array main text", 0, 10, 0, u"only"},
                    LookupCase{"one element array has no variants", 0, 10, 1, std::nullopt},
                    LookupCase{"empty array stores nothing", 0, 12, 0, std::nullopt},
                    LookupCase{"leading white space in a key", 0, 30, 0, u"spaced key"},
                    LookupCase{"later file's main text wins", 1, 5, 0, u"second"},
                    LookupCase{"variants of the first file first", 1, 5, 1, u"v1"},
                    LookupCase{"element 0 of the second file joins the list", 1, 5, 2, u"second"},
                    LookupCase{"variants of the second file follow", 1, 5, 4, u"v3"},
                    LookupCase{"past the variants", 1, 5, 5, std::nullopt},
                    LookupCase{"negative key", 1, -3, 0, u"minus"},
                    LookupCase{"a key that is no number is 0", 1, 0, 0, u"not a number"},
                    LookupCase{"string null string main", 2, 1, 0, u"s1"},
                    LookupCase{"null variant is empty", 2, 1, 1, u""},
                    LookupCase{"second string variant", 2, 1, 2, u"s2"},
                    LookupCase{"index 3 of three", 2, 1, 3, std::nullopt},
                    LookupCase{"null as element 0 is its text", 2, 2, 0, u"null"},
                    LookupCase{"true as a variant", 2, 2, 1, u"true"},
                    LookupCase{"container as a variant is empty", 2, 2, 2, u""},
                    LookupCase{"variant keeps a character outside the code page", 3, 1, 1, u"y\uD55C"},
                    LookupCase{"main text keeps it too", 3, 1, 0, u"x\uD55C"},
                    LookupCase{"absent category", 9, 1, 0, std::nullopt},
                    LookupCase{"absent category variant", 9, 1, 1, std::nullopt}),
    test_support::ByName());

std::vector<std::u16string> WarningLines(const std::u16string& log) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  // Each pass takes the text up to the next line break, and the start then skips its two
  // characters. In "ab\r\ncd\r\n" the lines start at 0 and 4. Text after the last break is not
  // taken.
  for (std::size_t end = log.find(u"\r\n"); end != std::u16string::npos; end = log.find(u"\r\n", start)) {
    const std::u16string line = log.substr(start, end - start);
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test. It drops the log lines that do not come from the text loader.
    if (line.rfind(u"src\\battle\\btText(", 0) == 0) lines.push_back(line);
    start = end + 2;
  }
  // Sorting here and in the expected list makes the comparison independent of the order in which
  // the tables are loaded.
  std::sort(lines.begin(), lines.end());
  return lines;
}

std::vector<std::u16string> ExpectedWarnings() {
  // One line for each planted problem: the number under key 8, the string in place of group 2, the
  // array root of btTextItem and the missing btTextSource.
  std::vector<std::u16string> lines = {
      u"src\\battle\\btText(146): warning: btText unknown value type. 8",
      u"src\\battle\\btText(118): warning: btText unknown group type.",
      u"src\\battle\\btText(110): warning: btTextItem unknown root type.",
      u"src\\battle\\btText(101): warning: btTextSource load error.",
  };
  std::sort(lines.begin(), lines.end());
  return lines;
}

// The battle side's count of registered texts: the records listed for the id, 1 for a plain text
// alone, 0 for an id or a category that is missing; the first count loads the tables.
TEST_F(BtText, LineCountsListedRecordsOrOneForAPlainText) {
  tovrane::invalidate_bt_text();
  // The list is s1, null, s2; the null counts as a record although its text is empty.
  EXPECT_EQ(tovrane::bt_text_line_count(2, 1), 3);
  EXPECT_EQ(tovrane::bt_text_line_count(2, 2), 3);
  // Here the category exists and only the id is missing; the last check has no such category at
  // all. Both give 0.
  EXPECT_EQ(tovrane::bt_text_line_count(2, 99), 0);
  EXPECT_EQ(tovrane::bt_text_line_count(0, 7), 1);
  EXPECT_EQ(tovrane::bt_text_line_count(0, 10), 1);
  EXPECT_EQ(tovrane::bt_text_line_count(9, 1), 0);
}

TEST_F(BtText, WarningsAreExactAndLoadingGoesOn) {
  // The lookup comes before the log is read, because the first lookup is what loads the tables and
  // writes the warnings.
  EXPECT_NE(tovrane::find_bt_text(0, 7), nullptr);
  EXPECT_EQ(WarningLines(Log()), ExpectedWarnings());
  EXPECT_NE(tovrane::find_bt_text(0, 21), nullptr);  // the table after the missing one loaded
}

TEST_F(BtText, NoWarningWithTheLogSwitchOff) {
  // The switch has to go off before the first lookup, since the warnings are written during that
  // load. The lookup must still succeed: the switch silences the log, not the loading.
  SetLogSwitch(0);
  EXPECT_NE(tovrane::find_bt_text(0, 7), nullptr);
  EXPECT_TRUE(WarningLines(Log()).empty());
}

TEST_F(BtText, InvalidateReadsAllSevenAgain) {
  EXPECT_NE(tovrane::find_bt_text(0, 7), nullptr);
  // The lookup above has already loaded the tables, so the new file must not show until the store
  // is invalidated.
  WriteTable("btTextSource", TaggedDocument::Object().Key("4").OpenObject().Key("1").String("source").Close().Bytes());
  EXPECT_EQ(tovrane::find_bt_text(4, 1), nullptr);  // read once until invalidated
  // The first load's warnings are dropped here, so that the comparison at the end sees those of
  // the second load alone.
  capture_.Clear();
  tovrane::invalidate_bt_text();
  EXPECT_EQ(std::u16string(tovrane::bt_text_wide(tovrane::find_bt_text(4, 1)).c_str()), u"source");
  EXPECT_NE(tovrane::find_bt_text(0, 7), nullptr);
  std::vector<std::u16string> again = ExpectedWarnings();
  // The file exists now, so its load error must be gone. The other three warnings have to come
  // back, which shows that the remaining tables were read again too. Erasing one line keeps the
  // list sorted.
  std::erase(again, u"src\\battle\\btText(101): warning: btTextSource load error.");
  EXPECT_EQ(WarningLines(Log()), again);
}

TEST_F(BtText, EqualTextsOfTwoFilesShareOneBlock) {
  const tovrane::bt_text_entry_t* const first = tovrane::find_bt_text(0, 20);
  const tovrane::bt_text_entry_t* const second = tovrane::find_bt_text(0, 21);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  // Comparing the blocks tests for one shared storage and not merely for equal characters. The two
  // entries come from btText and btTextSystem, so the sharing reaches across files.
  EXPECT_EQ(first->text().block(), second->text().block());
}

TEST_F(BtText, NullEntriesGiveEmptyStringsOfEachForm) {
  // A null entry is allowed, so the result of a failed lookup can be passed on without a check.
  EXPECT_TRUE(tovrane::bt_text_narrow(nullptr).empty());
  EXPECT_TRUE(tovrane::bt_text_wide(nullptr).empty());
  const tovrane::string_t& narrow = tovrane::bt_text_narrow(tovrane::find_bt_text(0, 7));
  EXPECT_STREQ(narrow.c_str(), "caption");
  // Equal addresses show that the second call returns the stored string instead of making a new
  // one.
  EXPECT_EQ(&narrow, &tovrane::bt_text_narrow(tovrane::find_bt_text(0, 7)));  // converted once
}

TEST_F(BtText, KeysBeyondInt32AreClamped) {
  // This replaces the empty table from SetUp. No invalidation is needed, as nothing has been
  // looked up yet in this test.
  WriteTable("btTextRace", TaggedDocument::Object()
                               .Key("1")
                               .OpenObject()
                               .Key("99999999999")
                               .String("high")
                               .Key("-99999999999")
                               .String("low")
                               .Close()
                               .Bytes());
  // 99999999999 is stored under the largest int32, 2147483647, and its negative under the
  // smallest. Both texts are found, so a key out of range is neither dropped nor wrapped around.
  EXPECT_EQ(std::u16string(tovrane::bt_text_wide(tovrane::find_bt_text(1, 2147483647)).c_str()), u"high");
  EXPECT_EQ(std::u16string(tovrane::bt_text_wide(tovrane::find_bt_text(1, INT32_MIN)).c_str()), u"low");
}

}  // namespace
