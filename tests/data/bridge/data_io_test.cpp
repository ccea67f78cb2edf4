// The shared half of the bridge over fixture containers: consuming, refining, adding and moving
// items, the equip tests, the level record, the equipment preview and the two helpers.
#include "data/bridge/data_io.h"

#include <gtest/gtest.h>

#include <limits>

#include "bridge_fixture.h"
#include "data/item/containers/item_container.h"

namespace bridge_test {
namespace {

using tovrane::camp::io_t;
using tovrane::data::item_bag;
using tovrane::data::item_delivery;
using tovrane::data::item_storage;

// An amount of 0 is accepted as done with a count of 0. Taking 2 of 3 leaves 1, while asking for 9
// of 3 removes the record and reports the 3 units really taken, not the 9 requested.
TEST_F(BridgeTest, ConsumingBeyondTheStackRemovesItAndReportsItsCount) {
  Fill(item_bag, {Make(kHerb, 0, 3), Worn(kSword, kHero)});
  io_t::item_change_t change;
  io.consume_item(&change, item_bag, 0, 0);
  EXPECT_EQ(change.result, io_t::done);
  EXPECT_EQ(change.count, 0);
  io.consume_item(&change, item_bag, 0, 2);
  EXPECT_EQ(change.count, 2);
  EXPECT_EQ(Bag()[0].stack(), 1);
  Fill(item_bag, {Make(kHerb, 0, 3), Worn(kSword, kHero)});
  io.consume_item(&change, item_bag, 0, 9);
  EXPECT_EQ(change.result, io_t::done);
  EXPECT_EQ(change.count, 3);
  ASSERT_EQ(Bag().size(), 1u);
  // Removing the herb record shifted the sword down to index 0. Consuming one unit erases it even
  // though it has an owner, so consume_item does not protect worn pieces and its callers have to.
  io.consume_item(&change, item_bag, 0, 1);
  EXPECT_EQ(change.count, 1);
  EXPECT_TRUE(Bag().empty());
}

// The amount is the largest unsigned 32-bit value. Read as signed it would be -1, and a loop
// taking one unit at a time would need more than two billion rounds. The count has to come from
// the stack instead, here INT32_MAX.
TEST_F(BridgeTest, ConsumingFromAHugeStoredStackTakesOneStep) {
  Fill(item_bag, {Make(kHerb, 0, INT32_MAX)});
  io_t::item_change_t change;
  io.consume_item(&change, item_bag, 0, 0xFFFFFFFFu);
  EXPECT_EQ(change.count, INT32_MAX);
  EXPECT_TRUE(Bag().empty());
}

TEST_F(BridgeTest, ConsumingAtAStaleIndexChangesNothing) {
  Fill(item_storage, {Make(kHerb, 0, 3)});
  io_t::item_change_t change;
  // With one record, 1 is the first index past the end and -1 lies below the range. Both have to
  // fill in the change with refused and 0 and leave the stack alone.
  for (const std::int32_t index : {1, -1}) {
    io.consume_item(&change, item_storage, index, 1);
    EXPECT_EQ(change.result, io_t::refused);
    EXPECT_EQ(change.count, 0);
  }
  EXPECT_EQ(tovrane::data::item_table(item_storage).records[0].stack(), 3);
}

TEST_F(BridgeTest, RefiningStopsAtTheLimitAndReportsThePartAdded) {
  item_t sword = Make(kSword, 2);
  sword.set_level(3);
  Fill(item_bag, {sword, Make(kHerb, 0, 2)});
  // The sword can be refined, the herb cannot, and index 2 is already past the end of the two
  // records.
  EXPECT_TRUE(io.can_refine_item(item_bag, 0, 1));
  EXPECT_FALSE(io.can_refine_item(item_bag, 1, 1));
  EXPECT_FALSE(io.can_refine_item(item_bag, 2, 1));
  io_t::item_change_t change;
  // A step of 0 is refused, unlike a step that is cut down to nothing by the limit, which is done
  // with a count of 0 further down.
  io.refine_item(&change, item_bag, 0, 0);
  EXPECT_EQ(change.result, io_t::refused);
  io.refine_item(&change, item_bag, 0, 4);
  EXPECT_EQ(change.result, io_t::done);
  // The sword starts at level 3 and is asked for 4 more, but the count holds what was applied,
  // kRefineMax - 3. A caller that charges for refining has to use this count and not its own
  // request.
  EXPECT_EQ(change.count, kRefineMax - 3);
  EXPECT_EQ(Bag()[0].level(), kRefineMax);
  EXPECT_FALSE(io.can_refine_item(item_bag, 0, 1));
  // The lower limit mirrors the upper one. From kRefineMax a step of -100 stops at -kRefineMax, so
  // the signed count is -2 * kRefineMax, and a further -1 changes nothing.
  io.refine_item(&change, item_bag, 0, -100);
  EXPECT_EQ(change.count, -2 * kRefineMax);
  EXPECT_EQ(Bag()[0].level(), -kRefineMax);
  io.refine_item(&change, item_bag, 0, -1);
  EXPECT_EQ(change.result, io_t::done);
  EXPECT_EQ(change.count, 0);
  io.refine_item(&change, item_bag, 7, 1);
  EXPECT_EQ(change.count, 0);
}

TEST_F(BridgeTest, AddingAStackOnlyTopsUpStacksWithRoom) {
  Fill(item_bag, {Make(kHerb, 0, 5), Make(kHerb, 0, 3)});
  const item_t herbs = Make(kHerb, 0, 2);
  EXPECT_TRUE(io.can_add_item(&herbs));
  // The first stack is full at 5, so the 2 herbs go to the second, 3 + 2 = 5, and no third record
  // appears.
  EXPECT_EQ(io.add_item(&herbs), io_t::done);
  ASSERT_EQ(Bag().size(), 2u);
  EXPECT_EQ(Bag()[1].stack(), 5);
  const item_t worn = Worn(kSword, kHero);
  EXPECT_FALSE(io.can_add_item(&worn));
  EXPECT_FALSE(io.can_add_item(nullptr));
  // add_item checks for null itself and does not depend on an earlier can_add_item.
  EXPECT_EQ(io.add_item(nullptr), io_t::refused);
}

// The target comes first in the arguments, then the source, the index in the source and whether to
// move the whole stack. From 4 herbs one goes to the storage, leaving 3, and those 3 go to the
// delivery together, which removes the bag's record.
TEST_F(BridgeTest, MovingTakesOneUnitOrAllTheTargetTakes) {
  Fill(item_bag, {Make(kHerb, 0, 4), Worn(kSword, kHero)});
  Fill(item_storage, {}).limit = 5;
  EXPECT_TRUE(io.can_move_item(item_storage, item_bag, 0));
  EXPECT_TRUE(io.move_item(item_storage, item_bag, 0, false));
  EXPECT_EQ(Bag()[0].stack(), 3);
  EXPECT_EQ(tovrane::data::item_table(item_storage).records[0].stack(), 1);
  EXPECT_TRUE(io.move_item(item_delivery, item_bag, 0, true));
  ASSERT_EQ(Bag().size(), 1u);
  EXPECT_EQ(tovrane::data::item_table(item_delivery).records[0].stack(), 3);
  // The emptied herb record is gone, so index 0 now means the sword. Moving it out of the bag
  // clears its owner; otherwise the hero would still count as wearing a piece in the storage.
  EXPECT_TRUE(io.move_item(item_storage, item_bag, 0, false));
  EXPECT_TRUE(Bag().empty());
  EXPECT_EQ(tovrane::data::item_table(item_storage).records[1].owner(), 0);
}

TEST_F(BridgeTest, MovesAtAStaleIndexOrIntoTheSameContainerAreRefused) {
  Fill(item_bag, {Make(kHerb, 0, 4)});
  Fill(item_storage, {}).limit = 5;
  // Index 0 is valid here, so the refusal comes from source and target being the same container.
  // The move repeats the checks of can_move_item, even with the whole stack requested.
  EXPECT_FALSE(io.can_move_item(item_bag, item_bag, 0));
  EXPECT_FALSE(io.move_item(item_bag, item_bag, 0, true));
  EXPECT_FALSE(io.can_move_item(item_storage, item_bag, 1));
  EXPECT_FALSE(io.move_item(item_storage, item_bag, 1, true));
  EXPECT_EQ(Bag()[0].stack(), 4);
  EXPECT_TRUE(tovrane::data::item_table(item_storage).records.empty());
}

TEST_F(BridgeTest, AWornLockedPieceIsAcceptedOnlyWithTolerate) {
  // Index 0 is a locked shield the hero wears, 1 a loose shield, 2 a loose sword, and 3 is past
  // the end.
  Fill(item_bag, {Worn(kCursedShield, kHero, tovrane::data::item_locked), Make(kShield, 2), Make(kSword, 2)});
  EXPECT_FALSE(io.is_item_free(item_bag, 0));
  EXPECT_TRUE(io.is_item_free(item_bag, 1));
  EXPECT_FALSE(io.is_item_free(item_bag, 3));
  // The lock holds back the worn shield itself and also the loose one that would take its place.
  // Passing true lifts that for both.
  for (const std::int32_t index : {0, 1}) {
    EXPECT_FALSE(io.can_equip(index, false)) << index;
    EXPECT_TRUE(io.can_equip_at(index, true)) << index;
  }
  // The sword does not compete with the locked shield, so the lock does not matter to it.
  // Tolerating locks does not make a stale index valid, as the next line shows.
  EXPECT_TRUE(io.can_equip(2, false));
  EXPECT_FALSE(io.can_equip(3, true));
  EXPECT_FALSE(io.can_unequip(0, false));
  EXPECT_TRUE(io.can_unequip(0, true));
  // Taking off a piece nobody wears is allowed, so true here does not mean that the piece is worn.
  EXPECT_TRUE(io.can_unequip(2, false));
  EXPECT_FALSE(io.can_unequip(5, true));
}

TEST_F(BridgeTest, LevelInfoLeavesTheExperienceOutAtTheCap) {
  // The stored experience is 99, yet both experience fields must read 0 once the level is at the
  // cap.
  SetPlayer(kLevelCap, kLevelCap, 99);
  tovrane::camp::level_info_t info;
  io.player_level_info(&info);
  EXPECT_TRUE(info.valid);
  EXPECT_EQ(info.character, kHero);
  EXPECT_EQ(info.level, kLevelCap);
  EXPECT_EQ(info.exp, 0);
  EXPECT_EQ(info.exp_to_next, 0);
  // The arguments are level, best level and experience. With 12 of the 30 needed, 18 remain; with
  // 45 the plain difference would be -15, which is raised to 1.
  SetPlayer(2, 3, 12);
  io.player_level_info(&info);
  EXPECT_EQ(info.best_level, 3);
  EXPECT_EQ(info.exp, 12);
  EXPECT_EQ(info.exp_to_next, 30 - 12);
  SetPlayer(2, 3, 45);  // past the next level's start: still at least 1
  io.player_level_info(&info);
  EXPECT_EQ(info.exp_to_next, 1);
}

TEST_F(BridgeTest, PreviewWithoutAnItemIgnoresTheColour) {
  Fill(item_bag, {Worn(kSword, kHero)});
  tovrane::camp::equip_preview_t preview;
  // With no candidate there is nothing to compare, so the differences are zero and the name
  // carries no colour tag although a colour is passed.
  io.equip_preview(&preview, kHero, nullptr, true, 0xFF0000);
  EXPECT_EQ(preview.diff, (std::array<std::int32_t, 4>{}));
  EXPECT_EQ(Text(preview.names[0]), u"{00}Sword");
}

TEST_F(BridgeTest, PreviewShowsTheGainTheLossAndTheComparedPieceInColour) {
  item_t big = Make(kBigSword, 2);
  big.set_level(2);
  Fill(item_bag, {Worn(kSword, kHero), big, Worn(kShield, kHero)});
  const item_t& candidate = Bag()[1];
  tovrane::camp::equip_preview_t preview;
  io.equip_preview(&preview, kHero, &candidate, true, 0x40FF80);
  // The second value is the attack of the candidate, 9 plus its level 2, less the 5 of the sword
  // it replaces: a gain of 6.
  EXPECT_EQ(preview.diff, (std::array<std::int32_t, 4>{0, 9 + 2 - 5, 0, 0}));  // base and level
  const item_t& shield = Bag()[2];
  // Passing false previews taking the piece off, so the shield's 4 appears as a loss.
  io.equip_preview(&preview, kHero, &shield, false, 0x40FF80);
  EXPECT_EQ(preview.diff, (std::array<std::int32_t, 4>{0, 0, -4, 0}));
  EXPECT_EQ(Text(preview.names[1]), u"{00}Shield");  // taking off: no colour

  // Swapping the owners makes the big sword the worn one, so the candidate is now compared with
  // itself. Its name stays outside the colour tag, which encloses just the level part and writes
  // the colour in lower-case hex.
  tovrane::data::item_table_for_change(item_bag).records[1].set_owner(kHero);
  tovrane::data::item_table_for_change(item_bag).records[0].set_owner(0);
  io.equip_preview(&preview, kHero, &Bag()[1], true, 0x40FF80);
  EXPECT_EQ(Text(preview.names[0]), u"{00}Big [40ff80]+2[]");
  // Character 0 owns no equipment to show, so the names stay empty even with a valid candidate.
  io.equip_preview(&preview, 0, &Bag()[1], true, 0x40FF80);
  for (const auto& name : preview.names) EXPECT_TRUE(name.empty());
}

TEST_F(BridgeTest, ParamCountsAreFixedOrFollowTheLevelPriceAndAreAtLeastOne) {
  using tovrane::data::param_count_at_level;
  // A first member of 0 takes the second as a fixed count, raised to at least 1, so -3 gives 1. A
  // first member of 2 gives 0, without that minimum.
  EXPECT_EQ(param_count_at_level({0, 4}, 10), 4);
  EXPECT_EQ(param_count_at_level({0, -3}, 10), 1);
  EXPECT_EQ(param_count_at_level({2, 4}, 10), 0);
  // A first member of 1 multiplies the factor by the price of the level. That price is 1000 at
  // kRefineMax, so 2.5 gives 2500.
  EXPECT_EQ(param_count_at_level({1, 0, {}, 2.5f}, kRefineMax), 2500);
  EXPECT_EQ(param_count_at_level({1, 0, {}, 0.0011f}, kRefineMax), 2);  // 1.1 rounds up
  EXPECT_EQ(param_count_at_level({1, 0, {}, 2.5f}, 0), 1);            // level 0 prices nothing
  // A product too large for an int32 is held at INT32_MAX, and NaN ends at the minimum of 1. Both
  // have to be caught before the conversion, since converting such a float to an integer is
  // undefined in C++.
  EXPECT_EQ(param_count_at_level({1, 0, {}, 1e30f}, kRefineMax), INT32_MAX);
  EXPECT_EQ(param_count_at_level({1, 0, {}, std::numeric_limits<float>::quiet_NaN()}, kRefineMax), 1);
}

TEST_F(BridgeTest, NameCountFillsTheItemTagInTheLyingItemColour) {
  tovrane::bt_message_t message{u"Got <item>."};
  tovrane::data::format_item_name_count(message, Make(kHerb, 0, 3));
  // The tag is replaced in place, so the text around it survives, and the count sits inside the
  // colour. The single sword below gets no count at all.
  EXPECT_EQ(message.text, u"Got [ffff40]{00}Herb x3[].");
  tovrane::bt_message_t single{u"<item>"};
  tovrane::data::format_item_name_count(single, Make(kSword, 2));
  EXPECT_EQ(single.text, u"[ffff40]{00}Sword[]");
}

}  // namespace

}  // namespace bridge_test
