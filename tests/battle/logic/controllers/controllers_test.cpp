// The controllers a unit gets on first use, a new computer controller's generators and marks,
// the cell histories, the pick of a listed unit, the memories, the turn reset, the player-moved
// mark and the leading enemy's reseed.
#include "battle/logic/controllers/controllers.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <type_traits>

#include "battle/logic/controllers/controller_fixture.h"
#include "data/item/passives/item_passives.h"
#include "data/state/tables/global_object.h"

namespace controller_test {
namespace {

// The accessors hand out log_t references, and a unit holds its record through a smart pointer.
// Deleting a derived controller through a log_t pointer is undefined behaviour unless the
// destructor is virtual.
static_assert(std::has_virtual_destructor_v<logic::log_t>, "controllers are deleted through the base");
// The accessors return references to the one controller a unit keeps. A slip such as auto ai =
// get_ai(unit) must fail to compile, because changes would then go to a detached copy.
static_assert(!std::is_copy_constructible_v<logic::ai_t> && !std::is_copy_constructible_v<logic::pc_t>);

using Controllers = ControllerTest;

TEST_F(Controllers, APlainUnitGetsOnePlainRecordKeptForLaterCalls) {
  const auto plain = MakePlain();
  logic::log_t& first = logic::get_unit_log(*plain);
  EXPECT_EQ(&logic::get_unit_log(*plain), &first);
  EXPECT_EQ(plain->log.get(), &first);
  // typeid on a reference to a polymorphic type gives the dynamic type, so this rules out a
  // computer or player controller handed back as its base.
  EXPECT_EQ(typeid(first), typeid(logic::log_t));
  EXPECT_EQ(plain->ai, nullptr);
  EXPECT_EQ(plain->pc, nullptr);
  // The unit's own question goes through the installed services to the same record.
  first.alternate_turn = 4;
  // The answer is 0 and alternate_turn falls from 4 to 0. That change proves the services reached
  // this very record and did not make a second one.
  EXPECT_EQ(plain->controller_flag(), 0);
  EXPECT_EQ(first.alternate_turn, 0);
}

// Each sort of controller has its own holder in the unit: pc for the player, ai for computer units
// and log for the plain record. get_unit_log returns whichever applies as the common base, so log
// stays null for a computer unit.
TEST_F(Controllers, ThePlayerAndComputerUnitsGetTheirOwnControllers) {
  const auto player = MakePlayer();
  ASSERT_NE(player->pc, nullptr);  // made when the player unit is made
  EXPECT_EQ(&logic::get_unit_log(*player), player->pc.get());
  EXPECT_EQ(player->pc->room_exit_cell, -1);
  EXPECT_FALSE(player->pc->restoring);

  const auto enemy = MakeEnemy(1);
  logic::ai_t& ai = logic::get_ai(*enemy);
  EXPECT_EQ(&logic::get_unit_log(*enemy), &ai);
  EXPECT_EQ(controller_services.get_ai(*enemy).get(), &ai);
  EXPECT_EQ(enemy->log, nullptr);
}

TEST_F(Controllers, ANewComputerControllerStartsFromTheUnitsGenerator) {
  const auto enemy = MakeEnemy(1);
  const generator64 own = enemy->seeds;
  const logic::ai_t& ai = logic::get_ai(*enemy);
  EXPECT_EQ(enemy->seeds, own);  // the unit's own generator does not move
  // Generator i is the unit's generator moved i steps on, so randoms[0] equals it exactly and
  // randoms[3] is three steps ahead. All four are positions in one sequence, not separate seeds.
  for (std::uint64_t i = 0; i < 4; ++i) EXPECT_EQ(ai.randoms[i], Advanced(own, i)) << "generator " << i;
  EXPECT_EQ(ai.extra_random, nullptr);
  EXPECT_EQ(ai.goal_cell, -1);
  EXPECT_EQ(ai.trail_reset_turn, -1);
  EXPECT_EQ(ai.trail_reset_done, -32768);
  EXPECT_EQ(ai.tracking_mark_a, 0);
  EXPECT_EQ(ai.tracking_mark_b, 0);
  EXPECT_FALSE(ai.memory_a.is_set());
  EXPECT_FALSE(ai.restoring);
  // The keys run against the passive ids: passive 157 goes with key 1 and passive 158 with key 0.
  EXPECT_EQ(ai.side_step.key, 1);
  EXPECT_EQ(ai.side_step.passive, 157);
  EXPECT_EQ(ai.back_step.key, 0);
  EXPECT_EQ(ai.back_step.passive, 158);
  EXPECT_TRUE(ai.side_step.needs_prepare && ai.back_step.needs_prepare);
  EXPECT_EQ(ai.side_step.data, nullptr);
}

// The action generator is separate from the randoms array and is made when first asked for. Its
// start, four steps on, follows the offsets 0 to 3 that the array has already taken.
TEST_F(Controllers, TheActionGeneratorIsMadeFourStepsOnAndKept) {
  const auto enemy = MakeEnemy(1);
  generator64& made = logic::action_random_of(*enemy);
  EXPECT_EQ(made, Advanced(enemy->seeds, 4));
  // The draw comes before the second lookup. Getting the same object back means the step just
  // taken is kept and the generator is not rebuilt from the unit's seeds.
  made.next();
  EXPECT_EQ(&logic::action_random_of(*enemy), &made);
  EXPECT_EQ(enemy->ai->action_random.get(), &made);
}

// The counters are set before the ally exists, because the marks are taken from them when its
// controller is made. A count of 7 gives a mark of 6, and the lowest 32-bit value less one wraps
// round to 2147483647.
TEST_F(Controllers, AnAllysTrackingMarksAreTheRecordsCountersLessOne) {
  tovrane::data::global_object().step_count = 7;
  // The lowest value is written as a subtraction because 2147483648 does not fit an int, so
  // negating that literal would work in a wider type.
  tovrane::data::global_object().step_count_b = -2147483647 - 1;
  const logic::ai_t& ai = logic::get_ai(*MakeAlly(1));
  EXPECT_EQ(ai.tracking_mark_a, 6);
  EXPECT_EQ(ai.tracking_mark_b, 2147483647);  // wraps as the counter does
}

// One row of the table test: remember_cell gets history, cell and limit, and the whole resulting
// deque must equal expected, order included.
struct RememberCase {
  std::string name;
  std::deque<std::int32_t> history;
  std::int32_t cell;
  std::size_t limit;
  std::deque<std::int32_t> expected;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the row's name in a
// failure instead of a dump of its bytes. It has to stay in the namespace of RememberCase.
void PrintTo(const RememberCase& c, std::ostream* out) { *out << c.name; }

class RememberCell : public testing::TestWithParam<RememberCase> {};

TEST_P(RememberCell, PutsTheCellInFront) {
  // remember_cell edits the deque in place while GetParam returns a const reference, so the test
  // works on a copy.
  std::deque<std::int32_t> history = GetParam().history;
  logic::remember_cell(history, GetParam().cell, GetParam().limit);
  EXPECT_EQ(history, GetParam().expected);
}

// Here -1 stands for no cell. It leaves a filled history alone, but an empty one becomes {-1}, and
// the first real cell then replaces that entry instead of pushing it back. A cell already present
// moves to the front without a second copy: {1, 9, 2} with 9 gives {9, 1, 2}. Past the limit the
// back entry goes: 6 put before {1, 2, 3, 4, 5} with limit 5 drops the 5.
INSTANTIATE_TEST_SUITE_P(
    Cases, RememberCell,
    testing::Values(RememberCase{"older cell to the front", {5, 7}, 7, 8, {7, 5}},
                    RememberCase{"front cell unchanged", {5, 7}, 5, 8, {5, 7}},
                    RememberCase{"no cell unchanged", {5, 7}, -1, 8, {5, 7}},
                    RememberCase{"empty takes no cell", {}, -1, 8, {-1}},
                    RememberCase{"no cell gives way", {-1}, 3, 8, {3}},
                    RememberCase{"limit drops the oldest", {1, 2, 3, 4, 5}, 6, 5, {6, 1, 2, 3, 4}},
                    RememberCase{"repeats removed", {1, 9, 2}, 9, 5, {9, 1, 2}}),
    [](const testing::TestParamInfo<RememberCase>& info) {
      std::string name = info.param.name;
      // GoogleTest allows only letters, digits and underscores in a parameter name, so "no cell
      // unchanged" becomes no_cell_unchanged. The row names must also stay unique after this
      // change.
      for (char& c : name) c = c == ' ' ? '_' : c;
      return name;
    });

class ListedUnits : public ControllerTest {
 protected:
  enum : std::int32_t { kMissingIds = 0x24000200, kThreeIds = 0x24000201, kOneId = 0x24000202 };
  // Each row holds the first and last id of a range, both included. kMissingIds has two rows, 35
  // to 99 and 500 to 2147483647, which fall between and beyond the existing units. kThreeIds
  // covers 20 to 30 and so finds 20, 21 and 30, while kOneId covers 400 alone. A counter stepped
  // past the end of the second range would overflow.
  void SetUp() override {
    ControllerTest::SetUp();
    // Ranges over the unit table of the party fixture (10, 20, 21, 30-34, 100, 200, 400).
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kMissingIds, 84, 35).Set(20, 99),
                                                    Passive(kMissingIds, 84, 500).Set(20, 2147483647),
                                                    Passive(kThreeIds, 84, 20).Set(20, 30),
                                                    Passive(kOneId, 84, 400).Set(20, 400)}));
  }
  std::shared_ptr<unit_test::TestUnit> WithPassives(std::initializer_list<std::int32_t> grants) {
    auto table = std::make_shared<tovrane::data::passive_map>();
    for (const std::int32_t grant : grants) tovrane::data::fld_table_select(grant, *table, 1);
    auto unit = Make(unit_test::kPlainUnit);
    unit->table = std::move(table);
    return unit;
  }
};

