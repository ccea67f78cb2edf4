// The transfer list as a player sees it in the dungeon, drawn by the software device through the
// camp core's draw list at 1280 x 720: items the storage takes, a piece that never leaves, an
// unidentified item and the tool itself alone in its stack, the last three dimmed.
#include <gtest/gtest.h>

#include <memory>

#include "camp/commands/command_fixture.h"
#include "camp/items/tool_targets.h"
#include "camp/lists/list_screen_fixture.h"

namespace {

class ToolTargetPictures : public list_test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    tovrane::Settings().BtlSortMode = 0;
    WriteFile("data/btText.dat", command_test::CommandTextDocument(items_, general_texts_));
    tovrane::invalidate_bt_text();
    tovrane::data::item_table_for_change(tovrane::data::item_box::storage).limit = 30;
  }
};

TEST_F(ToolTargetPictures, TheTransferListInTheDungeon) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  OpenListCamp(true);
  if (HasFatalFailure()) return;
  tovrane::data::item_t locked = Worn(list_test::kSword, list_test::kHero);
  locked.flags |= tovrane::data::item_locked;
  Carry({Item(list_test::kHerb, 0, 3), locked, Item(list_test::kArmour, 2), Item(list_test::kScroll, 1),
         Item(list_test::kStone, 2)});
  Open(std::make_unique<tovrane::camp::transfer_menu_t::plugin_t>(
      *camp_, tovrane::camp::tool_source_t{static_cast<std::int32_t>(list_test::kStone), 4, nullptr, false}));
  DrawScreen();  // the first frame lays the list out
  DrawScreen();
  const test_support::Picture drawn = DrawScreen();
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_transfer_list.png", 8, 0.002));
}

}  // namespace
