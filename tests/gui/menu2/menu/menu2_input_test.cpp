// The menu control's input, sent through the registry: wrap and skip items, the key gates, the
// wheel guard, paging, pointer clicks and the thumb drag, and focus between menus.
#include "gui/menu2/menu/menu2.h"

#include <vector>
#include "gui/menu2_fixture.h"
#include "support/test_names.h"

namespace {

using menu2::CMenu2;
using menu2::kEventPress;
using menu2::kEventRepeat;
using menu2_test::Menu2Test;

struct select_t {
  bool decided;
  bool has_position;
  CMenu2::grid_t position;
  bool by_pointer;
};

class MenuInputTest : public Menu2Test {
 protected:
  void SetUp() override {
    Menu2Test::SetUp();
    StartDevice();
    clock_ = std::make_unique<menu2_test::test_clock_t>();
  }
  void TearDown() override {
    menu_.reset();
    other_.reset();
    clock_.reset();
    Menu2Test::TearDown();
  }
  // A one-group menu of rows ('s' a skip item) at (100, 100), 300 x 100, rows of 25 pixels,
  // drawn once so that it takes input.
  menu2::menu2_ptr MakeMenu(const std::string& rows, const bool wrap = false) {
    const float position[2] = {100.0f, 100.0f};
    const float size[2] = {300.0f, 100.0f};
    auto menu = menu2::make_menu2_ptr(position, size, [this](CMenu2&, bool decided, const CMenu2::grid_t* at, bool by_pointer) {
      selects_.push_back({decided, at != nullptr, at ? *at : CMenu2::grid_t{-1, -1}, by_pointer});
    });
    menu->SetGroupCount(1);
    for (const char c : rows) menu->GetCurrentItems().emplace_back(c == 's' ? menu2::kItemSkip : 0u, u"item", any::CAny());
    menu->SetCellSize(0.0f, 25.0f);
    menu->SetWrap(false, wrap);
    menu->SetCursorPos({0, rows[0] == 's' ? 1 : 0}, false);
    PointerAt(1000, 700);
    RunFrame(0.0);
    // In its second frame the menu asks for the pointer to glide onto its cursor; no shell moves
    // the pointer here, so the glide is dropped.
    RunFrame(0.0);
    EXPECT_GE(tovrane::CursorGlide().target_x, 0);
    tovrane::CursorGlide() = {};
    return menu;
  }
  void Key(const std::int32_t id, const std::uint32_t flags = kEventPress) { Send(id, flags); }
  // A click of a pointer button at a client point: the pointer goes there, then press and release.
  void Click(const std::int32_t button, const int x, const int y) {
    PointerAt(x, y);
    Send(button, kEventPress, x, y);
    Send(button, 0, x, y);
  }

