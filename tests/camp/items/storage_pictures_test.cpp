// The refinery's steps list and the delivery counter's list as a player sees them, drawn by the
// software device through the camp core's draw list at 1280 x 720: the steps beside a sword row
// with the money panel's preview, and the delivery box under its four-number header with the
// receive-all row.
#include <gtest/gtest.h>

#include <memory>

#include "camp/commands/command_fixture.h"
#include "camp/facilities/facilitator.h"
#include "camp/items/refine.h"
#include "camp/items/storage.h"
#include "camp/lists/list_screen_fixture.h"
#include "data/config/bt_config.h"
#include "data/progress/level_prices.h"

namespace {

using tovrane::data::item_box;

class FacilityPictures : public list_test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    tovrane::Settings().BtlSortMode = 0;
    general_texts_ = {{44, {"Refine"}},   {46, {"Sell"}}, {49, {"Delivery"}},
                      {52, {"Receive all"}}, {121, {"+%d"}}, {146, {"%d/%d  %d/%d"}}};
    WriteFile("data/btText.dat", command_test::CommandTextDocument(items_, general_texts_));
    tovrane::invalidate_bt_text();
    test_support::TaggedDocument config = test_support::TaggedDocument::Array();
    for (std::int32_t id = 0; id < 10; ++id) config.Signed(0);
    config.Signed(6).Signed(600).Double(0.5).Signed(0);
    WriteFile("data/btConfig.dat", config.Bytes());
    tovrane::btconfig_unload();
    tovrane::data::discard_level_price_table();
    tovrane::data::item_table_for_change(item_box::storage).limit = 20;
  }
  void TearDown() override {
    tovrane::data::item_table_for_change(item_box::storage).records.clear();
    tovrane::data::item_table_for_change(item_box::delivery).records.clear();
    ListScreenTest::TearDown();
    tovrane::btconfig_unload();
    tovrane::data::discard_level_price_table();
  }

  // Starts the camp over the facility and opens the list of its command.
  void OpenFacilityList(std::shared_ptr<tovrane::camp::facilitator_t> facility, const std::int32_t command) {
    io_ = std::make_shared<list_test::list_test_io_t>();
    ASSERT_EQ(tovrane::camp::start_camp_process(io_, std::move(facility)), 1);
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
    std::shared_ptr<tovrane::camp::command_menu_t> commands;
    for (const auto& entry : tovrane::camp::active_menu_stack()) {
      if (auto menu = std::dynamic_pointer_cast<tovrane::camp::command_menu_t>(entry.lock())) commands = menu;
    }
    ASSERT_NE(commands, nullptr);
    state_ = InputState();
    commands->input(nullptr, any::CAny(std::int64_t{command}), state_, false);
    for (const auto& entry : tovrane::camp::active_menu_stack()) {
      if (auto list = std::dynamic_pointer_cast<tovrane::camp::itemlike_menu_t>(entry.lock())) list_ = list;
    }
    ASSERT_NE(list_, nullptr);
    menu2::CWidgets::instance().Refresh();
  }
};

TEST_F(FacilityPictures, TheRefineStepsBesideASwordWithTheMoneyPreview) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  tovrane::data::set_ivalue(3, 1000);
  tovrane::data::item_t sword = Item(list_test::kSword, 2);
  sword.set_level(1);
  Carry({Item(list_test::kHerb, 0, 3), sword, Item(list_test::kArmour, 2)});
  OpenFacilityList(std::make_shared<tovrane::camp::refinery_t>(), 44);
  if (HasFatalFailure()) return;
  PutCursor(1);
  DrawScreen();  // the first frame lays the list out and moves its cursor
  Decide(1);
  ASSERT_EQ(Effects().back(), u"se001");
  DrawScreen();
  DrawScreen();
  const test_support::Picture drawn = DrawScreen();
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_refine_steps.png", 8, 0.002));
}

TEST_F(FacilityPictures, TheDeliveryListWithItsReceiveAllRow) {
  tovrane::core::test::ResetScreenTransform();
  CreateScreen(1280, 720);
  Carry({Item(list_test::kHerb, 0, 2)});
  tovrane::data::item_table_for_change(item_box::storage).records = {Item(list_test::kStone, 2)};
  tovrane::data::item_table_for_change(item_box::delivery).records = {Item(list_test::kSeed, 0, 4),
                                                                      Item(list_test::kAxe, 2)};
  OpenFacilityList(std::make_shared<tovrane::camp::delivery_t>(), 49);
  if (HasFatalFailure()) return;
  DrawScreen();  // the first frame lays the list out
  DrawScreen();
  const test_support::Picture drawn = DrawScreen();
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_delivery.png", 8, 0.002));
}

}  // namespace
