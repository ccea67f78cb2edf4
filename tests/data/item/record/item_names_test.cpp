// Item names from fixture masters, character codes and battle texts: append words around the
// name, levels, icons and the locked colour, the generic name of unidentified items, checked
// format texts, special and note texts, and icon codes stripped.
#include "data/item/record/item_names.h"

#include <lua.hpp>

#include <functional>
#include <string>

#include "data/item/containers/storage_settings.h"
#include "data/text/bt_text.h"
#include "gui/widget/widget_records.h"
#include "data/item/item_fixture.h"
#include "support/tagged_document.h"
#include "support/test_names.h"
#include "tlib/tagged/fld_table.h"

namespace {

using namespace tovrane::data;
using item_test::Make;
using item_test::Master;
using test_support::FldRecord;
using test_support::TaggedDocument;

// Items and categories share one number space, because both are keys in category 1 of the text
// file; a new value must not repeat one already used.
enum : std::int32_t {
  kBladeCategory = 0x300,  // icon 0x1f
  kArmourCategory = 0x301, // icon 0x2a
  kHerbCategory = 0x200,   // no icon record
  kBlade = 500,            // weapon, one slot
  kTwin = 501,             // weapon, two slots
  kPlate = 502,            // protector, one slot
  kMail = 503,             // protector, two slots
  kHerb = 504,             // stackable with a category
  kRock = 505,             // stackable without one
  kChest = 506,            // an expansion
  kOdd = 507,              // stackable whose category is the "none" marker
};

// An entry whose element 0 is `name` and element i `name` + ".v" + i.
void Entry(TaggedDocument& doc, std::int32_t key, const std::string& name, int count = 12) {
  doc.Key(std::to_string(key)).OpenArray().String(name);
  // Each text ends in its own index, so an expected name such as "Keen.v5" shows which element was
  // read.
  for (int i = 1; i < count; ++i) doc.String(name + ".v" + std::to_string(i));
  doc.Close();
}

// Fixture that supplies the three sources a name is built from: btUnit gives an item its type,
// slots and category, btChCode gives the icon code, and btText gives the words. SetUp writes all
// three; a test that needs other wording calls WriteTexts again before it asks for a name.
class ItemNames : public item_test::ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    // The texts and the character codes are held in global tables, so whatever an earlier test
    // loaded has to go before this fixture's files are read.
    Reset();
    // Field 8 is the category. kTwin and kMail differ from kBlade and kPlate by the bit 0x08,
    // which gives them their second slot.
    WriteTable("btUnit", test_support::Fld1(76, {
        Master(kBlade, 7, 0x02, 0).Set(8, kBladeCategory), Master(kTwin, 7, 0x02, 0x08).Set(8, kBladeCategory),
        Master(kPlate, 8, 0, 0).Set(8, kArmourCategory), Master(kMail, 8, 0, 0x08).Set(8, kArmourCategory),
        Master(kHerb, 6, 5, 0).Set(8, kHerbCategory), Master(kRock, 6, 5, 0), Master(kChest, 6, 1, 0x01).Set(32, 7),
        Master(kOdd, 6, 5, 0).Set(8, 0x21FFFFFF)}));
    // Icons are found by category, but kRock has none and is listed under its own id.
    // kHerbCategory is left out on purpose, and names of herbs then start with {00}.
    WriteTable("btChCode", test_support::Fld1(124, {FldRecord(124).Set(0, kBladeCategory).Set(4, 0x1f),
                                                    FldRecord(124).Set(0, kArmourCategory).Set(4, 0x2a),
                                                    FldRecord(124).Set(0, kRock).Set(4, 0x3c)}));
    WriteTexts("Unknown %s");
  }
  void TearDown() override {
    // Also needed afterwards, so that the next test does not find these texts and codes still
    // loaded.
    Reset();
    ItemTest::TearDown();
  }
  static void Reset() {
    tovrane::invalidate_bt_text();
    tovrane::master_table<tovrane::charcodeinf_t>().reset();
  }
  // Category 0: the generic name (variant 4 `generic`) and the append words; category 1: the
  // items and the category names.
  void WriteTexts(const std::string& generic, const std::string& expansion = "Adds %d places") const {
    TaggedDocument doc = TaggedDocument::Object();
    doc.Key("0").OpenObject();
    // Element 0 is shown for an unidentified item without a category; element 4 is the format that
    // takes the category name.
    doc.Key(std::to_string(0x69)).OpenArray().String("Unknown item").String("").String("").String("").String(generic).Close();
    Entry(doc, 0x108 + 1, "Might");
    Entry(doc, 0x108 + 3, "Sharp");
    Entry(doc, 0x108 + 4, "Keen");
    Entry(doc, 0x108 + 6, "Heavy");
    // Ordinary append words are found at 0x108 plus the kind. The extra append has the place of
    // kind 2, which is not an ordinary kind.
    Entry(doc, 0x10A, "Extra");
    doc.Close();
    doc.Key("1").OpenObject();
    for (const auto& [id, name] : {std::pair{kBlade, "Sword"}, {kTwin, "Twin"}, {kPlate, "Plate"}, {kMail, "Mail"},
                                   {kHerb, "Herb"}, {kRock, "Rock"}, {kOdd, "Odd"}})
      Entry(doc, id, name);
    // An expansion's special text is element 1, and it is a format for a number.
    doc.Key(std::to_string(kChest)).OpenArray().String("Chest").String(expansion).Close();
    // Category names are plain strings here, while items have arrays.
    doc.Key(std::to_string(kHerbCategory)).String("Herbs").Key(std::to_string(kBladeCategory)).String("Blades");
    doc.Close();
    WriteLoose("data/btText.dat", doc.Bytes());
    // Drops texts already loaded, so that a second call within one test takes effect.
    tovrane::invalidate_bt_text();
  }
};