  std::unique_ptr<menu2_test::test_clock_t> clock_;
  menu2::menu2_ptr menu_, other_;
  std::vector<select_t> selects_;
};

struct wrap_case_t {
  const char* name;
  std::string rows;
  int from;
  std::int32_t id;
  std::uint32_t flags;
  int cursor;
  float scroll;
};

class MenuWrapTest : public MenuInputTest, public testing::WithParamInterface<wrap_case_t> {};

TEST_P(MenuWrapTest, VerticalWrapGoesRoundOnceAndShowsTheOtherEnd) {
  const wrap_case_t& c = GetParam();
  menu_ = MakeMenu(c.rows, true);
  menu_->SetCursorPos({0, c.from}, true);
  Key(c.id, c.flags);
  EXPECT_EQ(menu_->cursor.y, c.cursor);
  EXPECT_EQ(menu_->GetRequestedScroll()[1], c.scroll);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MenuWrapTest,
    testing::Values(wrap_case_t{"down from the last row to the first", "nnnnnnnnnn", 9, menu2::Down, kEventPress, 0, 0},
                    wrap_case_t{"down over skip items at the top", "ssnnnnnnnn", 9, menu2::Down, kEventPress, 2, 0},
                    wrap_case_t{"up from the first row to the last", "nnnnnnnnnn", 0, menu2::Up, kEventPress, 9, 150},
                    wrap_case_t{"a repeated down stops at the last row", "nnnnnnnnnn", 9, menu2::Down, kEventRepeat, 9, 150},
                    wrap_case_t{"a plain down", "nnnnnnnnnn", 3, menu2::Down, kEventPress, 4, 25}),
    test_support::ByName());

TEST_F(MenuInputTest, TheDecideGateDropsAKeyDecideWithoutEnterButNeverAPointerDecide) {
  menu_ = MakeMenu("nnnn");
  menu_->decide_key_gate = 1;
  Key(menu2::Decide);
  EXPECT_TRUE(selects_.empty());
  Input().keys[VK_RETURN] = 0x80;
  Registry().key_states[menu2::Decide - 1] = menu2::kKeyUnset;  // held, but silent for the registry
  Key(menu2::Decide);
  ASSERT_EQ(selects_.size(), 1u);
  EXPECT_TRUE(selects_[0].decided);
  EXPECT_FALSE(selects_[0].by_pointer);
  Input().keys[VK_RETURN] = 0;
  Click(menu2::PointerLeft, 150, 110);
  ASSERT_EQ(selects_.size(), 2u);
  EXPECT_TRUE(selects_[1].by_pointer);
  EXPECT_EQ(selects_[1].position, (CMenu2::grid_t{0, 0}));
}

TEST_F(MenuInputTest, AtTheLastRowASecondWheelStepWithinAThirdOfASecondDoesNothing) {
  menu_ = MakeMenu("nnnnnnnnnn", true);
  menu_->SetCursorPos({0, 8}, true);
  Key(menu2::WheelDown);
  EXPECT_EQ(menu_->cursor.y, 9);
  clock_->Advance(0.1);
  Key(menu2::WheelDown);
  EXPECT_EQ(menu_->cursor.y, 9);
  clock_->Advance(0.4);
  Key(menu2::WheelDown);
  EXPECT_EQ(menu_->cursor.y, 0);
}

TEST_F(MenuInputTest, RightInAOneGroupMenuPagesDownAndPagingKeepsTheScreenRow) {
  menu_ = MakeMenu("nnnnnnnnnnnn");
  menu_->SetCursorPos({0, 1}, true);
  Key(menu2::Right);
  EXPECT_EQ(menu_->cursor.y, 5);
  EXPECT_EQ(menu_->GetRequestedScroll()[1], 100.0f);
  Key(menu2::PageDown);
  EXPECT_EQ(menu_->cursor.y, 9);
  EXPECT_EQ(menu_->GetRequestedScroll()[1], 200.0f);
  Key(menu2::PageUp);
  EXPECT_EQ(menu_->cursor.y, 5);
  EXPECT_EQ(menu_->GetRequestedScroll()[1], 100.0f);
}

TEST_F(MenuInputTest, AClickOnAnotherItemMovesTheCursorAndFiresOnRelease) {
  menu_ = MakeMenu("nnnn");
  PointerAt(150, 160);
  RunFrame(0.0);
  EXPECT_EQ(menu_->cursor.y, 2);
  Send(menu2::PointerLeft, kEventPress, 150, 160);
  EXPECT_TRUE(selects_.empty());
  ASSERT_TRUE(menu_->pointer_press);
  EXPECT_TRUE(menu_->pointer_press->on_item);
  Send(menu2::PointerLeft, 0, 150, 160);
  ASSERT_EQ(selects_.size(), 1u);
  EXPECT_EQ(selects_[0].position, (CMenu2::grid_t{0, 2}));
  EXPECT_FALSE(menu_->pointer_press);
}

TEST_F(MenuInputTest, APressDraggedOffItsItemFiresNothing) {
  menu_ = MakeMenu("nnnn");
  PointerAt(150, 110);
  Send(menu2::PointerLeft, kEventPress, 150, 110);
  PointerAt(150, 135);
  RunFrame(0.0);
  Send(menu2::PointerLeft, 0, 150, 135);
  EXPECT_TRUE(selects_.empty());
}

TEST_F(MenuInputTest, ARightClickAnywhereOverTheMenuCancelsWithoutAPosition) {
  menu_ = MakeMenu("nn");
  Click(menu2::PointerRight, 380, 190);
  ASSERT_EQ(selects_.size(), 1u);
  EXPECT_FALSE(selects_[0].decided);
  EXPECT_FALSE(selects_[0].has_position);
  EXPECT_TRUE(selects_[0].by_pointer);
}

TEST_F(MenuInputTest, AThumbDraggedFarAcrossTheBarSnapsBack) {
  menu_ = MakeMenu("nnnnnnnnnnnnnnnnnnnn");
  ASSERT_EQ(menu_->vertical_bar_shown, 1);
  const menu2::rect_f thumb = menu_->bars[0].appearance->GetThumbRect(menu_->bars[0].state);
  const int x = static_cast<int>((thumb.left + thumb.right) / 2), y = static_cast<int>(thumb.top + 4);
  PointerAt(x, y);
  Send(menu2::PointerLeft, kEventPress, x, y);
  ASSERT_TRUE(menu_->pointer_press);
  EXPECT_EQ(menu_->pointer_press->hit, (CMenu2::grid_t{-2, 0}));
  PointerAt(x, y + 40);
  RunFrame(0.0);
  EXPECT_GT(menu_->cursor.y, 0);
  EXPECT_GT(menu_->GetRequestedScroll()[1], 0.0f);
  PointerAt(x + 120, y + 40);
  RunFrame(0.0);
  EXPECT_EQ(menu_->cursor.y, 0);
  EXPECT_EQ(menu_->GetRequestedScroll()[1], 0.0f);
}

TEST_F(MenuInputTest, NextWidgetAlternatesBetweenTwoMenusOfOneGroupAndStaysWithOne) {
  menu_ = MakeMenu("nn");
  const float position[2] = {500.0f, 100.0f};
  const float size[2] = {200.0f, 100.0f};
  other_ = menu2::make_menu2_ptr(position, size);
  other_->SetGroupCount(1);
  other_->GetCurrentItems().emplace_back(0u, u"x", any::CAny());
  RunFrame(0.0);
  ASSERT_EQ(Registry().GetTop(), other_.get());
  Key(menu2::NextWidget);
  EXPECT_EQ(Registry().GetTop(), menu_.get());
  Key(menu2::NextWidget);
  EXPECT_EQ(Registry().GetTop(), other_.get());
  Key(menu2::PrevWidget);
  EXPECT_EQ(Registry().GetTop(), menu_.get());
  other_.reset();
  RunFrame(0.0);
  Key(menu2::NextWidget);
  EXPECT_EQ(Registry().GetTop(), menu_.get());
}

// Two menus of one group, the other one focused: a click on the first one's item reaches it
// and decides it in the same click; a click beside both decides nothing.
TEST_F(MenuInputTest, AClickOnAMenuBehindTheFocusedOneOfItsGroupDecidesThere) {
  menu_ = MakeMenu("nnnn");
  const float position[2] = {500.0f, 100.0f};
  const float size[2] = {200.0f, 100.0f};
  std::vector<CMenu2::grid_t> others;
  other_ = menu2::make_menu2_ptr(position, size, [&others](CMenu2&, bool decided, const CMenu2::grid_t* at, bool) {
    if (decided && at) others.push_back(*at);
  });
  other_->SetGroupCount(1);
  other_->GetCurrentItems().emplace_back(0u, u"x", any::CAny());
  other_->SetCellSize(0.0f, 25.0f);
  RunFrame(0.0);
  // Its second frame asks for the pointer to glide onto its cursor: no shell moves it here.
  RunFrame(0.0);
  tovrane::CursorGlide() = {};
  ASSERT_EQ(Registry().GetTop(), other_.get());
  PointerAt(150, 160);
  RunFrame(0.0);
  Click(menu2::PointerLeft, 150, 160);
  ASSERT_EQ(selects_.size(), 1u) << "the click reached the menu behind";
  EXPECT_EQ(selects_[0].position, (CMenu2::grid_t{0, 2}));
  EXPECT_TRUE(others.empty());
  Click(menu2::PointerLeft, 450, 300);
  EXPECT_EQ(selects_.size(), 1u);
  EXPECT_TRUE(others.empty());
  PointerAt(550, 110);
  RunFrame(0.0);
  Click(menu2::PointerLeft, 550, 110);
  EXPECT_EQ(others.size(), 1u) << "the focused menu still takes its own clicks";
}

// The user's own press while the pointer glides onto a menu's cursor takes the pointer: the glide
// ends, the press decides the row under the pointer, and no menu glides the pointer again until a
// key moves a cursor.
TEST_F(MenuInputTest, APressDuringAGlideDecidesUnderThePointerAndNoGlideFollowsUntilAKey) {
  menu_ = MakeMenu("nnnn");
  tovrane::SetCursorGlideTarget(300, 110);  // on its way onto row 0
  PointerAt(150, 160);
  RunFrame(0.0);
  EXPECT_EQ(menu_->cursor.y, 0) << "the gliding pointer is not followed";
  Click(menu2::PointerLeft, 150, 160);
  EXPECT_LT(tovrane::CursorGlide().target_x, 0) << "the press ended the glide";
  ASSERT_EQ(selects_.size(), 1u);
  EXPECT_EQ(selects_[0].position, (CMenu2::grid_t{0, 2}));
  EXPECT_TRUE(menu_->WarpPointer(false, false));
  EXPECT_LT(tovrane::CursorGlide().target_x, 0) << "the pointer stays in the hand";
  Key(menu2::Down);
  EXPECT_EQ(menu_->cursor.y, 3);
  EXPECT_GE(tovrane::CursorGlide().target_x, 0) << "a key's move glides the pointer again";
}

// Menus that stack up answer the pointer only in front: the one behind neither follows the
// pointer nor takes its clicks.
TEST_F(MenuInputTest, AStackedMenuBehindTheFrontOneIgnoresThePointer) {
  menu_ = MakeMenu("nnnn");
  menu_->pointer_only_on_top = 1;
  const float position[2] = {500.0f, 100.0f};
  const float size[2] = {200.0f, 100.0f};
  other_ = menu2::make_menu2_ptr(position, size);
  other_->pointer_only_on_top = 1;
  other_->SetGroupCount(1);
  other_->GetCurrentItems().emplace_back(0u, u"x", any::CAny());
  other_->SetCellSize(0.0f, 25.0f);
  RunFrame(0.0);
  RunFrame(0.0);
  tovrane::CursorGlide() = {};
  ASSERT_EQ(Registry().GetTop(), other_.get());
  PointerAt(150, 160);
  RunFrame(0.0);
  EXPECT_EQ(menu_->cursor.y, 0) << "the menu behind does not follow the pointer";
  Click(menu2::PointerLeft, 150, 160);
  EXPECT_TRUE(selects_.empty()) << "nor take its clicks";
  other_.reset();
  RunFrame(0.0);
  PointerAt(150, 135);
  RunFrame(0.0);
  EXPECT_EQ(menu_->cursor.y, 1) << "in front again, it follows the pointer";
}

TEST_F(MenuInputTest, ARepeatedDecideIsRefusedOnAnItemThatAsks) {
  menu_ = MakeMenu("nn");
  menu_->GetItem({0, 0})->flags |= menu2::kItemNoRepeatedDecide;
  Key(menu2::Decide, kEventRepeat);
  EXPECT_TRUE(selects_.empty());
  Key(menu2::Decide, kEventPress);
  EXPECT_EQ(selects_.size(), 1u);
}

}  // namespace
