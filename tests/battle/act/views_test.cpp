// The act unit views taken from battle units (identity, areas, silence, the stop test and the
// free test), their copies, the HP change record and the helpers on battle units beside them.
#include "battle/act/views.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "battle/act/unit_helpers.h"
#include "battle/stratum/hand_map.h"
#include "battle/unit/player_unit.h"
#include "battle/unit/unit_fixture.h"

namespace {

namespace act = tovrane::battle::act;
using tovrane::gameid::UNIT_ID;
using unit_test::FldRecord;
using unit_test::kPlainUnit;

constexpr std::int32_t kSilence = 0x24000005;

class ActViews : public unit_test::UnitTest {
 protected:
  // Both tables get a record under the same id. The silence test looks the condition up by it and
  // dereferences the result at once, so the condition record must exist before that test runs.
  void SetUp() override {
    UnitTest::SetUp();
    WriteTable("btPassive", test_support::Fld1(48, {FldRecord(48).Set(0, kSilence).Set(12, 50)}));
    WriteTable("btCondition", test_support::Fld1(54, {FldRecord(54).Set(0, kSilence)}));
  }
};

// Besides the copied values, this pins what a fresh view holds before anything happens to it: no
// HP record, no turn (-1), alive, not piled up, and a view pointer to itself. The display word
// 0x201 must arrive whole, not reduced to its low bits.
TEST_F(ActViews, AViewCopiesWhatPlaybackNeedsOfItsUnit) {
  const auto unit = Make(kPlainUnit, 0x201, {3, 4});
  const act::subject_t view(*unit);
  EXPECT_EQ(view.unit, static_cast<UNIT_ID>(unit->id));
  EXPECT_EQ(view.kind, kPlainUnit);
  EXPECT_EQ(view.master_record, unit->info);
  EXPECT_EQ(view.display, 0x201u);
  EXPECT_EQ(view.area_before, unit->area());
  EXPECT_EQ(view.area_after, unit->area());
  EXPECT_FALSE(view.silenced || view.stopped || view.stopped_copy || view.state_flag || view.free);
  // An unset delay is NaN, which is unequal even to itself, so it can only be tested with isnan.
  EXPECT_TRUE(std::isnan(view.delay));
  EXPECT_EQ(view.doa, act::doa_alive);
  EXPECT_EQ(view.turn_to, -1);
  EXPECT_EQ(view.view, &view);
  EXPECT_FALSE(view.piled_up());
  EXPECT_EQ(view.hp, nullptr);
}

// The view holds copies of the area and no link to the unit. The unit's later move must reach
// neither of them, so a view has to be taken before the change it is to show.
TEST_F(ActViews, AViewTakenBeforeTheUnitMovesKeepsBothAreasWhereItStood) {
  const auto unit = Make(kPlainUnit, 0, {3, 4});
  const tovrane::h_rect_t<int> stood = unit->area();
  const act::unit_t view(*unit);
  // The base is named because the unit also has a method called area.
  unit->has_area_t::area = {7, 7, 8, 8};
  EXPECT_EQ(view.area_before, stood);
  EXPECT_EQ(view.area_after, stood);
}

TEST_F(ActViews, ASilencedUnitsViewSaysSo) {
  const auto unit = Make(kPlainUnit);
  unit->add_condition(*tovrane::info::conditioninf_find(kSilence), 4);
  EXPECT_TRUE(act::unit_t(*unit).silenced);
}

// A unit can be free in two ways: through the stop test, set up here by peeks and a hidden
// controller, or through the state flag, which comes from second_form. The second way is tried
// with and without a held object, and holding one takes the freedom away.
TEST_F(ActViews, TheStopTestTheStateFlagAndTheHeldObjectMakeAUnitFree) {
  const auto unit = Make(kPlainUnit);
  EXPECT_FALSE(act::is_unit_free(*unit));
  EXPECT_TRUE(act::can_act(*unit));
  unit->peeks = true;
  unit->ai = std::make_shared<tovrane::battle::logic::ai_t>();
  unit->ai->hidden = true;
  const act::unit_t stopped(*unit);
  EXPECT_TRUE(stopped.stopped && stopped.stopped_copy && stopped.free);
  EXPECT_FALSE(stopped.state_flag);
  // A unit that is stopped cannot act, so being free here is not the same as being able to act.
  EXPECT_FALSE(act::can_act(*unit));

  unit->ai->hidden = false;
  unit->second_form = true;
  // Asking for the shared counter leaves the unit itself holding it. The reset below clears only
  // the unit's own pointer, while this local one lives on, so the test looks at what the unit
  // holds and not at whether the object still exists.
  const std::shared_ptr<std::int32_t> held = unit->shared_counter();
  EXPECT_FALSE(act::unit_t(*unit).free);  // it holds an object
  EXPECT_TRUE(act::unit_t(*unit).state_flag);
  unit->counter.reset();
  EXPECT_TRUE(act::unit_t(*unit).free);
}

// The two flags are given as true and false so that swapping them in the constructor would fail.
TEST_F(ActViews, TheUserCarriesItsFacingAndTheBuildersFlags) {
  const auto unit = Make(kPlainUnit);
  unit->dir = 6;
  unit->general = 11;
  const act::user_t user(*unit, true, false);
  EXPECT_EQ(user.facing, 6);
  EXPECT_EQ(user.general, 11);
  EXPECT_EQ(user.chain_key, 0);
  EXPECT_TRUE(user.pause_after_turn);
  EXPECT_FALSE(user.conditions_dirty);
}

// A unit struck into a chain reaction acts with the depth of the chain as its plan key, so the
// actions of one depth start together.
TEST_F(ActViews, TheChainKeyIsTheDepthOfTheControllersChainReaction) {
  const auto unit = Make(kPlainUnit);
  unit->ai = std::make_shared<tovrane::battle::logic::ai_t>();
  EXPECT_EQ(act::user_t(*unit, false, false).chain_key, 0) << "not in a chain";
  unit->ai->chain_depth = 2;
  EXPECT_EQ(act::controller_plan_key(*unit), 2);
  EXPECT_EQ(act::user_t(*unit, false, false).chain_key, 2);
}

// The first call creates the record and the second merges into it: before stays 100, while after,
// maximum and tag come from the last hit. The changes add up: -30 - 15 = -45.
TEST_F(ActViews, TwoHitsInOneStepShowTheFirstBeforeAndTheLastAfter) {
  act::unit_t view;
  act::accumulate_hp_ex(view, 100.0, 70.0, 120.0, -30.0, 1);
  act::accumulate_hp_ex(view, 70.0, 55.0, 125.0, -15.0, 2);
  ASSERT_NE(view.hp, nullptr);
  EXPECT_EQ(view.hp->before, 100.0);
  EXPECT_EQ(view.hp->after, 55.0);
  EXPECT_EQ(view.hp->max, 125.0);
  EXPECT_EQ(view.hp->change, -45.0);
  EXPECT_EQ(view.hp->tag, 2);
  EXPECT_FALSE(view.hp->show_requested);

  view.hp->before = std::numeric_limits<double>::quiet_NaN();  // a record made without one
  // A before of NaN counts as missing and is filled from this call, 55. The change still builds on
  // the old sum: -45 + 5 = -40.
  act::accumulate_hp_ex(view, 55.0, 60.0, 125.0, 5.0, 2);
  EXPECT_EQ(view.hp->before, 55.0);
  EXPECT_EQ(view.hp->change, -40.0);
}

// A subject holds a pointer to itself and owns its pile and resource records. A copy must point at
// itself and get records of its own, or it would refer to the old object after the vector has
// grown. Chain entries are the exception: copies of a subject share them.
TEST_F(ActViews, CopiesOfSubjectsOwnTheirRecordsAndPointAtThemselves) {
  std::vector<act::subject_t> subjects(1);
  subjects[0].unit = UNIT_ID{4};
  subjects[0].pile = std::make_unique<act::pile_record_t>();
  subjects[0].pile->unit = UNIT_ID{5};
  subjects[0].resources = std::make_unique<act::resource_record_t>();
  subjects[0].resources->tp.present = 1;
  subjects[0].chain = std::make_shared<act::pileup_t>();
  subjects[0].chain->pile_more = std::make_unique<act::pile_record_t>();
  subjects.resize(3);  // grows by copies
  // Taken only after the resize, which moves the elements to new storage and would leave an
  // earlier reference dangling.
  const act::subject_t& first = subjects[0];
  EXPECT_EQ(first.view, &first);
  ASSERT_NE(first.pile, nullptr);
  EXPECT_EQ(first.pile->unit, UNIT_ID{5});
  EXPECT_TRUE(first.piled_up());
  EXPECT_EQ(first.resources->tp.present, 1);
  // An entry that nobody filled holds the unset word as its present mark, so it can be told from
  // one that was set.
  EXPECT_EQ(first.resources->consumed.present, act::unset_word);

  act::subject_t copy = first;
  EXPECT_NE(copy.pile.get(), first.pile.get());
  EXPECT_NE(copy.resources.get(), first.resources.get());
  EXPECT_EQ(copy.chain, first.chain);  // the pile entries are shared
  EXPECT_EQ(copy.view, &copy);
  // Copying an entry itself, unlike copying a subject that points to it, duplicates the record it
  // owns and points the copy's view at the copy.
  const act::pileup_t entry_copy = *first.chain;
  EXPECT_NE(entry_copy.pile_more.get(), first.chain->pile_more.get());
  EXPECT_EQ(entry_copy.view, &entry_copy);
  EXPECT_EQ(entry_copy.ratio, 1.0);
  EXPECT_FALSE(entry_copy.piled_up());
}

// The voices and the named values must arrive in the new view. The shared object is different:
// both views hold it afterwards, whereas a plain move of a shared_ptr would have left the source
// empty.
TEST_F(ActViews, MovingAViewMovesItsListsAndCopiesTheRest) {
  act::unit_t from;
  from.unit = UNIT_ID{3};
  from.voices = {12, 16};
  from.named[1] = 2;
  from.owned = std::make_shared<int>(1);
  const act::unit_t to(std::move(from));
  EXPECT_EQ(to.unit, UNIT_ID{3});
  EXPECT_EQ(to.voices, (std::vector<std::int32_t>{12, 16}));
  EXPECT_EQ(to.named.at(1), 2);
  EXPECT_NE(to.owned, nullptr);
  EXPECT_NE(from.owned, nullptr);  // copied, not moved
}

struct result_case_t {
  std::int32_t result;
  bool effective, strong;
};

class ActSubjectResult : public ::testing::TestWithParam<result_case_t> {};

// The levels are thresholds: from 2 on a result is effective, and only 3 is also strong. Level 1
// is still neither.
TEST_P(ActSubjectResult, EffectAndStrengthFollowTheResultLevel) {
  act::subject_t subject;
  subject.result = GetParam().result;
  EXPECT_EQ(subject.effective(), GetParam().effective);
  EXPECT_EQ(subject.strong(), GetParam().strong);
}

INSTANTIATE_TEST_SUITE_P(Levels, ActSubjectResult,
                         ::testing::Values(result_case_t{0, false, false}, result_case_t{1, false, false},
                                           result_case_t{2, true, false}, result_case_t{3, true, true}));

struct overlap_case_t {
  const char* name;
  tovrane::h_rect_t<int> a, b;
  bool overlap;
};

class ActRectsOverlap : public ::testing::TestWithParam<overlap_case_t> {};

// Each pair is tried both ways round, since the answer must not depend on which area comes first.
TEST_P(ActRectsOverlap, OnlyAreasSharingACellOverlap) {
  EXPECT_EQ(act::rects_overlap(GetParam().a, GetParam().b), GetParam().overlap);
  EXPECT_EQ(act::rects_overlap(GetParam().b, GetParam().a), GetParam().overlap);
}

// The right and bottom edges are not part of an area: {0, 0, 2, 2} covers columns 0 and 1, so an
// area starting at column 2 touches it without sharing a cell. The same holds for rows and
// corners.
INSTANTIATE_TEST_SUITE_P(Areas, ActRectsOverlap,
                         ::testing::Values(overlap_case_t{"Same", {1, 1, 2, 2}, {1, 1, 2, 2}, true},
                                           overlap_case_t{"Inside", {0, 0, 4, 4}, {1, 1, 2, 2}, true},
                                           overlap_case_t{"TouchingRight", {0, 0, 2, 2}, {2, 0, 3, 2}, false},
                                           overlap_case_t{"TouchingBelow", {0, 0, 2, 2}, {0, 2, 2, 3}, false},
                                           overlap_case_t{"TouchingCorner", {0, 0, 2, 2}, {2, 2, 3, 3}, false},
                                           overlap_case_t{"Apart", {0, 0, 1, 1}, {5, 5, 6, 6}, false}),
                         [](const ::testing::TestParamInfo<overlap_case_t>& info) { return std::string(info.param.name); });

struct streak_case_t {
  const char* name;
  std::int32_t counter, amount, after;
};

class ActAddStreak : public ::testing::TestWithParam<streak_case_t> {};

// An amount with the sign of the counter is added to it; one with the opposite sign replaces it.
// So -4 with 2 gives 2, not -2.
TEST_P(ActAddStreak, AnAmountAgainstTheStreakStartsItAgain) {
  std::int32_t counter = GetParam().counter;
  act::add_streak(counter, GetParam().amount);
  EXPECT_EQ(counter, GetParam().after);
}

// A zero amount is no change of direction and leaves the 5 alone. Near the top the sum stops at
// the largest value, since a plain addition would overflow a signed integer, which is undefined.
INSTANTIATE_TEST_SUITE_P(
    Streaks, ActAddStreak,
    ::testing::Values(streak_case_t{"Grows", 2, 3, 5}, streak_case_t{"ShrinksBelowZero", -2, -1, -3},
                      streak_case_t{"TurnsPositive", -4, 2, 2}, streak_case_t{"TurnsNegative", 4, -1, -1},
                      streak_case_t{"FromZero", 0, -3, -3}, streak_case_t{"NothingAdded", 5, 0, 5},
                      streak_case_t{"Saturates", std::numeric_limits<std::int32_t>::max() - 1, 5,
                                    std::numeric_limits<std::int32_t>::max()}),
    [](const ::testing::TestParamInfo<streak_case_t>& info) { return std::string(info.param.name); });

TEST_F(ActViews, AFullHpShareIsAFullRatio) {
  const auto unit = Make(kPlainUnit);
  const double maximum = unit->max_hp();
  // Keeps the value one below the maximum above 0, so the second check is about a wounded unit and
  // not an empty one.
  ASSERT_GT(maximum, 1.0);
  unit->hp = maximum;
  EXPECT_TRUE(act::is_ratio_full(*unit));
  unit->hp = maximum - 1.0;
  EXPECT_FALSE(act::is_ratio_full(*unit));
}

// The plain version returns a pointer that shares ownership with the unit's existing owner. The
// typed version also checks the class and gives null when the unit is not of it, so its result
// must be tested before use.
TEST_F(ActViews, SharedReferencesToAUnitFollowItsOwnerAndItsClass) {
  const auto unit = Make(kPlainUnit);
  EXPECT_EQ(act::shared_from_this(*unit), unit);
  EXPECT_EQ(act::shared_from_this_as<tovrane::battle::unit::npc_unit_t>(*unit), unit);
  EXPECT_EQ(act::shared_from_this_as<tovrane::battle::unit::player_unit_t>(*unit), nullptr);
  // Built directly as a local and not through Make, so no shared_ptr owns it. Asking for a shared
  // reference to such a unit throws and does not return null.
  unit_test::TestUnit unowned(tovrane::battle::unit::new_creation_record(&system, &system.shared_counter,
                                                  tovrane::info::unitinf_find(kPlainUnit), {1, 1}, 0,
                                                  system.floor_seed, 0));
  EXPECT_THROW(act::shared_from_this(unowned), std::bad_weak_ptr);
}

// The helpers take pointers to members, so they work on these local types as well as on units. The
// indirect one follows an owning pointer and reads 0 when it is null, so a caller cannot tell a
// missing object from a stored 0.
TEST_F(ActViews, MembersAreReadDirectlyOrThroughAPointer) {
  struct inner_t {
    std::int32_t value = 9;
  };
  struct outer_t {
    std::int32_t word = 4;
    std::unique_ptr<inner_t> inner;
  };
  outer_t outer;
  EXPECT_EQ(act::get_int32(outer, &outer_t::word), 4);
  EXPECT_EQ(act::get_int32_indirect(outer, &outer_t::inner, &inner_t::value), 0);
  outer.inner = std::make_unique<inner_t>();
  EXPECT_EQ(act::get_int32_indirect(outer, &outer_t::inner, &inner_t::value), 9);
}

TEST(ActCellFlag, OnlyFloorCellsReadOneAndOutsideReadsTheDefaultCell) {
  const test_support::GridGlobalsGuard guard;
  tovrane::stratum::floor_holder_t holder;
  // The grid is filled by hand, row by row, and needs exactly 3 * 2 = 6 cells. Index 4 is the cell
  // at x 1, y 1, since 1 * 3 + 1 = 4; the other cells keep their defaults.
  ASSERT_TRUE(tovrane::stratum::build_stratum(holder, nullptr, nullptr, [](ROGUE::CRogueMap& map) {
    map.tipW = 3;
    map.tipH = 2;
    map.tips.assign(6, tovrane::stratum::cell_t{});
    map.tips[4] = {0, tovrane::stratum::cell_passage, -1, 1, 0, {0, 0}};
  }));
  const tovrane::stratum::floor_t& floor = *holder.floor;
  EXPECT_TRUE(act::cell_flag_is_one(floor, 1, 1));
  EXPECT_FALSE(act::cell_flag_is_one(floor, 0, 0));
  // Positions outside must be caught before the index is worked out: x 3 in row 0 would give index
  // 3, which is the real cell at x 0, y 1. They read as the default cell, whose flag is not one.
  EXPECT_FALSE(act::cell_flag_is_one(floor, -1, 1));
  EXPECT_FALSE(act::cell_flag_is_one(floor, 3, 0));
}

}  // namespace
