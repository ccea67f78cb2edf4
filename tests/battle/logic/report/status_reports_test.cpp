// The two sink sets of the status reports as order dumps: addressing with and without a source,
// the figure change of the player and of other units, status and removal lines with their
// timing, the hug's end, the departure, the view refresh and the report helpers.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/action.h"
#include "battle/logic/effect/helpers/moved_units.h"
#include "battle/logic/report/report_fixture.h"
#include "battle/logic/status_snapshot.h"
#include "battle/logic/support/report_order_dump.h"
#include "battle/unit/hug.h"
#include "battle/unit/lower.h"

namespace status_reports_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
namespace act = tovrane::battle::act;
using tovrane::wstring_t;

// Replaces the two status refresh hooks with doubles that only write text into refreshed, so a
// dump holds the report's own orders and nothing a refresh would add. Orders and Suborders put the
// same kind of before and after id sets through the order-list form and the action form.
class StatusReportsTest : public report_test::ReportTest {
 protected:
  // Both lambdas capture this fixture, so they are valid only while the test object lives. A test
  // that wants the real refreshes empties the hooks itself.
  void SetUp() override {
    ReportTest::SetUp();
    logic::status_refresh_hooks().refresh_npc = [this](logic::report_order_list&, unit::npc_unit_t& npc) {
      refreshed.push_back("npc " + std::to_string(npc.id));
    };
    logic::status_refresh_hooks().refresh_player = [this](logic::report_order_list&, unit::player_unit_t& player,
                                                         std::int32_t cell) {
      refreshed.push_back("player " + std::to_string(player.id) + " at " + std::to_string(cell));
    };
  }

  // Starts an empty list per call, so the dump holds one report alone. The target keeps what the
  // report did to it, such as a new form, an ended hold or an evaluated aura, and a second call on
  // the same unit starts from there.
  std::string Orders(unit::unit_t& target, const logic::condition_ids& before, const logic::condition_ids& after,
                     const std::shared_ptr<unit::unit_t>& source = nullptr, std::int32_t expiry = 0) {
    logic::status_order_list orders;
    logic::report_unit_change(orders, target, before, after, {}, source, 0, expiry);
    return order_dump::dump_report_orders(orders);
  }
  // A line without a timing of its own falls back to default_timing: 0 puts it in show_log_t<4>,
  // while 5 drops it from the dump.
  std::string Suborders(unit::unit_t& target, const logic::condition_ids& before, const logic::condition_ids& after,
                        logic::CL_TIMING default_timing = 0) {
    act::action_t action;
    logic::report_unit_change_ex(action, target, before, after, {}, 0, default_timing);
    return order_dump::dump_report_suborders(action);
  }
  static std::string Id(const unit::unit_t& u) { return std::to_string(u.id); }

  // Refresh calls in the order they were made. The fixture does not clear it between reports, so
  // an expectation covers the test from its start.
  std::vector<std::string> refreshed;
};

