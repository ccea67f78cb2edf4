// Units leaving the battle alive, the status report's departure handlers, and the allies that
// join while a battle runs.
#include "battle/logic/effect/capture/departures.h"

#include "battle/logic/effect/capture/valet_joins.h"
#include "battle/logic/report/departures.h"
#include "battle/logic/support/report_order_dump.h"
#include "capture_fixture.h"
#include "data/config/bt_param.h"

namespace capture_test {
namespace {


// Collects report orders in a list of its own and prints them as text, for the tests that depart
// through the report. The withdrawal tests go through act_order instead and read their lines with
// AllLines, so the two paths are checked on separate outputs.
class DeparturesTest : public CaptureTest {
 protected:
  std::string Dump() const { return order_dump::dump_report_orders(orders); }
  logic::order_list orders;
};

TEST_F(DeparturesTest, AWithdrawnUnitWhoseSubjectIsExcludedIsLeftUntouched) {
  // A subject already entered for the ally with result 1 shields it: the withdrawal leaves capture
  // at 0, the hp and the slot in units as they were. With no such entry the call makes its own,
  // with result 2, as the next test shows.
  act::subject_t excluded(*ally);
  excluded.result = 1;
  act_order.subjects.push_back(excluded);
  std::vector<std::shared_ptr<unit::unit_t>> units{ally};
  const double hp = ally->hp_raw();
  logic::withdraw_valets_so(system, act_order, units, false);
  EXPECT_EQ(act_order.subjects.at(0).capture, 0);
  EXPECT_TRUE(system.units.contains(ally->id));
  EXPECT_EQ(ally->hp_raw(), hp);
  EXPECT_TRUE(AllLines().empty());
  EXPECT_NE(units[0], nullptr);
}

TEST_F(DeparturesTest, AWithdrawnAllyGoesBackIntoTheParty) {
  // The leading null shows that an empty slot is passed over and adds no subject of its own.
  std::vector<std::shared_ptr<unit::unit_t>> units{nullptr, ally};
  // Holds the unit for the checks on its id and hp, since the call empties its slot in units and
  // takes it out of system.units.
  const std::shared_ptr<unit::valet_unit_t> kept = ally;
  logic::withdraw_valets_so(system, act_order, units, false);
  ASSERT_EQ(act_order.subjects.size(), 1u);
  EXPECT_EQ(act_order.subjects[0].result, 2);
  EXPECT_EQ(act_order.subjects[0].capture, logic::capture_ally_taken_back);
  EXPECT_FALSE(system.units.contains(kept->id));
  EXPECT_LT(kept->hp_raw(), 1.0);
  EXPECT_EQ(AllLines(), (std::vector<std::string>{"3:[80ffff]Aide[] goes back."}));
  EXPECT_EQ(units[1], nullptr);
}

TEST_F(DeparturesTest, AQuietWithdrawalWritesNoLine) {
  std::vector<std::shared_ptr<unit::unit_t>> units{ally};
  // The last argument silences the line and nothing more: the subject is still marked as taken
  // back.
  logic::withdraw_valets_so(system, act_order, units, true);
  EXPECT_TRUE(AllLines().empty());
  EXPECT_EQ(act_order.subjects.at(0).capture, logic::capture_ally_taken_back);
}

TEST_F(DeparturesTest, TheReportsDepartureHandlersAreTheTwoDepartures) {
  const logic::departure_handlers_t handlers = logic::default_departure_handlers();
  ASSERT_TRUE(handlers.valet);
  ASSERT_TRUE(handlers.enemy);
  auto enemy = MakeEnemy(1);
  EXPECT_TRUE(handlers.enemy(orders, *enemy, *enemy, nullptr));
  EXPECT_FALSE(system.units.contains(enemy->id));
  EXPECT_LT(enemy->hp_raw(), 1.0);
  EXPECT_NE(Dump().find("Ogre[] leaves."), std::string::npos);
  // Cleared so that the search below can't match text left by the enemy's departure.
  orders.clear();
  EXPECT_TRUE(handlers.valet(orders, *player, *ally, player));
  EXPECT_FALSE(system.units.contains(ally->id));
  EXPECT_NE(Dump().find("Aide[] goes back."), std::string::npos);
}

TEST_F(DeparturesTest, TheValetDepartureOrders) {
  EXPECT_TRUE(logic::push_valet_departure(orders, *player, *ally, nullptr));
  // The whole dump is compared, so the sequence counts as much as the fields: the line first, then
  // singly_od, then dead_to_hide_t. The number 536870913 that heads the line comes up again in
  // both orders after it.
  EXPECT_EQ(Dump(),
            "log_t 536870913 [] 0 1 0 0 0 \"[80ffff]Aide[] goes back.\" empty 0\n"
            "singly_od 536870912 [] 0 1 0 31 (3,5,4,6) 536870913 (3,5,4,6) 0\n"
            "dead_to_hide_t 536870913 [] 0 1 0 536870913 20 (3,5,4,6) 1 0 0 3\n");
  EXPECT_FALSE(system.units.contains(ally->id));
  EXPECT_LT(ally->hp_raw(), 1.0);
}

TEST_F(DeparturesTest, AJoinRequestNamingOnlyTheFallenValetBringsNobody) {
  test_support::TaggedDocument param = test_support::TaggedDocument::Object();
  param.Key("90").OpenObject().Key("deliverable").OpenArray().OpenObject();
  param.Key("3").Signed(kSuccessor);
  param.Close().Close().Close();
  WriteLoose("data/btParam.dat", param.Bytes());
  // Drops the loaded parameters so that the next read takes the file just written.
  tovrane::btparam_unload();
  logic::join_request_t request;
  request.fallen_valet = kSuccessor;
  // Row 90 with bit 0x800000 set. The plain 90 given to successor_candidates below reaches the
  // same list.
  request.successor_list = 90 | 0x800000;
  // Taken before the request to prove that no number is drawn once the fallen valet, the sole
  // candidate, is struck out.
  const std::uint32_t stream = data::floor_stream_for_change(data::floor_stream::summon).state();
  EXPECT_EQ(logic::join_requested_valet(system, orders, request), nullptr);
  EXPECT_TRUE(orders.empty());
  EXPECT_EQ(data::floor_stream_for_change(data::floor_stream::summon).state(), stream);
  // Leaving out another id keeps the entry, so the null above comes from the exclusion and not
  // from an unreadable list. The entry's key 3 comes back as the sum 3.0.
  const data::weighted_id_list others = logic::successor_candidates(90, kCaught);
  ASSERT_EQ(others.entries.size(), 1u);
  EXPECT_EQ(others.entries[0].value, kSuccessor);
  EXPECT_EQ(others.sum, 3.0);
  tovrane::btparam_unload();
}

TEST_F(DeparturesTest, AGuestValetTakesTheFallenValetsLevel) {
  const data::level_state_t level{7, 9, 1234};
  // The answers differ by case: 1 when the level is stored, -1 for a valet that is no guest, whose
  // record stays as it was, and 0 for id 0.
  EXPECT_EQ(logic::store_guest_valet_level(kGuest, level), 1);
  EXPECT_EQ(data::valet_record(kGuest)->level, level);
  EXPECT_EQ(logic::store_guest_valet_level(kSuccessor, level), -1);
  EXPECT_NE(data::valet_record(kSuccessor)->level, level);
  EXPECT_EQ(logic::store_guest_valet_level(0, level), 0);
}

TEST_F(DeparturesTest, JoinLinesByMode) {
  const auto text = [](const tovrane::wstring_t& line) {
    const tovrane::u8string_t u8 = tovrane::wstring_to_u8string(line);
    return std::string(reinterpret_cast<const char*>(u8.c_str()));
  };
  // Modes 0 and 1 give the same text whatever the third argument. Mode 2 takes it as the id of the
  // sender, here Heir.
  EXPECT_EQ(text(logic::valet_join_text(0, *ally, 5)), "[80ffff]Aide[] arrives.");
  EXPECT_EQ(text(logic::valet_join_text(1, *ally, 1)), "[80ffff]Aide[] arrives.");
  EXPECT_EQ(text(logic::valet_join_text(2, *ally, kSuccessor)), "Heir sends [80ffff]Aide[].");
}

}  // namespace
}  // namespace capture_test
