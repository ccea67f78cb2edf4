// The barn's youkon list and the distribution grid as a player sees them, drawn by the software
// device through the camp core's draw list at 1280 x 720: the allies with their youkon, and the
// grid of one ally with one raise pending.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "camp/allies/buildup.h"
#include "camp/allies/distribute.h"
#include "camp/allies/record.h"
#include "camp/allies/youkon.h"
#include "camp/allies/youriki.h"
#include "camp/lists/list_screen_fixture.h"
#include "camp/panels/money_viewer.h"
#include "camp/skills/skill_fixture.h"
#include "data/config/bt_config.h"
#include "data/info/skill_records.h"
#include "data/info/unit_records.h"
#include "data/progress/build_table.h"
#include "data/progress/level_prices.h"
#include "data/progress/progress_fixture.h"
#include "data/progress/valet_levels.h"
#include "data/progress/youriki.h"
#include "data/progress/valet_table.h"
#include "data/state/tables/value_stores.h"

namespace barn_test {
namespace {

using skill_test::kBear;
using skill_test::kCrow;
using skill_test::kFire;
using skill_test::kFox;
using skill_test::kHeal;
using skill_test::kSurge;

// The least a camp needs to open: the youkon amount panel and no command of its own. The tests
// open their lists directly, so activate is never asked to do real work and answers false.
class barn_facility_t final : public tovrane::camp::facilitator_t {
 public:
  std::shared_ptr<tovrane::camp::money_viewer_t> make_amount_panel(tovrane::camp::system_t& system) override {
    return tovrane::camp::make_dynamic_youkon_viewer(system);
  }
  bool activate(tovrane::camp::system_t&) override { return false; }
};

// Writes the texts, the configuration and three allies, then opens lists in a 1280 x 720 camp and
// compares drawn frames with stored pictures. Whatever changes a text, a value or the order of the
// allies changes the pictures too.
class BarnPictures : public list_test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    // The sort mode is a global setting. Fixing it keeps the order of the rows, and so the
    // picture, independent of what ran before.
    tovrane::Settings().BtlSortMode = 0;
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    // Texts are grouped by a key: "0" holds the general ones by number and "1" the names by unit
    // id.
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
    // Forgets texts that are already loaded, so the file just written is the one that is read. The
    // configuration is unloaded below for the same reason.
    tovrane::invalidate_bt_text();
    test_support::TaggedDocument config = test_support::TaggedDocument::Array();
    const std::map<int, int> entries{{187, 999}, {188, 50}, {189, 10}};
    // The configuration is a plain array whose position is the entry id, so the gaps have to be
    // filled. Ids 0 to 186 are written as 0 to make 999 land on 187.
    for (int id = 0; id <= 189; ++id) config.Signed(entries.contains(id) ? entries.at(id) : 0);
    WriteFile("data/btConfig.dat", config.Bytes());
    tovrane::btconfig_unload();
    // The crow and the fox have youkon spread over three values and the bear has none, so the list
    // shows filled and empty rows. The fox's third value, 10, is the one raised in the grid test.
    for (const auto& [id, youkon] : std::vector<std::pair<std::int32_t, std::array<std::int32_t, 4>>>{
             {kFox, {0, 5, 10, 5}}, {kBear, {0, 0, 0, 0}}, {kCrow, {0, 20, 15, 10}}}) {
      tovrane::data::valet_record_t record = tovrane::data::make_valet_record(id);
      record.master_id = id;
      record.level.level = 3;
      record.youkon = youkon;
      tovrane::data::valet_table_mut()[id] = record;
    }
    // Value 3 is the money and value 4 the youkon pool, as in the barn fixture: 1000 and 120 here.
    tovrane::data::set_ivalue(3, 1000);
    tovrane::data::set_ivalue(4, 120);
  }

  // The camp goes first, while its configuration is still loaded. Unloading afterwards makes the
  // next test read its own file.
  void TearDown() override {
    ListScreenTest::TearDown();
    tovrane::btconfig_unload();
  }

  // Opens the youkon list without going through a command menu. The screen must exist before the
  // camp starts drawing, and the process must have started before its system can be fetched. A
  // failed ASSERT in here leaves this helper but not the test that called it.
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
  // Builds the grid straight from the list, without the youkon menu that would open it in play.
  // The list has been drawn once by then, so it is laid out.
  const std::shared_ptr<tovrane::camp::distribute_menu_t> grid =
      tovrane::camp::make_distribute_menu(*camp_, *list_, kFox);
  ASSERT_NE(grid, nullptr);
  menu2::CWidgets::instance().Refresh();
  // Column 4 of row 1 raises the third of the four values. filter_input only queues the cell's
  // event. It takes the input pass below, with a state that accepts input, to carry it out.
  grid->widget->control().SetCursorPos({4, 1}, true);
  grid->filter_input(menu2::Decide, false, false);
  tovrane::inputter::state_t state;
  state.accepts_input = true;
  grid->input(state);
  // One press adds 5 to the third value as a pending raise and leaves the others at 0. Checking
  // this before drawing tells a failure of the input from a failure of the picture.
  ASSERT_EQ(grid->pending, (std::array<std::int32_t, 4>{0, 0, 5, 0}));
  DrawScreen();
  DrawScreen();
  const test_support::Picture drawn = DrawScreen();
  EXPECT_TRUE(test_support::MatchesGolden(drawn, "camp_distribute.png", 8, 0.002));
}

