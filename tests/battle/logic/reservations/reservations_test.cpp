// Reservations over the party fixture: files and cancels of the three kinds, the releases with
// recording placement steps, the turn-end countdown with and without passive 0x1C, and the map
// written and read back with the dungeon-visit state.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/reservations/reservations.h"
#include "battle/logic/support/skill_rows.h"
#include "battle/unit/party_fixture.h"
#include "data/state/tables/global_object.h"

namespace reservations_test {

namespace logic = tovrane::battle::logic;
namespace act = tovrane::battle::act;
namespace data = tovrane::data;
namespace unit = tovrane::battle::unit;
namespace gameid = tovrane::gameid;
using test_support::FldRecord;
using tovrane::h_rect_t;
using tovrane::horizontal_t;

constexpr std::int32_t kSlowGrant = 0x24000500;  // grants passive 0x1C
// The row type of kind 1; Row adds kind - 1, so kinds 2 and 3 have types 88 and 89.
constexpr std::int32_t kReserveType = 87;

// One call of a placement step, as text.
struct StepLog {
  // Calls in the order they were made, shared by the doubles, so comparing the whole vector also
  // checks the order of the steps.
  std::vector<std::string> calls;
  // Matches a whole entry, not a part of one: "release 3" does not find "release 30".
  bool Has(const std::string& call) const {
    for (const std::string& made : calls) {
      if (made == call) return true;
    }
    return false;
  }
};

// Runs the reservation code against doubles of the placement steps that log their calls. Filed
// records live in the global object, not in the fixture, so they must be dropped between tests.
class Reservations : public unit_test::PartyTest {
 protected:
  void SetUp() override {
    PartyTest::SetUp();
    WriteTable("btPassive", test_support::Fld1(48, {Passive(kSlowGrant, 0x1C, 1)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kSlowGrant)}));
    action.system = &system;
    // These steps are shared state outside the fixture, and the lambdas stored in them capture
    // this. TearDown has to empty them before the fixture is gone.
    logic::reservation_steps_t& steps = logic::reservation_steps();
    steps.release_kind2_units = [this](tovrane::battle::system_t&, std::int32_t info_id) {
      log.calls.push_back("release " + std::to_string(info_id));
      std::vector<gameid::UNIT_ID> ids = bound_ids;
      // Worked out before the return, since ids is moved from there. False tells the release that
      // no unit was bound, and it then appends no suborder.
      const bool any = !ids.empty();
      return std::make_pair(std::move(ids), any);
    };
    steps.lift_and_replace_unit = [this](unit::unit_t& unit, horizontal_t<int> cell) {
      log.calls.push_back("place " + std::to_string(unit.id) + " " + std::to_string(cell.x) + "," +
                          std::to_string(cell.y));
      // Really moves the unit, with the area's width taken from its size, so tests can check where
      // it ends up. The facing 6 differs from the 3 a test sets beforehand, which shows that the
      // reported facing is used.
      unit.has_area_t::area = {cell.x, cell.y, cell.x + unit.size, cell.y + unit.size};
      unit.dir = 6;
      return logic::placement_change_t{true, unit.has_area_t::area, true, 6};
    };
    steps.refresh_unit = [this](unit::unit_t& unit) { log.calls.push_back("refresh " + std::to_string(unit.id)); };
    // This double and the next only log: after "del" or "restore" the figures and the holder's
    // area are as they were.
    steps.push_del_unit_actor = [this](const data::reserve_t<0>& record, unit::unit_t*, logic::order_list&,
                                       const std::shared_ptr<void>&) {
      log.calls.push_back("del " + std::to_string(record.reserve_value));
    };
    steps.restore_reserved_unit = [this](const data::reserve_t<3>& record, const logic::reservation_firing_t&) {
      log.calls.push_back("restore " + std::to_string(record.reserve_value));
    };
  }
  void TearDown() override {
    logic::reservation_steps() = {};
    // Drops the reservations the test filed.
    data::global_object_install(nullptr);
    PartyTest::TearDown();
  }

