// The status comparison's findings, each edge case with its numbers: forms, HP after a cap
// change, the veil, status lines, hugs, faces and marks, removal lines and the departure.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "battle/logic/controllers/controllers.h"
#include "battle/logic/report/report_fixture.h"
#include "battle/unit/hug.h"

namespace status_compare_test {

namespace logic = tovrane::battle::logic;
namespace unit = tovrane::battle::unit;
using report_test::CapUnit;
using Lines = std::vector<std::string>;

// `Compare` empties the recorder first and returns all that one comparison reported. The tests
// mostly match the whole list, so a missing line, an extra line and a changed order all fail.
class StatusCompareTest : public report_test::ReportTest {};

// The face is reported even when nothing changed, with -1 for no face. A mark is reported only
// when it changes, so the mark of the condition kept on both sides gives no line.
TEST_F(StatusCompareTest, IdenticalListsGiveExactlyOneFace) {
  auto imp = Capped();
  EXPECT_EQ(Compare(*imp, {report_test::kMarkedFace}, {report_test::kMarkedFace}), (Lines{"face 2"}));
  EXPECT_EQ(Compare(*imp, {}, {}), (Lines{"face -1"}));
}

// A figure line reads: shape, veil factor, size factor, veiled, quiet, marker, footer text in
// brackets, HP, cap, pinch. Without a chosen disguise, falling dormant leaves the form alone, so
// only the icons and the face appear. When dormancy ends while another form is shown, the unit
// returns to its base record, shape 4000, with quiet set to 1.
TEST_F(StatusCompareTest, DormancyAloneGivesIconsAndAQuietFigureOnlyWhenTheFormChanged) {
  auto imp = Capped();
  EXPECT_EQ(Compare(*imp, {}, {report_test::kDormant}), (Lines{"icons 1", "face -1"}));
  EXPECT_EQ(imp->forms, 0);

  imp->info = tovrane::info::unitinf_find(report_test::kGrownForm);  // shows another form
  EXPECT_EQ(Compare(*imp, {report_test::kDormant}, {}), (Lines{"icons 0", "figure 4000 1 1 0 1 0 [] 10 10 0", "aura 0", "face -1"}));
  EXPECT_EQ(imp->info, imp->base_info);
}

// The two results differ only in the quiet value, the fifth of the figure. Each case needs its own
// unit, because the first comparison already leaves its unit in the transformed form.
TEST_F(StatusCompareTest, ATransformationIsQuietOnlyWithItsMarker) {
  auto marked = Capped(0x02);
  EXPECT_EQ(Compare(*marked, {}, {report_test::kTransform, logic::status_id::quiet_transformation}),
            (Lines{"figure 6000 1 1 0 1 0 [] 10 10 0", "aura 0", "face -1"}));
  auto plain = Capped(0x02);
  EXPECT_EQ(Compare(*plain, {}, {report_test::kTransform}), (Lines{"figure 6000 1 1 0 0 0 [] 10 10 0", "aura 0", "face -1"}));
}

struct FormRow {
  const char* name;
  std::uint32_t type;
  std::int32_t master;
  bool veiled;  // the veil stays on before and after
  std::int32_t shape;
};

// Size counts for bosses and for veiled enemies: sizes 1, 2 and 3 lead to shapes 6100, 6200 and
// 6300. An unveiled enemy gets the plain form 6000 even at size 3.
TEST_F(StatusCompareTest, TheTransformationRecordComesFromClassVeilAndSize) {
  const std::vector<FormRow> rows = {
      {"boss of size 2", 0x200, report_test::kBigBoss, false, 6200},
      {"boss of size 3", 0x200, report_test::kHugeBoss, false, 6300},
      {"boss of size 1", 0x200, report_test::kCapUnit, false, 6100},
      {"unveiled enemy of size 3", 0x100, report_test::kHugeBoss, false, 6000},
      {"veiled enemy of size 2", 0x500, report_test::kBigBoss, true, 6200},
  };
  for (const FormRow& row : rows) {
    SCOPED_TRACE(row.name);
    auto unit = Capped(row.type, row.master);
    // The veil is in both lists, so the transformation is the only condition that changes. It is
    // added last below because 0x24000012 sorts after 0x24000011, which keeps the list in
    // ascending order.
    const logic::condition_ids before = row.veiled ? logic::condition_ids{report_test::kVeil} : logic::condition_ids{};
    logic::condition_ids after = {report_test::kTransform};
    if (row.veiled) after.push_back(report_test::kVeil);
    const Lines lines = Compare(*unit, before, after);
    ASSERT_FALSE(lines.empty());
    // Eleven characters cover "figure " and the four digits of the shape.
    EXPECT_EQ(lines.front().substr(0, 11), "figure " + std::to_string(row.shape));
  }
}

struct CapRow {
  double cap0;
  double cap1;
  double hp_after;
};

// HP starts at 5. A cap going from 10.6 to 11.2 passes the whole number 11 and adds one point,
// giving 6. From 10.2 to 10.9 it passes none, although it grew by 0.7, and a cap that falls from
// 11.2 to 10.6 takes nothing away.
TEST_F(StatusCompareTest, HpRisesOnlyByWholePointsTheCapGained) {
  for (const CapRow& row : {CapRow{10.6, 11.2, 6.0}, CapRow{10.2, 10.9, 5.0}, CapRow{11.2, 10.6, 5.0}}) {
    SCOPED_TRACE(std::to_string(row.cap0) + " -> " + std::to_string(row.cap1));
    auto ally = Capped(0x02);
    ally->hp = 5.0;
    ally->cap = row.cap0;
    // `CapUnit::set_form` looks up the cap by the id of the new record, so the cap changes in the
    // middle of the comparison, when the transformation is applied.
    ally->caps[report_test::kPlainForm] = row.cap1;
    Compare(*ally, {}, {report_test::kTransform});
    EXPECT_EQ(ally->hp, row.hp_after);
  }
}

// The cap is 10, so 0.5 is raised to 1, 50 is cut to 10 and 7 stays.
TEST_F(StatusCompareTest, AnEnemyLeavingTheVeilKeepsItsHpBetweenOneAndTheCap) {
  for (const auto& [hp, kept] : std::vector<std::pair<double, double>>{{0.5, 1.0}, {50.0, 10.0}, {7.0, 7.0}}) {
    SCOPED_TRACE(hp);
    auto enemy = Capped(0x500, report_test::kCapUnit, hp);
    const Lines lines = Compare(*enemy, {report_test::kVeil}, {});
    EXPECT_EQ(enemy->hp, kept);
    // `CapUnit::set_form` flips this bit when it is called with `veiled` false, so the check also
    // shows that the form was set again.
    EXPECT_EQ(enemy->type & unit::type_bits::enemy_second_form, 0u);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.front().substr(0, 19), "figure 4000 1 1 0 0");  // not veiled now, loud
  }
}