// The youriki, build-up and record lists of the same allies: the fox learns three skills by
// rank, levels 4 to 6 cost 300 and 600, and race 300 has a stored record.
class AlliesPictures : public BarnPictures {
 protected:
  // Runs the barn's setup first and then replaces both data files as a whole. Entries these lists
  // share with it, such as 43, 131 or the configuration ids 187 to 189, are therefore written
  // again. A text or value added to the base does not reach these tests by itself.
  void SetUp() override {
    BarnPictures::SetUp();
    test_support::TaggedDocument doc = test_support::TaggedDocument::Object();
    doc.Key("0").OpenObject();
    for (const auto& [id, text] : std::vector<std::pair<int, std::string>>{
             {43, "Back"}, {54, "Build-up"}, {61, "Youriki"}, {62, "Reset"}, {75, "Record"}, {76, "Units"},
             {77, "Races"}, {121, "+%d levels"}, {131, "Nothing here"}, {132, "No allies"}, {148, "Level"},
             {149, "Points"}, {163, "Youriki"}, {189, "Learn %s"}, {190, "(%s)"}, {191, "%s learned"},
             {192, "Not recorded"}, {202, "Level"}}) {
      doc.Key(std::to_string(id)).String(text);
    }
    doc.Close();
    doc.Key("1").OpenObject();
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{
             {kFox, "Fox"}, {kBear, "Bear"}, {kCrow, "Crow"}, {kFire, "Fire"}, {kHeal, "Heal"}, {kSurge, "Surge"}}) {
      doc.Key(std::to_string(id)).String(name);
    }
    doc.Close();
    doc.Key("9").OpenObject();
    for (const auto& [id, name] : std::vector<std::pair<int, std::string>>{{100, "Beasts"}, {200, "Birds"},
                                                                            {300, "Ghosts"}}) {
      doc.Key(std::to_string(id)).String(name);
    }
    doc.Close();
    WriteFile("data/btText.dat", doc.Bytes());
    tovrane::invalidate_bt_text();
    test_support::TaggedDocument config = test_support::TaggedDocument::Array();
    const std::map<int, int> entries{{6, 100},  {7, 6},     {8, 6},     {10, 6},    {11, 600},  {187, 999},
                                     {188, 50}, {189, 10},  {198, 3},   {199, 10},  {200, 100}, {201, 30},
                                     {202, 200}, {203, 20}, {204, 400}};
    for (int id = 0; id <= 204; ++id) {
      // Entry 12 is a fraction and has to be written as a double. The others are whole numbers,
      // with 0 for ids that have no value in the map.
      if (id == 12) {
        config.Double(0.5);
      } else {
        config.Signed(entries.contains(id) ? entries.at(id) : 0);
      }
    }
    WriteFile("data/btConfig.dat", config.Bytes());
    tovrane::btconfig_unload();
    // The highest level and the level prices are remembered once worked out. Both have to be
    // forgotten, or they would still follow an earlier configuration and level table.
    tovrane::data::test::reset_valet_max_level();
    tovrane::data::discard_level_price_table();
    std::vector<test_support::FldRecord> levels;
    // Eight rows of 12 bytes with the starting value at offset 8. The values must not fall from
    // row to row, and the first two are both 0.
    for (const std::int32_t start : {0, 0, 10, 30, 60, 100, 150, 210}) {
      levels.push_back(test_support::FldRecord(12).Set(8, start));
    }
    WriteTable("btLevel", levels, 12);
    // A master table stays loaded after its first use. Resetting it after WriteTable makes the
    // next access read the new rows, and the tables below follow the same pattern.
    tovrane::master_table<tovrane::info::levelinf_t>().reset();
    WriteTable("btMaster",
               {progress_test::LearningMaster(kFox, {{kFire, 32767, 1}, {kHeal, 32767, 2}, {kSurge, 32767, 3}})}, 128);
    tovrane::master_table<tovrane::info::masterinf_t>().reset();
    // Links a unit at offset 4 to its race at offset 8, after two 16-bit fields. The fox and the
    // bear share race 100 and the crow has 200, so none of the three allies belongs to race 300.
    const auto race_row = [](const std::int32_t unit, const std::int32_t race) {
      return test_support::FldRecord(12).Set<std::uint16_t>(0, 0x40).Set<std::uint16_t>(2, 1).Set(4, unit).Set(8, race);
    };
    WriteTable("btRaceNo", {race_row(kFox, 100), race_row(kBear, 100), race_row(kCrow, 200)}, 12);
    tovrane::master_table<tovrane::info::racenoinf_t>().reset();
    tovrane::data::build_entry_t stored;
    stored.best_exp = 30;
    stored.youriki = 12;
    stored.youkon1 = 4;
    // The record is filed under the race number 300, while races 100 and 200 get none here. The
    // race list thus has both cases to draw.
    tovrane::data::lazy_change(tovrane::data::build_table_holder())[300] = stored;
    // Lifts the allies from the level 3 of the barn's setup to 4, which is where the levels for
    // sale begin.
    for (const std::int32_t id : {kFox, kBear, kCrow}) tovrane::data::valet_record_mut(id)->level.level = 4;
    // The fox has reached rank 1 and has 30 points, so ranks 2 and 3 are the ones still open.
    tovrane::data::set_valet_youriki(kFox, 0, 30);
    tovrane::data::set_valet_youriki_rank(kFox, 1);
  }
  // Clears what the base does not know about, once the camp that used it is closed. The unit table
  // is included because the rank test writes its own.
  void TearDown() override {
    BarnPictures::TearDown();
    tovrane::data::clear_build_table();
    tovrane::data::test::reset_valet_max_level();
    tovrane::data::discard_level_price_table();
    tovrane::master_table<tovrane::info::unitinf_t>().reset();
  }
  using plugin_maker = std::function<std::unique_ptr<tovrane::camp::itemlike_plugin_t>(tovrane::camp::system_t&)>;
  // Takes a function instead of a finished plugin, because a plugin needs the camp system and that
  // exists only after the process has started. The closing DrawScreen lays the list out, so a menu
  // can be placed relative to it.
  void StartCamp(const plugin_maker& make) {
    tovrane::core::test::ResetScreenTransform();
    CreateScreen(1280, 720);
    ASSERT_EQ(tovrane::camp::start_camp_process(std::make_shared<tovrane::camp::camp_io_t>(),
                                                std::make_shared<barn_facility_t>()),
              1);
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
    Open(make(*camp_));
    DrawScreen();
  }
  // Refreshes the widgets, lets two frames pass and compares the third, so a menu that was just
  // made has settled before its picture is taken.
  bool Matches(const char* golden) {
    menu2::CWidgets::instance().Refresh();
    DrawScreen();
    DrawScreen();
    return test_support::MatchesGolden(DrawScreen(), golden, 8, 0.002);
  }
};

