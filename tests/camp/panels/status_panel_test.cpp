// The status panel over a camp with a fake bridge: its place and height, the bottom line,
// previews and highlights, hidden numbers and the empty-slot icons.
#include "camp/panels/status_viewer.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "camp/camp_fixture.h"
#include "camp/system/system.h"
#include "data/bridge/camp_io.h"
#include "data/state/tables/game_tables.h"
#include "data/state/tables/value_stores.h"
#include "gui/widget/line_segment.h"

namespace camp_test {
namespace {

// Answers the panel's questions with fixed records.
class status_fake_io_t : public tovrane::camp::camp_io_t {
 public:
  tovrane::camp::level_info_t* player_level_info(tovrane::camp::level_info_t* out) override {
    *out = level;
    return out;
  }
  bool stats_visible() override { return visible; }
  // Copies the plain numbers first and replaces the differences just for a coloured request, so a
  // request with colour 0 answers the character as it stands. The colour is kept so that a test
  // can see what the panel asked for last.
  tovrane::camp::equip_preview_t* equip_preview(tovrane::camp::equip_preview_t* out, std::int32_t, const tovrane::data::item_t*,
                                                bool, std::int32_t colour) override {
    *out = plain;
    if (colour != 0) out->diff = next_diff;
    last_colour = colour;
    return out;
  }
  tovrane::camp::level_info_t level{};
  tovrane::camp::equip_preview_t plain{};
  // Read at the moment of the request. A test sets it before making a preview, and two previews
  // made one after the other can so carry different changes.
  std::array<std::int32_t, 4> next_diff{};
  std::int32_t last_colour = 0;
  bool visible = true;
};

class StatusPanelTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    tovrane::data::reset_game_tables();
    StartCamp([](test_facility_t& facility) { facility.refuse = true; });
    camp_ = tovrane::camp::current_camp_system();
    ASSERT_NE(camp_, nullptr);
  }
  void TearDown() override {
    camp_.reset();
    tovrane::data::reset_game_tables();
    CampTest::TearDown();
  }

  std::shared_ptr<system_t> camp_;
};

class StatusPanelBlockTest : public CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    tovrane::data::reset_game_tables();
    io_ = std::make_shared<status_fake_io_t>();
    // The 12 is the level the panel prints at (110, 32). The four current values 10, 20, 30 and 40
    // are the base of the sums expected in the tests below.
    io_->level = {7, 12, 20, 0, 300, 0, true};
    io_->plain.now = {10, 20, 30, 40};
    facility_ = std::make_shared<test_facility_t>();
    facility_->refuse = true;
    system_ = tovrane::camp::make_camp_system_shared(io_, facility_);
    ASSERT_NE(system_, nullptr);
    panel_ = tovrane::camp::make_status_viewer(*system_);
    panel_->refresh();
  }
  // The panel was made from a reference to the system, so it is released first, while the system
  // still exists.
  void TearDown() override {
    panel_.reset();
    system_.reset();
    tovrane::data::reset_game_tables();
    CampTest::TearDown();
  }
  // Advances the panel directly instead of through the camp's list, so one call is one frame for
  // the panel and for nothing else.
  void Frame() {
    tovrane::advancer::state_t state;
    state.running = true;
    panel_->advance(state);
  }
  // The texts of the block that stand right-aligned at x.
  std::vector<std::u16string> TextsAt(const float x) const {
    std::vector<std::u16string> out;
    for (const auto& text : block_texts()) {
      // Exact comparison works because the columns asked for, 110, 140 and 200, are whole numbers
      // that a float holds without rounding.
      if (text->position().x == x) {
        const auto& t = text->text();
        out.push_back(t.empty() ? std::u16string() : std::u16string(t.c_str(), t.length()));
      }
    }
    return out;
  }
  // Keeps the root's texts that also belong to the block, in the order of the root's children. The
  // block holds its widgets as void pointers, so membership is decided by address. The results are
  // raw pointers whose locks end with each loop step: they are good while the panel keeps its
  // widgets, and a refresh may replace those.
  std::vector<tovrane::widget::font_text_t*> block_texts() const {
    std::vector<tovrane::widget::font_text_t*> out;
    for (const auto& child : panel_->root()->children()) {
      if (auto live = child.lock()) {
        if (auto* text = dynamic_cast<tovrane::widget::font_text_t*>(live.get())) {
          const bool in_block = std::any_of(panel_->block_widgets().begin(), panel_->block_widgets().end(),
                                            [&](const std::shared_ptr<void>& w) { return w.get() == static_cast<void*>(text); });
          if (in_block) out.push_back(text);
        }
      }
    }
    return out;
  }
  // Counts the line segments under the whole root, not just those of the block. The highlight test
  // therefore first checks that the count is 0 without a highlight.
  int Underlines() const {
    int count = 0;
    for (const auto& child : panel_->root()->children()) {
      if (auto live = child.lock(); live && dynamic_cast<tovrane::widget::line_segment_t*>(live.get())) ++count;
    }
    return count;
  }

  std::shared_ptr<status_fake_io_t> io_;
  std::shared_ptr<test_facility_t> facility_;
  std::shared_ptr<system_t> system_;
  std::shared_ptr<tovrane::camp::status_viewer_t> panel_;
};