// An enemy that lets go of the unit it holds and transforms: the figure, the hug's end and the
// removal line, addressed to the enemy alone or to it and the player.
TEST_F(StatusReportsTest, OrdersAddressTheUnitAloneOrTheUnitAndItsSource) {
  auto imp = Capped(0x100);
  auto held = Capped(0x100);
  // Distinct cells make the dump tell whose area is shown: (3,4,4,5) belongs to the holder's
  // figure, while the hug's end carries the partner's left, top and facing, 3 5 6.
  static_cast<unit::has_area_t&>(*imp).area = {3, 4, 4, 5};
  static_cast<unit::has_area_t&>(*held).area = {3, 5, 4, 6};
  held->dir = 6;
  const std::string i = Id(*imp);
  const std::string h = Id(*held);
  // Without a source the header is the unit's id, an empty list and 0 1 0. With one it is 0, a
  // list of both ids and 0 0 0. What follows the header is the order's own content.
  const std::string expected_alone =
      "change_hp_t " + i + " [] 0 1 0 " + i + " 10 10 10 0 0 0 (3,4,4,5) 0 0 0 0\n"
      "modify_actor_t " + i + " [] 0 1 0 0 " + i + " (3,4,4,5) 1 6000 1 1 0 0 0 1 null 10 10 0\n"
      "change_aura_t " + i + " [] 0 1 0 " + i + " 1 1 5 0\n"
      "change_aura_t " + i + " [] 0 1 0 " + i + " 1 1 2 0\n"  // its aura evaluated for the first time
      "end_hug_t " + i + " [] 0 0 0 " + h + " 3 5 6\n"
      "change_face_t " + i + " [] 0 1 0 " + i + " -1\n"
      "log_t " + i + " [] 0 1 0 7 0 \"[ff8000]Beast[] lets go\" empty 0\n";  // named as it shows now
  // The hold has to exist before the report, because losing kSeizure reaches the partner through
  // it, both for the hug's end and for the partner's refresh.
  unit::start_hold(*imp, *held);
  EXPECT_EQ(Orders(*imp, {report_test::kSeizure}, {report_test::kTransform}), expected_alone);
  EXPECT_EQ(refreshed, (std::vector<std::string>{"npc " + h}));

  auto player = MakePlayer();
  const std::string p = Id(*player);
  // The first report let go of the partner, so the hold is made anew; otherwise there would be no
  // hug left to end.
  unit::start_hold(*imp, *held);
  // One line shorter than the first dump, since the aura's first evaluation is already behind the
  // unit. The model line differs too, with 0 before null where the lone unit got 1.
  const std::string expected_pair =
      "change_hp_t 0 [" + i + "," + p + "] 0 0 0 " + i + " 10 10 10 0 0 0 (3,4,4,5) 0 0 0 0\n"
      "modify_actor_t 0 [" + i + "," + p + "] 0 0 0 0 " + i + " (3,4,4,5) 1 6000 1 1 0 0 0 0 null 10 10 0\n"
      "change_aura_t 0 [" + i + "," + p + "] 0 0 0 " + i + " 1 1 5 0\n"
      "end_hug_t 0 [" + i + "," + p + "] 0 0 0 " + h + " 3 5 6\n"
      "change_face_t 0 [" + i + "," + p + "] 0 0 0 " + i + " -1\n"
      "log_t 0 [" + i + "," + p + "] 0 0 0 7 0 \"[ff8000]Beast[] lets go\" empty 0\n";
  // The first report left the unit in the Beast form. The reset gives the second one a figure
  // change to report again.
  imp->set_form(imp->base_info, false, false, 0);  // back to its own form
  EXPECT_EQ(Orders(*imp, {report_test::kSeizure}, {report_test::kTransform}, player), expected_pair);
}

TEST_F(StatusReportsTest, TheActionFormGivesTheSameFindingsAsSuborders) {
  auto imp = Capped(0x100);
  auto held = Capped(0x100);
  static_cast<unit::has_area_t&>(*imp).area = {3, 4, 4, 5};
  static_cast<unit::has_area_t&>(*held).area = {3, 5, 4, 6};
  held->dir = 6;
  unit::start_hold(*imp, *held);
  act::action_t action;
  // Three different areas show which one counts for the partner. The subject is created while the
  // partner stands at {3,5,4,6}; area_after and the live area then get other values. The hug still
  // ends at 3 5 and area_after is overwritten with the recorded area. Creating the subject after
  // the move would lose that cell.
  action.subjects.emplace_back(*held);
  action.subjects.front().area_after = {0, 0, 1, 1};
  static_cast<unit::has_area_t&>(*held).area = {9, 9, 10, 10};
  // The default timing -4 selects show_log_t<0>, so the line lands apart from the <4> that a
  // default of 0 would give.
  logic::report_unit_change_ex(action, *imp, {report_test::kSeizure}, {report_test::kTransform}, {}, 0, -4);
  const std::string i = Id(*imp);
  const std::string h = Id(*held);
  EXPECT_EQ(order_dump::dump_report_suborders(action),
            "show_hp_t " + i + " 256 0 10 10 0 0\n"
            "modify_actor_s " + i + " 6000 1 1 0 0 null 10 10 0 1\n"
            "change_aura_so " + i + " 5 1 1 0\n"
            "change_aura_so " + i + " 2 1 1 0\n"
            "end_hug_so " + h + " 3 5 6\n"
            "change_face_so " + i + " -1\n"
            "show_log_t<0> 0 7 0 \"[ff8000]Beast[] lets go\" empty empty\n");
  EXPECT_EQ(action.subjects.front().area_after, (tovrane::h_rect_t<int>{3, 5, 4, 6}));
  EXPECT_TRUE(refreshed.empty());  // the action form queues the partner instead
}