std::u16string Text(const tovrane::wstring_t& text) {
  // An empty text is answered without reading its character pointer.
  return text.empty() ? std::u16string() : std::u16string(text.c_str(), static_cast<std::size_t>(text.length()));
}

item_t Equipment(std::int32_t id, std::int32_t first, std::int32_t second = 0, std::uint32_t flags = 0,
                 std::int32_t level = 0) {
  // The 2 makes the item identified; with the 1 that Unidentified passes, the name would be the
  // generic one.
  item_t item = Make(id, 2);
  item.set_append(0, first);
  item.set_append(1, second);
  item.flags |= flags;
  item.set_level(level);
  return item;
}

// The item is given as a function because GoogleTest builds the parameters before SetUp has
// written the masters. The call in the test body makes the item once they exist.
struct ItemCase {
  std::string name;
  std::function<item_t()> item;
  std::function<tovrane::wstring_t(const item_t&)> form;
  std::u16string expected;
};

class ItemName : public ItemNames, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ItemName, IsPutTogetherFromTheTexts) { EXPECT_EQ(Text(GetParam().form(GetParam().item())), GetParam().expected); }

const auto Short = [](const item_t& item) { return item_short_name(item); };
const auto Long = [](const item_t& item) { return item_long_name(item); };
const auto True = [](const item_t& item) { return item_true_name(item); };
// With false an unidentified item keeps its generic name, as the case "unidentified_none_marker"
// shows.
const auto Plain = [](const item_t& item) { return item_plain_long_name(item, false); };

item_t Unidentified(std::int32_t id) {
  item_t item = Make(id, 1);
  // The append gives the name something to hide: it must be missing from the generic name and
  // appear as "Keen" in the forced true name.
  if (item.is_equipment()) item.set_append(0, 4);
  return item;
}
// The cases show that the colour needs an owner or an identified item; an unidentified one on the
// floor must not give its lock away.
item_t Locked(std::int32_t owner, bool identified) {
  item_t item = Make(kBlade, identified ? 2 : 1);
  item.flags |= item_locked;
  item.set_owner(owner);
  return item;
}

