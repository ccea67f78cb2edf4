// The steal, cremation and follow-up helpers: what a thief may take, the theft candidates from
// the appearance tables by game mode and difficulty, the fuel table, the weighted pick and the
// cremation's draws, and the follow-up queue's order.
#include "battle/logic/effect/helpers/steal_cremation_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "battle/logic/effect/helpers/effect_helpers_fixture.h"
#include "battle/logic/records/follow_up_queue.h"
#include "data/info/skill_records.h"

namespace steal_cremation_helpers_test {
namespace {

using effect_helpers_test::AppearanceBand;
using effect_helpers_test::EffectHelpersTest;
namespace logic = tovrane::battle::logic;
namespace data = tovrane::data;
namespace info = tovrane::info;

// Master ids: two thieves, items of the always-stealable kind and of another, fuel of two ids
// and an item of another kind.
enum : std::int32_t {
  kRestrictedThief = 60,  // byte 72 bit 1
  kFreeThief = 61,
  kStealable = 0x21000100,
  kOtherItem = 0x21000101,
  kFuel = 0x21000200,
  kOtherFuel = 0x21000201,
  kNotFuel = 0x21000202,
  // No master is written for this id, which leaves the info pointer of such an item null.
  kNoMaster = 0x21000203,
};

class StealHelpers : public EffectHelpersTest {
 protected:
  void SetUp() override {
    EffectHelpersTest::SetUp();
    // Both thieves are alike except for byte 72, so a difference in what they may take comes from
    // that byte alone.
    WriteMasters({ItemMaster(kRestrictedThief, 1, 0).Set<std::uint8_t>(72, 0x02), ItemMaster(kFreeThief, 1, 0),
                  ItemMaster(kStealable, 6, logic::always_stealable_kind), ItemMaster(kOtherItem, 6, 0x21000061),
                  ItemMaster(kFuel, 10, logic::fuel_kind), ItemMaster(kOtherFuel, 10, logic::fuel_kind),
                  ItemMaster(kNotFuel, 10, 0x21000061)});
  }
};

TEST_F(StealHelpers, ARestrictedThiefTakesOnlyTheAlwaysStealableKindAndNeverAnItemWithoutRecord) {
  const data::item_t stealable = Item(kStealable);
  const data::item_t other = Item(kOtherItem);
  const data::item_t unknown = Item(kNoMaster);
  // This checks the premise of the test: without a null record the refusals below would prove
  // nothing about items lacking one.
  ASSERT_EQ(unknown.info, nullptr);

  // One filter is built from a unit and the other, below, straight from a master record.
  const auto restricted = logic::stealable_item_filter(*Make(kRestrictedThief));
  EXPECT_TRUE(restricted(stealable));
  EXPECT_FALSE(restricted(other));
  EXPECT_FALSE(restricted(unknown));

  const auto free = logic::stealable_item_filter_b(info::unitinf_find(kFreeThief));
  EXPECT_TRUE(free(stealable));
  EXPECT_TRUE(free(other));
  // Even an unrestricted thief is refused here, so the check for a missing item record doesn't
  // depend on the thief.
  EXPECT_FALSE(free(unknown));
  EXPECT_TRUE(logic::stealable_item_filter_b(nullptr)(other));  // no thief record: no restriction
}

TEST_F(StealHelpers, TheSameItemFilterAcceptsOnlyThatRecord) {
  const data::item_t item = Item(kOtherItem);
  // The copy has equal contents and differs only in its address, so its refusal shows that the
  // filter goes by identity. Two equal stacks can thus be told apart.
  const data::item_t copy = item;
  const auto same = logic::same_item_filter(&item);
  EXPECT_TRUE(same(item));
  EXPECT_FALSE(same(copy));
}

TEST_F(StealHelpers, FuelStacksOfOneIdFormOneEntryWithTheSummedCount) {
  // Only the first three stacks count. The equipped one, the empty one, the one of another kind
  // and the one without a record are passed over; had the equipped stack counted, kFuel would come
  // to 10 and not 5.
  const std::vector<data::item_t> items{Item(kFuel, 0, 2),  Item(kOtherFuel, 0, 4), Item(kFuel, 0, 3),
                                        Item(kFuel, data::item_equipment, 5), Item(kFuel, 0, 0),
                                        Item(kNotFuel, 0, 6), Item(kNoMaster, 0, 7)};
  logic::fuel_table_t fuel;
  const auto collect = logic::fuel_collect_lambda(fuel);
  // The collector returns false for items it takes and items it skips alike, so the result can't
  // be used to tell whether an item was added.
  for (const data::item_t& item : items) EXPECT_FALSE(collect(item));
  ASSERT_EQ(fuel.size(), 2u);
  EXPECT_EQ(fuel[kFuel].count, 5);
  ASSERT_EQ(fuel[kFuel].candidates.size(), 2u);
  EXPECT_EQ(fuel[kFuel].candidates[0].weight, 2.0);
  // Candidates point into the caller's items rather than holding copies. The item list must stay
  // alive and must not reallocate while the table is in use.
  EXPECT_EQ(fuel[kFuel].candidates[0].value, &items[0]);
  EXPECT_EQ(fuel[kFuel].candidates[1].weight, 3.0);
  EXPECT_EQ(fuel[kFuel].candidates[1].value, &items[2]);
  EXPECT_EQ(fuel[kOtherFuel].count, 4);
}

TEST_F(StealHelpers, HugeFuelCountsSaturate) {
  // Two stacks of INT_MAX would overflow a plain int sum. The count stops at INT_MAX, while both
  // stacks remain separate candidates.
  const std::vector<data::item_t> items{Item(kFuel, 0, INT_MAX), Item(kFuel, 0, INT_MAX)};
  logic::fuel_table_t fuel;
  const auto collect = logic::fuel_collect_lambda(fuel);
  for (const data::item_t& item : items) collect(item);
  EXPECT_EQ(fuel[kFuel].count, INT_MAX);
  EXPECT_EQ(fuel[kFuel].candidates.size(), 2u);
}

// ---- The weighted pick and the cremation's draws ----

TEST(WeightedItemPick, TheWalkSubtractsEachPassedWeight) {
  // The values of the ints don't matter; their addresses stand for three items.
  int a = 0, b = 0, c = 0;
  const std::vector<data::weighted_t<int*>> candidates{{1.0, &a}, {1.0, &b}, {2.0, &c}};
  // The draw r is scaled by the total weight, here 4. For 0.5 the walk starts at 2.0, passes a
  // with 1.0 left and stops at b, since a remainder equal to the weight still counts as a hit. For
  // 0.9 it starts at 3.6 and has 1.6 left at c. So 0.25, exactly 1.0, belongs to a.
  const struct {
    double r;
    int* expected;
  } kCases[] = {{0.5, &b}, {0.25, &a}, {0.9, &c}, {0.0, &a}, {0.999999, &c}};
  for (const auto& test : kCases) EXPECT_EQ(logic::pick_weighted_item_at(candidates, test.r), test.expected) << test.r;
  // Rounding past the end takes the last.
  EXPECT_EQ(logic::pick_weighted_item_at(std::vector<data::weighted_t<int*>>{{0.1, &a}, {0.2, &b}}, 1.0), &b);
}

TEST(WeightedItemPick, ADrawTakesTwoOutputsAndNoCandidatesTakeNone) {
  int a = 0, b = 0, c = 0;
  const std::vector<data::weighted_t<int*>> candidates{{1.0, &a}, {1.0, &b}, {2.0, &c}};
  tovrane::Xorshift::xorshift_t<32> generator(0xC0FFEEu);
  // The probe is a copy that makes one canonical draw by itself. If both generators end in the
  // same state, the pick used exactly as many outputs as that draw.
  tovrane::Xorshift::xorshift_t<32> probe = generator;
  const double r = tovrane::Xorshift::xorshift32_canonical(probe);
  EXPECT_EQ(logic::weighted_item_pick(generator, candidates), logic::pick_weighted_item_at(candidates, r));
  EXPECT_EQ(generator, probe);

  // With nothing to pick the generator must stay put, or an empty list would shift the later draws
  // of a replay.
  EXPECT_EQ(logic::weighted_item_pick(generator, std::vector<data::weighted_t<int*>>{}), nullptr);
  EXPECT_EQ(generator, probe);
}

TEST_F(StealHelpers, TheCremationPicksReplayAndTheStreamMovesOneStepPerAction) {
  std::vector<data::item_t> items;
  // Even counts become kFuel (4 and 2), odd ones kOtherFuel (1 and 7). The list is filled
  // completely before the collector runs, since a later push_back could move the items its
  // pointers refer to.
  for (std::int32_t count : {1, 4, 2, 7}) items.push_back(Item(count % 2 == 0 ? kFuel : kOtherFuel, 0, count));
  logic::fuel_table_t fuel;
  const auto collect = logic::fuel_collect_lambda(fuel);
  for (const data::item_t& item : items) collect(item);
  logic::item_candidates all;
  // The stacks of both ids go into one list, so a pick weighs single stacks across ids, out of a
  // total of 14.
  for (const auto& [id, entry] : fuel) all.insert(all.end(), entry.candidates.begin(), entry.candidates.end());

  const auto burn = [&] {
    std::vector<const data::item_t*> picked;
    // The picks draw on a generator held by value. Five picks take ten outputs from it, while the
    // saved stream itself moves by a single step, however many items are burnt.
    tovrane::Xorshift::xorshift_t<32> draws = logic::cremation_draws();
    for (int i = 0; i < 5; ++i) picked.push_back(logic::weighted_item_pick(draws, all));
    return picked;
  };
  Seed(data::floor_stream::burn, 4242u);
  // The state is marked as stored first, so that the valid flag reading 0 afterwards can only come
  // from the action changing the stream.
  data::floor_state_stored(data::battle_state());
  const auto first = burn();
  EXPECT_EQ(data::battle_state().valid, 0);
  tovrane::Xorshift::xorshift_t<32> one_step(4242u);
  one_step.next();
  EXPECT_EQ(StateOf(data::floor_stream::burn), one_step.state());

  // The same seed must give the same five picks. Comparing pointers is enough, as the items have
  // not moved in between.
  Seed(data::floor_stream::burn, 4242u);
  EXPECT_EQ(burn(), first);
  EXPECT_EQ(StateOf(data::floor_stream::burn), one_step.state());
}

// ---- The theft candidates ----

class StealCandidates : public StealHelpers {
 protected:
  // The kind looked for, as masters carry it in their third number. One master below has kind 7
  // instead and must not be found.
  static constexpr std::int32_t kWanted = 5;
  static constexpr std::int32_t kLevel = 3;
  void SetUp() override {
    StealHelpers::SetUp();
    // Kind 5 alone doesn't qualify a master. Those with second number 6, 7, 8 and 11 are found in
    // the next test, while the one with 12 is left out, as is 0x26000003 despite its 6.
    WriteMasters({ItemMaster(0x21000001, 6, kWanted), ItemMaster(0x21000002, 10, kWanted),
                  ItemMaster(0x26000003, 6, kWanted), ItemMaster(0x21000004, 12, kWanted),
                  ItemMaster(0x21000005, 6, 7), ItemMaster(0x21000006, 7, kWanted), ItemMaster(0x21000007, 8, kWanted),
                  ItemMaster(0x21000008, 11, kWanted), ItemMaster(0x21000010, 6, kWanted)});
  }
  static const info::unitinf_t* Master(std::int32_t id) { return info::unitinf_find(id); }
};

TEST_F(StealCandidates, TheDifficultyTableComesFirstAndTheModeTableAddsOnlyNewIds) {
  // The rate runs linearly over the band: level 3 is halfway from 1 to 5, so it is 10 + 40 * 2 / 4
  // = 30 percent, a weight of 0.3.
  const AppearanceBand everywhere{1, 5, 10, 50};  // 30 at level 3
  // The entries fail for different reasons: 0x21000002 has no band for level 3, 0x21000005 has
  // another kind, 0x21000007 lacks the flag bit, and 0x21000009 has no master written here.
  WriteAppearances("btDroppednormal", {
      Appearance(0x00000010, everywhere), Appearance(0x01000011, everywhere),
      Appearance(0x21000001, everywhere),
      Appearance(0x21000002, {6, 9, 50, 50}, 0x01, {10, 12, 50, 50}),  // no band holds level 3
      Appearance(0x21000004, everywhere), Appearance(0x21000005, everywhere),
      Appearance(0x21000006, everywhere), Appearance(0x21000007, everywhere, 0x02),  // not enabled
      Appearance(0x21000009, everywhere), Appearance(0x26000003, everywhere)});
  // 0x21000006 was taken from the first table, so its 90 is ignored here. The band {3, 3, 20, 20}
  // covers a single level and must not divide by its zero width. The negative id and the negative
  // rate add nothing.
  WriteAppearances("btDropped", {
      Appearance(0x21000006, {1, 9, 90, 90}), Appearance(0x21000007, {1, 9, 50, 50}),
      Appearance(0x21000008, {3, 3, 20, 20}), Appearance(-5, everywhere), Appearance(0x21000010, {1, 9, -40, -40})});

  logic::unit_record_candidates candidates{{1.0, Master(0x21000005)}};  // an earlier candidate stays
  // The total starts at the weight already in the list, because the call adds to both. Passing 0
  // with a filled list would leave the sum short of the weights.
  double total = 1.0;
  logic::collect_steal_candidates(kLevel, 0, kWanted, candidates, total);
  // One earlier candidate plus four new ones; the assertion also guards the indexing that follows.
  ASSERT_EQ(candidates.size(), 5u);
  EXPECT_DOUBLE_EQ(candidates[1].weight, 0.3);
  EXPECT_EQ(candidates[1].value, Master(0x21000001));
  EXPECT_DOUBLE_EQ(candidates[2].weight, 0.3);  // the difficulty table's rate, not the mode table's
  EXPECT_EQ(candidates[2].value, Master(0x21000006));
  EXPECT_DOUBLE_EQ(candidates[3].weight, 0.5);  // not considered in the first table
  EXPECT_EQ(candidates[3].value, Master(0x21000007));
  EXPECT_DOUBLE_EQ(candidates[4].weight, 0.2);
  EXPECT_EQ(candidates[4].value, Master(0x21000008));
  EXPECT_DOUBLE_EQ(total, 1.0 + 0.3 + 0.3 + 0.5 + 0.2);
}

TEST_F(StealCandidates, TheGameModeAndDifficultyChooseTheFlagBitOfTheFirstTable) {
  // Modes 0 and 2 use bit 0 for the difficulties tried. Mode 1 uses bit 4 at difficulty 1 and bit
  // 5 at 2 and 3, mode 3 uses bit 7 for 1 to 3. Difficulty 0 in modes 1 and 3 matches no bit.
  const struct {
    std::int32_t mode, difficulty, bit;  // bit -1: every record skipped
  } kCases[] = {{1, 1, 4}, {1, 2, 5}, {1, 3, 5}, {1, 0, -1}, {3, 1, 7}, {3, 2, 7}, {3, 3, 7}, {3, 0, -1},
                {0, 1, 0}, {0, 2, 0}, {0, 3, 0}, {2, 1, 0},  {2, 3, 0}};
  std::vector<test_support::FldRecord> first;
  // Each record has exactly one flag bit set and an id that ends in that bit's number, so the id
  // found tells which bit was tested: bit 5 gives 0x21000025.
  for (int bit = 0; bit < 8; ++bit) {
    const std::int32_t id = 0x21000020 + bit;
    first.push_back(Appearance(id, {1, 9, 10, 10}, static_cast<std::uint8_t>(1u << bit)));
  }
  WriteAppearances("btDroppednormal", first);
  std::vector<test_support::FldRecord> masters;
  for (int bit = 0; bit < 8; ++bit) masters.push_back(ItemMaster(0x21000020 + bit, 6, kWanted));
  WriteMasters(masters);
  for (const auto& test : kCases) {
    data::test::set_game_mode_state({.mode = test.mode, .difficulty = test.difficulty});
    logic::unit_record_candidates candidates;
    double total = 0.0;
    logic::collect_steal_candidates(kLevel, 0, kWanted, candidates, total);
    std::vector<const info::unitinf_t*> expected;
    // For bit -1 the expected list stays empty, which also rules out a fallback to bit 0.
    if (test.bit >= 0) expected.push_back(Master(0x21000020 + test.bit));
    std::vector<const info::unitinf_t*> got;
    for (const auto& candidate : candidates) got.push_back(candidate.value);
    EXPECT_EQ(got, expected) << "mode " << test.mode << " difficulty " << test.difficulty;
  }
}

// ---- The follow-up queue ----

logic::queued_follow_up_t WithPriority(std::int32_t priority) {
  // Fields other than the priority keep their defaults. The queue takes entries by unique_ptr, so
  // the tests wrap the returned value.
  logic::queued_follow_up_t entry;
  entry.priority = priority;
  return entry;
}

TEST(FollowUpQueue, TheSmallestPriorityComesOutFirst) {
  logic::follow_up_queue_t queue;
  for (const std::int32_t priority : {5, 1, 3}) queue.push(std::make_unique<logic::queued_follow_up_t>(WithPriority(priority)));
  std::vector<std::int32_t> order;
  while (auto entry = queue.pop()) order.push_back(entry->priority);
  EXPECT_EQ(order, (std::vector<std::int32_t>{1, 3, 5}));
  EXPECT_TRUE(queue.empty());
  // An empty queue answers null instead of failing, and the loop above relies on that to end.
  EXPECT_EQ(queue.pop(), nullptr);
}

TEST(FollowUpQueue, AMissingEntryCountsAsPriorityZero) {
  const logic::queued_follow_up_t one = WithPriority(1);
  const logic::queued_follow_up_t minus = WithPriority(-1);
  // The comparison is true when its first argument has to wait for the second, as in a heap's
  // ordering: 1 waits for 0, and 0 waits for -1.
  EXPECT_TRUE(logic::follow_up_before(&one, nullptr));  // the missing entry (0) is taken first
  EXPECT_FALSE(logic::follow_up_before(nullptr, &one));
  EXPECT_TRUE(logic::follow_up_before(nullptr, &minus));
  // Equal priorities must compare false, or the ordering would not be strict.
  EXPECT_FALSE(logic::follow_up_before(nullptr, nullptr));

  logic::follow_up_queue_t queue;
  queue.push(std::make_unique<logic::queued_follow_up_t>(WithPriority(2)));
  queue.push(nullptr);
  queue.push(std::make_unique<logic::queued_follow_up_t>(WithPriority(-1)));
  EXPECT_EQ(queue.pop()->priority, -1);
  // Null comes back here although the entry with 2 is still queued. A loop that stops at the first
  // null would lose it, so where null entries can occur, empty() has to decide.
  EXPECT_EQ(queue.pop(), nullptr);  // the missing entry, at 0
  EXPECT_EQ(queue.pop()->priority, 2);
}

TEST_F(EffectHelpersTest, AQueuedFollowUpHoldsTheSkillAndItsPriority) {
  const info::skillinf_t skill{};
  logic::queue_follow_up(system, &skill, 7);
  // Queued second but with the smaller number, so it has to come out before the 7.
  logic::queue_follow_up(system, &skill, -2);
  ASSERT_EQ(system.follow_up_queue.size(), 2u);
  const auto front = system.follow_up_queue.pop();
  // The entry keeps the address of the skill and not a copy, so the skill record must outlive the
  // queue entry.
  EXPECT_EQ(front->skill, &skill);
  EXPECT_EQ(front->reference, nullptr);
  // The caller gave only a skill and a priority. The other fields must hold their neutral values,
  // with -1 rather than 0 for value.
  EXPECT_EQ(front->value, -1);
  EXPECT_EQ(front->priority, -2);
  EXPECT_EQ(front->flag, 0);
}

}  // namespace
}  // namespace steal_cremation_helpers_test