// The sequence stands at 7 at the start. The rousing line is stamped with 7 and the counter rises
// to 8 afterwards, so the line of the second report carries 8.
TEST_F(StatusReportsTest, RousingANonPlayerWritesItsLineAndRaisesTheSequence) {
  auto imp = Capped(0x100);
  const std::string i = Id(*imp);
  EXPECT_EQ(Orders(*imp, {}, {report_test::kRoused}),
            "log_t " + i + " [] 0 1 0 7 0 \"[ff8000]Imp[] rouses\" empty 0\n"
            "change_face_t " + i + " [] 0 1 0 " + i + " -1\n");
  EXPECT_EQ(system.order_sequence, 8u);
  // The calming line brings its own timing: the default here is 0, which would give show_log_t<4>,
  // yet it goes to <8>. Of the numbers after the class name, the first repeats the class number
  // and the second is the current sequence.
  EXPECT_EQ(Suborders(*imp, {report_test::kRoused}, {}),
            "show_log_t<8> 8 8 0 \"[ff8000]Imp[] calms\" empty empty\n"
            "change_face_so " + i + " -1\n");
  EXPECT_EQ(system.order_sequence, 8u);  // the action form leaves it
}

// One case of the timing table: a line's own timing, the report's default, and the suborder class
// that the two must lead to.
struct TimingRow {
  logic::CL_TIMING timing;
  logic::CL_TIMING default_timing;
  const char* line;  // the suborder's class, or "" for none
};

TEST_F(StatusReportsTest, ALineGoesToTheMomentItsTimingNames) {
  // An own timing other than 0 wins over the default: {2, 5} gives <6>, though 5 alone would drop
  // the line. From -4 to 4 the class number is the timing plus 4, so -3 gives <1> and 4 gives <8>.
  // Timing 5 makes no line, and 9 or -5, outside the range, end in <4> with a default of 0.
  const std::vector<TimingRow> rows = {
      {0, 5, ""}, {0, 2, "show_log_t<6>"}, {2, 5, "show_log_t<6>"}, {9, 0, "show_log_t<4>"}, {-5, 0, "show_log_t<4>"},
      {0, 0, "show_log_t<4>"}, {0, -4, "show_log_t<0>"}, {-3, 0, "show_log_t<1>"}, {-2, 0, "show_log_t<2>"},
      {-1, 0, "show_log_t<3>"}, {1, 0, "show_log_t<5>"}, {3, 0, "show_log_t<7>"}, {4, 0, "show_log_t<8>"},
      {5, 0, ""}};
  for (const TimingRow& row : rows) {
    SCOPED_TRACE(std::to_string(row.timing) + " by default " + std::to_string(row.default_timing));
    act::action_t action;
    logic::make_show_log_by_timing(action, row.default_timing, wstring_t(u"x"), row.timing);
    // A dropped line leaves no suborder, and front() on an empty container is undefined, so these
    // rows stop here.
    if (*row.line == '\0') {
      EXPECT_TRUE(action.suborders.empty());
      continue;
    }
    ASSERT_EQ(action.suborders.size(), 1u);
    const std::string dump = order_dump::dump_report_suborder(*action.suborders.front());
    // The dump begins with the class name and a space. Cutting there compares the moment alone,
    // without the sequence and the text.
    EXPECT_EQ(dump.substr(0, dump.find(' ')), row.line);
  }
}

