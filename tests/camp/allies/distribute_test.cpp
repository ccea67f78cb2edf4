// The distribution grid: the cells' states and colours, the refusals and their notices, the
// cost, the keys' hook, and the confirmation with its yes and no.
#include <gtest/gtest.h>

#include "camp/allies/barn_fixture.h"
#include "camp/effects/buildup_effect.h"

namespace barn_test {
namespace {

using grid = distribute_menu_t;

TEST_F(BarnTest, AShortPoolRefusesEveryRaiseWithItsNotice) {
  // One press raises by 5, so a pool of 4 is one point short for all three rows.
  Pool(4);
  ASSERT_NE(OpenGrid(1), nullptr);
  for (std::int32_t row = 0; row < 3; ++row) {
    // A raise button covers columns 3 to 5, and the three cells of a row must agree on the state.
    for (std::int32_t column = 3; column <= 5; ++column) EXPECT_EQ(State(column, row), grid::kPoolShort);
    EXPECT_EQ(Colour(4, row), 0xff808080u);
  }
  const std::size_t before = Notices().size();
  Press(4, 0);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(NewNotices(before), (std::vector<std::u16string>{u"N158"}));
  // Row r of the grid changes entry r + 1 of the pending amounts; entry 0 has no row in these
  // tests.
  EXPECT_EQ(grid_->pending, (std::array<std::int32_t, 4>{}));
}

TEST_F(BarnTest, AmountsNearTheLimitRefuseTheRaiseAndShowTheTotals) {
  // The amounts add up to 20 + 16 + 10 = 46, and another 5 would make 51, over the limit of 50.
  // The limit holds for the sum, so a row with a small amount is refused as well.
  SetYoukon(kFox, {0, 20, 16, 10});
  ASSERT_NE(OpenGrid(1), nullptr);
  EXPECT_EQ(Totals(), u"46 / 50");
  EXPECT_EQ(State(4, 2), grid::kOverLimit);
  const std::size_t before = Notices().size();
  Press(4, 1);
  EXPECT_EQ(NewNotices(before), (std::vector<std::u16string>{u"N159"}));
}

TEST_F(BarnTest, LoweringWithNothingPendingNamesWhy) {
  // Both rows refuse to lower, for different reasons. Row 0 holds 5 points that were there before,
  // and row 1 holds none at all, so each gets its own notice.
  SetYoukon(kFox, {0, 5, 0, 0});
  ASSERT_NE(OpenGrid(1), nullptr);
  EXPECT_EQ(State(7, 0), grid::kNothingToLower);
  EXPECT_EQ(State(7, 1), grid::kAmountEmpty);
  std::size_t before = Notices().size();
  Press(7, 0);
  EXPECT_EQ(NewNotices(before), (std::vector<std::u16string>{u"N160"}));
  before = Notices().size();
  Press(7, 1);
  EXPECT_EQ(NewNotices(before), (std::vector<std::u16string>{u"N161"}));
}

TEST_F(BarnTest, ConfirmIsGreyUntilSomethingIsPending) {
  ASSERT_NE(OpenGrid(1), nullptr);
  EXPECT_EQ(Colour(4, 3), 0xff808080u);
  const std::size_t before = Notices().size();
  Press(4, 3);
  EXPECT_EQ(NewNotices(before), (std::vector<std::u16string>{u"N162"}));
  sounds_.effects.clear();
  // The revision is read before the raise, as the check below needs the old value to show that the
  // cell was laid out again.
  const std::uint32_t shown = grid_->widget->control().GetItemAt(6, 0)->revision;
  Press(4, 0);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se004"}));
  EXPECT_EQ(grid_->pending, (std::array<std::int32_t, 4>{0, 5, 0, 0}));
  EXPECT_EQ(Colour(4, 3), 0xffffff00u);
  EXPECT_EQ(State(4, 3), grid::kAllowed);
  // The cell shows the held and the pending points together, 5 + 5 = 10, and the total goes from
  // 20 to 25 in the same way.
  EXPECT_EQ(CellText(6, 0), u"10  ");
  EXPECT_NE(grid_->widget->control().GetItemAt(6, 0)->revision, shown) << "the drawing lays the new amount out";
  EXPECT_EQ(Totals(), u"25 / 50");
}

TEST_F(BarnTest, TheCostCountsOnlyThePointsUnderEachLimit) {
  // 40 of the 50 points are taken, so of 15 asked for 10 are charged, 10 * 10 = 100. Lowering
  // costs nothing and gives nothing back.
  SetYoukon(kFox, {0, 0, 20, 20});
  EXPECT_EQ(tovrane::camp::youkon_changes_cost(kFox, {0, 15, 0, 0}), 100) << "10 points fit at 10 each";
  EXPECT_EQ(tovrane::camp::youkon_changes_cost(kFox, {0, 5, 0, 0}), 50);
  EXPECT_EQ(tovrane::camp::youkon_changes_cost(kFox, {0, -5, 0, 0}), 0);
  EXPECT_EQ(tovrane::camp::youkon_changes_cost(0x7777, {0, 5, 0, 0}), 0) << "no such valet";
}

TEST_F(BarnTest, TheFirstRefreshPutsTheCursorOnTheFirstRaise) {
  ASSERT_NE(OpenGrid(1), nullptr);
  EXPECT_EQ(grid_->widget->control().GetCursor(), (menu2::CMenu2::grid_t{4, 0}));
  Pool(0);
  grid_->pending = {0, 0, 5, 0};
  // The flag is set by hand before each refresh to get the cursor placed as on opening. An empty
  // pool rules out the raises, and the 5 pending in entry 2 make the lower button of row 1 the
  // first usable one.
  grid_->first_refresh = 1;
  grid_->refresh(false);
  EXPECT_EQ(grid_->widget->control().GetCursor(), (menu2::CMenu2::grid_t{7, 1})) << "then the first lower";
  grid_->pending = {};
  grid_->first_refresh = 1;
  grid_->refresh(false);
  EXPECT_EQ(grid_->widget->control().GetCursor(), (menu2::CMenu2::grid_t{8, 4})) << "else back";
}

TEST_F(BarnTest, TheHookJumpsToTheButtonsAndRaisesToTheLimit) {
  ASSERT_NE(OpenGrid(1), nullptr);
  menu2::CMenu2& control = grid_->widget->control();
  control.SetCursorPos({7, 1}, true);
  // From the lower button, Left lands on column 5, the near edge of the raise button. The key is
  // passed on, and the amounts stay as they are.
  EXPECT_EQ(grid_->filter_input(menu2::Left, false, false), menu2::Left);
  EXPECT_EQ(control.GetCursor(), (menu2::CMenu2::grid_t{5, 1}));
  control.SetCursorPos({4, 1}, true);
  EXPECT_EQ(grid_->filter_input(menu2::Left, false, false), static_cast<menu2::Input_ID>(-1)) << "queued";
  // On the raise button itself the key is swallowed with -1 and the raise waits in the event
  // queue, so nothing is pending until the events run.
  RunEvents();
  EXPECT_EQ(grid_->pending, (std::array<std::int32_t, 4>{0, 0, 5, 0}));
  // Top works at once, without the queue. It goes on from the 5 already pending up to 30, and the
  // pool of 100 does not stop it earlier. Bottom takes the whole pending amount of the row back to
  // 0.
  EXPECT_EQ(grid_->filter_input(menu2::Top, false, false), menu2::Left);
  EXPECT_EQ(grid_->pending, (std::array<std::int32_t, 4>{0, 0, 30, 0})) << "50 - 20 held";
  EXPECT_EQ(State(4, 0), grid::kOverLimit);
  EXPECT_EQ(grid_->filter_input(menu2::Bottom, false, false), menu2::Right);
  EXPECT_EQ(grid_->pending, (std::array<std::int32_t, 4>{}));
}

TEST_F(BarnTest, RaisingToTheEndCountsTheStepsOfAHugePoolAtOnce) {
  WriteConfig({{187, 2147483647}, {188, 2000000000}, {189, 0}});
  Pool(2000000000);
  ASSERT_NE(OpenGrid(1), nullptr);
  grid_->widget->control().SetCursorPos({4, 0}, true);
  EXPECT_EQ(grid_->filter_input(menu2::Top, false, false), menu2::Left);
  // 2000000000 - 20 held leaves 1999999980, which is 399999996 steps of 5. Raising step by step
  // would take that many rounds, so the count has to be computed.
  EXPECT_EQ(grid_->pending[1], 1999999980) << "the room left under the limit, in steps of 5";
  EXPECT_EQ(State(4, 0), grid::kOverLimit);
}

TEST_F(BarnTest, ARefusedRepeatStaysQuiet) {
  Pool(4);
  ASSERT_NE(OpenGrid(1), nullptr);
  grid_->widget->control().SetCursorPos({4, 0}, true);
  const std::size_t before = Notices().size();
  // The second argument marks a key repeat. The same refusal on a first press gives a sound and a
  // notice; while the key is held it gives neither.
  grid_->filter_input(menu2::Left, true, false);
  RunEvents();
  EXPECT_TRUE(Effects().empty());
  EXPECT_EQ(NewNotices(before).size(), 0u);
}

TEST_F(BarnTest, YesAppliesTheYoukonAndTheCostThenReportsAndCloses) {
  ASSERT_NE(OpenGrid(1), nullptr);
  Press(4, 0);
  Press(4, 0);
  Press(4, 2);
  // Two raises in row 0 and one in row 2 make 10 + 5 = 15 points, at 10 each 150. The same 15
  // leave the pool and the 150 leave the money.
  ASSERT_EQ(grid_->cost_of_pending(), 150);
  sounds_.effects.clear();
  Press(4, 3);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  // Counted after the question has opened, so that the one new notice can come from the answer
  // alone.
  const std::size_t before = Notices().size();
  Answer(true);
  EXPECT_EQ(Youkon(kFox), (std::array<std::int32_t, 4>{0, 15, 10, 10}));
  EXPECT_EQ(Pool(), 85);
  EXPECT_EQ(Money(), 850);
  EXPECT_EQ(grid_->pending, (std::array<std::int32_t, 4>{}));
  EXPECT_EQ(NewNotices(before).size(), 1u) << "the change report";
  EXPECT_EQ(grid_->holder_list(), nullptr) << "the grid closed";
  EXPECT_NE(tovrane::camp::current_effects(), nullptr) << "the build-up effect in the camp";
}

TEST_F(BarnTest, NoKeepsThePendingYoukonAndTheGrid) {
  ASSERT_NE(OpenGrid(1), nullptr);
  Press(4, 1);
  Press(4, 3);
  // The answer closes the question but not the grid, and the 5 points stay pending. The ally, like
  // the money, is untouched, because amounts are written on yes.
  Answer(false);
  EXPECT_EQ(grid_->pending, (std::array<std::int32_t, 4>{0, 0, 5, 0}));
  EXPECT_NE(grid_->holder_list(), nullptr);
  EXPECT_EQ(Youkon(kFox), (std::array<std::int32_t, 4>{0, 5, 10, 5}));
  EXPECT_EQ(Money(), 1000);
}

TEST_F(BarnTest, TooLittleMoneyRefusesTheConfirm) {
  Money(40);
  ASSERT_NE(OpenGrid(1), nullptr);
  // The raise is accepted with 40 in hand, as the price of 50 is checked at the confirm. The
  // refusal comes before the question, so no box may be open afterwards.
  Press(4, 0);
  sounds_.effects.clear();
  const std::size_t before = Notices().size();
  Press(4, 3);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(NewNotices(before), (std::vector<std::u16string>{u"Short"}));
  EXPECT_TRUE(Boxes<tovrane::Interface::query_msgbox_t>().empty());
}

TEST_F(BarnTest, BackCancelsTheGrid) {
  ASSERT_NE(OpenGrid(1), nullptr);
  Press(4, 4);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se002"}));
  // Just the grid leaves its holder; the list it was opened from stays.
  EXPECT_EQ(grid_->holder_list(), nullptr);
  EXPECT_NE(sub_->holder_list(), nullptr);
}

}  // namespace
}  // namespace barn_test