  // A reservation row: its id, reservation id, duration and bound info id.
  static logic_test::SkillRow Row(std::int32_t kind, std::int32_t id, std::int32_t named, std::int32_t turns,
                                  std::int32_t bound = 0) {
    return logic_test::SkillRow(id, kReserveType + kind - 1).Set(32, named).Set(36, turns).Set(40, bound);
  }
  // The row id is the same in each call, so records are told apart by named, which must not be 0:
  // a row without it files its own id. A negative duration turns the filing into a cancel.
  bool File(std::int32_t kind, unit::unit_t& acting, std::int32_t named, std::int32_t turns, std::int32_t bound = 0) {
    return logic::reserve_before_compute(kind, Row(kind, 0x22000100, named, turns, bound).Row(), acting, action);
  }
  bool Cancel(std::int32_t kind, unit::unit_t& acting, std::int32_t named) { return File(kind, acting, named, -1); }
  // A multimap keyed by kind: iteration goes by kind first, then by order of filing. The reference
  // belongs to the installed global object and must not be kept across global_object_install.
  static std::multimap<std::int32_t, data::reservation>& Map() { return data::global_object().reservations; }
  // Kind, holder, id and countdown of every record in map order.
  static std::vector<std::vector<std::int32_t>> Records() {
    std::vector<std::vector<std::int32_t>> out;
    // Dereferences each record, so it must not be called while the map holds an empty entry.
    for (const auto& [kind, record] : Map()) {
      out.push_back({kind, record->reserve_id, record->reserve_value, record->reserve_code});
    }
    return out;
  }
  // Gives the holder passive 0x1C through a condition. Dropping the caches makes the unit work out
  // its passives anew.
  void Slow(unit::unit_t& holder) {
    AddCondition(holder.conditions_for_change(), kSlowGrant);
    holder.drop_caches();
  }
  // Only the order list is handed over for the firing, so expired records act through the "del"
  // and "restore" steps.
  void TurnEnd() { logic::count_down_reservations(system, logic::reservation_firing_t{nullptr, &orders, {}, 0}); }

  act::action_t action;
  logic::order_list orders;
  StepLog log;
  // What the kind-2 release double answers. It is empty unless a test fills it, which stands for
  // no bound unit being left.
  std::vector<gameid::UNIT_ID> bound_ids;
};

TEST_F(Reservations, ARowWithoutANamedIdFilesItsOwnIdWithoutTheRowBit) {
  const auto enemy = MakeEnemy(1);
  const std::int32_t flagged = 0x22800123;
  // Without a named id the row's own is filed with bit 0x00800000 cleared, so 0x22800123 becomes
  // 0x22000123 and 0x22000124 stays as it is. A named id wins, as 77 does. The countdown is twice
  // the duration plus one: 2 gives 5 and 0 gives 1.
  ASSERT_TRUE(logic::reserve_before_compute(1, Row(1, flagged, 0, 2).Row(), *enemy, action));
  ASSERT_TRUE(logic::reserve_before_compute(1, Row(1, 0x22000124, 0, 2).Row(), *enemy, action));
  ASSERT_TRUE(logic::reserve_before_compute(1, Row(1, flagged, 77, 0).Row(), *enemy, action));
  EXPECT_EQ(Records(), (std::vector<std::vector<std::int32_t>>{{1, enemy->id, 0x22000123, 5},
                                                               {1, enemy->id, 0x22000124, 5},
                                                               {1, enemy->id, 77, 1}}))
      << "duration 0 counts down from 1";
}

TEST_F(Reservations, TwoFilesOfOneIdMakeTwoRecordsAndOneCancelEndsBoth) {
  const auto enemy = MakeEnemy(1);
  ASSERT_TRUE(File(1, *enemy, 5, 1));
  ASSERT_TRUE(File(2, *enemy, 5, 1, 30));
  ASSERT_TRUE(File(1, *enemy, 5, 3));
  ASSERT_TRUE(File(1, *enemy, 6, 3));
  EXPECT_EQ(Map().size(), 4u);
  // Kind and id must both match. The two kind-1 records of id 5 go, while the kind-2 record of the
  // same id and the kind-1 record of id 6 stay.
  EXPECT_TRUE(Cancel(1, *enemy, 5));
  EXPECT_EQ(Records(), (std::vector<std::vector<std::int32_t>>{{1, enemy->id, 6, 7}, {2, enemy->id, 5, 3}}));
  EXPECT_TRUE(action.suborders.empty()) << "kind 1 releases nothing";
  EXPECT_TRUE(Cancel(1, *enemy, 99)) << "a cancel that matches nothing";
  EXPECT_EQ(Map().size(), 2u);
}

TEST_F(Reservations, AKindTwoCancelLeavesKindThreeRecordsOfItsIdAndErasesTheBoundFigures) {
  const auto enemy = MakeEnemy(1);
  ASSERT_TRUE(File(2, *enemy, 8, 2, 30));
  ASSERT_TRUE(File(3, *enemy, 8, 2));
  // Filing kind 3 logged a refresh, which would otherwise stand before the release.
  log.calls.clear();
  bound_ids = {gameid::UNIT_ID{41}, gameid::UNIT_ID{42}};
  ASSERT_TRUE(Cancel(2, *enemy, 8));
  EXPECT_EQ(log.calls, std::vector<std::string>{"release 30"});
  ASSERT_EQ(Map().size(), 1u);
  EXPECT_EQ(Map().begin()->first, 3);
  // Both bound units share one suborder; there is not one for each.
  ASSERT_EQ(action.suborders.size(), 1u);
  const auto* erase = dynamic_cast<const act::erase_actors_t*>(action.suborders[0].get());
  ASSERT_NE(erase, nullptr);
  EXPECT_EQ(erase->units, bound_ids);
}

