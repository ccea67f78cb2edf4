// The resolver's area screens and picks, the snapshot order, the distance order with units off the
// floor, the flag partition, the last subject, the watchers' turns and the trap reveal.
#include "battle/logic/resolver/target_helpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "battle/logic/action_context.h"
#include "battle/logic/records/act_orders.h"
#include "battle/logic/support/effect_order_dump.h"
#include "battle/logic/support/logic_fixture.h"
#include "battle/unit/lower.h"
#include "battle/unit/npc_unit.h"
#include "data/tagged_documents.h"
#include "data/text/bt_text.h"

namespace target_helpers_test {
namespace {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
using test_support::FldRecord;

// TrapRevealTest gives both kinds their unit rows and files the line under its decimal key, so
// 0x80 is looked up as "128".
enum : std::int32_t { kTrapKind = 0x50, kHerbKind = 0x52, kRevealLine = 0x80 };

// A watcher that records its show-and-hide decisions.
class WatcherUnit : public unit_test::TestUnit {
 public:
  using TestUnit::TestUnit;
  // The owner is dropped before the log and the name are read, so whoever calls this has to hold a
  // reference of its own until it returns; without one the last two steps would read a destroyed
  // unit. The flag ends up as the digit after the name, "live 1" for true.
  std::int32_t decide_turn(bool flag) override {
    if (owner != nullptr) owner->reset();  // the unit falls during its own turn
    if (log != nullptr) log->push_back(name + (flag ? " 1" : " 0"));
    return 0;
  }
  std::vector<std::string>* log = nullptr;
  std::string name;
  std::shared_ptr<WatcherUnit>* owner = nullptr;
};

class TargetHelpersTest : public logic_test::LogicTest {
 protected:
  void SetUp() override {
    LogicTest::SetUp();
    // The watcher list outlives a single test, so an entry left by an earlier one could otherwise
    // take a turn here.
    unit::peeking_units().clear();
  }
  void TearDown() override {
    unit::peeking_units().clear();
    // The text is cached; without this a later test could still read the names and lines that
    // TrapRevealTest wrote.
    tovrane::invalidate_bt_text();
    LogicTest::TearDown();
  }
  // Places a unit by hand. The rectangle is left, top, right, bottom with the far edges outside
  // it, so {0, 0, 1, 1} is a single cell. The qualified name reaches the stored field, since the
  // unit also has an area() accessor.
  std::shared_ptr<unit_test::TestUnit> At(std::int32_t master, std::uint32_t type, tovrane::h_rect_t<int> area) {
    std::shared_ptr<unit_test::TestUnit> made = Make(master, type);
    made->has_area_t::area = area;
    return made;
  }
  static std::vector<std::int32_t> Ids(const logic::area_unit_list& units) {
    std::vector<std::int32_t> ids;
    for (const auto& unit : units) ids.push_back(unit ? unit->id : -1);
    return ids;
  }
};

TEST_F(TargetHelpersTest, AreasWhoseEntriesAreAllFlaggedCountAsEmpty) {
  logic::target_area_list areas(3);
  // An object unit and a null entry do not make an area populated; areas[1] counts for its plain
  // unit alone, and areas[2] has no units.
  areas[0].units = {At(unit_test::kObjectUnit, 0, {0, 0, 1, 1}), nullptr};
  areas[1].units = {At(unit_test::kObjectUnit, 0, {0, 0, 1, 1}), At(unit_test::kPlainUnit, 0, {1, 0, 2, 1})};
  EXPECT_EQ(logic::find_empty_target(areas.begin(), areas.end()), areas.begin());
  EXPECT_EQ(logic::find_populated_target(areas.begin(), areas.end()), areas.begin() + 1);
  // Works like std::remove_if: the kept areas move to the front and the result is the new end. One
  // of three survives, so that is begin() + 1.
  const auto kept = logic::remove_empty_targets(areas.begin(), areas.end());
  ASSERT_EQ(kept, areas.begin() + 1);
  // Both filled areas held two entries, so the size alone does not tell them apart. The second
  // entry does: it was null in the old areas[0] and is the plain unit in the area moved there.
  EXPECT_EQ(areas[0].units.size(), 2u);
  EXPECT_TRUE(logic::is_valid_area_entry(areas[0].units[1]));
}

TEST_F(TargetHelpersTest, MostPopulatedTakesTheFirstOfEqualSizes) {
  logic::target_area_list areas(3);
  areas[0].units = {Unit()};
  areas[1].units = {Unit(), Unit()};
  areas[2].units = {Unit(), Unit()};
  // Sizes run 1, 2, null, 2. The null pointer is passed over, and a later area has to be larger to
  // win, so the answer is index 1 and not 3.
  const std::vector<logic::target_area_t*> pointers = {&areas[0], &areas[1], nullptr, &areas[2]};
  EXPECT_EQ(logic::most_populated_target(pointers.begin(), pointers.end()), pointers.begin() + 1);
  const std::vector<logic::target_area_t*> none;
  // An empty range gives back its end, which must not be dereferenced.
  EXPECT_EQ(logic::most_populated_target(none.begin(), none.end()), none.begin());
}

TEST_F(TargetHelpersTest, OverlapIsStrictAndSkipsNullEntries) {
  const logic::area_unit_list units = {nullptr, At(unit_test::kPlainUnit, 0, {0, 0, 2, 2}),
                                       At(unit_test::kPlainUnit, 0, {2, 2, 3, 3})};
  // {2, 2, 4, 4} meets the first unit only at the corner (2, 2), which is no overlap, so the
  // second unit is the answer.
  EXPECT_EQ(logic::find_unit_overlapping_rect(units.begin(), units.end(), {2, 2, 4, 4}), units.begin() + 2);
  EXPECT_EQ(logic::find_unit_overlapping_rect(units.begin(), units.end(), {1, 1, 2, 2}), units.begin() + 1);
  EXPECT_EQ(logic::find_unit_overlapping_rect(units.begin(), units.end(), {3, 0, 5, 2}), units.end());
}

TEST_F(TargetHelpersTest, FlaggedSnapshotsComeFirstInTheirOrder) {
  // Only bit 0x02 of the type counts: 0x02 and 0x03 carry it, 0x01 does not. Units 1 and 3
  // therefore lead, and 0, 2 and 4 follow in the order they were pushed, so the sort has to be
  // stable.
  const logic::area_unit_list units = {Unit(0), Unit(0x02), Unit(0x01), Unit(0x03), Unit(0)};
  logic::snapshot_list_t snapshots;
  logic::push_status_snapshots(units, snapshots);
  ASSERT_EQ(snapshots.size(), units.size());
  logic::sort_snapshots_by_flag(snapshots);
  std::vector<std::int32_t> order;
  for (const auto& snapshot : snapshots) order.push_back(snapshot->unit->id);
  EXPECT_EQ(order, (std::vector<std::int32_t>{units[1]->id, units[3]->id, units[0]->id, units[2]->id, units[4]->id}));
}

TEST_F(TargetHelpersTest, UnitsOffTheFloorSortAfterEveryUnitOnIt) {
  constexpr int kOff = INT_MIN;
  logic::area_unit_list units;
  // Every third index from 0 to 39 is off the floor, 14 units, which leaves 26 on it. Unit i on
  // the floor is centred at (i + 0.5, 40.5 - i), so unit 20 lies exactly on the point (20.5, 20.5)
  // and the distance grows both ways from there.
  for (int i = 0; i < 40; ++i) {
    units.push_back(i % 3 == 0 ? At(unit_test::kPlainUnit, 0, {kOff, kOff, kOff, kOff})
                               : At(unit_test::kPlainUnit, 0, {i, 40 - i, i + 1, 41 - i}));
  }
  units.push_back(nullptr);
  const logic::area_unit_list before = units;
  logic::sort_by_distance(units, {20.5f, 20.5f});
  ASSERT_EQ(units.size(), before.size());
  EXPECT_TRUE(std::is_permutation(units.begin(), units.end(), before.begin()));
  std::size_t first_off = units.size();
  for (std::size_t i = 0; i < units.size(); ++i) {
    const bool off = units[i] == nullptr || units[i]->area().left == kOff;
    if (off && first_off == units.size()) first_off = i;
    if (!off) {
      EXPECT_LT(i, first_off) << "an on-floor unit after one off the floor";
    }
  }
  EXPECT_EQ(first_off, 26u);
  // Nearest first among the units on the floor.
  EXPECT_EQ(units[0]->area().left, 20);
  logic::reverse_units(units);
  EXPECT_EQ(units.back()->area().left, 20);
}

TEST_F(TargetHelpersTest, PartitionAndLastSubjectKeepOrder) {
  logic::area_unit_list units = {Unit(0), Unit(0x2000), Unit(0), Unit(0x2000)};
  const logic::area_unit_list before = units;
  const auto point = logic::partition_by_flag(units.begin(), units.end());
  EXPECT_EQ(point, units.begin() + 2);
  EXPECT_EQ(Ids(units), (std::vector<std::int32_t>{before[1]->id, before[3]->id, before[0]->id, before[2]->id}));

  std::vector<act::subject_t> subjects = {act::subject_t(*before[0]), act::subject_t(*before[1]),
                                          act::subject_t(*before[0])};
  EXPECT_EQ(logic::find_last_subject(subjects.begin(), subjects.end(), *before[0]), subjects.begin() + 2);
  // No subject stands for this unit. The answer is then the first subject and not the end, so a
  // caller cannot take begin() as proof of a match.
  EXPECT_EQ(logic::find_last_subject(subjects.begin(), subjects.end(), *before[2]), subjects.begin());
}

TEST_F(TargetHelpersTest, ItemPredicateAnswersForTheSet) {
  const std::set<std::int32_t> items = {3, 5};
  EXPECT_TRUE(logic::make_item_predicate(&items)(5));
  EXPECT_FALSE(logic::make_item_predicate(&items)(4));
  EXPECT_FALSE(logic::make_item_predicate(nullptr)(5));
}

TEST_F(TargetHelpersTest, FirstUnflaggedEffectSkipsRowsWithTheFlag) {
  auto user = Unit();
  logic::status_snapshot_t snapshot(user);
  logic_test::SkillRow flagged(logic_test::EffectRowId(0x22000001), 2);
  flagged.Bit(0x54, 2);
  const logic_test::SkillRow plain(logic_test::EffectRowId(0x22000001), 3);
  // Both effects share a request built from the flagged row, so it is each effect's own row that
  // decides.
  logic::action_context_t request(&flagged.Row());
  logic::effect_list_t effects;
  effects.push_back(std::make_unique<logic::action_t>(act_order, snapshot, shared, request, flagged.Row(), nullptr));
  effects.push_back(std::make_unique<logic::action_t>(act_order, snapshot, shared, request, plain.Row(), nullptr));
  EXPECT_EQ(logic::find_first_unflagged_effect(effects.cbegin(), effects.cend()), effects.cbegin() + 1);
  // The range ends after the flagged effect, so the same iterator now means its end: nothing
  // found.
  EXPECT_EQ(logic::find_first_unflagged_effect(effects.cbegin(), effects.cbegin() + 1), effects.cbegin() + 1);
}

TEST_F(TargetHelpersTest, ActCallbackForwardsEverythingToTheStep) {
  struct NoShare : logic::resolver_share_t {
    void check_presence(logic::status_snapshot_t&) override {}
    void test_death(act::action_t&, act::subject_t&, logic::status_snapshot_t&, logic::status_snapshot_t&,
                    bool) override {}
    void test_chained_deaths(act::action_t&, act::subject_t&, logic::status_snapshot_t&, bool) override {}
  } share;
  auto user = Unit();
  logic::status_snapshot_t snapshot(user);
  std::vector<std::string> calls;
  const logic::act_outcome_step_t step = [&](logic::resolver_share_t& context, logic::status_snapshot_t& who,
                                             std::int32_t value, act::action_t& action, act::unit_t& view,
                                             act::doa& state, act::dead_reason& reason) {
    EXPECT_EQ(&context, &share);
    EXPECT_EQ(&who, &snapshot);
    EXPECT_EQ(&action, &act_order);
    calls.push_back(std::to_string(value) + " " + std::to_string(view.unit) + " " + std::to_string(state) + " " +
                    std::to_string(reason));
    // The caller sees this through the reference, while the answer comes from the bound value, 6 >
    // 0.
    state = act::doa_felled;
    return value > 0;
  };
  const logic::act_outcome_callback_t callback = logic::make_act_callback(step, share, snapshot, 6);
  act::unit_t view(*user);
  act::doa state = act::doa_alive;
  act::dead_reason reason = act::dead_reason_kill;
  EXPECT_TRUE(callback(act_order, view, state, reason));
  EXPECT_EQ(state, act::doa_felled);
  EXPECT_EQ(calls, std::vector<std::string>{"6 " + std::to_string(user->id) + " 0 0"});
}

TEST_F(TargetHelpersTest, DestroyedWatchersAreUnlinkedAndTakeNoTurn) {
  auto live = std::make_shared<WatcherUnit>(
      unit::new_creation_record(&system, &system.shared_counter, tovrane::info::unitinf_find(unit_test::kPlainUnit),
                                {3, 4}, 2, system.floor_seed, 0));
  auto gone = std::make_shared<WatcherUnit>(
      unit::new_creation_record(&system, &system.shared_counter, tovrane::info::unitinf_find(unit_test::kPlainUnit),
                                {5, 4}, 2, system.floor_seed, 0));
  std::vector<std::string> turns;
  for (const auto& [watcher, name] : {std::pair{live.get(), "live"}, std::pair{gone.get(), "gone"}}) {
    watcher->peeks = true;
    watcher->log = &turns;
    watcher->name = name;
  }
  // The destroyed watcher stands in front, so the walk has to unlink an entry and still reach the
  // live one after it.
  unit::peeking_units().push_back(gone);
  unit::peeking_units().push_back(live);
  gone.reset();
  logic::order_list_t orders;
  logic::turn_context_t context;
  logic::run_watchers(orders, context);
  EXPECT_EQ(turns, std::vector<std::string>{"live 1"});
  ASSERT_EQ(unit::peeking_units().size(), 1u);
  EXPECT_EQ(unit::peeking_units().front().lock(), live);
}

TEST_F(TargetHelpersTest, AWatcherThatFallsInItsTurnLivesUntilTheTurnEnds) {
  auto falling = std::make_shared<WatcherUnit>(
      unit::new_creation_record(&system, &system.shared_counter, tovrane::info::unitinf_find(unit_test::kPlainUnit),
                                {3, 4}, 2, system.floor_seed, 0));
  std::vector<std::string> turns;
  falling->peeks = true;
  falling->log = &turns;
  falling->name = "falling";
  // The list's pointer is weak, so this variable is the only owner, and the turn itself clears it.
  falling->owner = &falling;
  const std::weak_ptr<WatcherUnit> watched = falling;
  unit::peeking_units().push_back(falling);
  logic::order_list_t orders;
  logic::turn_context_t context;
  logic::run_watchers(orders, context);
  EXPECT_EQ(turns, std::vector<std::string>{"falling 1"});
  // The turn was recorded in full, so run_watchers held the unit through the call; the expired
  // pointer shows that it let go afterwards.
  EXPECT_EQ(falling, nullptr);
  EXPECT_TRUE(watched.expired());
  // A second pass must leave the list empty, with no entry for the fallen unit.
  logic::run_watchers(orders, context);
  EXPECT_TRUE(unit::peeking_units().empty());
}

class TrapRevealTest : public TargetHelpersTest {
 protected:
  void SetUp() override {
    TargetHelpersTest::SetUp();
    // The table is written anew, so the plain unit's row is given again. Offset 12 is the master
    // type, 3 for the trap and 10 for the herb.
    WriteTable("btUnit", test_support::Fld1(76, {
        FldRecord(76).Set(0, unit_test::kPlainUnit).Set(16, 1).Set(44, 100.0f),
        FldRecord(76).Set(0, kTrapKind).Set(12, 3),
        FldRecord(76).Set(0, kHerbKind).Set(12, 10).Set(16, 1)}));
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
    // Group "1" holds names by master id, here "80", and group "2" the lines. The reveal puts the
    // name in place of <trap>.
    test_support::TaggedDocument text = test_support::TaggedDocument::Object();
    text.Key("1").OpenObject();
    text.Key(std::to_string(kTrapKind)).String("Snare");
    text.Close();
    text.Key("2").OpenObject();
    text.Key(std::to_string(kRevealLine)).String("<trap> found");
    text.Close();
    WriteLoose("data/btText.dat", text.Bytes());
    tovrane::invalidate_bt_text();
  }
  unit::lower_creation_record_t Lower(std::int32_t master) {
    unit::lower_creation_record_t record;
    record.system = &system;
    record.id = static_cast<std::int32_t>(++system.shared_counter);
    record.info = tovrane::info::unitinf_find(master);
    return record;
  }
};

TEST_F(TrapRevealTest, OnlyTheUnrevealedTrapIsShown) {
  auto revealed = std::make_shared<unit::ltrap_t>(Lower(kTrapKind));
  auto hidden = std::make_shared<unit::ltrap_t>(Lower(kTrapKind));
  auto item = std::make_shared<unit::litem_t>(Lower(kHerbKind));
  // A raised ext marks a trap that is still unrevealed; revealing it lowers the flag.
  hidden->ext = true;
  const auto reveal = logic::make_lower_predicate(act_order);
  for (unit::lower_t* object : {static_cast<unit::lower_t*>(revealed.get()), static_cast<unit::lower_t*>(hidden.get()),
                                static_cast<unit::lower_t*>(item.get())}) {
    // False even for the trap it reveals, so the answer does not say whether anything was shown.
    EXPECT_FALSE(reveal(*object));
  }
  EXPECT_FALSE(hidden->ext);
  EXPECT_FALSE(revealed->ext);
  // One actor order and one log line, both for the hidden trap; the revealed trap and the item add
  // nothing.
  EXPECT_EQ(order_dump::dump_effect_suborders(act_order),
            "ignite_actor_t " + std::to_string(hidden->id) + " 1 1\n"
            "show_log_t<8> 8 0 0 \"[40ff40]Snare[] found\" empty empty\n");
  EXPECT_FALSE(reveal(*hidden));
  EXPECT_EQ(act_order.suborders.size(), 2u);
}

}  // namespace
}  // namespace target_helpers_test