TEST_F(AlliesPictures, TheRanksOfTheFox) {
  // The fox's unit record lets it use youriki: ranks 2 and 3 are for sale, rank 1 is reached.
  WriteTable("btUnit", {test_support::FldRecord(76).Set(0, kFox)}, 76);
  // The row was written after SetUp, so the unit table has to be reset once more before the camp
  // reads it.
  tovrane::master_table<tovrane::info::unitinf_t>().reset();
  StartCamp([](tovrane::camp::system_t& camp) {
    return std::make_unique<tovrane::camp::youriki_menu_t::plugin_t>(camp);
  });
  // An ASSERT that fails inside StartCamp ends only that helper. This check stops the test before
  // the list is dereferenced below.
  ASSERT_NE(list_, nullptr);
  // Makes the fox's row data by hand instead of taking it from the list, so the menu does not
  // depend on where the fox is sorted.
  const tovrane::camp::youriki_menu_t::data_t fox(*camp_, camp_->weak_from_this(), kFox);
  const auto ranks =
      tovrane::camp::make_youriki_menu(*camp_, *list_, tovrane::camp::submenu_position(*list_, -40, 0), fox);
  ASSERT_NE(ranks, nullptr);
  EXPECT_TRUE(Matches("camp_youriki_ranks.png"));
}

TEST_F(AlliesPictures, TheLevelsTheFoxCanBuy) {
  StartCamp([](tovrane::camp::system_t& camp) {
    return std::make_unique<tovrane::camp::buildup_menu_t::plugin_t>(camp);
  });
  ASSERT_NE(list_, nullptr);
  // The fox stands at level 4 here, so the menu offers the gains above it. The menu hangs on the
  // list with the same offset of -40 as the youriki ranks.
  const tovrane::camp::buildup_menu_t::data_t fox(*camp_, camp_->weak_from_this(), kFox);
  const auto gains =
      tovrane::camp::make_buildup_menu(*camp_, *list_, tovrane::camp::submenu_position(*list_, -40, 0), fox);
  ASSERT_NE(gains, nullptr);
  EXPECT_TRUE(Matches("camp_buildup_levels.png"));
}

TEST_F(AlliesPictures, TheRacesOnRecord) {
  StartCamp([](tovrane::camp::system_t& camp) {
    return std::make_unique<tovrane::camp::record_menu_t::plugin_t>(camp, true);
  });
  ASSERT_NE(list_, nullptr);
  // No menu is opened on top: the picture is the list itself, with race 300 drawn from the record
  // that SetUp stored.
  EXPECT_TRUE(Matches("camp_record_races.png"));
}

}  // namespace
}  // namespace barn_test