// For the player both changes leave only the face. For another unit, gaining or losing the roused
// condition gives a status line and no removal line, and losing 0x2400002D gives the same "calms"
// text.
TEST_F(StatusCompareTest, StatusLinesAreWrittenForOtherUnitsOnly) {
  auto player = MakePlayer();
  EXPECT_EQ(Compare(*player, {}, {report_test::kRoused}), (Lines{"face -1"}));
  EXPECT_EQ(Compare(*player, {0x2400002D}, {}), (Lines{"face -1"}));

  auto imp = Capped();
  EXPECT_EQ(Compare(*imp, {}, {report_test::kRoused}), (Lines{"line [ff8000]Imp[] rouses", "face -1"}));
  // The last argument is the expiry value: 1 chooses "wears off", while the default 0 below
  // chooses "calms".
  EXPECT_EQ(Compare(*imp, {report_test::kRoused}, {}, {}, 1), (Lines{"line [ff8000]Imp[] wears off", "face -1"}));
  EXPECT_EQ(Compare(*imp, {report_test::kRoused}, {}), (Lines{"line [ff8000]Imp[] calms", "face -1"}));
  EXPECT_EQ(Compare(*imp, {0x2400002D}, {}), (Lines{"line [ff8000]Imp[] calms", "face -1"}));
}

