// The refinery's list: the step prices from the level price table, the rows' colours and
// refusals, the steps list's entries and cursor, refining a sword for money with the flash and its
// sounds, a refusal or a clamped step of the bridge, and the description of a step's price.
#include "camp/items/refine.h"

#include <gtest/gtest.h>

#include <climits>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "camp/commands/command_fixture.h"
#include "camp/effects/solid_flash.h"
#include "camp/facilities/facilitator.h"
#include "camp/panels/money_viewer.h"
#include "data/config/bt_config.h"
#include "data/progress/level_prices.h"
#include "data/state/tables/value_stores.h"

namespace command_test {
namespace {

using tovrane::camp::itemlike_menu_t;
using tovrane::camp::refine_menu_t;
using tovrane::camp::refine_step_options;
using tovrane::camp::refinery_t;
using options_t = std::map<std::int32_t, std::int64_t>;


// The price table of the tests' configuration: six levels, the top one at 600, each lower half.
const std::vector<std::int32_t> kPrices = {0, 10, 30, 70, 150, 300, 600};

// Options map a number of steps to the negative running total of their prices. A step costs the
// table entry of the level it reaches: from level 5 of six, the one step left costs entry 6, so
// the map is {1, -600}. Without funds there is no limit; with them the map ends before the first
// total that exceeds them, so 25 allows 10 and 20 but not 30.
TEST(RefineStepOptions, PricesFromTheLevelUpToTheTopAndWithinTheFunds) {
  struct case_t {
    const char* what;
    std::int32_t level;
    std::vector<std::int32_t> prices;
    std::optional<std::int64_t> funds;
    options_t options;
  };
  for (const case_t& c : {
           case_t{"from -2 with entry 0 at 0: entry 1 for each step below 1", -2, kPrices, std::nullopt,
                  {{1, -10}, {2, -20}, {3, -30}, {4, -60}, {5, -130}, {6, -280}, {7, -580}, {8, -1180}}},
           case_t{"funds stop before the first total above them", -2, kPrices, 25, {{1, -10}, {2, -20}}},
           case_t{"funds below the first step", 0, kPrices, 9, {}},
           case_t{"from the level below the top", 5, kPrices, std::nullopt, {{1, -600}}},
           case_t{"at the top", 6, kPrices, std::nullopt, {}},
           case_t{"an empty table", 0, {}, std::nullopt, {}},
           case_t{"entry 0 priced: a step from a negative level costs it", -1, {5, 10, 30}, std::nullopt,
                  {{1, -5}, {2, -15}, {3, -45}}},
           case_t{"a one-entry table at 0", -1, {0}, std::nullopt, {}},
       }) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(refine_step_options(c.level, c.prices, c.funds), c.options);
  }
  // An extremely low level must neither overflow nor produce a huge map. With a top level of 6 the
  // result stops at 12 steps.
  EXPECT_EQ(refine_step_options(INT_MIN, kPrices, std::nullopt).size(), 12u) << "no more steps than the whole span";
}

// A camp bridge that can refuse a refinement or make fewer steps than asked.
class refine_io_t final : public command_io_t {
 public:
  item_change_t* refine_item(item_change_t* out, container_t container, std::int32_t index,
                             std::int32_t delta) override {
    // The request is recorded before any refusal, so a test can prove that it reached the bridge
    // and with how many steps.
    asked.push_back(delta);
    if (refuse) {
      *out = {refused, 0};
      return out;
    }
    // The base class makes the real change, here with a possibly smaller delta. The zero test
    // matters because std::min with 0 would turn every positive request into no steps at all.
    return command_io_t::refine_item(out, container, index, made_at_most ? std::min(delta, made_at_most) : delta);
  }
  bool refuse = false;
  std::int32_t made_at_most = 0;  // 0: as asked
  std::vector<std::int32_t> asked;
};

class RefineTest : public CommandTest {
 protected:
  void SetUp() override {
    CommandTest::SetUp();
    // Entries 10-13: six levels, the top at 600, each lower level at half the one above.
    test_support::TaggedDocument config = test_support::TaggedDocument::Array();
    // Ten filler entries put the four price values at indexes 10 to 13.
    for (std::int32_t id = 0; id < 10; ++id) config.Signed(0);
    // The totals expected below fit halves cut down to tens: 150 halves to 75 and counts as 70,
    // then come 30 and 10, the same figures as kPrices.
    config.Signed(6).Signed(600).Double(0.5).Signed(0);
    WriteFile("data/btConfig.dat", config.Bytes());
    // Both the loaded configuration and the price table derived from it are dropped, so that the
    // next use reads the file just written. TearDown does the same, or later tests would go on
    // with these prices.
    tovrane::btconfig_unload();
    tovrane::data::discard_level_price_table();
    general_texts_ = {{44, {"Refine"}},  {114, {"Short"}},        {117, {"No master"}},
                      {118, {"Highest"}}, {121, {"%d steps"}},    {167, {"Not refinable"}}};
    WriteCommandTexts();
    refine_io_ = std::make_shared<refine_io_t>();
    // Both pointers share one bridge. The typed one lets a test switch refusal or clamping on
    // while the lists are already open.
    io_ = refine_io_;
  }
  void TearDown() override {
    list_.reset();
    refinery_.reset();
    CommandTest::TearDown();
    tovrane::btconfig_unload();
    tovrane::data::discard_level_price_table();
  }