// The first slot's word goes in front of the name and the second's behind it. The long form takes
// variant 5 for the front word and adds no hyphen after it, while the short form takes variant 3
// and a hyphen. An extra append takes the front place and moves a single ordinary word behind the
// name, as in "Extra.v8-Mail-Keen.v8"; with both slots filled it is dropped. Level 0 adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Forms, ItemName,
    ::testing::Values(
        ItemCase{"two_slots_long", [] { return Equipment(kTwin, 4, 6); }, Long, u"{1f}Keen.v5Twin-Heavy.v3"},
        ItemCase{"two_slots_short", [] { return Equipment(kTwin, 4, 6); }, Short, u"{1f}Keen.v3-Twin-Heavy.v3"},
        ItemCase{"second_slot_of_one_slot_item_unread", [] { return Equipment(kBlade, 0, 6); }, Short, u"{1f}Sword"},
        ItemCase{"extra_word_in_front", [] { return Equipment(kPlate, 0, 0, item_extra_append); }, Short,
                 u"{2a}Extra.v8-Plate"},
        ItemCase{"extra_word_long", [] { return Equipment(kPlate, 0, 0, item_extra_append); }, Long,
                 u"{2a}Extra.v10Plate"},
        ItemCase{"extra_word_before_a_free_slot", [] { return Equipment(kMail, 4, 0, item_extra_append); }, Short,
                 u"{2a}Extra.v8-Mail-Keen.v8"},
        ItemCase{"no_extra_word_with_both_slots_filled", [] { return Equipment(kMail, 1, 3, item_extra_append); },
                 Short, u"{2a}Might.v8-Mail-Sharp.v8"},
        ItemCase{"level_minus_2", [] { return Equipment(kBlade, 0, 0, 0, -2); }, Short, u"{1f}Sword -2"},
        ItemCase{"level_plus_3", [] { return Equipment(kBlade, 0, 0, 0, 3); }, Short, u"{1f}Sword +3"},
        ItemCase{"level_0", [] { return Equipment(kBlade, 0, 0, 0, 0); }, Short, u"{1f}Sword"},
        ItemCase{"plain_has_no_icon_or_level", [] { return Equipment(kBlade, 4, 0, 0, 3); }, Plain, u"Keen.v5Sword"},
        ItemCase{"locked_worn", [] { return Locked(10, false); }, Short, u"{1f}[ff8080]Unknown Blades[]"},
        ItemCase{"locked_identified", [] { return Locked(0, true); }, Short, u"{1f}[ff8080]Sword[]"},
        ItemCase{"locked_unknown_on_the_floor", [] { return Locked(0, false); }, Short, u"{1f}Unknown Blades"},
        ItemCase{"unidentified_weapon", [] { return Unidentified(kBlade); }, Long, u"{1f}Unknown Blades"},
        ItemCase{"unidentified_with_category", [] { return Unidentified(kHerb); }, Short, u"{00}Unknown Herbs"},
        ItemCase{"unidentified_without_category", [] { return Unidentified(kRock); }, Short, u"{3c}Unknown item"},
        ItemCase{"unidentified_none_marker", [] { return Unidentified(kOdd); }, Plain, u"Unknown item"},
        ItemCase{"unidentified_forced", [] { return Unidentified(kBlade); }, True, u"Keen.v5Sword"},
        ItemCase{"id_0", [] { return item_t{}; }, Short, u""}),
    test_support::ByName());

TEST_F(ItemNames, TheDescriptionTitleTakesVariant3WithASpecialText) {
  // The title uses variants of its own: 6 for the front word, 3 for the name and 4 for the word
  // behind. Without appends the name is variant 2.
  EXPECT_EQ(Text(item_title_name(Equipment(kTwin, 4, 6))), u"Keen.v6Twin.v3-Heavy.v4");
  EXPECT_EQ(Text(item_title_name(Equipment(kTwin, 0, 0))), u"Twin.v2");
}

struct FormatCase {
  std::string name;
  std::string generic;
  std::u16string expected;
};
class GenericFormat : public ItemNames, public ::testing::WithParamInterface<FormatCase> {};