// Of the five ended conditions only two give a removal line. The numbers after the text are the
// timing and the flag: 0 and 1 for the marked face, 2 and 0 for 0x24000015. Excluding an id
// silences its removal line, and an empty text is never passed on.
TEST_F(StatusCompareTest, RemovalLinesSkipExcludedIdsAndIdsWithoutALine) {
  auto imp = Capped();
  // 0x24000002 has a table row but no text; 0x24000030 has no row.
  EXPECT_EQ(Compare(*imp, {0x24000001, 0x24000002, report_test::kMarkedFace, 0x24000015, 0x24000030}, {},
                    {0x24000001}),
            (Lines{"face -1", "mark 2 0", "removal [ff8000]Imp[] ends 24 0 1", "removal [ff8000]Imp[] ends 32 2 0"}));
  EXPECT_EQ(Compare(*imp, {}, {0x24000001}), (Lines{"face -1"}));  // additions give no line
}

// When the departure sink returns true, the view change and the status line for the roused
// condition are left out. The second comparison returns false for the same three conditions, and
// both come back. The ended leave condition itself gives no removal line in either case.
TEST_F(StatusCompareTest, AHandledDepartureStillReportsHugFaceMarksAndRemovalLines) {
  auto imp = Capped();
  auto held = Capped();
  unit::start_hold(*imp, *held);
  recorder.departs = true;
  const logic::condition_ids before = {report_test::kMarkedFace, report_test::kView, report_test::kSeizure,
                                       report_test::kLeave, report_test::kRoused};
  EXPECT_EQ(Compare(*imp, before, {}),
            (Lines{"departure", "hug " + std::to_string(held->id) + " 1", "face -1", "mark 2 0",
                   "removal [ff8000]Imp[] ends 24 0 1", "removal [ff8000]Imp[] sees again 0 0",
                   "removal [ff8000]Imp[] lets go 0 0"}));

  recorder.departs = false;
  EXPECT_EQ(Compare(*imp, {report_test::kView, report_test::kLeave, report_test::kRoused}, {}),
            (Lines{"departure", "view 0", "line [ff8000]Imp[] calms", "face -1", "removal [ff8000]Imp[] sees again 0 0"}));
}

// The unit lives on the stack, so no shared pointer owns it and it is not in the unit map. The end
// of the leave condition then gives no departure, and the face is still reported.
TEST_F(StatusCompareTest, AUnitNobodyOwnsIsReportedWithoutTheDeparture) {
  CapUnit loose(Record(report_test::kCapUnit, 0x100));
  EXPECT_EQ(Compare(loose, {report_test::kLeave}, {}), (Lines{"face -1"}));
}

// The partner stands in the neighbouring cell when the hold begins. Ending the seizure must bring
// it back to {3, 5, 4, 6} from wherever it is by then, and clear the link on both sides.
TEST_F(StatusCompareTest, TheSeizureEndingPutsThePartnerAtItsReleaseCell) {
  auto imp = Capped();
  auto held = Capped();
  // The cast reaches the stored rectangle itself, since plain `area` on a unit names the accessor.
  static_cast<unit::has_area_t&>(*imp).area = {3, 4, 4, 5};
  static_cast<unit::has_area_t&>(*held).area = {3, 5, 4, 6};
  unit::start_hold(*imp, *held);
  EXPECT_EQ(Compare(*imp, {}, {report_test::kSeizure}), (Lines{"hug " + std::to_string(held->id) + " 0", "face -1"}));
  EXPECT_TRUE(imp->hold);  // a hug that came is not let go

  static_cast<unit::has_area_t&>(*held).area = {9, 9, 10, 10};  // carried elsewhere meanwhile
  EXPECT_EQ(Compare(*imp, {report_test::kSeizure}, {}),
            (Lines{"hug " + std::to_string(held->id) + " 1", "face -1", "removal [ff8000]Imp[] lets go 0 0"}));
  EXPECT_EQ(held->area(), (tovrane::h_rect_t<int>{3, 5, 4, 6}));
  EXPECT_FALSE(imp->hold);
  EXPECT_TRUE(held->held_by.expired());
}

