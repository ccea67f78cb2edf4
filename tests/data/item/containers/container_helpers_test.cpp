// Whole-container helpers on the fixture items: the smallest stack, the record a shortcut names,
// consolidating partial
// stacks, moving everything that fits, and its trial that leaves both containers as they were.
#include "data/item/containers/container_helpers.h"

#include <functional>
#include <string>
#include <vector>

#include "data/item/item_fixture.h"
#include "support/test_names.h"

namespace item_test {
namespace {

using namespace tovrane::data;

// Checks the helpers that search, merge and move whole containers of items, comparing record
// positions and stack counts before and after. Containers are plain lists of records with a limit
// on their number, and positions are list indexes, with the end position meaning nothing found.
// Items can be made only after the fixture has written their masters, so parameterised cases hold
// functions that build containers. The trial move and the real move are run on the same input,
// because their results must agree.
item_container_t Stacks(std::int32_t id, std::int32_t mode, const std::vector<std::int32_t>& counts) {
  item_container_t container;
  for (const std::int32_t count : counts) container.records.push_back(Make(id, mode, count));
  return container;
}

std::vector<std::int32_t> Counts(const item_container_t& container) {
  std::vector<std::int32_t> counts;
  // Equipment does not stack, so it is shown as 1 and keeps its place in the list of counts.
  for (const item_t& record : container.records) counts.push_back(record.is_equipment() ? 1 : record.stack());
  return counts;
}

// The limit is compared too, so a trial that altered the container's capacity would not go
// unnoticed.
bool Same(const item_container_t& a, const item_container_t& b) {
  if (a.limit != b.limit || a.records.size() != b.records.size()) return false;
  for (std::size_t i = 0; i < a.records.size(); ++i)
    if (!item_equal(a.records[i], b.records[i])) return false;
  return true;
}

item_t LockedWorn(std::int32_t id) {
  item_t item = Make(id, 2);
  // The lock is added to the flags that the item was made with; overwriting them would lose what
  // the mode had set.
  item.flags |= item_locked;
  item.set_owner(kUnitSword);
  return item;
}

using HelperTest = ItemTest;

TEST_F(HelperTest, TheSmallestIdentifiedStackWinsAndTheEarliestOfEquals) {
  item_container_t container = Stacks(kStone, 0, {5, 2, 2});
  EXPECT_EQ(item_find_smallest_stack(container, kStone), 1u);
  // Inserting at the front shifts the three stone stacks to 1 to 3, so the later herb stack lands
  // at index 4. The unidentified herb is both earlier and smaller, and would win if it were a
  // candidate.
  container.records.insert(container.records.begin(), Make(kHerb, 1, 1));
  container.records.push_back(Make(kHerb, 2, 3));
  EXPECT_EQ(item_find_smallest_stack(container, kHerb), 4u) << "the unidentified stack is no candidate";
  EXPECT_EQ(item_find_smallest_stack(container, 0), container.end_position());
  EXPECT_EQ(item_find_smallest_stack(container, kCharm), container.end_position());
  // The two swords stand at 5 and 6 and were made with different modes; the first one wins, so the
  // mode that rules out a herb does not rule out equipment.
  container.records.push_back(Make(kSword, 1));
  container.records.push_back(Make(kSword, 2));
  EXPECT_EQ(item_find_smallest_stack(container, kSword), 5u) << "equipment: the earliest record";
}

TEST_F(HelperTest, AShortcutNamesEquipmentByItsPlusLevelAndOtherItemsByTheirSmallestStack) {
  item_container_t container = Stacks(kStone, 2, {5, 2});
  item_t plain = Make(kSword, 2);
  item_t raised = Make(kSword, 2);
  // The plain sword comes first at index 2, so finding index 3 for level 3 shows that the level is
  // compared and the first sword is not simply taken.
  raised.set_level(3);
  container.records.push_back(plain);
  container.records.push_back(raised);
  EXPECT_EQ(item_find_shortcut(container, kSword, 3), 3u);
  EXPECT_EQ(item_find_shortcut(container, kSword, 0), 2u);
  EXPECT_EQ(item_find_shortcut(container, kSword, -1), container.end_position()) << "no piece at -1";
  EXPECT_EQ(item_find_shortcut(container, kStone, 7), 1u) << "the extra word means nothing for a stack";
  EXPECT_EQ(item_find_shortcut(container, kCharm, 0), container.end_position());
  EXPECT_EQ(item_find_shortcut(container, 0, 0), container.end_position());
}

struct ConsolidateCase {
  std::string name;
  std::function<item_container_t()> before;
  std::vector<std::int32_t> after;
};
class Consolidate : public ItemTest, public ::testing::WithParamInterface<ConsolidateCase> {};

TEST_P(Consolidate, FillsTheFrontStacksFromTheBack) {
  // The container is built here because the masters do not exist yet when the cases are
  // registered.
  item_container_t container = GetParam().before();
  item_consolidate_stacks(container);
  EXPECT_EQ(Counts(container), GetParam().after);
}

// The stones are separated by other records and must still find each other: 3 takes 2 from the 4,
// which leaves 5 and 2. The unidentified herbs stay apart and the shield keeps its place.
item_container_t Mixed() {
  item_container_t container = Stacks(kStone, 0, {3});
  container.records.push_back(Make(kHerb, 1, 2));
  container.records.push_back(LockedWorn(kCursedShield));
  container.records.push_back(Make(kStone, 0, 4));
  container.records.push_back(Make(kHerb, 1, 2));
  return container;
}

// Stacks made inside the test, after the masters are written.
std::function<item_container_t()> Of(std::int32_t id, std::int32_t mode, std::vector<std::int32_t> counts) {
  return [=] { return Stacks(id, mode, counts); };
}

// A stone stack holds 5. In 3, 4, 4 the first takes 2 from the last, giving 5, 4, 2, and the
// second takes 1, giving 5, 5, 1. Six singles leave two records, since emptied ones are removed. A
// charm stack holds 9, so the first takes 8 from the billion; the giver keeps its remaining
// 999999992 even though that is above the stack size.
INSTANTIATE_TEST_SUITE_P(Containers, Consolidate,
                         ::testing::Values(ConsolidateCase{"3_4_4", Of(kStone, 0, {3, 4, 4}), {5, 5, 1}},
                                           ConsolidateCase{"six_singles", Of(kStone, 0, {1, 1, 1, 1, 1, 1}), {5, 1}},
                                           ConsolidateCase{"full_stacks", Of(kStone, 0, {5, 5}), {5, 5}},
                                           ConsolidateCase{"unidentified", Of(kHerb, 1, {3, 4}), {3, 4}},
                                           ConsolidateCase{"mixed", Mixed, {5, 2, 1, 2, 2}},
                                           ConsolidateCase{"huge_giver", Of(kCharm, 0, {1, 1000000000}), {9, 999999992}}),
                         test_support::ByName());

TEST_F(HelperTest, TheMoveAllTrialCountsMovesAndChangesNothing) {
  item_container_t destination;
  destination.limit = 3;
  destination.records = {Make(kSword, 2)};
  item_container_t source;
  source.records = {Make(kShield, 2), LockedWorn(kCursedShield), Make(kRing, 2), Make(kHerb, 1, 2)};
  // The trial must be compared with copies taken beforehand; the check below first makes sure that
  // a copy equals its source.
  const item_container_t destination_before = item_container_copy(destination);
  const item_container_t source_before = item_container_copy(source);
  EXPECT_TRUE(Same(destination_before, destination));

  // One sword leaves room for two of the three records allowed. The shield and the ring use it up,
  // so the herbs have nowhere to go.
  const move_all_trial trial = item_can_move_all(destination, source);
  EXPECT_EQ(trial.moved, 2) << "the shield and the ring fill the room; the locked shield stays";
  EXPECT_FALSE(trial.all_moved);
  EXPECT_TRUE(Same(destination, destination_before));
  EXPECT_TRUE(Same(source, source_before));

  // The container is full by its record count, but 3 and 2 stones make exactly one stack of 5, so
  // no new record is needed.
  destination.limit = 1;
  destination.records = {Make(kStone, 0, 3)};
  source.records = {Make(kStone, 0, 2)};
  const move_all_trial merged = item_can_move_all(destination, source);
  EXPECT_EQ(merged.moved, 1);
  EXPECT_TRUE(merged.all_moved) << "the pieces merge into the stack with room";
  EXPECT_EQ(Counts(destination), (std::vector<std::int32_t>{3}));
  EXPECT_EQ(Counts(source), (std::vector<std::int32_t>{2}));
}

TEST_F(HelperTest, MovingEverythingMovesWhatTheTrialCountsAndLeavesTheRestInOrder) {
  item_container_t destination;
  destination.limit = 3;
  destination.records = {Make(kSword, 2), Make(kStone, 0, 4)};
  item_container_t source;
  source.records = {LockedWorn(kCursedShield), Make(kStone, 0, 3), Make(kRing, 2), Make(kShield, 2)};
  // The trial has to come first, as the real move changes both containers and would leave it a
  // different question to answer.
  const move_all_trial trial = item_can_move_all(destination, source);

  const move_all_trial done = item_move_all(destination, source);
  EXPECT_EQ(done.moved, trial.moved);
  EXPECT_EQ(done.all_moved, trial.all_moved);
  // One stone tops up the 4 and the other two open the third and last record. This counts as one
  // moved record although its pieces went to two places.
  EXPECT_EQ(done.moved, 1) << "the stones fill their stack and start one more record; nothing else fits";
  EXPECT_FALSE(done.all_moved);
  ASSERT_EQ(destination.records.size(), 3u);
  EXPECT_EQ(Counts(destination), (std::vector<std::int32_t>{1, 5, 2}));
  EXPECT_EQ(destination.records[2].id, kStone);
  // The records that remain close the gap left by the stones and keep their order.
  ASSERT_EQ(source.records.size(), 3u);
  EXPECT_EQ(source.records[0].id, kCursedShield) << "a locked worn piece stays";
  EXPECT_EQ(source.records[1].id, kRing);
  EXPECT_EQ(source.records[2].id, kShield);

  item_container_t box = Stacks(kStone, 0, {2, 2});
  item_container_t storage;
  // The first stack takes the single place, and the second must see it there to merge into 4, so
  // each move has to count before the next one is judged.
  storage.limit = 1;
  EXPECT_TRUE(item_move_all(storage, box).all_moved) << "the second stack merges into the first";
  EXPECT_EQ(Counts(storage), (std::vector<std::int32_t>{4}));
}

}  // namespace

}  // namespace item_test