TEST_F(StatusReportsTest, RemovalLinesOfTheActionFormTakeTheDefaultTimingUnlessTheirOwn) {
  auto imp = Capped(0x100);
  const std::string face = "change_face_so " + Id(*imp) + " -1\n";
  // Id 0x24000001 has no timing of its own: default 5 drops its line and default 2 puts it in <6>.
  // Id 0x24000015 brings one, so it lands in <6> even under default 5. The face order comes first
  // and does not depend on the line.
  EXPECT_EQ(Suborders(*imp, {0x24000001}, {}, 5), face);
  EXPECT_EQ(Suborders(*imp, {0x24000001}, {}, 2), face + "show_log_t<6> 6 7 0 \"[ff8000]Imp[] ends 1B\" empty empty\n");
  EXPECT_EQ(Suborders(*imp, {0x24000015}, {}, 5), face + "show_log_t<6> 6 7 0 \"[ff8000]Imp[] ends 32\" empty empty\n");
}

TEST_F(StatusReportsTest, ThePlayersFigureChangeAddsTheTpAfterTheAura) {
  auto player = MakePlayer();
  logic::status_order_list orders;
  logic::report_unit_change(orders, *player, {}, {report_test::kTransform}, {}, nullptr);
  // In order: HP, model, aura, TP, the aura put out, the face. The size is asserted before the
  // indexing, which would be undefined past the end.
  ASSERT_EQ(orders.size(), 6u);  // with the aura put out at its first evaluation
  EXPECT_NE(dynamic_cast<act::change_aura_t*>(orders[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<act::change_tp_t*>(orders[3].get()), nullptr);
  player->set_form(player->base_info, false, false, 0);  // back to its own form
  act::action_t action;
  // The reset brought back the old form but not the aura's first evaluation, which the order
  // report used up. That is why 5 suborders remain of the 6 orders.
  logic::report_unit_change_ex(action, *player, {}, {report_test::kTransform}, {}, 0, 0);
  ASSERT_EQ(action.suborders.size(), 5u);
  EXPECT_NE(dynamic_cast<act::change_aura_so*>(action.suborders[2].get()), nullptr);
  EXPECT_NE(dynamic_cast<act::show_tp_t*>(action.suborders[3].get()), nullptr);

  auto ally = Capped(0x02);
  // The list is reused; without this the count would include the player's six orders.
  orders.clear();
  logic::report_unit_change(orders, *ally, {}, {report_test::kTransform}, {}, nullptr);
  EXPECT_EQ(orders.size(), 5u);  // HP, model, aura, the aura put out and the face
  ally->set_form(ally->base_info, false, false, 0);
  act::action_t other;
  // One less than the ally's orders, again for the aura already evaluated, and one less than the
  // player's suborders, because an ally has no TP entry.
  logic::report_unit_change_ex(other, *ally, {}, {report_test::kTransform}, {}, 0, 0);
  EXPECT_EQ(other.suborders.size(), 4u);
}

TEST_F(StatusReportsTest, ADepartureEndsTheOrderReportOnlyWhenItsHandlerTookIt) {
  auto enemy = MakeEnemy(1);
  const std::string e = Id(*enemy);
  std::vector<std::string> departed;
  // Returning true tells the report that the departure was taken. The text keeps the addressee,
  // the leaving unit and whether a source came along, so "0" at the end means none did.
  logic::departure_handlers().enemy = [&](logic::status_order_list&, unit::unit_t& to, unit::enemy_unit_t& leaving,
                                          const std::shared_ptr<unit::unit_t>& source) {
    departed.push_back(std::to_string(to.id) + " " + std::to_string(leaving.id) + " " + std::to_string(source != nullptr));
    return true;
  };
  // kRoused is lost together with kLeave, so a calming line would be due. A handled departure cuts
  // the report before that line, yet the face order still comes; with the handler emptied below,
  // the line is back.
  EXPECT_EQ(Orders(*enemy, {report_test::kLeave, report_test::kRoused}, {}),
            "change_face_t " + e + " [] 0 1 0 " + e + " -1\n");
  EXPECT_EQ(departed, (std::vector<std::string>{e + " " + e + " 0"}));

  logic::departure_handlers() = {};  // empty: not handled
  EXPECT_EQ(Orders(*enemy, {report_test::kLeave, report_test::kRoused}, {}),
            "log_t " + e + " [] 0 1 0 7 0 \"[ff8000]Ogre[] calms\" empty 0\n"
            "change_face_t " + e + " [] 0 1 0 " + e + " -1\n");
}

TEST_F(StatusReportsTest, TheActionFormNeverHandlesADeparture) {
  auto enemy = MakeEnemy(1);
  bool asked = false;
  // Returns true so that a form which did ask would also be cut short. The flag and the count of 6
  // together show that the handler is not called and that the findings after the departure are
  // kept.
  logic::departure_handlers().enemy = [&](auto&, auto&, auto&, auto&) { return asked = true; };
  act::action_t action;
  logic::report_unit_change_ex(action, *enemy, {report_test::kLeave, report_test::kRoused}, {report_test::kTransform},
                               {}, 0, 0);
  EXPECT_FALSE(asked);
  EXPECT_EQ(action.suborders.size(), 6u);  // HP, model, aura, the aura put out, the line and the face
}

TEST_F(StatusReportsTest, AViewChangeRefreshesThePlayerAtItsOwnCell) {
  auto player = MakePlayer({3, 4});
  logic::status_order_list orders;
  // Gaining and losing kView both refresh the player. The cell is worked out from the area at the
  // time of the report: {3,4} gives 67, while a left edge of -1 gives -1 instead of an index.
  logic::report_unit_change(orders, *player, {}, {report_test::kView}, {}, nullptr);
  static_cast<unit::has_area_t&>(*player).area = {-1, 4, 0, 5};
  logic::report_unit_change(orders, *player, {report_test::kView}, {}, {}, nullptr);
  auto imp = Capped(0x100);
  // A view change of a non-player reaches neither hook in this form, so refreshed keeps its two
  // entries.
  logic::report_unit_change(orders, *imp, {}, {report_test::kView}, {}, nullptr);
  const std::string p = Id(*player);
  EXPECT_EQ(refreshed, (std::vector<std::string>{"player " + p + " at 67", "player " + p + " at -1"}));
}

// Without the doubles the view scope's own refreshes run: the player's at its cell, the held
// unit's after the hug, each appending its orders to the report's.
TEST_F(StatusReportsTest, WithoutDoublesTheViewScopeRefreshesRun) {
  // Undoes the doubles of SetUp. An empty refresh hook is allowed and selects the built-in
  // refresh, unlike an empty sink, which throws when called.
  logic::status_refresh_hooks() = {};
  auto player = MakePlayer({3, 4});
  auto imp = Capped(0x100);
  auto held = Capped(0x100);
  unit::start_hold(*imp, *held);
  logic::status_order_list orders;
  logic::report_unit_change(orders, *player, {}, {report_test::kView}, {}, nullptr);
  logic::report_unit_change(orders, *imp, {report_test::kSeizure}, {}, {}, nullptr);
  const std::string dump = order_dump::dump_report_orders(orders);
  // Only fragments are searched for, because the real refreshes add orders of their own between
  // and after the report's.
  EXPECT_NE(dump.find("end_hug_t " + Id(*imp)), std::string::npos);
  EXPECT_NE(dump.find("change_face_t " + Id(*player)), std::string::npos);
}

TEST_F(StatusReportsTest, AFlaggedEndLineOfAnEnemyShownToTheParty) {
  auto imp = Capped(0x100);
  auto player = MakePlayer();
  auto other = Capped(0x100);
  const std::string i = Id(*imp);
  const std::string line = " \"[ff8000]Imp[] ends 24\" empty 0\n";
  // The middle number of the header is 1 for a pair with the player and 0 for a pair with another
  // enemy. This is particular to the marked line: the pair lines of the first test carry 0 even
  // with the player. A lone addressee gets 1 as usual.
  const std::string to_party = Orders(*imp, {report_test::kMarkedFace}, {}, player);
  EXPECT_NE(to_party.find("log_t 0 [" + i + "," + Id(*player) + "] 0 1 0 7 0" + line), std::string::npos);
  const std::string to_enemy = Orders(*imp, {report_test::kMarkedFace}, {}, other);
  EXPECT_NE(to_enemy.find("log_t 0 [" + i + "," + Id(*other) + "] 0 0 0 7 0" + line), std::string::npos);
  const std::string alone = Orders(*imp, {report_test::kMarkedFace}, {});
  EXPECT_NE(alone.find("log_t " + i + " [] 0 1 0 7 0" + line), std::string::npos);
}

TEST_F(StatusReportsTest, AnEmptySinkRaisesBadFunctionCall) {
  auto imp = Capped(0x100);
  logic::status_sinks_t sinks = recorder.Sinks();
  // A single sink of a full set is emptied. The line sink runs before the face sink, so the
  // rousing line is already recorded when the empty std::function throws, and nothing rolls it
  // back.
  sinks.face_change = nullptr;
  EXPECT_THROW(logic::update_unit_status(*imp, {}, {report_test::kRoused}, {}, 0, 0, sinks), std::bad_function_call);
  EXPECT_EQ(recorder.lines, (std::vector<std::string>{"line [ff8000]Imp[] rouses"}));  // reports made so far stay
}

TEST_F(StatusReportsTest, ASubjectReportMarksItsStatusRefreshed) {
  auto imp = Capped(0x100);
  logic::status_snapshot_t subject(imp);
  act::action_t action;
  // The two id sets are equal, yet the face order is written and status_refresh is set: neither
  // depends on finding a difference.
  logic::report_subject_change(action, subject, {}, {}, {}, 0);
  EXPECT_TRUE(subject.status_refresh);
  EXPECT_EQ(order_dump::dump_report_suborders(action), "change_face_so " + Id(*imp) + " -1\n");
}

TEST_F(StatusReportsTest, DormancyShowsTheConditionIconsInBothForms) {
  auto imp = Capped(0x100);
  const std::string i = Id(*imp);
  // The icons are sent when dormancy comes, as here, and when it goes, as in the suborders below;
  // both times they precede the face.
  EXPECT_EQ(Orders(*imp, {}, {report_test::kDormant}),
            "actor_condition_t " + i + " [] 0 1 0 " + i + " []\nchange_face_t " + i + " [] 0 1 0 " + i + " -1\n");
  EXPECT_EQ(Suborders(*imp, {report_test::kDormant}, {}),
            "actor_condition_so " + i + " 0 0 []\nchange_face_so " + i + " -1\n");
  act::action_t action;
  // Called directly with 2, the helper gives a suborder that differs from the report's in one
  // number, 1 instead of 0.
  logic::push_condition_icons_so(action, *imp, 2);
  EXPECT_EQ(order_dump::dump_report_suborders(action), "actor_condition_so " + i + " 1 0 []\n");
}

TEST_F(StatusReportsTest, AnAuraChangeAndPassiveMarksInBothForms) {
  // Fixes the aura's evaluation to true, so the order for it ends in 1 here, where the first
  // test's ends in 0.
  logic::status_refresh_hooks().evaluate_aura = [](unit::unit_t&) { return std::optional<bool>(true); };
  auto ally = Capped(0x02);
  const std::string a = Id(*ally);
  const std::string orders = Orders(*ally, {}, {report_test::kTransform, 0x24000039});
  // Only the tail is compared; the figure's HP and model orders come earlier. The passive mark
  // follows the face and reads 2 1 0 when 0x24000039 comes, 2 0 0 when it goes.
  EXPECT_NE(orders.find("change_aura_t " + a + " [] 0 1 0 " + a + " 1 1 2 1\nchange_face_t " + a + " [] 0 1 0 " + a +
                        " 2\nset_passive_t " + a + " [] 0 1 0 " + a + " 2 1 0\n"),
            std::string::npos);
  const std::string suborders = Suborders(*ally, {report_test::kTransform, 0x24000039}, {});
  EXPECT_NE(suborders.find("change_aura_so " + a + " 2 1 1 1\nchange_face_so " + a + " -1\nset_pasive_so " + a +
                           " 2 0 0\n"),
            std::string::npos);
}

TEST_F(StatusReportsTest, AHugThatCameRefreshesOrQueuesThePartnerWithoutLettingGo) {
  auto imp = Capped(0x100);
  auto held = Capped(0x100);
  unit::start_hold(*imp, *held);
  const std::string i = Id(*imp);
  // Gaining kSeizure while the hold already stands refreshes the partner but writes no hug's end.
  EXPECT_EQ(Orders(*imp, {}, {report_test::kSeizure}), "change_face_t " + i + " [] 0 1 0 " + i + " -1\n");
  EXPECT_EQ(refreshed, (std::vector<std::string>{"npc " + Id(*held)}));

  // The moved-unit list lives outside the action. It is emptied first so that the count of 2
  // belongs to this report, and again at the end so that these units are not left in it. The
  // reference named moved must be read before that second reset.
  logic::test::reset_moved_units();
  act::action_t action;
  logic::report_unit_change_ex(action, *imp, {}, {report_test::kView, report_test::kSeizure}, {}, 0, 0);
  EXPECT_EQ(order_dump::dump_report_suborders(action), "change_face_so " + i + " -1\n");
  const logic::moved_unit_list_t& moved = logic::moved_unit_list();
  ASSERT_EQ(moved.size(), 2u);  // the unit for its view, then the partner
  EXPECT_EQ(moved[0].lock(), imp);
  EXPECT_EQ(moved[1].lock(), held);
  logic::test::reset_moved_units();
  EXPECT_TRUE(imp->hold);
}

// A caller's whole sequence on a real enemy: the veil comes (the figure veiled, loudly), then goes
// while the enemy is below 1 HP (held at 1).
TEST_F(StatusReportsTest, AnEnemyVeiledAndUnveiledThroughItsOwnConditions) {
  auto enemy = MakeEnemy(1);
  // The ids are copied before the condition is added, because the report finds the change only by
  // comparing the two sets.
  logic::condition_ids before = Ids(*enemy);
  AddCondition(enemy->conditions_for_change(), report_test::kVeil);
  // The condition was added behind the unit's caches, which could still hold the state without the
  // veil, so they are dropped before the ids are read again.
  enemy->drop_caches();
  logic::status_order_list orders;
  logic::report_unit_change(orders, *enemy, before, Ids(*enemy), {}, nullptr);
  ASSERT_EQ(orders.size(), 5u);
  const auto* model = dynamic_cast<act::modify_actor_t*>(orders[1].get());
  ASSERT_NE(model, nullptr);
  EXPECT_TRUE(model->model.flag);
  EXPECT_FALSE(model->immediate);
  EXPECT_NE(enemy->type & unit::type_bits::enemy_second_form, 0u);
  const auto* aura = dynamic_cast<act::change_aura_t*>(orders[2].get());
  ASSERT_NE(aura, nullptr);
  EXPECT_TRUE(aura->on);

  // Half a point is above zero but below the floor that the unveiling applies. The report raises
  // it to exactly 1.0, which the raw value shows.
  enemy->set_hp(0.5, false);
  before = Ids(*enemy);
  enemy->filter_conditions(report_test::kVeil);
  orders.clear();
  logic::report_unit_change(orders, *enemy, before, Ids(*enemy), {}, nullptr);
  EXPECT_EQ(enemy->type & unit::type_bits::enemy_second_form, 0u);
  EXPECT_EQ(enemy->hp_raw(), 1.0);
  // One order fewer than on veiling, because the aura has been evaluated by now. Index 1 is still
  // the model, this time with its flag off.
  ASSERT_EQ(orders.size(), 4u);
  EXPECT_FALSE(dynamic_cast<act::modify_actor_t*>(orders[1].get())->model.flag);
}

TEST_F(StatusReportsTest, AMarkerChangeNamesTheBitsThatWentOffThenRefreshesTheMarkers) {
  tovrane::data::floor_state_for_change(tovrane::data::battle_state()).floor_info = 0x100;
  auto imp = Capped(0x100);
  const std::string i = Id(*imp);
  logic::status_order_list orders;
  // What went is the old value without the new bits: 0x1A & ~0x02 = 0x18, two bits but one line.
  // From 0x02 to 0x06 only 0x04 is gained, so no line comes. The marker update follows in both
  // cases and carries the value passed in, 5 or 6.
  logic::report_marker_change(orders, *imp, 0x1A, 0x02, 5, nullptr);  // 0x18 went: 0x08 hides 0x10
  logic::report_marker_change(orders, *imp, 0x02, 0x06, 6, nullptr);  // nothing went
  EXPECT_EQ(order_dump::dump_report_orders(orders),
            "log_t " + i + " [] 0 1 0 7 0 \"traps faded\" empty 0\n"
            "upd_marker_t " + i + " [] 0 1 0 1 5 1\n"
            "upd_marker_t " + i + " [] 0 1 0 1 6 1\n");
  EXPECT_EQ(system.order_sequence, 7u);
}

TEST_F(StatusReportsTest, RemovedObjectsLoseTheirFigureAndGetALine) {
  // The id is drawn from the system's counter and so is not fixed; the expected text reads it back
  // from the object.
  unit::lower_creation_record_t record;
  record.system = &system;
  record.id = unit::allocate_object_id(system.shared_counter);
  record.info = tovrane::info::unitinf_find(report_test::kStone);
  record.x = 2;
  record.z = 3;
  auto stone = std::make_shared<unit::lower_t>(record);
  auto imp = Capped(0x100);
  auto player = MakePlayer();
  logic::status_order_list orders;
  // The null entry is skipped without an order. The report works on raw pointers and leaves the
  // object alive in the test's hands, so the same stone can be reported a second time with a
  // source.
  logic::report_removed_objects(orders, *imp, {stone.get(), nullptr}, nullptr);
  logic::report_removed_objects(orders, *imp, {stone.get()}, player);
  const std::string i = Id(*imp);
  const std::string s = std::to_string(stone->id);
  const std::string pair = "0 [" + i + "," + Id(*player) + "] 0 0 0 ";
  EXPECT_EQ(order_dump::dump_report_orders(orders),
            "del_unit_actor_t " + i + " [] 0 1 0 " + s + " 0\n"
            "log_t " + i + " [] 0 1 0 7 0 \"Stone is gone\" empty 0\n"
            "del_unit_actor_t " + pair + s + " 0\n"
            "log_t " + pair + "7 0 \"Stone is gone\" empty 0\n");
}

}  // namespace status_reports_test
