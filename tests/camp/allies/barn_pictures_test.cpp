// The barn's youkon list and the distribution grid as a player sees them, drawn by the software
// device through the camp core's draw list at 1280 x 720: the allies with their youkon, and the
// grid of one ally with one raise pending.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camp/allies/distribute.h"
#include "camp/allies/youkon.h"
#include "camp/lists/list_screen_fixture.h"
#include "camp/panels/money_viewer.h"
#include "camp/skills/skill_fixture.h"
#include "data/config/bt_config.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/value_stores.h"

namespace barn_test {
namespace {

using skill_test::kBear;
using skill_test::kCrow;
using skill_test::kFox;

class barn_facility_t final : public tovrane::camp::facilitator_t {
 public:
  std::shared_ptr<tovrane::camp::money_viewer_t> make_amount_panel(tovrane::camp::system_t& system) override {
    return tovrane::camp::make_dynamic_youkon_viewer(system);
  }
  bool activate(tovrane::camp::system_t&) override { return false; }
};

class BarnPictures : public list_test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    tovrane::Settings().BtlSortMode = 0;
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("0").OpenObject();
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {9, "+"}, {12, "-"}, {43, "Back"}, {56, "Youkon"}, {57, "Confirm"}, {131, "Nothing here"},
             {132, "No allies"}, {149, "Points"}, {205, "Body"}, {206, "Mind"}, {207, "Soul"}}) {
      doc.Key(std::to_string(id)).String(text);
    }
    doc.Close();
    doc.Key("1").OpenObject();
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
             {kFox, "Fox"}, {kBear, "Bear"}, {kCrow, "Crow"}}) {
      doc.Key(std::to_string(id)).String(name);
    }
    doc.Close();
    WriteFile("data/btText.dat", doc.Bytes());
    tovrane::invalidate_bt_text();
    test_support::TaggedDocument config = test_support::TaggedDocument::Array();
    const std::map<int, int> entries{{187, 999}, {188, 50}, {189, 10}};
    for (int id = 0; id <= 189; ++id) config.Signed(entries.contains(id) ? entries.at(id) : 0);
    WriteFile("data/btConfig.dat", config.Bytes());
    tovrane::btconfig_unload();
    for (const auto& [id, youkon] : std::vector<std::pair<std::int32_t, std::array<std::int32_t, 4>>>{
             {kFox, {0, 5, 10, 5}}, {kBear, {0, 0, 0, 0}}, {kCrow, {0, 20, 15, 10}}}) {
      tovrane::data::valet_record_t record = tovrane::data::make_valet_record(id);
      record.master_id = id;
      record.level.level = 3;
      record.youkon = youkon;
      tovrane::data::valet_table_mut()[id] = record;
    }
    tovrane::data::set_ivalue(3, 1000);
    tovrane::data::set_ivalue(4, 120);
  }

  void TearDown() override {
    ListScreenTest::TearDown();
    tovrane::btconfig_unload();
  }

  void StartBarn() {
    tovrane::core::test::ResetScreenTransform();
    CreateScreen(1280, 720);
    ASSERT_EQ(tovrane::camp::start_camp_process(std::make_shared<tovrane::camp::camp_io_t>(),
                                                std::make_shared<barn_facility_t>()),
              1);
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
    Open(std::make_unique<tovrane::camp::youkon_menu_t::plugin_t>(*camp_));
  }
};

TEST_F(BarnPictures, TheYoukonList) {
  StartBarn();
  DrawScreen();  // the first frame lays the list out
  DrawScreen();
  const test_support::Picture drawn = DrawScreen();
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_youkon_list.png", 8, 0.002));
}

TEST_F(BarnPictures, TheDistributionGridWithOneRaisePending) {
  StartBarn();
  DrawScreen();
  const std::shared_ptr<tovrane::camp::distribute_menu_t> grid =
      tovrane::camp::make_distribute_menu(*camp_, *list_, kFox);
  ASSERT_NE(grid, nullptr);
  menu2::CWidgets::instance().Refresh();
  grid->widget->control().SetCursorPos({4, 1}, true);
  grid->filter_input(menu2::Decide, false, false);
  tovrane::inputter::state_t state;
  state.accepts_input = true;
  grid->input(state);
  ASSERT_EQ(grid->pending, (std::array<std::int32_t, 4>{0, 0, 5, 0}));
  DrawScreen();
  DrawScreen();
  const test_support::Picture drawn = DrawScreen();
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_distribute.png", 8, 0.002));
}

}  // namespace
}  // namespace barn_test