TEST_F(StatusPanelBlockTest, TheNewerPreviewShowsAndReleasingItShowsTheOlderAtTheNextFrame) {
  io_->next_diff = {1, 0, 0, 0};
  // The first value is 10, so the older preview with a change of 1 shows 11 and the newer with 5
  // shows 15. The other three changes are 0 and leave their rows out of the column at 200, which
  // is why one text is expected.
  auto older = panel_->make_equipment_part(nullptr, true, 1);
  io_->next_diff = {5, 0, 0, 0};
  auto newer = panel_->make_equipment_part(nullptr, true, 1);
  EXPECT_EQ(older->serial, 1);
  EXPECT_EQ(newer->serial, 2);
  EXPECT_EQ(panel_->shown_serial(), 2);
  EXPECT_EQ(TextsAt(200.0f), std::vector<std::u16string>{u"[ff6ab5ff]15"});
  newer.reset();
  // Releasing a preview is followed by a frame before the check, because the panel turns to the
  // remaining preview when it advances.
  Frame();
  EXPECT_EQ(panel_->shown_serial(), 1);
  EXPECT_EQ(TextsAt(200.0f), std::vector<std::u16string>{u"[ff6ab5ff]11"});
  older.reset();
  Frame();
  // With no preview left the column of changed values is empty, while the current values stay in
  // theirs at 110.
  EXPECT_TRUE(TextsAt(200.0f).empty());
  EXPECT_EQ(TextsAt(110.0f), (std::vector<std::u16string>{u"10", u"20", u"30", u"40"}));
}

TEST_F(StatusPanelBlockTest, AFallIsColouredAndAZeroDeltaShowsNoColumns) {
  io_->next_diff = {0, -3, 0, 0};
  const auto preview = panel_->make_equipment_part(nullptr, false, -1);
  // The last argument -1 makes the panel ask the bridge with the colour of a fall. The cast is
  // needed because the literal is unsigned and the stored colour is signed.
  EXPECT_EQ(io_->last_colour, static_cast<std::int32_t>(0xffff796a));
  // The second value falls from 20 by 3 to 17. It is the one row with a change, so the column at
  // 140 also has a single text.
  EXPECT_EQ(TextsAt(200.0f), std::vector<std::u16string>{u"[ffff796a]17"});
  EXPECT_EQ(TextsAt(140.0f).size(), 1u);
}

TEST_F(StatusPanelBlockTest, HiddenNumbersShowNoValuesAndNoDifferences) {
  io_->visible = false;
  io_->next_diff = {4, 4, 4, 4};
  const auto preview = panel_->make_equipment_part(nullptr, true, 1);
  EXPECT_TRUE(TextsAt(200.0f).empty());
  EXPECT_TRUE(TextsAt(140.0f).empty());
  // Four texts still stand in the value column, but none reads 10. SetUp refreshed the panel with
  // visible numbers, so this also shows that making the preview writes the column anew.
  const std::vector<std::u16string> values = TextsAt(110.0f);
  EXPECT_EQ(values.size(), 4u);
  EXPECT_EQ(std::count(values.begin(), values.end(), u"10"), 0);
}

