// The youkon list and the youkon menu of one ally: the rows, the release with its question and
// its refusal, back, and what the saved game keeps.
#include <gtest/gtest.h>

#include "camp/allies/barn_fixture.h"

namespace barn_test {
namespace {

using list_test::Text;

// Opens the list over the stock the tests start with: the bear in row 0 holds nothing, and the fox
// in row 1 shows 20. That equals the sum of its four amounts, 0 + 5 + 10 + 5, which the tests
// below read with Youkon(kFox).
TEST_F(BarnTest, TheListShowsEachAllysYoukon) {
  OpenYoukonList();
  EXPECT_EQ(Text(list_->widget->title()), u"Youkon");
  EXPECT_EQ(Text(list_->widget->title_caption()), u"Points");
  const std::vector<list_test::shown_row_t> rows = Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].text, u"Bear");
  EXPECT_EQ(rows[0].count, u"0");
  EXPECT_EQ(rows[1].text, u"Fox");
  EXPECT_EQ(rows[1].count, u"20");
  EXPECT_EQ(list_->position.x, 422);
  EXPECT_EQ(list_->position.y, 133);
  // The youkon panel shows the pool while the list is open.
  EXPECT_NE(RowAt<tovrane::camp::youkon_menu_t::data_t>(1), nullptr);
}

TEST_F(BarnTest, ChoosingAValetOpensItsMenuBesideTheRowAndPaintsTheRow) {
  OpenYoukonList();
  const auto sub = OpenSubMenu(1);
  ASSERT_NE(sub, nullptr);
  EXPECT_EQ(sub->valet, kFox);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  EXPECT_EQ(RowTexts(*sub), (std::vector<std::u16string>{u"Distribute", u"Release", u"L43"}));
  // Column 0, row 1 is the fox's row in the list behind, so the mark is looked for in the list's
  // widget and not in the new menu's.
  EXPECT_EQ(list_->widget->control().GetItemAt(0, 1)->color_active, 0xff40ff80u);
  std::vector<std::uint32_t> colours;
  sub->widget->for_each_item([&colours](const any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
    colours.push_back(item.color_active);
    return true;
  });
  // The colours come in row order: Distribute has its own, while Release and back share plain
  // white because the fox has youkon to give.
  EXPECT_EQ(colours, (std::vector<std::uint32_t>{0xffffff00u, 0xffffffffu, 0xffffffffu}));
}

// A grey Release can still be chosen. It then plays the refusal and shows a notice, and no
// question box opens, so the pool stays at 100.
TEST_F(BarnTest, ReleaseIsGreyWithoutYoukonAndAnswersTheNotice) {
  OpenYoukonList();
  const auto sub = OpenSubMenu(0);  // Bear holds nothing
  ASSERT_NE(sub, nullptr);
  std::vector<std::uint32_t> colours;
  sub->widget->for_each_item([&colours](const any::CAny&, menu2::CMenu2Item& item, menu2::CMenu2Item*) {
    colours.push_back(item.color_active);
    return true;
  });
  EXPECT_EQ(colours[1], 0xff808080u);
  sounds_.effects.clear();
  // Counted before the choice, so that only notices added by it are compared.
  const std::size_t before = Notices().size();
  ChooseEntry(*sub, youkon_sub_menu_t::kRelease);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(NewNotices(before), (std::vector<std::u16string>{u"Nothing"}));
  EXPECT_TRUE(Boxes<tovrane::Interface::query_msgbox_t>().empty());
  EXPECT_EQ(Pool(), 100);
}

TEST_F(BarnTest, ReleasingMoreThanThePoolTakesStopsAtTheLimitAndEmptiesTheValet) {
  // 990 plus the fox's 20 would make 1010. The pool stops at 999, and the fox's four amounts still
  // go to zero, so the 11 left over are not kept.
  Pool(990);
  OpenYoukonList();
  const auto sub = OpenSubMenu(1);
  ASSERT_NE(sub, nullptr);
  sounds_.effects.clear();
  ChooseEntry(*sub, youkon_sub_menu_t::kRelease);
  // Before the answer only the decide sound has played; the amounts are checked after the yes.
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  Answer(true);
  EXPECT_EQ(Pool(), 999);
  EXPECT_EQ(Youkon(kFox), (std::array<std::int32_t, 4>{0, 0, 0, 0}));
  EXPECT_NE(std::find(Effects().begin(), Effects().end(), u"ef098"), Effects().end());
  EXPECT_NE(sub->holder_list(), nullptr) << "the menu stays open";
}

TEST_F(BarnTest, NoToTheReleaseChangesNothingAndShowsTheMenuAgain) {
  OpenYoukonList();
  const auto sub = OpenSubMenu(1);
  ASSERT_NE(sub, nullptr);
  ChooseEntry(*sub, youkon_sub_menu_t::kRelease);
  const auto widget_before = sub->widget;
  Answer(false);
  EXPECT_EQ(Pool(), 100);
  EXPECT_EQ(Youkon(kFox), (std::array<std::int32_t, 4>{0, 5, 10, 5}));
  EXPECT_NE(sub->widget, nullptr);
  // Newest searches the stack from its top, so getting the same pointer back shows that no second
  // menu was put over this one.
  EXPECT_EQ(Newest<youkon_sub_menu_t>(), sub);
}

TEST_F(BarnTest, BackClosesOnlyTheMenuAndTheListKeepsItsCursor) {
  OpenYoukonList();
  list_->widget->control().SetCursorPos({1, 1}, true);
  const auto sub = OpenSubMenu(1);
  ASSERT_NE(sub, nullptr);
  sounds_.effects.clear();
  ChooseEntry(*sub, youkon_sub_menu_t::kBack);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se002"}));
  EXPECT_EQ(sub->holder_list(), nullptr);
  // A closed menu has no holder list and an open one has, which is how the two are told apart
  // here.
  EXPECT_NE(list_->holder_list(), nullptr);
  EXPECT_EQ(list_->saved_cursor, 1);
}

TEST_F(BarnTest, ThePoolAndTheAmountsSurviveSavingAndLoading) {
  // 321 differs from the 100 the tests start with, so a load that merely fell back to the starting
  // pool would fail. The fox is left untouched to check that its starting amounts come back too.
  Pool(321);
  SetYoukon(kBear, {0, 15, 0, 5});
  SaveAndReload();
  EXPECT_EQ(Pool(), 321);
  EXPECT_EQ(Youkon(kBear), (std::array<std::int32_t, 4>{0, 15, 0, 5}));
  EXPECT_EQ(Youkon(kFox), (std::array<std::int32_t, 4>{0, 5, 10, 5}));
}

}  // namespace
}  // namespace barn_test