  static item_t Sword(const std::int32_t level) {
    item_t sword = Item(kSword, 2);
    sword.set_level(level);
    return sword;
  }
  // Opens the refinery with `funds` and its list.
  void OpenRefinery(const std::int32_t funds) {
    // The money is stored before the camp opens, so that the panel and the lists start from it.
    tovrane::data::set_ivalue(kMoney, funds);
    refinery_ = std::make_shared<refinery_t>();
    const std::shared_ptr<command_menu_t> menu = StartCommands(refinery_);
    ASSERT_NE(menu, nullptr);
    Choose(*menu, 44);
    list_ = Newest<itemlike_menu_t>();
    // ASSERT macros need a function returning void, which is why the list is left in list_ and not
    // returned.
    ASSERT_NE(list_, nullptr);
  }
  // Decides the list's row and answers the steps list it opened.
  std::shared_ptr<refine_menu_t> Steps(const std::int32_t row) {
    PutCursor(row);
    Decide(row);
    return Newest<refine_menu_t>();
  }
  // This is the amount the panel shows. The stored value is checked separately through get_signed.
  std::int32_t Funds() const { return camp_->amount_panel->amount(); }
  // The change line of the money panel.
  std::u16string ChangeLine() const {
    // The change line exists on the dynamic panel alone, so another kind of panel yields a marker
    // text that makes the comparison fail readably.
    auto* const panel = dynamic_cast<tovrane::camp::dynamic_money_viewer_t*>(camp_->amount_panel.get());
    if (!panel) return u"(no panel)";
    const tovrane::wstring_t& text = panel->rows().at(1).at(1).text;
    return text.empty() ? std::u16string() : std::u16string(text.c_str(), text.length());
  }
  bool Flashing() const { return !Boxes<tovrane::camp::solid_flash_t>().empty(); }

  std::shared_ptr<refine_io_t> refine_io_;
  std::shared_ptr<refinery_t> refinery_;
};

TEST_F(RefineTest, ARisingSwordIsWhiteAndAPlainItemIsDimmedAndRefused) {
  Carry({Item(kHerb, 0, 2), Sword(1)});
  OpenRefinery(2000);
  EXPECT_EQ(Text(list_->plugin->title()), u"Refine 2/30");
  EXPECT_EQ(list_->position.x, 422);
  const std::vector<list_test::shown_row_t> rows = Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0].colour, tovrane::camp::kDimmedRowColour);
  EXPECT_TRUE(rows[0].choosable) << "dimmed rows stay decidable";
  EXPECT_EQ(rows[1].colour, tovrane::camp::kRowColour);

  sounds_.effects.clear();
  std::shared_ptr<refine_menu_t> steps = Steps(0);
  ASSERT_NE(steps, nullptr);
  // Deciding a row that cannot be refined still opens a steps list, but it holds a single message
  // and no price options.
  EXPECT_EQ(RowTexts(*steps), (std::vector<std::u16string>{u"Not refinable"}));
  EXPECT_EQ(steps->widget->message_only, 1);
  EXPECT_EQ(Effects().back(), u"se003");
  Choose(*steps, 0);
  // A weak pointer shows whether the menu is really gone: after the test drops its reference,
  // expiry means that nobody else owns it.
  const std::weak_ptr<refine_menu_t> refused = steps;
  steps.reset();
  EXPECT_TRUE(refused.expired()) << "the refusal closes silently";

  sounds_.effects.clear();
  steps = Steps(1);
  ASSERT_NE(steps, nullptr);
  // From level 1 to the top are five steps, and their total of 1150 is within the 2000 available,
  // so all are offered before the back entry.
  EXPECT_EQ(Payloads(*steps), (std::vector<std::int64_t>{1, 2, 3, 4, 5, kBackEntry}));
  EXPECT_EQ(RowTexts(*steps)[4], u"5 steps");
  EXPECT_EQ(steps->widget->pending_row, 4) << "the cursor starts on the most steps";
  EXPECT_EQ(steps->options.at(5), -(30 + 70 + 150 + 300 + 600));
  EXPECT_EQ(Effects().back(), u"se001");
}