TEST_F(StatusCompareTest, TheSeizureEndingWithThePartnerGoneLetsGoWithoutAHugFinding) {
  auto imp = Capped();
  auto held = Capped();
  unit::start_hold(*imp, *held);
  // The map and the local variable both own the partner, so both must let go before it is really
  // gone.
  system.units.erase(held->id);
  held.reset();
  EXPECT_EQ(Compare(*imp, {report_test::kSeizure}, {}), (Lines{"face -1", "removal [ff8000]Imp[] lets go 0 0"}));
  // The hold is cleared although there was no partner to name, so no stale hold is left behind.
  EXPECT_FALSE(imp->hold);
}

TEST_F(StatusCompareTest, FacesAndMarksFollowTheDisplayFlags) {
  auto shows_all = Capped(0x100, report_test::kShowsAll);
  EXPECT_EQ(Compare(*shows_all, {}, {report_test::kFaceOne}), (Lines{"face 1", "mark 4 1"}));
  // A mark that goes off is reported before one that comes on: first 2 off, then 4 on.
  EXPECT_EQ(Compare(*shows_all, {report_test::kMarkedFace}, {report_test::kFaceOne}),
            (Lines{"face 1", "mark 2 0", "mark 4 1", "removal [ff8000]Imp[] ends 24 0 1"}));
  EXPECT_EQ(Compare(*shows_all, {}, {report_test::kFaceSeven}), (Lines{"face 7"}));
  // 0x24000010 has no display flags of its own, yet its presence turns face 7 into -1.
  EXPECT_EQ(Compare(*shows_all, {}, {0x24000010, report_test::kFaceSeven}), (Lines{"face -1"}));
  auto plain = Capped();
  EXPECT_EQ(Compare(*plain, {}, {report_test::kFaceOne}), (Lines{"face -1"}));  // only 0x24000004 and 0x24000039 count
  // 0x24000039 has no row in the fixture's condition table and still shows the face and mark of
  // 0x24000004.
  EXPECT_EQ(Compare(*plain, {}, {0x24000039}), (Lines{"face 2", "mark 2 1"}));
}

// The disguise supplies both the shape and the footer name. With a transformation present, the
// shape is 6000 and the marker 0, but the footer still says "Rock". Without one, the disguise's
// own shape 5000 is shown with marker 3.
TEST_F(StatusCompareTest, ADormantEnemyShowsItsDisguiseQuietly) {
  auto enemy = Capped(0x100);
  logic::get_ai(*enemy).chosen_unit = std::make_unique<logic::chosen_unit_t>(logic::chosen_unit_t{tovrane::Xorshift::xorshift_t<64>(1), report_test::kDisguise});
  EXPECT_EQ(Compare(*enemy, {report_test::kTransform}, {report_test::kTransform, report_test::kDormant}),
            (Lines{"icons 1", "figure 6000 1 1 0 1 0 [Rock] 10 10 0", "aura 0", "face -1"}));  // the transformation's record wins
  auto other = Capped(0x100);
  logic::get_ai(*other).chosen_unit = std::make_unique<logic::chosen_unit_t>(logic::chosen_unit_t{tovrane::Xorshift::xorshift_t<64>(1), report_test::kDisguise});
  EXPECT_EQ(Compare(*other, {}, {report_test::kDormant}), (Lines{"icons 1", "figure 5000 1 1 0 1 3 [Rock] 10 10 0", "aura 0", "face -1"}));
}

// The aura is reported as off with the first figure although it was never on. The way back to
// shape 4000 changes the figure again, but the aura is already settled and gives no second line.
TEST_F(StatusCompareTest, TheFirstFormChangeSettlesTheAuraOffThenItStaysQuiet) {
  auto ally = Capped(0x02);
  EXPECT_EQ(Compare(*ally, {}, {report_test::kTransform}), (Lines{"figure 6000 1 1 0 0 0 [] 10 10 0", "aura 0", "face -1"}));
  EXPECT_EQ(Compare(*ally, {report_test::kTransform}, {}), (Lines{"figure 4000 1 1 0 0 0 [] 10 10 0", "face -1",
                                                                   "removal [80ffff]Imp[] turns back 0 0"}));
}

