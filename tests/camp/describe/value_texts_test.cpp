// Equipment value cells, modifier summaries and the price cell.
#include "camp/describe/value_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camp/describe/describe_fixture.h"

namespace value_texts_test {

using describe_test::ItemMaster;
using describe_test::PassiveRecord;
using describe_test::Placed;
using tovrane::data::item_t;

// Checks the texts that value_texts makes for an item, from small master records written for these
// ids. SetUp writes the records, MakeItem turns one into an item, and Cell draws its value cell
// into a new balloon entry and returns the placed texts. The summary tests read the text directly
// and need no open camp. MakeItem looks its id up in the masters, so it can be used only after
// SetUp.
enum : std::int32_t {
  kSword = 500,      // weapon, base 40
  kBow = 501,        // weapon with the second label
  kShield = 502,     // protector, base 12
  kRing = 503,       // third type with a +15 % and +3 modifier on stat 2
  kCharm = 504,      // third type with a -5 % modifier on stat 0
  kBone = 505,       // type 6, base 7.9
  kPlain = 506,      // third type without modifiers
  kBadShield = 507,  // protector, base -3
  kFree = 508,       // no price
};

// The level is set only on equipment, so for any other item a level passed here is dropped without
// notice.
item_t MakeItem(std::int32_t id, std::int32_t level = 0) {
  item_t item;
  tovrane::data::make_item_record(item, tovrane::info::unitinf_find(id), 2);
  if (item.is_equipment()) item.set_level(level);
  return item;
}

class ValueTexts : public describe_test::DescribeTest {
 protected:
  void SetUp() override {
    DescribeTest::SetUp();
    // The float at offset 44 is the base value of the cell, and 48 and 52 are the modifiers'
    // percentage and flat amount. kFree has the same number at offset 20 as kSword but a different
    // last argument, and it must still show no price.
    WriteMasters({ItemMaster(kSword, 7, 0, 1).Set(44, 40.0f).Set(20, 5), ItemMaster(kBow, 7, 0x10, 1).Set(44, 9.0f),
                  ItemMaster(kShield, 8, 0, 1).Set(44, 12.0f), ItemMaster(kRing, 9, 0, 1).Set(40, 0xAE).Set(48, 0.15f).Set(52, 3.0f),
                  ItemMaster(kCharm, 9, 0, 1).Set(40, 0x0C).Set(48, -0.05f), ItemMaster(kBone, 6, 3, 1).Set(44, 7.9f),
                  ItemMaster(kPlain, 9, 0, 1), ItemMaster(kBadShield, 8, 0, 1).Set(44, -3.0f),
                  ItemMaster(kFree, 8, 0, 0x03).Set(20, 5)});
  }
  std::vector<Placed> Cell(const item_t& item, std::int32_t difference, std::int32_t* row = nullptr) {
    // The camp is opened at the first call only; further cells in the same test share it but get
    // an entry each, so their texts do not mix.
    if (!camp_) OpenCamp();
    if (HasFatalFailure()) return {};
    const auto handle = balloon_->new_entry();
    const std::int32_t next = tovrane::camp::equipment_value_cell(*balloon_, handle, item, difference);
    if (row) *row = next;
    return PlacedTexts(handle);
  }
  // The expected cell when a single text stands at column 2, row 13.
  static std::vector<Placed> At13(const std::u16string& text) { return {{2.0, 13, -1, text}}; }
};

// The total is base plus bonus plus difference: 40 + 5 - 3 = 42 and 40 + 5 + 4 = 49. The same
// colour stands before the total and the difference, and the cell takes four rows, from 13 to 17.
TEST_F(ValueTexts, AComparedWeaponShowsTotalBonusBaseAndTheDifferenceInTheLossColour) {
  std::int32_t row = 0;
  EXPECT_EQ(Cell(MakeItem(kSword, 5), -3, &row), At13(u"T213D[ff3f3f]42;5;40[ff3f3f]-3"));
  EXPECT_EQ(row, 17);
  EXPECT_EQ(Cell(MakeItem(kSword, 5), 4), At13(u"T213D[3f7fff]49;5;40[3f7fff]4"));
}

// The base is written with its sign, so 12 becomes +12 and -3 brings its own minus. The bow adds
// its bonus, 9 + 2 = 11. The bone shows 7 right after its label, as 7.9 is cut and not rounded,
// and has no bonus part.
TEST_F(ValueTexts, WithoutComparisonTheValueItsBonusAndItsSignedBase) {
  EXPECT_EQ(Cell(MakeItem(kShield), 0), At13(u"T214V12;0+12"));
  EXPECT_EQ(Cell(MakeItem(kBadShield), 0), At13(u"T214V-3;0-3"));
  EXPECT_EQ(Cell(MakeItem(kBow, 2), 0), At13(u"T215V11;2+9"));
  EXPECT_EQ(Cell(MakeItem(kBone), 0), At13(u"T2137"));
}

TEST_F(ValueTexts, OtherItemsShowTheirSummaryOnlyWhenEquipped) {
  std::int32_t row = 0;
  item_t loose = MakeItem(kPlain);
  // Clearing the flag makes it an unequipped item: nothing is placed and the row stays at 13 for
  // whatever follows.
  loose.flags &= ~tovrane::data::item_equipment;
  EXPECT_TRUE(Cell(loose, 0, &row).empty());
  EXPECT_EQ(row, 13);
  EXPECT_EQ(Cell(MakeItem(kRing), 0), At13(u"T295+15%+3  "));
}

// An amount of 0.15 is written as +15%, 3.0 as +3 and -0.05 as -5%. The text ends in a space, and
// an item without modifiers gives no text at all.
TEST_F(ValueTexts, TheStatPartSumsTheUsedModifierFields) {
  EXPECT_EQ(describe_test::U16(tovrane::camp::modifier_summary_text(MakeItem(kRing))), u"T295+15%+3 ");
  EXPECT_EQ(describe_test::U16(tovrane::camp::modifier_summary_text(MakeItem(kCharm))), u"T293-5% ");
  EXPECT_EQ(describe_test::U16(tovrane::camp::modifier_summary_text(MakeItem(kPlain))), u"");
}

// Three equal amounts are joined under one +10% for the ring, which has a stat line before them,
// while kPlain has none and lists them one by one. The charm has a stat line too, but its +10% and
// -5% differ and stay apart. Its two ignored passives would have added a +50% entry each.
TEST_F(ValueTexts, EqualSourceAmountsAfterAStatLineStandAsOneEntry) {
  std::vector<describe_test::FldRecord> passives;
  for (const std::int32_t id : {kRing, kPlain})
    for (std::int32_t source = 0; source < 3; ++source) passives.push_back(PassiveRecord(id, 5, source, 1, 0, 0.0f, 0.1f));
  passives.push_back(PassiveRecord(kCharm, 5, 0, 1, 0, 0.0f, 0.1f));
  passives.push_back(PassiveRecord(kCharm, 5, 2, 1, 0, 0.0f, -0.05f));
  passives.push_back(PassiveRecord(kCharm, 5, 1, 0, 0, 0.0f, 0.5f));   // second parameter not 1
  passives.push_back(PassiveRecord(kCharm, 5, 7, 1, 0, 0.0f, 0.5f));   // no such source
  WritePassives(passives);
  EXPECT_EQ(describe_test::U16(tovrane::camp::modifier_summary_text(MakeItem(kRing))),
            u"T295+15%+3 FireWaterWindT216+10% ");
  EXPECT_EQ(describe_test::U16(tovrane::camp::modifier_summary_text(MakeItem(kPlain))),
            u"FireT216+10% WaterT216+10% WindT216+10% ");
  EXPECT_EQ(describe_test::U16(tovrane::camp::modifier_summary_text(MakeItem(kCharm))),
            u"T293-5% FireT216+10% WindT216-5% ");
}

// The label's column is the price's column less the given width, 89 - 8 = 81. The returned row is
// 17 + 4 = 21, whether or not the item has a price.
TEST_F(ValueTexts, ThePriceCellPlacesItsLabelAndPriceAtRow17) {
  OpenCamp();
  if (HasFatalFailure()) return;
  for (const auto& [id, price] : {std::pair{kSword, u"50"}, std::pair{kFree, u"----"}}) {
    const item_t item = MakeItem(id);
    const auto handle = balloon_->new_entry();
    const std::int32_t row =
        tovrane::camp::item_value_cell{*balloon_, handle, 89.0, 8.0, tovrane::camp::to_text(u"[3f7f3f]"), item}();
    EXPECT_EQ(row, 21);
    EXPECT_EQ(PlacedTexts(handle), (std::vector<Placed>{{81.0, 17, 1, u"[3f7f3f]T224"}, {89.0, 17, 1, price}}));
  }
}

}  // namespace value_texts_test