TEST_F(Reservations, AKindTwoReleaseWithNoBoundUnitLeftAppendsNothing) {
  const auto enemy = MakeEnemy(1);
  ASSERT_TRUE(File(2, *enemy, 8, 2, 30));
  // No bound unit is set up, so the step is asked and answers false. The record is erased all the
  // same.
  logic::release_all_reservations(action);
  EXPECT_TRUE(log.Has("release 30"));
  EXPECT_TRUE(action.suborders.empty());
  EXPECT_TRUE(Map().empty());
}

TEST_F(Reservations, AKindThreeFileTakesTheHolderOffTheGridAndItsReleasePutsItBack) {
  const auto enemy = MakeEnemy(1);
  const h_rect_t<int> start = enemy->has_area_t::area;
  const std::int32_t size = enemy->size;
  enemy->dir = 3;
  ASSERT_TRUE(File(3, *enemy, 9, 4));
  // Off the grid means a corner at -100,-100 with the size kept: a unit of size 1 gets
  // {-100,-100,-99,-99}. Only the old left and top are stored in the record, since the size is
  // still known from the unit.
  const h_rect_t<int> off{-100, -100, size - 100, size - 100};
  EXPECT_EQ(enemy->has_area_t::area, off);
  EXPECT_EQ(action.target_area, off);
  EXPECT_EQ(action.direction, 3);
  EXPECT_TRUE(log.Has("refresh " + std::to_string(enemy->id)));
  const auto& record = static_cast<const data::reserve_t<3>&>(*Map().begin()->second);
  EXPECT_EQ(record.extra_a, start.left);
  EXPECT_EQ(record.extra_b, start.top);

  // A fresh action, so the area and the facing checked below can only come from the release. The
  // record reference above is no longer valid once the release has erased its entry.
  act::action_t later;
  later.system = &system;
  log.calls.clear();
  logic::release_reservations_of({enemy->id}, later);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"place " + std::to_string(enemy->id) + " " +
                                                     std::to_string(start.left) + "," + std::to_string(start.top),
                                                 "refresh " + std::to_string(enemy->id)}));
  EXPECT_EQ(enemy->has_area_t::area, start);
  EXPECT_EQ(later.target_area, start);
  EXPECT_EQ(later.direction, 6) << "the facing the placement reports";
  EXPECT_TRUE(Map().empty());
}

TEST_F(Reservations, AKindThreeRecordWhoseHolderIsGoneIsErasedWithoutOrders) {
  const auto enemy = MakeEnemy(1);
  ASSERT_TRUE(File(3, *enemy, 9, 4));
  // Takes the holder out of the unit map only; the test's own pointer keeps the object alive. With
  // no unit to find, the release neither places nor refreshes.
  system.units.erase(enemy->id);
  log.calls.clear();
  logic::release_all_reservations(action);
  EXPECT_TRUE(log.calls.empty());
  EXPECT_TRUE(Map().empty());
}

TEST_F(Reservations, ReleasesOfAHolderLeaveOtherHoldersRecords) {
  const auto enemy = MakeEnemy(1);
  const auto other = MakeEnemy(1);
  ASSERT_TRUE(File(1, *enemy, 1, 4));
  ASSERT_TRUE(File(2, *other, 2, 4, 30));
  ASSERT_TRUE(File(2, *enemy, 3, 4, 30));
  ASSERT_TRUE(File(3, *enemy, 4, 4));
  log.calls.clear();
  // With an order list given, kind 2 goes through "del" and kind 3 through "restore", not through
  // the "release" and "place" steps of the action form. The kind-1 record goes silently.
  logic::release_reservations_of_unit(*enemy, action, orders, nullptr);
  EXPECT_EQ(log.calls, (std::vector<std::string>{"del 3", "restore 4"}));
  EXPECT_EQ(Records(), (std::vector<std::vector<std::int32_t>>{{2, other->id, 2, 9}}));
  // The holder has no record left by now, and the second release changes nothing.
  logic::release_reservations_of({enemy->id}, action);
  EXPECT_EQ(Map().size(), 1u);
}

