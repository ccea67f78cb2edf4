// The amount panels over a running camp: the currencies and their settings, the dynamic rows
// with change previews, the youkon column, and the captions they leave in the strip.
#include "camp/panels/money_viewer.h"

#include <gtest/gtest.h>

#include "camp/camp_fixture.h"
#include "data/item/containers/item_tables.h"
#include "gui/widget/font_text.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"

namespace camp_test {
namespace {

// The amount panels run over a camp whose facility opens no menu, with the amounts set directly in
// the game tables. A dynamic panel shows the amount in row 0, the previewed change in row 1 and
// the result in row 2. A preview lasts as long as its handle is held, and letting it go shows only
// at the next Frame. Static panels build one caption when they are made and do not react to
// previews. The tables are shared by the whole program, so they are reset before and after each
// test.
class AmountPanelTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    tovrane::data::reset_game_tables();
    StartCamp([](test_facility_t& facility) { facility.refuse = true; });
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
  }
  void TearDown() override {
    // The test's own reference goes first, so that it does not keep the camp alive past the base
    // class's teardown.
    camp_.reset();
    tovrane::data::reset_game_tables();
    CampTest::TearDown();
  }
  static void Frame(tovrane::advancer::node_t& panel) {
    tovrane::advancer::state_t state;
    state.running = true;
    panel.advance(state);
  }
  static std::u16string Entry(const tovrane::camp::caption_rows& rows, const int row, const std::size_t entry) {
    // at() throws for a missing row or entry instead of reading past the end.
    const tovrane::wstring_t& text = rows.at(row).at(entry).text;
    return text.empty() ? std::u16string() : std::u16string(text.c_str(), text.length());
  }
  static void GiveCurrency(const std::int32_t units) {
    tovrane::data::item_t record;
    record.id = tovrane::camp::currency_item_id;
    record.set_stack(units);
    // Each call appends a record of its own and merges nothing, so two calls leave two stacks that
    // the amount has to add up.
    tovrane::data::item_table_for_change(tovrane::data::item_box::belongings).records.push_back(record);
  }

  std::shared_ptr<system_t> camp_;
};

TEST_F(AmountPanelTest, APreviewShowsItsChangeAndTheResultBehindColourTags) {
  tovrane::data::set_ivalue(3, 1000);
  const auto panel = tovrane::camp::make_dynamic_money_viewer(*camp_, 0);
  EXPECT_EQ(Entry(panel->rows(), 0, 1), u"1000");
  EXPECT_EQ(Entry(panel->rows(), 1, 1), u"");
  // A change of 0 is still a preview: it fills the lower rows, where no preview leaves them empty.
  const auto zero = panel->preview(0);
  EXPECT_EQ(Entry(panel->rows(), 1, 1), u"[ffffffff]0");
  EXPECT_EQ(Entry(panel->rows(), 2, 1), u"[ffffc060]1000");
  const auto pay = panel->preview(-300);
  // The change is shown without its sign and the colour tells a loss from a gain; the result is
  // 1000 - 300 = 700.
  EXPECT_EQ(Entry(panel->rows(), 1, 1), u"[ffff796a]300");
  EXPECT_EQ(Entry(panel->rows(), 2, 1), u"[ffffc060]700");
  const auto earn = panel->preview(25);
  EXPECT_EQ(Entry(panel->rows(), 1, 1), u"[ff6ab5ff]25");
}

TEST_F(AmountPanelTest, ReleasingTheNewerPreviewShowsTheOlderAtTheNextFrameAndReleasingBothClears) {
  tovrane::data::set_ivalue(3, 1000);
  const auto panel = tovrane::camp::make_dynamic_money_viewer(*camp_, 0);
  auto older = panel->preview(-100);
  auto newer = panel->preview(-200);
  // Only the newest preview counts: 1000 - 200 = 800, not the 700 that both together would give.
  EXPECT_EQ(Entry(panel->rows(), 2, 1), u"[ffffc060]800");
  newer.reset();
  EXPECT_EQ(Entry(panel->rows(), 2, 1), u"[ffffc060]800");
  Frame(*panel);
  // With the newer one gone the older applies again, 1000 - 100 = 900.
  EXPECT_EQ(Entry(panel->rows(), 2, 1), u"[ffffc060]900");
  older.reset();
  Frame(*panel);
  EXPECT_EQ(Entry(panel->rows(), 1, 1), u"");
  EXPECT_EQ(Entry(panel->rows(), 2, 1), u"");
}

