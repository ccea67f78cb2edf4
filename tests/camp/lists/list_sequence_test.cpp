// A player's whole way through a paged list in frames of the game's loop, by keys alone and by
// the pointer alone: turning to the second page, choosing a row there, turning back and leaving.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "camp/lists/list_screen_fixture.h"
#include "gui/widget/menu/aux_button.h"

namespace {

class ListSequenceTest : public list_test::ListScreenTest {
 protected:
  void SetUp() override {
    ListScreenTest::SetUp();
    auto_move_ = tovrane::Settings().CursorAutoMove;
  }
  void TearDown() override {
    tovrane::Settings().CursorAutoMove = auto_move_;
    ListScreenTest::TearDown();
  }
  // A camp on the screen with a belongings list of 25 items whose rows stay when chosen; the
  // rows: organize (0), ten items (1-10), close (11).
  list_test::answering_plugin_t& OpenPagedList() {
    StartScreen();
    OpenListCamp();
    Carry(std::vector<tovrane::data::item_t>(25, Item(list_test::kStone)));
    auto& plugin = OpenBelongings<list_test::answering_plugin_t>(
        [](auto& p) { p.answer = tovrane::camp::result_stay; });
    for (int i = 0; i < 30; ++i) RunListFrame();  // laid out, drawn and past the camp's input hold
    sounds_.effects.clear();
    return plugin;
  }
  std::int32_t CursorRow() const { return list_->widget->control().GetCursor().y; }
  std::u16string Caption() const { return list_test::Text(list_->widget->title_caption()); }
  // The middle of a row or of a page button on the screen.
  std::pair<float, float> RowCentre(const std::int32_t row) const {
    const menu2::rect_f r = list_->widget->control().GetCellRect({0, row});
    return {(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f};
  }
  static std::pair<float, float> ButtonCentre(const tovrane::widget::menu::menu_t::aux_button_t& button) {
    const auto& r = button.hit_rect();
    return {(r.left + r.right) * 0.5f, (r.top + r.bottom) * 0.5f};
  }

  decltype(tovrane::Settings().CursorAutoMove) auto_move_{};
};

TEST_F(ListSequenceTest, ByKeysAlone) {
  list_test::answering_plugin_t& plugin = OpenPagedList();
  if (HasFatalFailure()) return;
  ASSERT_EQ(Caption(), u"1/3");
  TapKey(VK_RIGHT);
  EXPECT_EQ(plugin.page(), 1);
  EXPECT_EQ(Caption(), u"2/3");
  ASSERT_EQ(CursorRow(), 0);  // the organize row again
  TapKey(VK_DOWN);
  EXPECT_EQ(CursorRow(), 1);
  TapKey(VK_RETURN);
  EXPECT_EQ(*plugin.decides, 1);
  ASSERT_NE(list_->widget, nullptr);
  TapKey(VK_LEFT);
  EXPECT_EQ(plugin.page(), 0);
  EXPECT_EQ(Caption(), u"1/3");
  TapKey(VK_ESCAPE);
  EXPECT_EQ(list_->widget, nullptr);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se002"});
}

TEST_F(ListSequenceTest, ByThePointerAlone) {
  // The pointer stays where the player's hand puts it: no glide toward the menu's cursor.
  tovrane::Settings().CursorAutoMove = 0;
  list_test::answering_plugin_t& plugin = OpenPagedList();
  if (HasFatalFailure()) return;
  ASSERT_NE(list_->widget->right_button, nullptr);
  const auto [right_x, right_y] = ButtonCentre(*list_->widget->right_button);
  ClickAt(right_x, right_y);
  EXPECT_EQ(plugin.page(), 1);
  EXPECT_EQ(Caption(), u"2/3");
  const auto [row_x, row_y] = RowCentre(3);
  ClickAt(row_x, row_y);
  EXPECT_EQ(*plugin.decides, 1);
  EXPECT_EQ(CursorRow(), 3);
  ASSERT_NE(list_->widget->left_button, nullptr);
  const auto [left_x, left_y] = ButtonCentre(*list_->widget->left_button);
  ClickAt(left_x, left_y);
  EXPECT_EQ(plugin.page(), 0);
  const auto [close_x, close_y] = RowCentre(11);
  ClickAt(close_x, close_y);
  EXPECT_EQ(list_->widget, nullptr);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se002"});
}

TEST_F(ListSequenceTest, APageButtonHeldDownTurnsPageAfterPageAndStopsAtTheLast) {
  tovrane::Settings().CursorAutoMove = 0;
  list_test::answering_plugin_t& plugin = OpenPagedList();
  if (HasFatalFailure()) return;
  tovrane::DIApplication& input = *tovrane::DIApplication::Instance();
  input.repeat_delay = 0.5;
  input.repeat_interval = 0.1;
  ASSERT_NE(list_->widget->right_button, nullptr);
  const auto [x, y] = ButtonCentre(*list_->widget->right_button);
  PointAt(x, y);
  RunListFrame();
  input.mouse_state.buttons[0] = 0x80;
  std::vector<std::int32_t> pages;
  for (int frame = 0; frame < 60; ++frame) {  // a second held: the delay, then repeats
    clock_->Advance(1.0 / 60.0);
    RunListFrame();
    if (pages.empty() || pages.back() != plugin.page()) pages.push_back(plugin.page());
  }
  // The first turn after the delay, the next while repeating across the rebuild the turn made,
  // and no wrap to the first page while the button repeats.
  EXPECT_EQ(pages, (std::vector<std::int32_t>{0, 1, 2}));
  input.mouse_state.buttons[0] = 0;
  RunListFrame();
  EXPECT_EQ(plugin.page(), 2);
}

}  // namespace
