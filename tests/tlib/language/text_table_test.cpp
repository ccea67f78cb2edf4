// Localised text tables: both document forms, per-entry decoding, the keyed table, the
// built-in fallbacks and the shipped English document.
#include "tlib/language/text_table.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"
#include "support/temp_home.h"
#include "support/test_names.h"

namespace {

using json = nlohmann::json;

// Index 2 is null, so the list has a hole inside its range as well as an end at 4. The tests need
// both, because a null entry and an index past the end take separate paths to the same empty text.
const WCHAR* const kBuiltin[] = {u"zero", u"one", nullptr, u"three"};

// A fresh "system" table over a document of the test's choosing.
class TextTables : public testing::Test {
 protected:
  // The override is set through a free function and would outlast the test if it were not undone.
  // TearDown runs before the fixture's members are destroyed, so document_ is still alive here.
  void TearDown() override { INTERNATIONAL::test::RestoreUIDocument(); }

  // Stores the document in the fixture first and passes on the address of that stored object,
  // since the caller's argument is a temporary that is gone after the call. An empty optional
  // becomes a null pointer, meaning no document. Call it before the first lookup, which settles
  // the table's state.
  void Use(const std::optional<json>& document) {
    document_ = document;
    INTERNATIONAL::test::OverrideUIDocument(document_ ? &*document_ : nullptr);
  }
  // Building a string from a null pointer is undefined, so each use relies on this lookup giving
  // an empty text where text_table_get gives null.
  std::u16string At(std::uint32_t index) { return GetLocalizedTextAt(ref_, index); }