TEST_F(Reservations, CountdownsFireAtTheirTurnEndAndAnActivePassiveSlowsThem) {
  const auto plain = MakeEnemy(1);
  const auto slow = MakeEnemy(1);
  Slow(*slow);
  ASSERT_NE(slow->passive_pair_28(), 0);
  // A turn end takes 2 off, or 1 for a holder with the passive, and a record fires at 0 or below.
  // Id 10 goes from 1 to -1 at once, id 11 from 3 over 1 to -1 at the second turn end, and the
  // slowed id 12 over 2 and 1 to 0 at the third.
  ASSERT_TRUE(File(2, *plain, 10, 0, 30));  // countdown 1
  ASSERT_TRUE(File(2, *plain, 11, 1, 30));  // 3
  ASSERT_TRUE(File(3, *slow, 12, 1));       // 3, slowed
  ASSERT_TRUE(File(1, *plain, 13, 0));      // 1, kind 1
  log.calls.clear();
  TurnEnd();
  EXPECT_EQ(log.calls, std::vector<std::string>{"del 10"});
  EXPECT_EQ(Records(), (std::vector<std::vector<std::int32_t>>{{2, plain->id, 11, 1}, {3, slow->id, 12, 2}}))
      << "the expired kind-1 record is gone without orders";
  TurnEnd();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"del 10", "del 11"}));
  TurnEnd();
  EXPECT_EQ(log.calls, (std::vector<std::string>{"del 10", "del 11", "restore 12"}));
  EXPECT_TRUE(Map().empty());
}

TEST_F(Reservations, AHolderMissingFromTheUnitMapCountsDownByTwoAndStillFires) {
  const auto slow = MakeEnemy(1);
  Slow(*slow);
  ASSERT_TRUE(File(3, *slow, 12, 1));
  // The passive is looked up through the unit map, so without the holder the full step of 2
  // applies: 3, 1, then fired at the second turn end. Unlike the action release, the restore step
  // is still called.
  system.units.erase(slow->id);
  log.calls.clear();
  TurnEnd();
  EXPECT_EQ(Records()[0][3], 1);
  TurnEnd();
  EXPECT_EQ(log.calls, std::vector<std::string>{"restore 12"});
  EXPECT_TRUE(Map().empty());
}

TEST_F(Reservations, AnEmptyEntryIsErasedAndAnExtremeCountdownNeitherWrapsNorOverflows) {
  const auto enemy = MakeEnemy(1);
  Map().emplace(1, nullptr);
  // Twice INT_MAX plus one does not fit, so the countdown is held at INT_MAX.
  ASSERT_TRUE(File(2, *enemy, 5, INT_MAX, 30));
  EXPECT_EQ(Map().find(2)->second->reserve_code, INT_MAX);
  // Taking 2 off INT_MIN would overflow, and a wrapped result would be large and positive and not
  // fire. The record has to fire at this turn end.
  Map().find(2)->second->reserve_code = INT_MIN;  // as a damaged save could hold it
  log.calls.clear();
  TurnEnd();
  EXPECT_EQ(log.calls, std::vector<std::string>{"del 5"});
  EXPECT_TRUE(Map().empty());
}

TEST_F(Reservations, TheMapRoundTripsThroughTheStoredStateAfterFilesCountdownsAndReleases) {
  const auto enemy = MakeEnemy(1);
  const auto other = MakeEnemy(1);
  ASSERT_TRUE(File(1, *enemy, 1, 3));
  ASSERT_TRUE(File(2, *enemy, 2, 5, 30));
  ASSERT_TRUE(File(3, *other, 3, 2));
  ASSERT_TRUE(File(2, *other, 4, 0, 31));
  // Id 4 starts at 1 and expires here; the others drop by 2. After the release and the last filing
  // three records are left, all of enemy: id 1 at 5, id 2 at 9 and id 6 at 3.
  TurnEnd();
  logic::release_reservations_of({other->id}, action);
  ASSERT_TRUE(File(3, *enemy, 6, 1));
  const std::vector<std::vector<std::int32_t>> before = Records();
  // Copied as a number, because the record itself goes with the old global object.
  const std::int32_t bound = static_cast<const data::reserve_t<2>&>(*Map().find(2)->second).extra_a;

  tovrane::value_writer root = tovrane::value_writer::make_root(tovrane::tdl::type_array, false);
  data::write_global_object(data::global_object(), root);
  const std::vector<std::uint8_t> bytes = tovrane::value_writer_take(root);
  // Empties the state before loading, so the records compared below can come only from the written
  // bytes.
  data::global_object_install(nullptr);
  const tovrane::value_node parsed = data_test::Parse(bytes);
  data::load_global_object(*(*parsed.array())[0].array());
  EXPECT_EQ(Records(), before);
  EXPECT_EQ(static_cast<const data::reserve_t<2>&>(*Map().find(2)->second).extra_a, bound);
  // The cell the enemy stood on when id 6 was filed must survive the round trip, or a later
  // release could not put it back.
  const auto& off_grid = static_cast<const data::reserve_t<3>&>(*Map().find(3)->second);
  EXPECT_EQ(off_grid.extra_a, 3);
  EXPECT_EQ(off_grid.extra_b, 4);
}

}  // namespace reservations_test
