// Names of worn pieces with their levels and effect lists, from fixture masters, passives and
// battle texts.
#include "data/helpers/equip_name.h"

#include <gtest/gtest.h>

#include <string>

#include "data/item/item_fixture.h"
#include "data/item/containers/item_tables.h"
#include "data/text/bt_text.h"
#include "support/tagged_document.h"

namespace equip_name_test {

using namespace tovrane::data;

namespace {

using item_test::Make;
using item_test::Master;
using test_support::TaggedDocument;

enum : std::int32_t {
  kHero = 10,
  kSword = item_test::kSword,          // one slot; a kind-57 passive naming unit kInitial
  kTwinWeapon = item_test::kTwinSword,       // two slots
  kPlainSword = item_test::kStatSword,      // no passives
  kCursed = item_test::kCursedShield,  // locks when worn
  kInitial = 0x300,
};

class EquipName : public item_test::ItemTest {
 protected:
  void SetUp() override {
    ItemTest::SetUp();
    // The sword has two kind-57 rows, but only the first has the value 1.0. The second names
    // kInitial + 1, whose text "Never" must not show up in a name.
    WriteTable("btPassive", test_support::Fld1(48, {
        item_test::Passive(kSword, 57, kInitial, 0, 1.0f), item_test::Passive(kSword, 57, kInitial + 1, 0),
        item_test::Passive(0x24800003, 2, 0x24000003, 0)}));
    WriteTexts("[%s]");
  }
  void TearDown() override {
    // The battle texts are cached, so they are dropped here to keep this fixture's texts out of
    // later tests.
    tovrane::invalidate_bt_text();
    ItemTest::TearDown();
  }
  // Group "0" gives each number a pair of texts, "t" and "s" plus the number, so an expected name
  // shows both which entry was read and which half of it. Group "1" holds the names by id.
  void WriteTexts(const std::string& initial_format) const {
    TaggedDocument doc = TaggedDocument::Object();
    doc.Key("0").OpenObject();
    for (int n : {225, 226, 228, 229, 230, 279, 280, 281, 282, 283, 284, 285, 286}) {
      doc.Key(std::to_string(n)).OpenArray().String("t" + std::to_string(n)).String("s" + std::to_string(n)).Close();
    }
    // Entry 227 is written apart from the loop because its second text is the format for initial
    // effects, which one test changes.
    doc.Key("227").OpenArray().String("t227").String(initial_format).Close();
    doc.Close();
    doc.Key("1").OpenObject();
    doc.Key(std::to_string(kSword)).String("Sword").Key(std::to_string(kTwinWeapon)).String("Twin");
    doc.Key(std::to_string(kPlainSword)).String("Plain").Key(std::to_string(kCursed)).String("Cursed");
    doc.Key(std::to_string(kInitial)).String("e\xCC\x81tude");  // its first grapheme is two units long
    doc.Key(std::to_string(kInitial + 1)).String("Never");
    doc.Close();
    WriteLoose("data/btText.dat", doc.Bytes());
    // Without this a second WriteTexts within one test would have no effect, as the texts already
    // loaded would still be used.
    tovrane::invalidate_bt_text();
  }
  // The item is taken by value, so owner and level are set on a copy and the caller's piece stays
  // as it was.
  static void Wear(item_t item, std::int32_t level = 0) {
    item.set_owner(kHero);
    item.set_level(level);
    item_table_for_change(item_box::belongings).records.push_back(item);
  }
};

// The hero wears a piece of kind 7 only, so kind 8 finds nothing, and owner 11 wears nothing at
// all.
TEST_F(EquipName, WithoutAWornPieceOfTheKindTheNameIsEmpty) {
  Wear(Make(kPlainSword, 2));
  EXPECT_EQ(equip_name(kHero, 8, true, true), "");
  EXPECT_EQ(equip_name(11, 7, true, true), "");
}

TEST_F(EquipName, APieceWithoutListedEffectsGetsItsLevelOnly) {
  Wear(Make(kPlainSword, 2), 3);
  // The level appears as "+3" with both switches on and disappears with both off. The pieces at
  // level 0 in the other tests show no "+0".
  EXPECT_EQ(equip_name(kHero, 7, true, true), "Plain+3");
  EXPECT_EQ(equip_name(kHero, 7, false, false), "Plain");
}

TEST_F(EquipName, TwoUnitsOfAnAppendEffectListItsTextTwice) {
  item_t twin = Make(kTwinWeapon, 2);
  // Both slots hold the same effect, and the name must repeat the text rather than merge the two
  // into one.
  twin.set_append(0, 5);
  twin.set_append(1, 5);
  Wear(twin);
  EXPECT_EQ(equip_name(kHero, 7, true, true), "Twin,t282,t282");
}

TEST_F(EquipName, AnInitialEffectShowsTheFirstGraphemeOfItsName) {
  // The first grapheme is "e" with its combining accent, so cutting after one code unit would lose
  // the accent.
  Wear(Make(kSword, 2));
  EXPECT_EQ(equip_name(kHero, 7, true, true), "Sword,[e\xCC\x81]");
  // The format comes from a data file, so a conversion other than a single string must not be
  // applied to the name.
  WriteTexts("[%d]");  // not a format of one string: it stands as written
  EXPECT_EQ(equip_name(kHero, 7, true, true), "Sword,[%d]");
}

TEST_F(EquipName, ALockingMasterAndALockedPieceAddTheirNotes) {
  item_t cursed = Make(kCursed, 2);
  // The lock on this piece is separate from the locking property of its master, so each adds its
  // own text, here s225 and s230. Both are the second text of their pair.
  cursed.flags |= item_locked;
  Wear(cursed);
  EXPECT_EQ(equip_name(kHero, 8, true, true), "Cursed,s225,s230");
}

}  // namespace

}  // namespace equip_name_test