TEST_F(RefineTest, TheTopLevelAndShortFundsAreRefusedWhileTheRowStillShowsTheStepsPrice) {
  Carry({Sword(6), Sword(0)});
  // Funds of 9 are one short of the first step's 10, so the level 0 sword is refused for money and
  // the level 6 sword for its level.
  OpenRefinery(9);
  std::shared_ptr<refine_menu_t> steps = Steps(0);
  ASSERT_NE(steps, nullptr);
  EXPECT_EQ(RowTexts(*steps), (std::vector<std::u16string>{u"Highest"}));
  EXPECT_EQ(Rows()[0].colour, tovrane::camp::kDimmedRowColour) << "the top level cannot rise";
  Choose(*steps, 0);

  steps = Steps(1);
  ASSERT_NE(steps, nullptr);
  EXPECT_EQ(RowTexts(*steps), (std::vector<std::u16string>{u"Short"}));
  EXPECT_EQ(steps->widget->message_only, 1);
  // Running totals of the prices 10, 30, 70, 150, 300 and 600.
  EXPECT_EQ(steps->options, (options_t{{1, -10}, {2, -40}, {3, -110}, {4, -260}, {5, -560}, {6, -1160}}))
      << "the options are kept without a limit for the descriptions";
  tovrane::camp::panel_list_t panels;
  steps->describe(steps->widget->control().GetItemAt(0, 0), panels);
  EXPECT_EQ(ChangeLine(), u"[ffff796a]10") << "the refusal describes the row: the first step's price";
  // The described price is just a preview: once the panels are released, the funds are still 9.
  panels.clear();
  EXPECT_EQ(Funds(), 9);
}

TEST_F(RefineTest, RefiningTwoStepsRaisesTheSwordChargesTheTotalAndFlashes) {
  Carry({Sword(-2)});
  OpenRefinery(1000);
  std::shared_ptr<refine_menu_t> steps = Steps(0);
  ASSERT_NE(steps, nullptr);
  // Eight steps lead from -2 to 6, but the eighth brings the total to 1180, above the 1000
  // available, so seven remain.
  EXPECT_EQ(steps->options.size(), 7u);
  tovrane::camp::panel_list_t panels;
  // Row 1 of the steps list stands for two steps, since the rows count from 0.
  steps->describe(steps->widget->control().GetItemAt(0, 1), panels);
  EXPECT_EQ(ChangeLine(), u"[ffff796a]20") << "two steps' price";
  panels.clear();

  sounds_.effects.clear();
  Choose(*steps, 2);
  // Two steps below level 1 cost entry 1 each, so the sword goes from -2 to 0 and 1000 becomes
  // 980.
  EXPECT_EQ(Carried()[0].level(), 0);
  EXPECT_EQ(Funds(), 980);
  // The value is 1 after a refinement of two steps, so it does not count steps.
  EXPECT_EQ(refinery_->refined, 1);
  EXPECT_TRUE(Flashing());
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"ef014", u"ef228"}));
  const std::weak_ptr<refine_menu_t> closed = steps;
  steps.reset();
  EXPECT_TRUE(closed.expired()) << "the steps list closed back to the refine list";
  SaveAndReload();
  EXPECT_EQ(Carried()[0].level(), 0);
  EXPECT_EQ(tovrane::data::get_signed(kMoney), 980);
}

TEST_F(RefineTest, ARefusedRefinementCostsNothingAndAClampedOnePaysOnlyItsSteps) {
  Carry({Sword(0)});
  refine_io_->refuse = true;
  OpenRefinery(1000);
  std::shared_ptr<refine_menu_t> steps = Steps(0);
  ASSERT_NE(steps, nullptr);
  sounds_.effects.clear();
  Choose(*steps, 3);
  // The bridge was asked for three steps and refused, so the level, the funds and the refined mark
  // must all stay as they were.
  EXPECT_EQ(refine_io_->asked, (std::vector<std::int32_t>{3}));
  EXPECT_EQ(Carried()[0].level(), 0);
  EXPECT_EQ(Funds(), 1000);
  EXPECT_EQ(refinery_->refined, 0);
  EXPECT_FALSE(Flashing());
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));

  refine_io_->refuse = false;
  refine_io_->made_at_most = 1;
  Choose(*steps, 3);
  EXPECT_EQ(Carried()[0].level(), 1);
  // Three steps were asked for at a total of 110, but the price follows the step actually made,
  // which is 10.
  EXPECT_EQ(Funds(), 990) << "one step made, one step paid";
  EXPECT_EQ(refinery_->refined, 1);
  EXPECT_TRUE(Flashing());
}

}  // namespace
}  // namespace command_test
