// The valet status panel: resistance grades and their colours, the compact layout, the points,
// youriki and level blocks with their previews, stats and their changes, hidden values, the
// gains' places, the figure token, the build-up standing and the undoing of preview changes.
#include "camp/describe/valet_status.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "camp/describe/valet_fixture.h"
#include "data/progress/valet_growth.h"
#include "data/script_variable_reader.h"
#include "data/progress/youkon.h"

namespace valet_status_test {

using describe_test::Placed;
using tovrane::camp::valet_status_args_t;
using tovrane::camp::valet_status_t;
using namespace valet_test;

// Builds status panels in an opened camp and checks them by the texts they place in the balloon.
// Build stores the panel and a list of its placed texts, and At and AnyAtColumn search that list,
// so they describe the last panel read. Tests that call the panel's other entry points refill
// status_ and placed_ by hand. Several tests also compare the valet record before and after a
// call, because a preview must not leave its trial values in it.
class ValetStatus : public ValetTest {
 protected:
  void SetUp() override {
    ValetTest::SetUp();
    if (HasFatalFailure()) return;
    OpenValetCamp();
  }
  valet_status_t Build(std::int32_t shown, const valet_status_args_t& args,
                       const tovrane::camp::valet_status_services_t& services = {}) {
    // Both members are replaced together, so a check after Build never reads texts of an earlier
    // panel.
    status_ = tovrane::camp::build_valet_status(*balloon_, shown, args, services);
    placed_ = PlacedTexts(status_.handle);
    return status_;
  }
  // Only the valet id is set; each test adds the one setting it is about and leaves the rest at
  // the defaults.
  static valet_status_args_t Args() {
    valet_status_args_t args;
    args.valet_id = kValet;
    return args;
  }
  // The text placed at the column and row, or "<none>".
  std::u16string At(double column, std::int32_t row) const {
    // Columns are matched with a tolerance because some come from float arithmetic: 66.9f widened
    // to double is off by less than 0.00001, well inside 0.0001. The first match in placing order
    // wins.
    for (const Placed& p : placed_)
      if (std::abs(p.column - column) < 1e-4 && p.row == row) return p.text;
    return u"<none>";
  }
  // The valet's level, experience and point fields are those of `before` (standing at the best
  // level raises the recorded best level, which the best experience already stands for).
  static bool SameProgress(const tovrane::data::valet_record_t& before) {
    const tovrane::data::valet_record_t& now = *tovrane::data::valet_record(kValet);
    return now.level.level == before.level.level && now.level.exp == before.level.exp && now.youkon == before.youkon;
  }
  bool AnyAtColumn(double column) const {
    for (const Placed& p : placed_)
      if (std::abs(p.column - column) < 1e-4) return true;
    return false;
  }

