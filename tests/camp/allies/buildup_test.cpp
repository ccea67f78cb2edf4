// The build-up list and the gains of one ally: the offered gains and the cursor, the refusals,
// and a gain with its money, panel and report.
#include <gtest/gtest.h>

#include "camp/allies/barn_fixture.h"
#include "camp/allies/buildup.h"
#include "camp/menu/buildup_flags.h"
#include "data/info/unit_records.h"
#include "data/progress/level_prices.h"
#include "data/progress/valet_levels.h"
#include "data/progress/valet_table.h"

namespace barn_test {
namespace {

using list_test::Text;
using tovrane::camp::buildup_menu_t;

// Serves the two entries the tests choose, 54 for the build-up list and 43 for the way back. It
// makes a working amount panel because the gain test reads the new sum from it.
class buildup_commands_t : public command_test::fake_commands_t {
 public:
  buildup_commands_t() { commands = {{54, true}, {43, true}}; }
  std::shared_ptr<tovrane::camp::money_viewer_t> make_amount_panel(tovrane::camp::system_t& system) override {
    return tovrane::camp::make_dynamic_youkon_viewer(system);
  }
};

// Levels 1-7 begin at 0, 10, 30, 60, 100, 150 and 210; the valet cap is 6; levels 5 and 6 cost
// 300 and 600. The allies stand at level 4.
class BuildUpTest : public BarnTest {
 protected:
  void SetUp() override {
    BarnTest::SetUp();
    general_texts_.insert(general_texts_.end(), {{54, {"Build-up"}}, {121, {"+%d"}}, {148, {"Level"}},
                                                 {166, {"N166"}}, {171, {"%s grew."}}, {173, {"Level %d"}}});
    WriteCommandTexts();
    std::vector<test_support::FldRecord> levels;
    // The position in this list is the level, so the leading 0 fills the place of level 0. Level 4
    // is position 4 and begins at 60, level 5 at position 5 begins at 100.
    for (const std::int32_t start : {0, 0, 10, 30, 60, 100, 150, 210}) {
      levels.push_back(test_support::FldRecord(12).Set(8, start));
    }
    WriteTable("btLevel", levels, 12);
    tovrane::master_table<tovrane::info::levelinf_t>().reset();
    test_support::TaggedDocument doc = test_support::TaggedDocument::Array();
    // The document is a plain array in which a value is found by its position. An id that no case
    // names still has to write its 0, or the values after it would move to lower ids.
    for (std::int32_t id = 0; id <= 189; ++id) {
      switch (id) {
        case 6: doc.Signed(100); break;
        case 7: case 8: case 10: doc.Signed(6); break;
        case 11: doc.Signed(600); break;
        case 12: doc.Double(0.5); break;
        case 187: doc.Signed(999); break;
        case 188: doc.Signed(50); break;
        default: doc.Signed(0); break;
      }
    }
    WriteFile("data/btConfig.dat", doc.Bytes());
    // The levels and prices are worked out from the config, so what was kept of them is dropped
    // after the file is written and before the allies get their experience.
    ForgetLevels();
    Money(1000);
    for (const std::int32_t id : {kFox, kBear}) tovrane::data::raise_unit_best_exp(id, 60);  // level 4
  }
  // The levels are forgotten here too, so that this config does not reach the next test. Opening
  // the gains leaves entries in the flag list, which is why it is emptied as well.
  void TearDown() override {
    BarnTest::TearDown();
    ForgetLevels();
    tovrane::camp::buildup_flag_list().clear();
  }
  static void ForgetLevels() {
    tovrane::btconfig_unload();
    tovrane::data::test::reset_valet_max_level();
    tovrane::data::discard_level_price_table();
  }
  // ASSERT_NE leaves its function without a value, so this helper has to return void. The sounds
  // of the way here are cleared, and the tests then see just those of opening the gains.
  void OpenBuildUpList() {
    commands_ = StartCommands(std::make_shared<buildup_commands_t>());
    ASSERT_NE(commands_, nullptr);
    ASSERT_NE(OpenFromCommands(*commands_, 54), nullptr);
    sounds_.effects.clear();
  }
  std::shared_ptr<buildup_menu_t> OpenGains() {
    OpenBuildUpList();
    Decide(1);  // the fox
    return Newest<buildup_menu_t>();
  }
};

TEST_F(BuildUpTest, GainsRunFromTheLargestAffordableDownToOneWithTheCursorOnOne) {
  const auto gains = OpenGains();
  ASSERT_NE(gains, nullptr);
  EXPECT_EQ(Text(list_->widget->title()), u"Build-up");
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  // The step at position n is the whole price of n levels: nothing for 0, 300 for level 5, and 300
  // + 600 = 900 for levels 5 and 6. The cap of 6 ends the list there.
  EXPECT_EQ(gains->steps, (std::vector<std::int32_t>{0, 300, 900}));
  EXPECT_EQ(RowTexts(*gains), (std::vector<std::u16string>{u"+2", u"+1", u"L43"}));
  // Row 1 is "+1", since the larger gain stands above it.
  EXPECT_EQ(gains->widget->pending_row, 1);
  EXPECT_FALSE(tovrane::camp::buildup_flag_list().empty());
}

TEST_F(BuildUpTest, AGainOnlyWithinTheMoney) {
  // 500 pays the 300 for one level but not the 900 for two, so "+2" is left out.
  Money(500);
  const auto gains = OpenGains();
  ASSERT_NE(gains, nullptr);
  EXPECT_EQ(RowTexts(*gains), (std::vector<std::u16string>{u"+1", u"L43"}));
}

TEST_F(BuildUpTest, AValetThatCannotPayOpensWithTheMoneyNotice) {
  // Even the first step of 300 is out of reach, so the notice takes the place of the gains and the
  // opening sound is the refusal.
  Money(100);
  const auto gains = OpenGains();
  ASSERT_NE(gains, nullptr);
  EXPECT_EQ(RowTexts(*gains), (std::vector<std::u16string>{u"Short"}));
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
}

TEST_F(BuildUpTest, AValetAtTheCapOpensWithTheCapNoticeAndClosesSilently) {
  AddValets({kFox}, 6);
  tovrane::data::raise_unit_best_exp(kFox, 150);  // level 6
  const auto gains = OpenGains();
  ASSERT_NE(gains, nullptr);
  EXPECT_EQ(RowTexts(*gains), (std::vector<std::u16string>{u"N166"}));
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  sounds_.effects.clear();
  state_ = InputState();
  // One input closes the notice. The sounds were cleared before it, so an empty list proves that
  // closing plays none.
  gains->input(nullptr, any::CAny(), state_, false);
  EXPECT_TRUE(Effects().empty());
  EXPECT_EQ(gains->holder_list(), nullptr);
}

TEST_F(BuildUpTest, AGainRaisesTheLevelTakesTheMoneyAndReports) {
  const auto gains = OpenGains();
  ASSERT_NE(gains, nullptr);
  const std::size_t before = Notices().size();
  const std::int32_t own_level = tovrane::data::valet_level(kFox);
  // The choice is the number of levels. One level from 4 costs 300, which leaves 1000 - 300 = 700
  // both in the purse and on the panel.
  Choose(*gains, 1);
  EXPECT_EQ(tovrane::data::valet_best_level(kFox), 5);
  EXPECT_EQ(Money(), 700);
  EXPECT_EQ(commands_->system->amount_panel->amount(), 700);
  EXPECT_EQ(gains->holder_list(), nullptr);
  EXPECT_EQ(NewNotices(before), (std::vector<std::u16string>{u"Fox grew.", u"", u"Level 5"}))
      << "the report compares the best levels";
  EXPECT_EQ(tovrane::data::valet_level(kFox), own_level) << "the valet's own level stays";
}

TEST_F(BuildUpTest, AGainBeyondTheStepsIsRefused) {
  const auto gains = OpenGains();
  ASSERT_NE(gains, nullptr);
  sounds_.effects.clear();
  // The steps hold gains 0 to 2, so 5 has no price. It must be turned down before any money is
  // taken.
  Choose(*gains, 5);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(Money(), 1000);
}

}  // namespace
}  // namespace barn_test