// The text counts as a format only if it holds exactly one %s and nothing else to fill in. In the
// other cases it is shown as it stands, so a wrong text cannot make the formatting read a missing
// argument or, with %n, write through one.
TEST_P(GenericFormat, IsUsedOnlyWhenItReadsOneText) {
  WriteTexts(GetParam().generic);
  EXPECT_EQ(Text(item_plain_long_name(Unidentified(kHerb), false)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, GenericFormat,
                         ::testing::Values(FormatCase{"text", "A %s herb", u"A Herbs herb"},
                                           FormatCase{"number", "Herb %d", u"Herb %d"},
                                           FormatCase{"write_back", "Herb %n", u"Herb %n"},
                                           FormatCase{"two_texts", "%s and %s", u"%s and %s"},
                                           FormatCase{"none", "Just a herb", u"Just a herb"}),
                         test_support::ByName());

TEST_F(ItemNames, SpecialTextsComeFromTheExtraAppendOrTheFirstFilledSlot) {
  // The extra append comes first even though both slots are filled.
  EXPECT_EQ(Text(item_special_text(Equipment(kTwin, 4, 6, item_extra_append))), u"Twin.v5");
  // The empty first slot is passed over and the second one decides.
  EXPECT_EQ(Text(item_special_text(Equipment(kTwin, 0, 6))), u"Twin.v9");
  EXPECT_EQ(Text(item_special_text(Equipment(kTwin, 0, 0))), u"");
  EXPECT_EQ(Text(item_note_text(Equipment(kTwin, 0, 0))), u"Twin.v1");
  EXPECT_EQ(Text(item_note_text(Equipment(kTwin, 4, 0))), u"") << "a special text hides the note";
  EXPECT_EQ(Text(item_special_text(Make(kHerb, 2))), u"");
}

TEST_F(ItemNames, AnExpansionShowsZeroWhileTheSettingsAreUnavailable) {
  // No Lua state has been set up here, so there is nobody to ask for the settings; the text still
  // appears, with 0.
  EXPECT_EQ(Text(item_special_text(Make(kChest))), u"Adds 0 places");
}

TEST_F(ItemNames, AnExpansionShowsTheStorageGainedPerExpansion) {
  lua_State* const state = luaL_newstate();
  // The settings are asked for through this global engine, so it must point at the state before
  // the item text is built.
  tovrane::story::story_engine().state = state;
  ASSERT_EQ(luaL_dostring(state, "function DAT_GetStorageSettings() return 50, 200, 10 end"), 0);
  // The third of the returned values, 10, is the one shown; 50 and 200 do not appear.
  EXPECT_EQ(Text(item_special_text(Make(kChest))), u"Adds 10 places");
  WriteTexts("Unknown %s", "Adds %s places");
  // The argument is a number, so a %s would take it for a pointer; the text is shown unformatted
  // instead.
  EXPECT_EQ(Text(item_special_text(Make(kChest))), u"Adds %s places") << "a text is never read for the number";
  // Cleared before the state is closed, so that the global engine does not keep a pointer to a
  // closed state.
  tovrane::story::story_engine() = {};
  lua_close(state);
}

struct StripCase {
  std::string name;
  std::u16string text;
  std::u16string expected;
};
class StripIconCodes : public ::testing::TestWithParam<StripCase> {};

// Braces go only if everything between them is a hex digit, and an empty pair meets that as well.
TEST_P(StripIconCodes, RemovesBracesOfHexDigits) { EXPECT_EQ(strip_icon_codes(GetParam().text), GetParam().expected); }

// The text is gone through once: in "{{AB}}" the inner "{AB}" is removed, and the "{}" that this
// leaves stays. A brace that is not closed is ordinary text.
INSTANTIATE_TEST_SUITE_P(Texts, StripIconCodes,
                         ::testing::Values(StripCase{"hex", u"{1f}Sword", u"Sword"},
                                           StripCase{"empty_pair", u"a{}b", u"ab"},
                                           StripCase{"not_hex", u"{1g}x", u"{1g}x"},
                                           StripCase{"upper_case_and_nested", u"{{AB}}", u"{}"},
                                           StripCase{"unclosed", u"{12", u"{12"}),
                         test_support::ByName());

}  // namespace