// With no candidate there is nothing to draw for: the id is 0 and the returned generator still
// equals the unit's.
TEST_F(ListedUnits, RangesOfMissingIdsPickNobodyAndLeaveTheGeneratorUnstepped) {
  const auto unit = WithPassives({kMissingIds});
  const logic::chosen_unit_t chosen = logic::pick_listed_unit(*unit);
  EXPECT_EQ(chosen.unit_id, 0);
  EXPECT_EQ(chosen.random, unit->seeds);
}

// The candidates of all granted ranges form one list in ascending order, and a single draw modulo
// its length picks from it. A low word of 6, for example, gives index 2 and so unit 30. The
// stepped generator comes back in the result, and the unit's own seeds stay as they were.
TEST_F(ListedUnits, OneStepPicksByTheLowWordAmongTheListedIds) {
  const auto unit = WithPassives({kMissingIds, kThreeIds, kOneId});
  const generator64 own = unit->seeds;
  const logic::chosen_unit_t chosen = logic::pick_listed_unit(*unit);
  generator64 expected = own;
  const std::uint32_t draw = expected.next();
  const std::int32_t listed[] = {20, 21, 30, 400};
  EXPECT_EQ(chosen.random, expected);
  EXPECT_EQ(chosen.unit_id, listed[draw % 4]);
  EXPECT_EQ(unit->seeds, own);
}