TEST_F(AmountPanelTest, EachRefreshReplacesThePanelsCaptionInTheStrip) {
  const auto panel = tovrane::camp::make_dynamic_money_viewer(*camp_, 0);
  auto preview = panel->preview(5);
  const auto strip = tovrane::camp::current_captions().lock();
  ASSERT_NE(strip, nullptr);
  // Making the panel and previewing both refresh the caption, yet the strip holds one set of three
  // rows.
  EXPECT_EQ(strip->set_count(), 1u);
  EXPECT_EQ(strip->row_count(), 3);
}

TEST_F(AmountPanelTest, AYoukonModifyAloneBringsTheYoukonColumnAndAnotherRaceIsNotShown) {
  tovrane::data::set_ivalue(4, 50);
  const auto panel = tovrane::camp::make_dynamic_youkon_viewer(*camp_);
  // Having 50 youkon is not enough to open the column; its width stays 0 until a youkon change is
  // pushed.
  EXPECT_EQ(panel->rows().at(0).at(4).width, 0u);
  {
    const auto modify = panel->make_youkon_modify(-20);
    EXPECT_EQ(panel->rows().at(0).at(4).width, 40u);
    EXPECT_EQ(panel->rows().at(0).at(3).width, 50u);
    EXPECT_EQ(Entry(panel->rows(), 0, 4), u"50");
    EXPECT_EQ(Entry(panel->rows(), 1, 4), u"[ffff796a]20");
    EXPECT_EQ(Entry(panel->rows(), 2, 4), u"[ffffc060]30");
    // The newer change belongs to race 7, which this panel does not show, so the column empties
    // although the youkon change is still held.
    const auto other = panel->push_race(std::make_shared<std::int32_t>(7), true);
    EXPECT_EQ(Entry(panel->rows(), 1, 4), u"");
    EXPECT_EQ(panel->rows().at(0).at(3).width, 0u);
  }
  // Both handles ended with the block above, and this frame lets the panel notice it and close the
  // column.
  Frame(*panel);
  EXPECT_EQ(panel->rows().at(0).at(4).width, 0u);
}

TEST_F(AmountPanelTest, TheCurrencyItemIsOnlyEverLoweredAndANegativeSettingCountsAsZero) {
  const auto panel = tovrane::camp::make_dynamic_money_viewer(*camp_, 1);
  GiveCurrency(5);
  EXPECT_EQ(panel->amount(), 5);
  // A setting above the current 5 is ignored, while the 2 below is taken.
  panel->set_amount(7);
  EXPECT_EQ(panel->amount(), 5);
  panel->set_amount(2);
  EXPECT_EQ(panel->amount(), 2);
  GiveCurrency(3);
  // The 2 left in the first record and the 3 in the new one are added together.
  EXPECT_EQ(panel->amount(), 5);
  panel->set_amount(-4);
  EXPECT_EQ(panel->amount(), 0);
}

TEST_F(AmountPanelTest, OtherKindsHoldNothingAndIgnoreSettings) {
  const auto panel = tovrane::camp::make_dynamic_money_viewer(*camp_, 9);
  panel->set_amount(40);
  EXPECT_EQ(panel->amount(), 0);
  tovrane::data::set_ivalue(3, 12);
  const auto money = tovrane::camp::make_dynamic_money_viewer(*camp_, 0);
  // Kind 0 writes its setting to value 3 and, unlike the currency item, can be raised, here from
  // 12 to 70.
  money->set_amount(70);
  EXPECT_EQ(tovrane::data::signed_values().at(3), 70);
}

TEST_F(AmountPanelTest, TheStaticPanelsPostOneCaptionThatLastsWithThePanel) {
  tovrane::data::set_ivalue(3, 250);
  tovrane::data::set_ivalue(4, 8);
  auto panel = tovrane::camp::make_static_youkon_viewer(*camp_);
  const auto strip = tovrane::camp::current_captions().lock();
  ASSERT_NE(strip, nullptr);
  ASSERT_EQ(strip->widgets().size(), 1u);
  const tovrane::wstring_t& text = strip->widgets()[0]->text();
  const std::u16string shown(text.c_str(), text.length());
  EXPECT_NE(shown.find(u" 250  "), std::u16string::npos);
  EXPECT_EQ(shown.substr(shown.size() - 2), u" 8");
  // The static panel's handle holds a plain int of 0 whatever its type-erased pointer suggests, so
  // the cast back must be to int.
  EXPECT_EQ(*std::static_pointer_cast<int>(panel->preview(40)), 0);
}

}  // namespace
}  // namespace camp_test