  valet_status_t status_;
  // A snapshot of the texts, which does not follow status_; it has to be taken again whenever
  // status_ is assigned directly.
  std::vector<Placed> placed_;
};

// Rates are rounded to whole percents before they are graded: 0.995 counts as 100 and gets grade
// 3, 0.79 stays below the 0.8 step and gets 1, and -0.004 becomes 0. A rise that survives rounding
// wins over any fall, so 0.01 with -0.9 gives 1, while 0.005f, slightly under half a percent,
// vanishes and lets -0.9 give -2. Two NaN rates grade as 0.
TEST(ResistanceGrade, RatesRoundToGradesColoursAndTexts) {
  struct Case {
    float up, down;
    std::int32_t grade;
    D3DCOLOR colour;
    std::int32_t text;
  };
  for (const Case& c : {Case{1.0f, 0.0f, 3, 0xff000000, 259}, Case{0.995f, 0.0f, 3, 0xff000000, 259},
                        Case{0.8f, 0.0f, 2, 0xff0000f0, 260}, Case{0.79f, 0.0f, 1, 0xff0090f0, 261},
                        Case{0.01f, -0.9f, 1, 0xff0090f0, 261}, Case{0.005f, -0.9f, -2, 0xfff09000, 263},
                        Case{0.0f, -0.8f, -2, 0xfff09000, 263},
                        Case{0.0f, -0.02f, -1, 0xfff00000, 262}, Case{0.0f, -0.004f, 0, 0xffa0a0a0, 264},
                        Case{0.0f, 0.0f, 0, 0xffa0a0a0, 264}, Case{NAN, NAN, 0, 0xffa0a0a0, 264}}) {
    const tovrane::camp::resistance_grade_t grade = tovrane::camp::resistance_grade(c.up, c.down);
    // The rates are added to each message because the loop would otherwise not tell which case
    // failed.
    EXPECT_EQ(grade.grade, c.grade) << c.up << " " << c.down;
    EXPECT_EQ(grade.colour, c.colour) << c.up << " " << c.down;
    EXPECT_EQ(grade.text_id, c.text) << c.up << " " << c.down;
  }
}

// The reference layout for the other tests, with nothing previewed. A grade stands 2.05 columns
// right of its label: poison at 23.5 has its grade at 25.55, sleep at 28.75 has it at 30.8. Column
// 15 holds the recorded level at row 5 and the computed one at row 9, both 3 here.
TEST_F(ValetStatus, ThePlainPanelNamesResistsAndCountsTheValet) {
  Build(-2, Args());
  EXPECT_EQ(At(0.0, 1), u"Kobold");
  EXPECT_EQ(At(18.0, 17), u"[3f7f3f]Res");
  EXPECT_EQ(At(23.5, 17), u"[3f7f3f]Poi");
  EXPECT_EQ(At(25.55, 17), u"[0090f0]T261");
  EXPECT_EQ(At(28.75, 17), u"[3f7f3f]Slp");
  EXPECT_EQ(At(30.8, 17), u"[a0a0a0]T264");
  EXPECT_EQ(At(35.05, 17), u"[3f7f3f]Fire");
  EXPECT_EQ(At(45.55, 17), u"[3f7f3f]Wind");
  EXPECT_EQ(At(89.0, 17), u" T150");
  EXPECT_EQ(At(89.0, 1), u"0[] / 50");
  EXPECT_EQ(At(static_cast<double>(66.9f), 1), u"0[] /");
  EXPECT_EQ(At(71.0, 1), u"10");
  EXPECT_EQ(At(2.0, 5), u"[3f7f3f]Lv");
  EXPECT_EQ(At(15.0, 5), u"3");
  EXPECT_EQ(At(4.0, 9), u"[3f7f3f]Now");
  EXPECT_EQ(At(15.0, 9), u"3");
  EXPECT_EQ(At(2.0, 13), u"[3f7f3f]Next");
  EXPECT_EQ(At(15.0, 17), u"30");
  EXPECT_EQ(At(27.0, 1), u"100");
  EXPECT_EQ(At(27.0, 5), u"20");
  EXPECT_EQ(At(27.0, 13), u"5");
  EXPECT_FALSE(AnyAtColumn(34.0));  // no change, no change column
  // The resistance block takes the user-icon font and leaves the stack as it was.
  EXPECT_TRUE(balloon_->fonts.empty());
}

// Two levels are tried on top of level 3, so row 13 shows an arrow and 5 where the experience line
// would be. Poison goes from text 261 to 259 and takes the rise colour, not the colour of its new
// grade; the falling source at 37.1 is shown in the plain colour of grade -2.
TEST_F(ValetStatus, AConditionWhoseGradeRisesShowsTheNewTextInTheRiseColour) {
  valet_status_args_t args = Args();
  args.level_switch = 1;
  args.level_change = 2;
  Build(-2, args);
  EXPECT_EQ(At(25.55, 17), u"[6ab5ff]T259");
  EXPECT_EQ(At(37.1, 17), u"[f09000]T263");  // a source falls to grade -2
  EXPECT_EQ(At(3.0, 13), u"[3f7fff]->");
  EXPECT_EQ(At(15.0, 13), u"[3f7fff]5");
  EXPECT_EQ(At(2.0, 13), u"<none>");  // no experience line while levels are tried
}

TEST_F(ValetStatus, ADifficultyWithoutExperienceShowsNoneToTheNextLevel) {
  WriteTable("btDifficulty", {FldRecord(196).Set(0, 0), FldRecord(196).Set(0, 2).Set<std::uint8_t>(192, 0x40)}, 196);
  // The reset follows the writing of the table, so that the next lookup reads the two rows written
  // here and not rows loaded before.
  tovrane::master_table<tovrane::info::difficultyinf_t>().reset();
  std::int32_t difficulty = 2;
  // The reader refers to the local variable, so assigning difficulty below changes what the next
  // Build sees without setting a new reader.
  tovrane::data::set_script_int_reader([&](std::string_view name) { return name == "Difficulty" ? difficulty : 0; });
  Build(-2, Args());
  EXPECT_EQ(At(15.0, 17), u"0");
  difficulty = 0;
  Build(-2, Args());
  EXPECT_EQ(At(15.0, 17), u"30");
  // The reader must be taken away before the test ends, as it refers to a local; the table is
  // reset too, so that its rows do not stay loaded for later tests.
  tovrane::data::set_script_int_reader({});
  tovrane::master_table<tovrane::info::difficultyinf_t>().reset();
}

// With no unit records, the passive under the valet's own id still counts: 0.8 against poison
// gives grade 2, text 260. The one under kFireRow does not, so sleep stays at text 264 in spite of
// its rate of 1.0. The stat column is empty, but the level still shows.
TEST_F(ValetStatus, WithoutAUnitRecordTheValetsOwnPassivesResistAndNoStatsShow) {
  WriteMasters({});
  tovrane::master_table<tovrane::info::unitinf_t>().reset();
  tovrane::master_table<tovrane::info::passiveinf_t>().reset();
  WritePassives({PassiveRecord(kValet, 3, kPoison, 0, 0, 0.0f, 0.8f), PassiveRecord(kFireRow, 3, kSleep, 0, 0, 0.0f, 1.0f)});
  Build(-2, Args());
  EXPECT_EQ(At(25.55, 17), u"[0000f0]T260");
  EXPECT_EQ(At(30.8, 17), u"[a0a0a0]T264");
  EXPECT_FALSE(AnyAtColumn(27.0));
  EXPECT_EQ(At(15.0, 5), u"3");
}

// Passing -1 moves the resistances 16 columns left and one row down: the heading goes from 18, 17
// to 2, 18 and poison from 23.5 to 7.5. Without the computed level at row 9, the experience label
// moves up from row 13 to 9 and its value from 17 to 13.
TEST_F(ValetStatus, TheCompactLayoutMovesTheResistancesAndLeavesOutTheComputedLevel) {
  Build(-1, Args());
  EXPECT_EQ(At(2.0, 18), u"[3f7f3f]Res");
  EXPECT_EQ(At(7.5, 18), u"[3f7f3f]Poi");
  EXPECT_EQ(At(18.0, 17), u"<none>");
  EXPECT_FALSE(AnyAtColumn(4.0));
  EXPECT_EQ(At(15.0, 9), u"<none>");
  EXPECT_EQ(At(2.0, 9), u"[3f7f3f]Next");
  EXPECT_EQ(At(15.0, 13), u"30");
}

TEST_F(ValetStatus, MovedPointsColourTheSumByTheAmountMoved) {
  tovrane::data::set_valet_youkon(kValet, 1, 4);
  // The arguments hold a pointer to this array, not a copy, so it has to outlive every Build that
  // uses them.
  const std::array<std::int32_t, 4> lowered{0, -2, 0, 0};
  valet_status_args_t args = Args();
  args.points = {&lowered, 0, 0, 0};
  Build(-2, args);
  EXPECT_EQ(At(89.0, 1), u"[ff3f3f]2[] / 50");
  // The sum is 4 - 2 = 2 as before, yet the colour turns to that of a rise, so the colour does not
  // simply follow the sum.
  args.points.moved = 3;
  Build(-2, args);
  EXPECT_EQ(At(89.0, 1), u"[3f7fff]2[] / 50");
  // Hiding leaves the 4 recorded points out of the sum: only the change of -2 remains, and it
  // takes no colour.
  args.points.hide = 1;
  Build(-2, args);
  EXPECT_EQ(At(89.0, 1), u"-2[] / 50");
  const std::array<std::int32_t, 4> none{};
  // No slot changes and the sum stays 4, but the negative amount alone is enough for the loss
  // colour.
  args.points = {&none, 1, -1, 0};
  Build(-2, args);
  EXPECT_EQ(At(89.0, 1), u"[ff3f3f]4[] / 50");
}

// One point is recorded and a second is tried. The stat at row 5 is 20 without points, so 23 is
// the value with the recorded point and 26 the value with both. The stat at row 1 does not change
// and gets its arrow and value without a colour.
TEST_F(ValetStatus, AStatPreviewComparesWithThePointBeingMoved) {
  tovrane::data::set_valet_youkon(kValet, 1, 1);
  const std::array<std::int32_t, 4> raised{0, 1, 0, 0};
  valet_status_args_t args = Args();
  args.points = {&raised, 1, 1, 0};
  args.underline = 2;
  Build(-2, args);
  EXPECT_EQ(At(27.0, 5), u"23");
  EXPECT_EQ(At(27.5, 5), u"[3f7fff]->");
  EXPECT_EQ(At(34.0, 5), u"[3f7fff]26");
  EXPECT_EQ(At(27.5, 1), u"->");
  EXPECT_EQ(At(34.0, 1), u"100");
  // The record holds its one point again after the preview, although the panel has shown stats for
  // two.
  EXPECT_EQ(tovrane::data::valet_record(kValet)->youkon, (std::array<std::int32_t, 4>{0, 1, 0, 0}));
  // The handle refers to its entry weakly, so the entry is locked and checked before its parts are
  // read.
  const auto entry = status_.handle.entry.lock();
  ASSERT_TRUE(entry);
  bool underlined = false;
  // Parts of different kinds share one list, so the cast picks out the underlines. The value 2 in
  // args.underline puts the line under the points block, from column 75 to 89 at row 1.
  for (const auto& part : entry->parts)
    if (const auto* under = dynamic_cast<const tovrane::camp::balloon_viewer_t::under_line_part_t*>(part.get()))
      underlined = under->row == 1 && under->start == 75.0 && under->end == 89.0 && under->thickness == 2.5f;
  EXPECT_TRUE(underlined);
}

// Both a point and a level change are asked for, so the empty columns 27.5 and 34 show that hiding
// the values also suppresses changes that would otherwise be drawn.
TEST_F(ValetStatus, HiddenValuesShowText17AndNoChanges) {
  io_->visible = false;
  const std::array<std::int32_t, 4> raised{0, 1, 0, 0};
  valet_status_args_t args = Args();
  args.points = {&raised, 1, 1, 0};
  args.level_switch = 1;
  args.level_change = 1;
  Build(-2, args);
  for (std::int32_t row : {1, 5, 9, 13}) EXPECT_EQ(At(27.0, row), u"??") << row;
  EXPECT_FALSE(AnyAtColumn(27.5));
  EXPECT_FALSE(AnyAtColumn(34.0));
}

// A cost of 10 is taken from the 0 the valet has, which gives -10 in the loss colour. Trying one
// rank also turns the rank row from text 105 into its name, marked in the rise colour.
TEST_F(ValetStatus, YourikiShowsItsPreviewAndTheNextRanksCost) {
  valet_status_args_t args = Args();
  args.youriki = {1, 10, 1};
  args.underline = 3;
  Build(-2, args);
  EXPECT_EQ(At(57.0, 1), u"[3f7f3f]Yrk");
  EXPECT_EQ(At(static_cast<double>(66.9f), 1), u"[ff3f3f]-10[] /");
  EXPECT_EQ(At(71.0, 1), u"10");
  // The rank row of rank 1 is now reached and new.
  EXPECT_EQ(At(69.5, 5), u"[3f7fff]Rank one");
}

// Gains with a rank stand at column 69.5, rank 1 at row 5 and rank 2 at row 9. The others start
// with the trait row at 35.5 and go on in two columns, 35.5 and 52.5, at row 9.
TEST_F(ValetStatus, GainsTakeTheirRankRowsOrTwoColumns) {
  Build(-2, Args());
  EXPECT_EQ(At(35.5, 5), u"Traits(Fireball, T333, Late basic)");
  EXPECT_EQ(At(35.5, 9), u"Fire");
  EXPECT_EQ(At(52.5, 9), u"T105");
  EXPECT_EQ(At(69.5, 5), u"T105");
  EXPECT_EQ(At(69.5, 9), u"Basic");
}

TEST_F(ValetStatus, AMissingValetGivesOnlyTheFigureToken) {
  std::vector<std::int32_t> asked;
  const auto token = std::make_shared<int>(7);
  // The lambda takes token by reference and adds no owner of its own, which the use count checked
  // at the end relies on.
  const tovrane::camp::valet_status_services_t services{[&](std::int32_t id) {
                                                          asked.push_back(id);
                                                          return std::shared_ptr<void>(token);
                                                        },
                                                        {}};
  const std::size_t entries = balloon_->entries.size();
  valet_status_args_t args = Args();
  args.valet_id = 0x10000099;
  args.show_figure = 1;
  Build(-2, args, services);
  // The figure is asked for even though the valet has no record, and keep is then the token
  // itself. No entry is added to the balloon.
  EXPECT_EQ(status_.keep, token);
  EXPECT_EQ(status_.handle.owner, nullptr);
  EXPECT_EQ(balloon_->entries.size(), entries);
  args.show_figure = 0;
  Build(-2, args, services);
  EXPECT_EQ(status_.keep, nullptr);
  args.valet_id = kValet;
  args.show_figure = 1;
  Build(-2, args, services);
  // With both a panel and a figure, keep is an object that holds the two, so it equals neither the
  // token nor the handle's owner.
  EXPECT_NE(status_.keep, nullptr);
  EXPECT_NE(status_.keep, std::static_pointer_cast<void>(status_.handle.owner));
  EXPECT_EQ(token.use_count(), 2);  // ours and the pair's
  // Two requests for three builds: the one with show_figure at 0 did not ask at all.
  EXPECT_EQ(asked, (std::vector<std::int32_t>{0x10000099, kValet}));
}

// Each short form is called with its own setting, and what that setting changes is looked up in
// the panel. The figure is requested in the first call only, so the list of asked ids must still
// have one entry at the end.
TEST_F(ValetStatus, TheShortFormsPassTheirOwnArguments) {
  const tovrane::data::shortcut_pair_t key{kValet, 0};
  tovrane::data::lazy_access(tovrane::data::game_tables().signed_values) = {10};
  // The valet's key goes into index 2, which the panel counts from one and shows as K[3].
  tovrane::data::lazy_access(tovrane::data::game_tables().shortcuts)[2] = tovrane::data::pack_shortcut(key);
  std::vector<std::int32_t> asked;
  const tovrane::camp::valet_figure_maker figure = [&](std::int32_t id) {
    asked.push_back(id);
    return std::make_shared<int>(id);
  };
  status_ = tovrane::camp::valet_status_with_shortcut(*balloon_, kValet, &key, 1, figure);
  placed_ = PlacedTexts(status_.handle);
  EXPECT_EQ(At(30.0, 1), u"K[3]");
  EXPECT_EQ(asked, std::vector<std::int32_t>{kValet});
  status_ = tovrane::camp::valet_status_of(*balloon_, kValet, 0, figure);
  placed_ = PlacedTexts(status_.handle);
  EXPECT_EQ(At(30.0, 1), u"<none>");
  // Without a figure there is nothing to pair, so keep is the handle's owner itself.
  EXPECT_EQ(status_.keep, std::static_pointer_cast<void>(status_.handle.owner));
  status_ = tovrane::camp::valet_status_underlined(*balloon_, kValet, 0, 1, figure);
  const auto entry = status_.handle.entry.lock();
  ASSERT_TRUE(entry);
  // The rows are collected in a list so that a second, unwanted underline would fail the test as
  // well.
  std::vector<std::int32_t> underlined_rows;
  for (const auto& part : entry->parts)
    if (const auto* under = dynamic_cast<const tovrane::camp::balloon_viewer_t::under_line_part_t*>(part.get()))
      underlined_rows.push_back(under->row);
  EXPECT_EQ(underlined_rows, std::vector<std::int32_t>{9});  // the level block
  const std::array<std::int32_t, 4> moved{0, 1, 0, 0};
  status_ = tovrane::camp::valet_status_point_preview(*balloon_, kValet, 0, {&moved, 1, 1, 0}, 0, figure);
  placed_ = PlacedTexts(status_.handle);
  EXPECT_EQ(At(89.0, 1), u"[3f7fff]1[] / 50");
  status_ = tovrane::camp::valet_status_youriki_preview(*balloon_, kValet, 0, {1, 0, 1}, 0, figure);
  placed_ = PlacedTexts(status_.handle);
  EXPECT_EQ(At(69.5, 5), u"[3f7fff]Rank one");
  EXPECT_EQ(asked.size(), 1u);
}

// The best experience of 100 stands for level 5, so row 9 shows 5 while row 5 keeps the recorded
// 3. This needs a live flag that is true and a valet outside the dungeon; the later panels take
// away one condition at a time and row 9 returns to 3.
TEST_F(ValetStatus, WhileBuildingUpTheValetStandsAtItsBestLevel) {
  tovrane::data::raise_unit_best_exp(kValet, 100);
  // Copied by value, because a reference into the table would follow the very changes the
  // comparison looks for.
  const tovrane::data::valet_record_t before = *tovrane::data::valet_record(kValet);
  const auto flag = std::make_shared<bool>(true);
  tovrane::camp::buildup_flag_list().push_back(flag);
  tovrane::camp::buildup_flag_list().push_back(std::make_shared<bool>(false));  // expired at once
  status_ = tovrane::camp::valet_status_panel(*balloon_, Args());
  placed_ = PlacedTexts(status_.handle);
  EXPECT_EQ(At(15.0, 5), u"3");
  EXPECT_EQ(At(15.0, 9), u"5");
  // Building the panel also clears expired flags out of the list, so just the one this test still
  // holds is left.
  EXPECT_EQ(tovrane::camp::buildup_flag_list().size(), 1u);
  EXPECT_TRUE(SameProgress(before));
  io_->dungeon = true;
  status_ = tovrane::camp::valet_status_panel(*balloon_, Args());
  placed_ = PlacedTexts(status_.handle);
  EXPECT_EQ(At(15.0, 9), u"3");
  io_->dungeon = false;
  *flag = false;
  status_ = tovrane::camp::valet_status_panel(*balloon_, Args());
  placed_ = PlacedTexts(status_.handle);
  EXPECT_EQ(At(15.0, 9), u"3");
}

// The stat service fails while the valet may stand at its best level with a preview point added,
// so the panel has to undo both on the way out of an exception. Failing at the first and then at
// the second call covers two different moments of the build.
TEST_F(ValetStatus, AThrowingStatServiceLeavesTheValetAsItWas) {
  tovrane::data::raise_unit_best_exp(kValet, 100);
  tovrane::data::set_valet_youkon(kValet, 1, 1);
  const auto flag = std::make_shared<bool>(true);
  tovrane::camp::buildup_flag_list().push_back(flag);
  // Taken after the experience and the point have been set, so that it holds the state the panel
  // has to restore.
  const tovrane::data::valet_record_t before = *tovrane::data::valet_record(kValet);
  for (const int failing_call : {1, 2}) {
    // Counted anew in each round, so that failing_call means a call within one panel build.
    int calls = 0;
    const tovrane::camp::valet_status_services_t services{
        {}, [&](std::span<const tovrane::data::level_row_t> rows, const tovrane::info::unitinf_t& unit,
                std::int32_t level) -> std::array<double, 4> {
          if (++calls == failing_call) throw std::runtime_error("stats failed");
          // Calls before the failing one return real stats, which lets the build get as far as its
          // second call.
          return tovrane::data::valet_stats(rows, unit, level);
        }};
    const std::array<std::int32_t, 4> raised{0, 1, 0, 0};
    valet_status_args_t args = Args();
    args.points = {&raised, 1, 1, static_cast<std::uint8_t>(failing_call == 1 ? 1 : 0)};
    EXPECT_THROW(tovrane::camp::valet_status_panel(*balloon_, args, services), std::runtime_error);
    EXPECT_TRUE(SameProgress(before)) << failing_call;
  }
}

}  // namespace valet_status_test