TEST(TargetMemory, IsSetOnlyWithAFacing) {
  logic::target_memory_t memory;
  memory.assign(12, 5, 3);
  EXPECT_TRUE(memory.is_set());
  memory.clear();
  EXPECT_FALSE(memory.is_set());
  EXPECT_EQ(memory.cell, -1);
  EXPECT_EQ(memory.turn, -2);
  // A real cell and turn are not enough: the second argument, -1 here, decides whether the memory
  // counts as set.
  memory.assign(40, -1, 9);
  EXPECT_FALSE(memory.is_set());
}

TEST_F(Controllers, TheTurnResetClearsTheComputersFlagsAndThePlayersActedOnly) {
  logic::ai_t& ai = logic::get_ai(*MakeEnemy(1));
  ai.acted = ai.seizing = ai.player_moved = true;
  ai.turn_flags = {true, true, true, true};
  // The call goes through the base reference, so the computer's flags are cleared only if
  // reset_turn is dispatched virtually. player_moved has to outlive the reset.
  logic::log_t& base = ai;
  base.reset_turn();
  EXPECT_FALSE(ai.acted || ai.seizing);
  EXPECT_EQ(ai.turn_flags, (std::array<bool, 4>{}));
  EXPECT_TRUE(ai.player_moved);

  logic::pc_t& pc = logic::get_pc(*MakePlayer());
  pc.acted = pc.extra_turn = true;
  pc.reset_turn();
  EXPECT_FALSE(pc.acted);
  EXPECT_TRUE(pc.extra_turn);
}