TEST_F(StatusPanelBlockTest, AHighlightUnderlinesItsLineAndModeFourNothing) {
  EXPECT_EQ(Underlines(), 0);
  {
    // A highlight lasts as long as its handle, and the inner scope ends this one before the next
    // is made. Mode 4 is also what the panel returns to once a highlight is released.
    const auto none = panel_->make_remarkable(4);
    EXPECT_EQ(panel_->mode(), 4);
    EXPECT_EQ(Underlines(), 0);
  }
  auto one = panel_->make_remarkable(1);
  EXPECT_EQ(panel_->mode(), 1);
  EXPECT_EQ(Underlines(), 1);
  one.reset();
  EXPECT_EQ(panel_->mode(), 4);
  EXPECT_EQ(Underlines(), 0);
}

TEST_F(StatusPanelBlockTest, RegistersAsSwitchListenerOnce) {
  EXPECT_FALSE(panel_->unregistered());
  // SetUp has already refreshed once. A second refresh must not add a second entry, or one switch
  // would notify the panel twice.
  panel_->refresh();
  EXPECT_EQ(system_->switch_player_listeners.size(), 1u);
}

// The height is settled when the panel is made, without a refresh. Both variables must be nonzero
// for the extra 36; the test then clears one and the other in turn, and either alone gives 252.
TEST_F(StatusPanelTest, TheExtraLineMakesThePanel288HighElse252) {
  tovrane::data::set_ivalue(15, 7);
  tovrane::data::set_ivalue(16, 3);
  const auto tall = tovrane::camp::make_status_viewer(*camp_);
  EXPECT_FLOAT_EQ(tall->width(), 290.0f);
  EXPECT_FLOAT_EQ(tall->height(), 288.0f);
  tovrane::data::set_ivalue(16, 0);
  const auto plain = tovrane::camp::make_status_viewer(*camp_);
  EXPECT_FLOAT_EQ(plain->height(), 252.0f);
  tovrane::data::set_ivalue(16, 3);
  tovrane::data::set_ivalue(15, 0);
  EXPECT_FLOAT_EQ(tovrane::camp::make_status_viewer(*camp_)->height(), 252.0f);
}

TEST_F(StatusPanelTest, TheBottomLineStandsAt286OnlyWithBothVariables) {
  tovrane::data::set_ivalue(15, 7);
  tovrane::data::set_ivalue(16, 3);
  const auto tall = tovrane::camp::make_status_viewer(*camp_);
  tall->refresh();
  // Counts the texts standing exactly at y 286. The bottom line consists of two of them, and a
  // refresh after one variable is cleared takes both away from the same panel.
  const auto at_286 = [](const tovrane::camp::status_viewer_t& panel) {
    return std::count_if(panel.lines().begin(), panel.lines().end(),
                         [](const auto& line) { return line->position().y == 286.0f; });
  };
  EXPECT_EQ(at_286(*tall), 2);
  tovrane::data::set_ivalue(15, 0);
  tall->refresh();
  EXPECT_EQ(at_286(*tall), 0);
}

}  // namespace
}  // namespace camp_test