  std::optional<json> document_;
  TextTable table_{"system"};
  // The 4 is the length of kBuiltin and has to change with it.
  TextTableRef ref_{&table_, BuiltinTexts{kBuiltin, 4}};
  platform::test::DebugOutputCapture log_;
};

// Searches everything captured so far for a part of the text, so other messages before or after
// the expected one do not matter.
bool Logged(const platform::test::DebugOutputCapture& log, const std::u16string& text) {
  return log.Text().find(text) != std::u16string::npos;
}

TEST_F(TextTables, WithoutDocumentEveryTextIsBuiltIn) {
  Use(std::nullopt);
  EXPECT_EQ(At(0), u"zero");
  EXPECT_EQ(At(3), u"three");
  EXPECT_EQ(At(2), u"");  // a null built-in entry
  EXPECT_EQ(At(4), u"");  // beyond the built-in list
  EXPECT_EQ(text_table_get(ref_, 4), nullptr);
  // After a lookup that found no member to load, state is -1 and the built-in list answers.
  EXPECT_EQ(table_.state.load(), -1);
}

// Four kinds of element in one array: a string is taken as it is, null leaves the built-in "one"
// in force, an array gives its first element "b", and the number 5 becomes the text "5".
TEST_F(TextTables, ArrayFormDecodesEachElementOnFirstAccess) {
  Use(json{{"system", json::array({"a", nullptr, json::array({"b", "c"}), 5})}});
  EXPECT_EQ(At(2), u"b");
  // Index 2 has just been read, which loaded the table but left entry 0 at state 0. Decoding is
  // done per entry, not for the whole table.
  EXPECT_EQ(table_.entries[0].state.load(), 0);  // not touched yet
  EXPECT_EQ(At(0), u"a");
  EXPECT_EQ(At(1), u"one");
  EXPECT_EQ(At(3), u"5");
  // State 2 marks an entry that was decoded and found to have no text of its own, here the null
  // element.
  EXPECT_EQ(table_.entries[1].state.load(), 2);
}

// Blanks around a key are dropped, so " 2\t" is index 2. The keys "x" and "-1" are reported and
// skipped without harming their neighbours, and index 1, which no key names, falls back to "one".
TEST_F(TextTables, ObjectFormReadsDecimalKeys) {
  Use(json{{"system", {{"0", "a"}, {" 2\t", "b"}, {"x", "c"}, {"-1", "d"}, {"   ", "e"}}}});
  EXPECT_EQ(At(0), u"a");
  EXPECT_EQ(At(1), u"one");
  EXPECT_EQ(At(2), u"b");
  EXPECT_TRUE(Logged(log_, u"Error: 'lang_en-US.bin': system: x: Unknown key."));
  EXPECT_TRUE(Logged(log_, u"Error: 'lang_en-US.bin': system: -1: The key was a negative number."));
  // The searched text is the prefix "system: " followed by the key's three blanks and the colon,
  // which is how a report about that key would begin.
  EXPECT_FALSE(Logged(log_, u"system:    :"));  // a blank key is skipped silently
}

// The highest index is two thousand million, yet two entries are stored. Storage follows the
// number of keys, so a large key in a document does not cause a huge allocation.
TEST_F(TextTables, ObjectFormStoresOnlyTheIndicesNamed) {
  Use(json{{"system", {{"2000000000", "far"}, {"1", "near"}}}});
  EXPECT_EQ(At(2000000000), u"far");
  EXPECT_EQ(At(1), u"near");
  EXPECT_EQ(At(3), u"three");
  EXPECT_EQ(table_.stored, 2u);
  // Starts at the opposite of the expected answer, so the check fails if the lookup leaves the
  // flag unwritten.
  bool missing = true;
  // Index 3 lies below the highest key, 2000000000, so it counts as inside the table: null, but
  // not missing. One past the highest key is missing. The fallback to "three" above works although
  // the flag is false.
  EXPECT_EQ(GetLocalizedText(table_, 3, missing), nullptr);
  EXPECT_FALSE(missing);  // inside the table, without a text
  EXPECT_EQ(GetLocalizedText(table_, 2000000001u, missing), nullptr);
  EXPECT_TRUE(missing);
}

// The array that would give "b" as an element of the array form is written out whole here as
// "[b,c]". An object is written the same way, with true as 1 and null as a word.
TEST_F(TextTables, ObjectFormDoesNotUnwrapArrays) {
  Use(json{{"system", {{"1", json::array({"b", "c"})}, {"3", {{"k", true}, {"n", nullptr}}}}}});
  EXPECT_EQ(At(1), u"[b,c]");
  EXPECT_EQ(At(3), u"{k:1,n:null}");
}

// An empty array has no first element to take. The result is an empty text, not the built-in
// "one", so a decode error hides the fallback.
TEST_F(TextTables, AnEmptyArrayElementIsADecodeErrorWithAnEmptyText) {
  Use(json{{"system", json::array({"a", json::array()})}});
  const WCHAR* text = GetLocalizedTextAt(ref_, 1);
  EXPECT_EQ(std::u16string(text), u"");
  bool missing = false;
  // A non-null text together with a true flag is how a decode error differs from an absent entry,
  // where the pointer is null.
  EXPECT_NE(GetLocalizedText(table_, 1, missing), nullptr);
  EXPECT_TRUE(missing);
  EXPECT_TRUE(Logged(log_, u"Error: 'lang_en-US.bin': system: 1: Decode error. (0x8000000b)"));
}

// A plain string is neither of the two table forms, so the outcome is the same as without a
// document: state -1 and built-in texts.
TEST_F(TextTables, AMemberOfAnotherTypeLeavesTheTableAbsent) {
  Use(json{{"system", "text"}});
  EXPECT_EQ(At(0), u"zero");
  EXPECT_EQ(table_.state.load(), -1);
}

// Both keys mean 19. The JSON library keeps object members sorted by key, so "019" is visited
// before "19" whatever the order written here, and the later visit leaves "a".
TEST_F(TextTables, InTextTablesALaterMemberReplacesTheEarlier) {
  Use(json{{"system", {{"19", "a"}, {"019", "b"}}}});
  EXPECT_EQ(At(19), u"a");
}

// With the same sorted order, "019" is visited first and its "b" stays. The later "19" is reported
// with the spelling it collided with. Text tables resolve the same document the other way round.
TEST_F(TextTables, KeyedTableKeepsTheFirstOfDuplicatedKeys) {
  Use(json{{"keyboard", {{"19", "a"}, {"019", "b"}, {"-5", "minus"}, {"7", json::array()}}}});
  KeyedTextTable keyboard("keyboard");
  bool undecoded_missing = false;
  // A lookup does not decode this table by itself. Until DecodeKeyedTable has run, even a key that
  // the document holds gives null with the flag set.
  EXPECT_EQ(GetKeyedText(keyboard, 19, undecoded_missing), nullptr);
  EXPECT_TRUE(undecoded_missing);
  DecodeKeyedTable(keyboard);
  ASSERT_EQ(keyboard.state.load(), 1);
  bool missing = true;
  EXPECT_EQ(std::u16string(GetKeyedText(keyboard, 19, missing)), u"b");
  EXPECT_FALSE(missing);
  EXPECT_TRUE(Logged(log_, u"Error: 'lang_en-US.bin': keyboard: 19: Key is duplicated. (before:019)"));
  // Negative numbers are valid keys here, while the index tables reject them.
  EXPECT_EQ(std::u16string(GetKeyedText(keyboard, -5, missing)), u"minus");
  // Once the table is decoded, an unknown key gives null with the flag false, the reverse of the
  // answer before decoding.
  EXPECT_EQ(GetKeyedText(keyboard, 20, missing), nullptr);
  EXPECT_FALSE(missing);
  EXPECT_EQ(std::u16string(GetKeyedText(keyboard, 7, missing)), u"");
  EXPECT_TRUE(missing);
}

// Eight threads race for the first access to one entry. The vector has its full size before they
// start, so each thread writes its own element and nothing is reallocated, and the joins make the
// results visible before they are compared.
TEST_F(TextTables, ThreadsDecodingTogetherSeeOneText) {
  Use(json{{"system", json::array({"a", "b", "c", "d"})}});
  std::vector<std::thread> threads;
  std::vector<const WCHAR*> seen(8);
  for (std::size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([this, &seen, i] { seen[i] = GetLocalizedTextAt(ref_, 3); });
  for (std::thread& thread : threads) thread.join();
  // Compares pointers, not contents: each caller must receive the one stored text, even if several
  // threads decoded at the same moment.
  for (const WCHAR* text : seen) EXPECT_EQ(text, seen[0]);
  EXPECT_EQ(std::u16string(seen[0]), u"d");
}

TEST(BuiltinKeyedTextList, FindsPairsIncludingTheClosingKey) {
  BuiltinKeyedTexts& list = BuiltinKeyboardTexts();
  bool missing = true;
  EXPECT_EQ(std::u16string(FindBuiltinKeyedText(list, 0xC3, missing)), u"NumPadEnter");
  EXPECT_EQ(std::u16string(FindBuiltinKeyedText(list, 0x60, missing)), u"NumPad0");
  // Key 0 belongs to the closing pair, so it is found and has a null text, with the flag false.
  // Key 0x41 is in no pair and sets the flag.
  EXPECT_EQ(FindBuiltinKeyedText(list, 0, missing), nullptr);
  EXPECT_FALSE(missing);
  EXPECT_EQ(FindBuiltinKeyedText(list, 0x41, missing), nullptr);
  EXPECT_TRUE(missing);
}

// An empty value means the key is rejected. The blank flag then separates a key to be skipped
// silently from one to be reported.
struct KeyCase {
  const char* name;
  const char* text;
  std::optional<std::int32_t> value;
  bool blank;
};
class IndexKeys : public testing::TestWithParam<KeyCase> {};
TEST_P(IndexKeys, ParseAsDecimalWithinThirtyTwoBits) {
  bool blank = false;
  EXPECT_EQ(ParseIndexKey(GetParam().text, blank), GetParam().value);
  EXPECT_EQ(blank, GetParam().blank);
}
// The limits are tested from both sides, one step inside and one outside. The smallest value is
// written as -2147483647 - 1 because the literal 2147483648 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(TextTables, IndexKeys,
                         testing::Values(KeyCase{"plain", "12", 12, false},
                                         KeyCase{"outer_blanks", " \t12 ", 12, false},
                                         KeyCase{"leading_zeros", "007", 7, false},
                                         KeyCase{"minus_zero", "-0", 0, false},
                                         KeyCase{"largest", "2147483647", 2147483647, false},
                                         KeyCase{"smallest", "-2147483648", -2147483647 - 1, false},
                                         KeyCase{"one_above_largest", "2147483648", std::nullopt, false},
                                         KeyCase{"one_below_smallest", "-2147483649", std::nullopt, false},
                                         KeyCase{"inner_blank", "1 2", std::nullopt, false},
                                         KeyCase{"plus_sign", "+1", std::nullopt, false},
                                         KeyCase{"lone_minus", "-", std::nullopt, false},
                                         KeyCase{"letter", "x", std::nullopt, false},
                                         KeyCase{"empty", "", std::nullopt, true},
                                         KeyCase{"blanks_only", " \t ", std::nullopt, true}),
                         test_support::ByName());

// The output is meant for display and cannot be parsed back: strings lose their quotes and inner
// quotes are not escaped. Members come out as a, k, n because the library sorts them, not in the
// order given.
TEST(ValueText, IsCompactWithBareStringsAndKeys) {
  const json value = {{"k", json::array({1, true, nullptr, "s \"q\""})}, {"a", 1.5}, {"n", -3}};
  EXPECT_EQ(WriteValueText(value), "{a:1.5,k:[1,1,null,s \"q\"],n:-3}");
  EXPECT_EQ(WriteValueText(json(0.1)), "0.1");
  EXPECT_EQ(DecodeTextValue(json(nullptr)).hr, 1);
  EXPECT_EQ(DecodeTextValue(json("\xC3\xA9")).text, u"\u00e9");
}

// Texts are addressed by position, so inserting or dropping an entry shifts all that follow. The
// counts and the sampled entries make such a shift show up.
TEST(BuiltinTextLists, HaveTheirCountsAndFixedEntries) {
  EXPECT_EQ(BuiltinAppTexts().count, 25u);
  EXPECT_EQ(BuiltinSystemTexts().count, 252u);
  EXPECT_EQ(BuiltinSaveLoadTexts().count, 63u);
  EXPECT_EQ(BuiltinPadDInputTexts().count, 21u);
  EXPECT_EQ(BuiltinPadXInputTexts().count, 11u);
  const BuiltinTexts system = BuiltinSystemTexts();
  EXPECT_EQ(std::u16string(system.texts[10]), u"!),.:;?]}");
  EXPECT_EQ(std::u16string(system.texts[11]), u"([{'\"");
  EXPECT_EQ(std::u16string(system.texts[13]), u"\u3000 \t\r\n");
  EXPECT_EQ(std::u16string(system.texts[53]), u"%s Ver.%d.%02d%s%s%s");
  EXPECT_EQ(std::u16string(system.texts[148]), u"");
  // Tool tips of the message page's control 1347 and the voice page's control 1350.
  EXPECT_EQ(std::u16string(system.texts[204]), u"Shows the colour of the message window.");
  EXPECT_EQ(std::u16string(system.texts[222]), u"Plays a sample of the voice.");
  std::size_t pairs = 0;
  BuiltinKeyboardPairs(pairs);
  // The 18 include the closing pair.
  EXPECT_EQ(pairs, 18u);
}

TEST(BuiltinTextLists, PadNamesCarryTheirColourMarkUp) {
  INTERNATIONAL::test::OverrideUIDocument(nullptr);
  // Tables that earlier tests loaded would keep their texts, so they are reset after the document
  // is replaced. The same two steps at the end let later tests load afresh.
  INTERNATIONAL::test::ResetTextTables();
  EXPECT_EQ(std::u16string(text_table_get(PadXInputTexts(), 0)), u"[67ff00]A[]");
  EXPECT_EQ(std::u16string(text_table_get(PadXInputTexts(), 9)), u"RStick");
  // Index 10 is within the count of 11 but holds null, so it gives the same null as an index past
  // the end, such as 25 of the 21 below.
  EXPECT_EQ(text_table_get(PadXInputTexts(), 10), nullptr);
  EXPECT_EQ(std::u16string(text_table_get(PadDInputTexts(), 19)), u"20");
  EXPECT_EQ(text_table_get(PadDInputTexts(), 20), nullptr);
  EXPECT_EQ(text_table_get(PadDInputTexts(), 25), nullptr);
  INTERNATIONAL::test::RestoreUIDocument();
  INTERNATIONAL::test::ResetTextTables();
}

// The shipped English document carries the same texts as the built-in lists.
TEST(ShippedDocument, MatchesTheBuiltInLists) {
  std::ifstream file(std::string(ZERIN_TEST_DATA) + "/../../data/lang/lang_en-US.json");
  ASSERT_TRUE(file);
  // The last two arguments let a syntax error throw and allow comments in the document.
  const json document = json::parse(file, nullptr, true, true);
  const std::pair<const char*, BuiltinTexts> tables[] = {{"app", BuiltinAppTexts()},
                                                         {"system", BuiltinSystemTexts()},
                                                         {"saveload", BuiltinSaveLoadTexts()},
                                                         {"pad_dinput", BuiltinPadDInputTexts()},
                                                         {"pad_xinput", BuiltinPadXInputTexts()}};
  for (const auto& [name, builtin] : tables) {
    const json& member = document.at(name);
    ASSERT_TRUE(member.is_array()) << name;
    // Walks the built-in list, not the document, so extra elements in the document go unchecked.
    // Where the document's array is shorter, the remaining built-in entries must be null, as the
    // last one of pad_xinput is.
    for (std::size_t i = 0; i < builtin.count; ++i) {
      const WCHAR* expected = builtin.texts[i];
      if (i >= member.size()) {
        EXPECT_EQ(expected, nullptr) << name << " " << i;
        continue;
      }
      EXPECT_EQ(platform::Utf8ToUtf16(member[i].get<std::string>()), std::u16string(expected)) << name << " " << i;
    }
  }
  std::size_t count = 0;
  const BuiltinKeyedText* pairs = BuiltinKeyboardPairs(count);
  // Leaves out the closing pair, which holds no text to compare. Keys are looked up in decimal, so
  // 0xC3 is the member "195".
  for (std::size_t i = 0; i + 1 < count; ++i)
    EXPECT_EQ(platform::Utf8ToUtf16(document.at("keyboard").at(std::to_string(pairs[i].key)).get<std::string>()),
              std::u16string(pairs[i].text));
}

TEST(UIDocumentFile, ReportsUnreadableDocumentsAndNonObjectRoots) {
  platform::test::DebugOutputCapture log;
  test_support::TempDir folder;
  const std::u16string missing = platform::Utf8ToUtf16((folder.path() / "lang_xx.bin").string());
  EXPECT_FALSE(LoadUIDocumentFile(missing, u"lang_xx"));
  EXPECT_TRUE(Logged(log, u"Error: lang_xx.bin: The system cannot find the file specified."));
  // The root is an array in well-formed CBOR, so the bytes decode and the refusal comes from the
  // root's type.
  const std::vector<std::uint8_t> bytes = json::to_cbor(json::array({1, 2}));
  // The stream is a temporary, destroyed at the end of the statement, so the file is flushed and
  // closed before it is loaded.
  std::ofstream(folder.path() / "lang_yy.bin", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  EXPECT_FALSE(LoadUIDocumentFile(platform::Utf8ToUtf16((folder.path() / "lang_yy.bin").string()), u"lang_yy"));
  EXPECT_TRUE(Logged(log, u"Error: lang_yy.bin: Root was not a JSON object."));
}

}  // namespace
