// The belongings list as a player sees it, drawn by the software device through the camp core's
// draw list at 1280 x 720: three carried items with the action list open beside the third row.
#include <gtest/gtest.h>

#include <memory>

#include "camp/commands/command_fixture.h"
#include "camp/items/belongings.h"
#include "camp/lists/list_screen_fixture.h"

namespace {

class BelongingsPictures : public list_test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    tovrane::Settings().BtlSortMode = 0;
    WriteFile("data/btText.dat", command_test::CommandTextDocument(items_, general_texts_));
    tovrane::invalidate_bt_text();
  }
};

TEST_F(BelongingsPictures, TheActionListBesideTheThirdRow) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  OpenListCamp();
  if (HasFatalFailure()) return;
  Carry({Item(list_test::kHerb, 0, 3), Worn(list_test::kSword, list_test::kHero), Item(list_test::kArmour, 2)});
  Open(std::make_unique<tovrane::camp::belongings_menu_t::plugin_t>(*camp_, 34));
  PutCursor(2);
  DrawScreen();  // the first frame lays the list out and moves its cursor
  Decide(2);
  ASSERT_EQ(Effects().back(), u"se001");
  DrawScreen();
  const test_support::Picture drawn = DrawScreen();
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_belongings_actions.png", 8, 0.002));
}

}  // namespace