namespace camp_test {
namespace {

TEST(StatusPanelRules, TheLowestFlagBitPicksTheEmptySlotIcon) {
  // 0x05 has bits 0 and 2 set and bit 0 decides. Bit 4 gives an icon number 4 higher than bit 0
  // does, and bit 5 has no icon, so the answer is 0.
  EXPECT_EQ(tovrane::camp::slot_zero_icon_of_flags(0x05), 0x21000020);
  EXPECT_EQ(tovrane::camp::slot_zero_icon_of_flags(0x10), 0x21000024);
  EXPECT_EQ(tovrane::camp::slot_zero_icon_of_flags(0x20), 0);
}

// The arguments are the script flag, the flag bits, the best level and the current level. Under
// 0x08 a best level of 0, or one equal to the current 12, tells nothing and is hidden, while 30 is
// shown. Without that bit even 0 is shown.
TEST(StatusPanelRules, TheBestLevelNeedsTheScriptAndIsHiddenUnderBitThreeWhenUninformative) {
  EXPECT_FALSE(tovrane::camp::best_level_shown(false, 0, 30, 12));
  EXPECT_TRUE(tovrane::camp::best_level_shown(true, 0, 0, 12));
  EXPECT_FALSE(tovrane::camp::best_level_shown(true, 0x08, 0, 12));
  EXPECT_FALSE(tovrane::camp::best_level_shown(true, 0x08, 12, 12));
  EXPECT_TRUE(tovrane::camp::best_level_shown(true, 0x08, 30, 12));
}

TEST_F(StatusPanelBlockTest, TheBestLevelFollowsTheFacilityOpenedByScript) {
  // The best level is placed at the same point as the level, so its presence is told by the number
  // of texts there: one without it, two with it.
  const auto best_lines = [this] {
    return std::count_if(panel_->lines().begin(), panel_->lines().end(), [](const auto& line) {
      return line->position().x == 110.0f && line->position().y == 32.0f;
    });
  };
  EXPECT_EQ(best_lines(), 1);  // the level only
  facility_->opened_by_script = 1;
  panel_->refresh();
  EXPECT_EQ(best_lines(), 2);
}

}  // namespace
}  // namespace camp_test

namespace camp_test {
namespace {

class status_panel_facility_t final : public test_facility_t {
 public:
  status_panel_facility_t() { refuse = true; }
  std::shared_ptr<tovrane::camp::status_viewer_t> make_status_panel(system_t& system) override {
    return tovrane::camp::make_status_viewer(system);
  }
};

TEST_F(StatusPanelTest, TheInstalledHookRefreshesTheFacilitysPanelWhenTheCampOpens) {
  // The fixture has already opened a camp. The test lets go of its system and releases the
  // process, since a second camp is refused while one runs.
  camp_.reset();
  if (auto* body = tovrane::process::immediate::owner().body) body->Release();
  // The hook acts when a camp opens, so it has to be installed before the start below.
  tovrane::camp::install_status_panel();
  const auto facility = std::make_shared<status_panel_facility_t>();
  ASSERT_EQ(tovrane::camp::start_camp_process(std::make_shared<tovrane::camp::camp_io_t>(), facility), 1);
  const auto system = tovrane::camp::current_camp_system();
  // The hook outlives the camp, so it is cleared as soon as the camp is open. This comes before
  // the assertions, because a failing one leaves the test at once and would keep the hook for
  // later tests.
  tovrane::camp::set_status_panel_refresh({});
  ASSERT_NE(system, nullptr);
  ASSERT_NE(system->status_panel, nullptr);
  // The test does not refresh the panel itself. A registered listener and filled lines are
  // therefore the sign that the hook did.
  EXPECT_FALSE(system->status_panel->unregistered());
  EXPECT_FALSE(system->status_panel->lines().empty());
  EXPECT_EQ(system->status_panel->block_widgets().size(), 4u * 2u + 3u);  // labels, values, slots
}

}  // namespace
}  // namespace camp_test

namespace camp_test {
namespace {

TEST_F(StatusPanelBlockTest, ASwitchOfTheActiveCharacterRebuildsThePanel) {
  // Gives the first text at the level's place, or an empty string if nothing stands there, so a
  // missing line fails the comparison instead of ending the test.
  const auto level_text = [this] {
    for (const auto& line : panel_->lines()) {
      if (line->position().x == 110.0f && line->position().y == 32.0f) {
        const auto& t = line->text();
        return t.empty() ? std::u16string() : std::u16string(t.c_str(), t.length());
      }
    }
    return std::u16string();
  };
  EXPECT_EQ(level_text(), u"12");
  io_->level.level = 13;
  // No refresh is called here. The panel is among the switch listeners, and being notified makes
  // it ask the bridge again, which turns 12 into 13.
  system_->notify_switch_player(7);
  EXPECT_EQ(level_text(), u"13");
}

}  // namespace
}  // namespace camp_test