TEST_F(Controllers, ThePlayersMoveMarksEveryEnemyOnly) {
  const auto first = MakeEnemy(1);
  const auto ally = MakeAlly(1);
  const auto second = MakeEnemy(2);
  const auto plain = MakePlain();
  // No test line has asked for a controller yet, but first->ai and second->ai are read right after
  // this call. Each enemy must therefore have one by the time the marking returns.
  logic::mark_player_moved(system);
  EXPECT_TRUE(first->ai->player_moved);
  EXPECT_TRUE(second->ai->player_moved);
  // An ally passes either with no controller at all or with one that is unmarked.
  EXPECT_TRUE(ally->ai == nullptr || !ally->ai->player_moved);
  EXPECT_EQ(plain->log, nullptr);
}

TEST_F(Controllers, ALeadingEnemysReseedDiscardsFreshCountsInEveryGenerator) {
  HeldClock clock;
  // Holding the clock at one reading fixes t, so the expected discard counts below use the same
  // time as the reseed calls.
  clock.ReadAt(GetHighResolutionTime() + 3.0);
  const std::uint32_t t = HeldClock::Milliseconds();
  // The number of draws to discard, from 0 to 12, where c is the count of reseed calls made before
  // this one. With t = 1100, t / 55 is 20, so k(0) is 7, k(1) is 8 and k(3) is 10.
  const auto k = [t](std::uint32_t c) { return (c + t / 55u) % 13u; };
  const unit::creation_record_t record = Record(unit_test::kEnemy, 0x100 | unit::type_bits::leader);

  const auto enemy = Enter<unit::enemy_unit_t>(record, 1);
  EXPECT_EQ(unit::reseed_calls(), 5u);  // the unit's own draw, then one per controller generator
  // Order matters: the unit's generator is reseeded first, and the controller's four are then
  // derived from the result and reseeded in turn. With t = 1100 the unit stands 7 steps past the
  // record's seeds, and generator 2 stands 2 + 10 steps past the unit.
  const generator64 own = Advanced(record.seeds, k(0));
  EXPECT_EQ(enemy->seeds, own);
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(enemy->ai->randoms[i], Advanced(Advanced(own, i), k(i + 1))) << "generator " << i;
  }

  // The same enemy again after the count's reset, at the same reading, mixes alike.
  unit::test::reset_reseed_calls();
  const auto again = Enter<unit::enemy_unit_t>(record, 1);
  EXPECT_EQ(again->ai->randoms, enemy->ai->randoms);

  // An extra generator takes one more count.
  enemy->ai->extra_random = std::make_unique<generator64>(77u);
  // From a count of 0 the four array generators take k(0) to k(3), which leaves k(4) for the extra
  // one. The unit's own generator takes no count here, since reseed_controller deals with the
  // controller alone.
  unit::test::reset_reseed_calls();
  logic::reseed_controller(*enemy);
  EXPECT_EQ(*enemy->ai->extra_random, Advanced(generator64(77u), k(4)));
  EXPECT_EQ(unit::reseed_calls(), 5u);
}

TEST_F(Controllers, AnOrdinaryEnemyKeepsItsConstructedGenerators) {
  // The leader bit is missing from this type value, so no reseed call is made and generator 0
  // equals the record's seeds with nothing discarded.
  const unit::creation_record_t record = Record(unit_test::kEnemy, 0x100);
  const auto enemy = Enter<unit::enemy_unit_t>(record, 1);
  EXPECT_EQ(unit::reseed_calls(), 0u);
  EXPECT_EQ(logic::get_ai(*enemy).randoms[0], record.seeds);
}

}  // namespace
}  // namespace controller_test
