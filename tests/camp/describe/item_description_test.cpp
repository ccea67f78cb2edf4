// Item descriptions as the camp's lists show them: weapons with their value, price and passive
// summary, stacks with their limit, skill items with their marks, unidentified items, notes,
// and the shortcut slots in the title.
#include "camp/describe/item_description.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/describe/describe_fixture.h"
#include "data/item/record/item_names.h"
#include "data/state/tables/lazy.h"

namespace item_description_test {

using describe_test::EffectRow;
using describe_test::ItemMaster;
using describe_test::PassiveRecord;
using describe_test::Placed;
using tovrane::data::item_t;

// One id ties together an item's name, master row, passives and skill row, so a constant added
// here also needs its entries in SetUp.
enum : std::int32_t {
  kBlade = 700,               // weapon, base 40, price 50
  kHerb = 701,                // stack of 99, price 120
  kPebble = 702,              // stack of 1
  kScroll = 703,              // carries skill 703
  kMystery = 704,             // weapon that needs appraisal
  kCursedBlade = 705,         // weapon with note text 225
  kSpecial = 0x21000062,      // stack of 5 with its own stack text
};

// Looks the id up among the loaded masters, so it works only after SetUp has written them.
// Anything that is not equipment gets a stack of 1; equipment keeps what make_item_record gave it.
item_t MakeItem(std::int32_t id, std::int32_t mode = 0) {
  item_t item;
  tovrane::data::make_item_record(item, tovrane::info::unitinf_find(id), mode);
  if (!item.is_equipment()) item.set_stack(1);
  return item;
}

class ItemDescription : public describe_test::DescribeTest {
 protected:
  void SetUp() override {
    DescribeTest::SetUp();
    items_ = {{kBlade, "Blade"}, {kHerb, "Herb"}, {kPebble, "Pebble"}, {kScroll, "Scroll"}, {kMystery, "Mystery"},
              {kCursedBlade, "Cursed"}, {kSpecial, "Special"}};
    WriteTexts();
    // Field 20 holds a tenth of the price shown: 5 becomes 50 for the blade and 12 becomes 120 for
    // the herb. The third argument is the stack limit. The fourth is 0 for kMystery alone, which
    // leaves that item unidentified.
    WriteMasters({ItemMaster(kBlade, 7, 0, 1).Set(44, 40.0f).Set(20, 5), ItemMaster(kHerb, 6, 99, 1).Set(20, 12),
                  ItemMaster(kPebble, 6, 1, 1).Set(20, 1), ItemMaster(kScroll, 10, 9, 1).Set(20, 3),
                  ItemMaster(kMystery, 7, 0, 0).Set(44, 5.0f), ItemMaster(kCursedBlade, 7, 0, 0x05).Set(44, 1.0f),
                  ItemMaster(kSpecial, 6, 5, 1)});
    // The blade holds kinds 21, 20, 21 in that order, which the summary has to regroup. Its kind
    // 63 record has rate 0 and adds no line, while the cursed blade's, with rate 0.2, does.
    WritePassives({PassiveRecord(kBlade, 21, 0), PassiveRecord(kBlade, 20, 0), PassiveRecord(kBlade, 21, 0),
                   PassiveRecord(kBlade, 63, 0x24000005), PassiveRecord(kCursedBlade, 63, INT32_MIN, 0, 0, 0.0f, 0.2f)});
    WriteSkills({EffectRow(kScroll, 2, 0x8, 0, 1.5f)});
    OpenCamp();
  }
  // Reads back the last balloon entry as the one just built, and holds the owner until its texts
  // are copied out. The owner must exist even when the item gives no text; the result is then an
  // empty list.
  std::vector<Placed> Describe(const item_t& item, std::int32_t difference = 0, std::int32_t note = 0) {
    const std::shared_ptr<int> owner = tovrane::camp::build_item_description(*balloon_, item, difference, note);
    EXPECT_NE(owner, nullptr);
    const auto& entries = balloon_->entries;
    if (entries.empty()) return {};
    tovrane::camp::balloon_viewer_t::entry_handle handle{owner, entries.rbegin()->second};
    return PlacedTexts(handle);
  }
  static void ActiveCharacter(std::int32_t id) {
    tovrane::data::lazy_access(tovrane::data::game_tables().signed_values) = {id};
  }
  // Slots count from 1 and are stored from index 0, so slot 10 lands at index 9. Slots not named
  // keep what they held, which lets several items share the row.
  static void Shortcuts(const item_t& item, std::initializer_list<int> slots) {
    tovrane::data::shortcut_row& row = tovrane::data::lazy_access(tovrane::data::game_tables().shortcuts);
    for (const int slot : slots) row[static_cast<std::size_t>(slot - 1)] = tovrane::data::pack_shortcut(tovrane::data::shortcut_pair(item));
  }
};

TEST_F(ItemDescription, AWeaponShowsItsValuePriceAndPassiveSummary) {
  item_t blade = MakeItem(kBlade);
  const std::u16string title = describe_test::U16(tovrane::data::item_plain_long_name(blade, false));
  // Kind 21 gives T229 once per record and comes before kind 20's T228, though the records
  // alternate. The note passed as 150 becomes a text of its own at the end.
  EXPECT_EQ(Describe(blade, 0, 150),
            (std::vector<Placed>{{0.0, 1, -1, title},
                                 {2.0, 5, -1, u"Blade text"},
                                 {81.0, 17, 1, u"[3f7f3f]T224"},
                                 {89.0, 17, 1, u"50"},
                                 {2.0, 13, -1, u"T213V40;0+40"},
                                 {2.0, 17, -1, u"<T229|T229|T228"},
                                 {2.0, 17, -1, u"T150"}}));
}

TEST_F(ItemDescription, ALockedWeaponAndANoteFlagAddTheirLinesLast) {
  item_t cursed = MakeItem(kCursedBlade, 2);
  cursed.flags |= tovrane::data::item_locked;
  const auto placed = Describe(cursed);
  ASSERT_FALSE(placed.empty());
  // One text joins three sources: the passive with rate 0.2, whose INT32_MIN condition prints as
  // T217, then the item's own note T225, then T230 for the lock flag.
  EXPECT_EQ(placed.back(), (Placed{2.0, 17, -1, u"<P(T217)|T225|T230"}));
}

TEST_F(ItemDescription, AStackShowsItsLimitOnlyAboveOne) {
  const auto herb = Describe(MakeItem(kHerb));
  ASSERT_FALSE(herb.empty());
  EXPECT_EQ(herb.back(), (Placed{2.0, 17, -1, u"S99"}));
  // The label stands 8 left of the price at 89, the same as for the blade's two-digit price, so
  // the gap does not follow the number of digits.
  EXPECT_EQ(herb[2], (Placed{89.0 - 8.0, 17, 1, u"[3f7f3f]T224"}));
  EXPECT_EQ(herb[3], (Placed{89.0, 17, 1, u"120"}));
  const auto pebble = Describe(MakeItem(kPebble));
  ASSERT_FALSE(pebble.empty());
  EXPECT_EQ(pebble.back(), (Placed{2.0, 13, -1, u"T2130"}));
  const auto special = Describe(MakeItem(kSpecial));
  ASSERT_FALSE(special.empty());
  EXPECT_EQ(special.back(), (Placed{2.0, 17, -1, u"G5"}));
}

TEST_F(ItemDescription, ASkillItemShowsTheMarksOfItsSkill) {
  const auto placed = Describe(MakeItem(kScroll));
  ASSERT_GE(placed.size(), 3u);
  // The skill row's 1.5 is printed as a percentage, x150%.
  EXPECT_EQ(placed[2], (Placed{89.0, 1, 1, u"[3f7f3f]T293[]x150%"}));
}

TEST_F(ItemDescription, AnUnidentifiedItemShowsOnlyItsNameAndTheNote) {
  const item_t mystery = MakeItem(kMystery);
  ASSERT_FALSE(tovrane::data::item_is_identified(mystery));
  ActiveCharacter(10);
  // An identified item in this slot would carry a shortcut mark after its name. The bare name
  // expected below shows that the mark is held back too.
  Shortcuts(mystery, {1});
  const std::u16string name = describe_test::U16(tovrane::data::item_plain_long_name(mystery, false));
  EXPECT_EQ(Describe(mystery, 0, 150), (std::vector<Placed>{{0.0, 1, -1, name}, {2.0, 17, -1, u"T150"}}));
  EXPECT_EQ(Describe(item_t{}), std::vector<Placed>{});
}

TEST_F(ItemDescription, TheTitleNamesTheShortcutSlotsOfTheActiveCharacter) {
  const item_t herb = MakeItem(kHerb);
  Shortcuts(herb, {2, 10});
  Shortcuts(MakeItem(kPebble), {3});
  // No character is active yet, so the filled slots give no mark.
  EXPECT_EQ(describe_test::U16(tovrane::camp::shortcut_mark(tovrane::data::shortcut_pair(herb))), u"");
  ActiveCharacter(10);
  // Slot 10 prints as 0, and the pebble's slot 3 stays out of the herb's mark.
  EXPECT_EQ(describe_test::U16(tovrane::camp::shortcut_mark(tovrane::data::shortcut_pair(herb))), u"K[2, 0]");
  EXPECT_EQ(describe_test::U16(tovrane::camp::shortcut_mark({})), u"");
  EXPECT_EQ(describe_test::U16(tovrane::camp::shortcut_mark({kBlade, 0})), u"");
  const auto placed = Describe(herb);
  ASSERT_FALSE(placed.empty());
  EXPECT_EQ(placed[0].text, u"HerbK[2, 0]");
  // The row is unchanged; only the active id differs, and that alone removes the mark.
  ActiveCharacter(11);
  EXPECT_EQ(describe_test::U16(tovrane::camp::shortcut_mark(tovrane::data::shortcut_pair(herb))), u"");
}

}  // namespace item_description_test

namespace item_description_test {

TEST_F(ItemDescription, APatternThatAsksForOtherArgumentsStandsAsItIs) {
  // Text 209 is the stack limit line and 138 the shortcut mark. Both ask for arguments that the
  // caller does not supply, and %n would even write through one, so each pattern must be shown
  // unformatted.
  WriteTexts({}, {{209, "%s%s%n"}, {138, "%d"}});
  const item_t herb = MakeItem(kHerb);
  ActiveCharacter(10);
  Shortcuts(herb, {4});
  const auto placed = Describe(herb);
  ASSERT_FALSE(placed.empty());
  EXPECT_EQ(placed.front().text, u"Herb%d");
  EXPECT_EQ(placed.back(), (Placed{2.0, 17, -1, u"%s%s%n"}));
}

}  // namespace item_description_test