TEST_F(StatusCompareTest, AnAuraThatChangedFollowsTheFigure) {
  // The hooks are shared by the whole program. The fixture's `TearDown` resets them, so this
  // answer does not reach other tests.
  logic::status_refresh_hooks().evaluate_aura = [](unit::unit_t&) { return std::optional<bool>(true); };
  auto ally = Capped(0x02);
  EXPECT_EQ(Compare(*ally, {}, {report_test::kTransform}),
            (Lines{"figure 6000 1 1 0 0 0 [] 10 10 0", "aura 1", "face -1"}));
}

// The veil factor comes from a different setting for each side: 0x75 gives allies 0.5 and 0x76
// gives enemies 0.25. A unit without its second-form bit has factor 1. The shape 0x21FFFFFF stands
// for the unit's own id, here 46.
TEST_F(StatusCompareTest, TheFigureRecordReadsShapeVeilAndSize) {
  Config({{0x75, 0.5}, {0x76, 0.25}});
  auto own = Capped(0x100, report_test::kShapeOwn);
  EXPECT_EQ(logic::status_figure_of(*own, false, false).shape, report_test::kShapeOwn);
  EXPECT_EQ(logic::status_figure_of(*own, false, false).veil_factor, 1.0f);
  own->type |= unit::type_bits::enemy_second_form;
  EXPECT_EQ(logic::status_figure_of(*own, false, false).veil_factor, 0.25f);
  EXPECT_EQ(logic::status_figure_of(*own, false, true).veil_factor, 1.0f);  // dormant: no veil
  auto ally = Capped(0x02 | unit::type_bits::ally_second_form);
  EXPECT_EQ(logic::status_figure_of(*ally, false, false).veil_factor, 0.5f);
  EXPECT_EQ(logic::status_figure_of(*ally, false, false).size_factor, 1.0f);
  // The row with 0.1 is smaller still but belongs to kind 0x9E, so it does not take part.
  EXPECT_EQ(logic::status_figure_of(*ally, true, false).size_factor, 0.6f);  // the smallest kind-0x9F value
}

// The only row of the kind holds 12, which is not accepted as a size factor, so the result is 0.5.
TEST_F(StatusCompareTest, TheSizeFactorIsAHalfWithoutAUsableEntry) {
  WriteTable("btPassive", test_support::Fld1(48, {Passive(0x24000035, 0x9F, 0).Set(32, 12.0f)}));
  // The reset makes the next lookup read the row just written instead of rows loaded earlier.
  tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  auto ally = Capped(0x02);
  EXPECT_EQ(logic::status_figure_of(*ally, true, false).size_factor, 0.5f);
}

// Timing and flag start at 9 and true, so the first call shows that both are overwritten even for
// an id without a row. For the seizure, expiry 1 chooses "drops" where 0 gives "lets go".
// 0x24000039 shares the text and the flag of 0x24000004.
TEST_F(StatusCompareTest, TheEndTextTableGivesTimingAndFlag) {
  auto imp = Capped();
  logic::CL_TIMING timing = 9;
  bool flagged = true;
  EXPECT_TRUE(logic::make_status_end_text(*imp, 0x24000030, 0, timing, flagged).empty());
  EXPECT_EQ(timing, 0);
  EXPECT_FALSE(flagged);
  EXPECT_EQ(report_test::Narrow(logic::make_status_end_text(*imp, report_test::kSeizure, 1, timing, flagged)),
            "[ff8000]Imp[] drops");
  EXPECT_EQ(report_test::Narrow(logic::make_status_end_text(*imp, 0x24000039, 0, timing, flagged)),
            "[ff8000]Imp[] ends 24");
  EXPECT_TRUE(flagged);
}

}  // namespace status_compare_test
