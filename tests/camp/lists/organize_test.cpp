// The organize order over fixture masters: wearers first, identification within a family, the
// order key, the value of plain items and of equipment, the stack count, and a stable sort that
// gives the same order for the same input.
#include <gtest/gtest.h>

#include <algorithm>

#include "camp/lists/list_fixture.h"
#include "camp/lists/organize.h"
#include "data/item/containers/item_container.h"

namespace {

using list_test::ListTest;
using tovrane::data::item_t;

class OrganizeTest : public ListTest {
 protected:
  void SetUp() override {
    ListTest::SetUp();
    reference_.unit = list_test::kHero;
  }
  std::vector<std::int32_t> Sorted(std::vector<item_t> records) const {
    tovrane::camp::organize_sort(records, reference_);
    std::vector<std::int32_t> ids;
    for (const item_t& item : records) ids.push_back(item.id);
    return ids;
  }
  tovrane::camp::organize_reference_t reference_;
};

TEST_F(OrganizeTest, TheActiveCharactersPiecesComeFirstThenOtherWearersThenTheRest) {
  const std::vector<item_t> records = {Item(list_test::kHerb), Worn(list_test::kArmour, list_test::kAlly),
                                       Worn(list_test::kArmour, list_test::kHero), Item(list_test::kSword, 2),
                                       Worn(list_test::kSword, list_test::kHero)};
  EXPECT_EQ(Sorted(records), (std::vector<std::int32_t>{list_test::kSword, list_test::kArmour, list_test::kArmour,
                                                        list_test::kHerb, list_test::kSword}));
  std::vector<item_t> sorted = records;
  tovrane::camp::organize_sort(sorted, reference_);
  EXPECT_EQ(sorted[2].owner(), list_test::kAlly);
  EXPECT_EQ(sorted[4].owner(), 0);
}

TEST_F(OrganizeTest, TheOrganizeRowSortsTheBelongingsAndTheOrderIsSaved) {
  OpenListCamp();
  Carry({Item(list_test::kStone), Item(list_test::kHerb, 0, 3), Worn(list_test::kArmour, list_test::kHero),
         Item(list_test::kHerb, 0, 4)});
  OpenBelongings();
  Decide(0);
  SaveAndReload();
  std::vector<std::pair<std::int32_t, std::int32_t>> saved;
  for (const item_t& item : Carried()) saved.push_back({item.id, item.stack()});
  EXPECT_EQ(saved, (std::vector<std::pair<std::int32_t, std::int32_t>>{
                       {list_test::kArmour, list_test::kHero}, {list_test::kHerb, 5}, {list_test::kHerb, 2},
                       {list_test::kStone, 1}}));
}

TEST_F(OrganizeTest, TwoStacksOfOneHerbAreMergedBeforeSorting) {
  tovrane::data::item_container_t container;
  container.records = {Item(list_test::kStone), Item(list_test::kHerb, 0, 3), Item(list_test::kHerb, 0, 4)};
  tovrane::camp::organize_container(container, reference_);
  ASSERT_EQ(container.records.size(), 3u);
  EXPECT_EQ(container.records[0].id, list_test::kHerb);
  EXPECT_EQ(container.records[0].stack(), 5);
  EXPECT_EQ(container.records[1].id, list_test::kHerb);
  EXPECT_EQ(container.records[1].stack(), 2);
  EXPECT_EQ(container.records[2].id, list_test::kStone);
}

// An identified plain record without a master: order key and type are both the largest.
item_t MasterlessRecord(const std::int32_t id, const std::int32_t count) {
  item_t item;
  item.id = id;
  item.flags = tovrane::data::item_identified;
  item.set_stack(count);
  return item;
}

TEST_F(OrganizeTest, WithEqualOrderKeyTypeAndValueTheLargerStackComesFirst) {
  EXPECT_EQ(Sorted({MasterlessRecord(list_test::kHerb, 2), MasterlessRecord(list_test::kSeed, 7)}),
            (std::vector<std::int32_t>{list_test::kSeed, list_test::kHerb}));
  EXPECT_EQ(Sorted({MasterlessRecord(list_test::kSeed, 1), MasterlessRecord(list_test::kHerb, 2)}),
            (std::vector<std::int32_t>{list_test::kHerb, list_test::kSeed}));
  // Unidentified stacks are not merged; of one item the larger stack goes first.
  std::vector<item_t> records = {Item(list_test::kHerb, 1, 2), Item(list_test::kHerb, 1, 4)};
  tovrane::camp::organize_sort(records, reference_);
  EXPECT_EQ(records[0].stack(), 4);
}

TEST_F(OrganizeTest, PlainItemsOfOneEffectKindGoByTheirSkillValueBeforeTheirStacks) {
  EXPECT_EQ(Sorted({MasterlessRecord(list_test::kStone, 9), MasterlessRecord(list_test::kPebble, 1)}),
            (std::vector<std::int32_t>{list_test::kPebble, list_test::kStone}));
}

TEST_F(OrganizeTest, IdentificationDecidesWithinAFamilyAndTheOrderKeyAcrossFamilies) {
  // Same family: the identified tome (order 9) before the unidentified scroll (order 1).
  EXPECT_EQ(Sorted({Item(list_test::kScroll, 1), Item(list_test::kTome)}),
            (std::vector<std::int32_t>{list_test::kTome, list_test::kScroll}));
  // Other families: the unidentified scroll (order 1) before the identified herb (order 2).
  EXPECT_EQ(Sorted({Item(list_test::kHerb), Item(list_test::kScroll, 1)}),
            (std::vector<std::int32_t>{list_test::kScroll, list_test::kHerb}));
  const item_t scroll = Item(list_test::kScroll, 1), herb = Item(list_test::kHerb), tome = Item(list_test::kTome);
  EXPECT_LT(tovrane::camp::organize_compare(scroll, herb, reference_), 0);
  EXPECT_LT(tovrane::camp::organize_compare(tome, scroll, reference_), 0);
  EXPECT_EQ(tovrane::camp::organize_compare(Item(list_test::kScroll, 1), Item(list_test::kScroll, 1), reference_), 0);
}

TEST_F(OrganizeTest, TheSameInputAlwaysGivesTheSameOrderAlsoPastTheInsertionRuns) {
  // Mixed families and identification (no strict weak order), 70 records: merges of three runs.
  const std::vector<item_t> kinds = {Item(list_test::kScroll, 1), Item(list_test::kHerb, 0, 2),
                                     Item(list_test::kTome),      Worn(list_test::kSword, list_test::kAlly),
                                     Item(list_test::kStone),     Item(list_test::kHerb, 1, 4),
                                     Item(list_test::kPebble),    Worn(list_test::kAxe, list_test::kHero),
                                     Item(list_test::kSeed, 0, 3), Item(list_test::kArmour, 2)};
  std::vector<item_t> records;
  for (int i = 0; i < 70; ++i) records.push_back(kinds[static_cast<std::size_t>((i * 7) % 10)]);
  std::vector<item_t> first = records, second = records;
  tovrane::camp::organize_sort(first, reference_);
  tovrane::camp::organize_sort(second, reference_);
  ASSERT_EQ(first.size(), 70u);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_TRUE(tovrane::data::item_equal(first[i], second[i])) << i;
  }
  // The wearer keys are in order: the hero's axes, the ally's swords, then the rest.
  EXPECT_EQ(first[0].owner(), list_test::kHero);
  EXPECT_EQ(first[7].owner(), list_test::kAlly);
  EXPECT_FALSE(first[14].is_worn());
}

}  // namespace
