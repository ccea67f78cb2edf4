// The camp menu tree: the closing rules from a three-level tree, the remembered position when a
// menu is shown again (plain menus and item lists), the two-column cursor, the active-menu
// stack and the positions of child menus.
#include "camp/menu/menu_node.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "camp/camp_fixture.h"
#include "support/test_names.h"

namespace {

using camp_test::test_command_menu_t;
using camp_test::test_list_menu_t;
using camp_test::test_menu_t;

// Builds a tree of three menus, root, second and third, and checks what closing, showing again and
// opening children do to it. The fixture holds the menus only by weak references, so a closed menu
// is really destroyed and Alive() can tell which levels remain. A position travels from the
// widget's pending_scroll and pending_row through the menu's saved fields into the next build, and
// taken_positions logs what each build received. Item lists follow the same path, except that
// their plug-in has a say in the row and the bounds.
class MenuNodeTest : public camp_test::CampTest {
 protected:
  void SetUp() override {
    CampTest::SetUp();
    facility_ = StartCamp();
    root_ = facility_->root;
    auto root = root_.lock();
    ASSERT_TRUE(root);
    auto second = root->open<test_menu_t>();
    auto third = second->open<test_menu_t>();
    second_ = second;
    third_ = third;
  }
  // Which of root, second and third still live.
  std::vector<bool> Alive() const { return {!root_.expired(), !second_.expired(), !third_.expired()}; }

  std::shared_ptr<camp_test::test_facility_t> facility_;
  std::weak_ptr<test_command_menu_t> root_;
  std::weak_ptr<test_menu_t> second_, third_;
};

// One result code given to the third menu, whether apply_result accepts it, and which levels
// should survive.
struct closing_case_t {
  const char* name;
  std::int32_t code;
  bool handled;
  std::vector<bool> alive;  // root, second, third afterwards
};

class MenuClosingTest : public MenuNodeTest, public testing::WithParamInterface<closing_case_t> {};

TEST_P(MenuClosingTest, AResultFromTheThirdLevelClosesItsMenus) {
  const closing_case_t& c = GetParam();
  tovrane::inputter::state_t state = InputState();
  // The locked pointer is a temporary that dies with this statement, so it no longer keeps the
  // third menu alive when Alive() is read.
  EXPECT_EQ(third_.lock()->apply_result(c.code, state), c.handled);
  // An accepted code uses up the input, even code 0, which closes nothing. An unknown code leaves
  // it for others.
  EXPECT_EQ(state.accepts_input, !c.handled);
  EXPECT_EQ(Alive(), c.alive);
  // The count of live nodes must equal the survivors, so a node that left the tree but stayed in
  // memory would show here. Code 3, for example, leaves exactly one.
  EXPECT_EQ(tovrane::camp::live_camp_nodes(), static_cast<std::int32_t>(std::count(c.alive.begin(), c.alive.end(), true)));
}

// At this depth codes 2 and 4 end alike, because the third menu's parent is itself the first
// level. Codes 3 and 5 also coincide, since closing the menu and its parent already reaches the
// command menu.
INSTANTIATE_TEST_SUITE_P(
    Codes, MenuClosingTest,
    testing::Values(closing_case_t{"stay_0", 0, true, {true, true, true}},
                    closing_case_t{"this_menu_2", 2, true, {true, true, false}},
                    closing_case_t{"menu_and_parent_3", 3, true, {true, false, false}},
                    closing_case_t{"first_level_4", 4, true, {true, true, false}},
                    closing_case_t{"command_menu_5", 5, true, {true, false, false}},
                    closing_case_t{"whole_chain_6", 6, true, {false, false, false}},
                    closing_case_t{"unknown_7", 7, false, {true, true, true}},
                    closing_case_t{"negative", -1, false, {true, true, true}}),
    test_support::ByName());

TEST_F(MenuNodeTest, CodeFourFromTheFourthLevelKeepsTheFirstLevel) {
  // One level deeper, code 4 differs from code 2: it has to close the third menu as well, where
  // code 2 would close only the fourth.
  auto fourth = third_.lock()->open<test_menu_t>();
  tovrane::inputter::state_t state = InputState();
  const std::weak_ptr<test_menu_t> fourth_watch = fourth;
  EXPECT_TRUE(fourth->apply_result(4, state));
  // This local reference would keep the closed menu alive, so it is dropped before the watch is
  // checked.
  fourth.reset();
  EXPECT_TRUE(fourth_watch.expired());
  EXPECT_EQ(Alive(), (std::vector<bool>{true, true, false}));
}

TEST_F(MenuNodeTest, CodeOneShowsTheMenuAgainInPlace) {
  auto third = third_.lock();
  // Holding the old widget keeps its address in use, so the new widget cannot land there and make
  // the comparison fail by chance.
  const auto old_widget = third->widget;
  tovrane::inputter::state_t state = InputState();
  EXPECT_TRUE(third->apply_result(1, state));
  // The first build came from opening the menu, the second from the code.
  EXPECT_EQ(third->builds, 2);
  EXPECT_NE(third->widget, old_widget);
  EXPECT_EQ(Alive(), (std::vector<bool>{true, true, true}));
}

TEST_F(MenuNodeTest, ClosingTheWholeChainEndsTheCampAtTheNextDraw) {
  // The draw below needs a screen. The nodes are gone as soon as the code is applied, but the
  // camp's process is still there to be drawn, and that draw, returning 0, removes it.
  CreateScreen(64, 36);
  tovrane::inputter::state_t state = InputState();
  third_.lock()->apply_result(6, state);
  EXPECT_EQ(tovrane::camp::live_camp_nodes(), 0);
  EXPECT_EQ(CampBody()->draw(), 0);
  EXPECT_EQ(tovrane::FindProcess("Camp"), nullptr);
}

TEST_F(MenuNodeTest, ShowingAMenuAgainKeepsItsScrollAndCursor) {
  auto menu = third_.lock();
  // The pending fields hold a position the widget has not applied yet. show() must save it from
  // the old widget, pass it to the second build, logged at index 1, and set it on the new widget.
  menu->widget->pending_scroll = 2.0f;
  menu->widget->pending_row = 4;
  menu->show();
  ASSERT_EQ(menu->taken_positions.size(), 2u);
  EXPECT_EQ(menu->taken_positions[1].scroll, 2.0);
  EXPECT_EQ(menu->taken_positions[1].cursor, 4);
  EXPECT_EQ(menu->widget->pending_scroll, 2.0f);
  EXPECT_EQ(menu->widget->pending_row, 4);
  // Fields are back to none once taken.
  EXPECT_TRUE(std::isnan(menu->saved_scroll));
  // NaN stands for no scroll and INT_MIN for no cursor. NaN never compares equal to itself, hence
  // the isnan checks.
  EXPECT_EQ(menu->saved_cursor, INT_MIN);
}

TEST_F(MenuNodeTest, AMenuWithoutARememberedCursorIsBuiltFromItsDefaults) {
  auto menu = third_.lock();
  // Calling build() directly skips the saving that show() does, so the second build finds no
  // position and leaves the new widget's pending fields at none.
  menu->build();
  ASSERT_EQ(menu->taken_positions.size(), 2u);
  EXPECT_TRUE(std::isnan(menu->taken_positions[1].scroll));
  EXPECT_EQ(menu->taken_positions[1].cursor, INT_MIN);
  EXPECT_TRUE(std::isnan(menu->widget->pending_scroll));
  EXPECT_EQ(menu->widget->pending_row, tovrane::widget::menu::menu_t::kNoRow);
}

TEST_F(MenuNodeTest, TheWidgetsOwnCursorIsRememberedWhenNoneIsPending) {
  auto menu = third_.lock();
  // No row is pending here, so the position falls back to the control's cursor, row 2. Without a
  // widget the scroll is NaN and the cursor is -1, which differs from the INT_MIN of an empty
  // saved field.
  menu->widget->control().SetCursorPos({0, 2}, false);
  const tovrane::camp::menu_position_t position = tovrane::camp::menu_position_get(*menu, menu->widget.get());
  EXPECT_EQ(position.cursor, 2);
  EXPECT_EQ(position.low, 0);
  EXPECT_EQ(position.high, 1);
  const tovrane::camp::menu_position_t none = tovrane::camp::menu_position_get(*menu, nullptr);
  EXPECT_TRUE(std::isnan(none.scroll));
  EXPECT_EQ(none.cursor, -1);
}

TEST_F(MenuNodeTest, ATwoColumnWidgetMovesItsCursorToTheLastColumnBeforeAnyDescription) {
  auto wide = second_.lock()->open<test_menu_t>();
  wide->two_columns = true;
  // Opening the menu already built it once with a single column, so those descriptions are cleared
  // and the logs hold only the two-column build.
  wide->described.clear();
  wide->described_columns.clear();
  wide->build();
  ASSERT_FALSE(wide->described.empty());
  EXPECT_EQ(wide->widget->control().GetCursor().x, 1);
  // If a description ran before the cursor moved, a column 0 would appear in this log.
  for (const int column : wide->described_columns) EXPECT_EQ(column, 1);
  EXPECT_EQ(wide->described.front(), 0);
}

TEST_F(MenuNodeTest, TheFirstRowIsDescribedAtOnceAndOldPanelsWaitForTheNextDraw) {
  auto menu = third_.lock();
  EXPECT_EQ(menu->described, (std::vector<int>{0}));
  ASSERT_EQ(menu->shown_panels.size(), 1u);
  const std::weak_ptr<void> first_panel = menu->shown_panels.front();
  // Moving the cursor describes row 1 and replaces the panel. The old one must stay alive until a
  // later frame, and only the weak reference watches it.
  menu->widget->control().SetCursorPos({0, 1}, false);
  EXPECT_EQ(menu->described, (std::vector<int>{0, 1}));
  EXPECT_FALSE(first_panel.expired());  // parked in the graveyard
  CampBody()->advance(0.0);
  CampBody()->advance(0.0);  // a later frame of the camp lets the graveyard go
  EXPECT_TRUE(first_panel.expired());
}

TEST_F(MenuNodeTest, PushingTheMenuOnTopLeavesTheStackUnchanged) {
  auto& stack = tovrane::camp::active_menu_stack();
  ASSERT_EQ(stack.size(), 3u);
  EXPECT_EQ(stack.back().lock(), third_.lock());
  third_.lock()->push_active();
  EXPECT_EQ(stack.size(), 3u);
  // From bottom to top the stack was root, second, third. Pushing the root moves its entry instead
  // of adding another, giving second, third, root.
  root_.lock()->push_active();
  EXPECT_EQ(stack.size(), 3u);
  EXPECT_EQ(stack.back().lock(), root_.lock());
  EXPECT_EQ(stack.front().lock(), second_.lock());
}

TEST_F(MenuNodeTest, ChildMenusOpenBesideTheNearestMenuWithAWidget) {
  const tovrane::camp::menu_point_t beside = third_.lock()->child_position();
  // The child's left edge is 70 + 200 - 7 = 263, slightly inside the parent's right edge.
  EXPECT_EQ(beside.x, 70 + 200 - 7);
  EXPECT_EQ(beside.y, 133);
  auto second = second_.lock();
  second->widget->control().SetCursorPos({0, 2}, false);
  // The 3 is added to x, giving 266. The 1 is added to the cursor row, so y lies 2 + 1 = 3 row
  // heights below 133.
  const tovrane::camp::menu_point_t sub = tovrane::camp::submenu_position(*second, 3, 1);
  EXPECT_EQ(sub.x, 70 + 200 - 7 + 3);
  EXPECT_EQ(sub.y, 133 + 3 * second->widget->row_height());
  // With no widget there is nothing to measure from, and both coordinates become INT_MIN.
  second->widget.reset();
  const tovrane::camp::menu_point_t none = tovrane::camp::submenu_position(*second, 0, 0);
  EXPECT_EQ(none.x, INT_MIN);
  EXPECT_EQ(none.y, INT_MIN);
}

TEST_F(MenuNodeTest, AParentNotMeasuredYetLeavesTheChildsPositionToTheToolkit) {
  auto automatic = third_.lock()->open<test_menu_t>();
  // A width of -1 leaves the width unknown until layout, so laid_out_width() is NaN and no x can
  // be worked out. submenu_position still knows y: row 0 plus offset 0 stays at 133.
  automatic->width = -1;
  automatic->build();
  ASSERT_TRUE(std::isnan(automatic->widget->laid_out_width()));
  const tovrane::camp::menu_point_t beside = automatic->child_position();
  EXPECT_EQ(beside.x, INT_MIN);
  EXPECT_EQ(beside.y, INT_MIN);
  const tovrane::camp::menu_point_t sub = tovrane::camp::submenu_position(*automatic, 0, 0);
  EXPECT_EQ(sub.x, INT_MIN);
  EXPECT_EQ(sub.y, 133);
}

TEST_F(MenuNodeTest, SwitchingThePlayerDescribesTheRowAgain) {
  auto menu = third_.lock();
  const std::size_t before = menu->described.size();
  tovrane::camp::current_camp_system()->notify_switch_player(1);
  EXPECT_EQ(menu->described.size(), before + 1);
}

// An item list's plug-in with a quantity of one step and a fixed cursor answer.
class quantity_plugin_t : public tovrane::camp::itemlike_plugin_t {
 public:
  bool has_quantity() const override { return quantity; }
  // Logs the arguments before answering. On a reset the proposed row is ignored in favour of
  // reset_row; otherwise the answer is the proposal moved by shift, which may be negative.
  std::int32_t cursor_row_for(tovrane::camp::itemlike_menu_t&, const bool reset, const std::int32_t proposed) override {
    calls.push_back({reset, proposed});
    return reset ? reset_row : proposed + shift;
  }
  bool quantity = true;
  std::int32_t reset_row = 5, shift = 0;
  std::vector<std::pair<bool, std::int32_t>> calls;
};

class ItemListRestoreTest : public MenuNodeTest {
 protected:
  // The raw pointer is taken before ownership moves to the list, so it is valid only while the
  // list keeps its plug-in. The saved fields are set after opening, so the test's own build() is
  // the one that takes them.
  std::shared_ptr<test_list_menu_t> List(quantity_plugin_t** plugin_out) {
    auto list = second_.lock()->open<test_list_menu_t>(8);
    auto plugin = std::make_unique<quantity_plugin_t>();
    *plugin_out = plugin.get();
    list->plugin = std::move(plugin);
    list->saved_scroll = 3.0;
    list->saved_cursor = 2;
    list->saved_low = 1;
    list->saved_high = 2;
    return list;
  }
};

TEST_F(ItemListRestoreTest, AOneStepQuantityListRestartsAtThePlugInsRow) {
  quantity_plugin_t* plugin = nullptr;
  auto list = List(&plugin);
  list->build();
  // The saved scroll of 3 and cursor of 2 are both dropped: the list restarts at the top with
  // reset_row, 5.
  EXPECT_EQ(list->widget->pending_scroll, 0.0f);
  EXPECT_EQ(list->widget->pending_row, 5);
}

TEST_F(ItemListRestoreTest, OtherListsKeepTheirScrollAndAskThePlugInForTheRow) {
  quantity_plugin_t* plugin = nullptr;
  auto list = List(&plugin);
  plugin->quantity = false;
  // The saved cursor 2 is proposed and shifted to 2 - 9 = -7, which the list raises to 0. The
  // scroll of 3 survives because this is no longer a quantity list.
  plugin->shift = -9;
  list->build();
  EXPECT_EQ(list->widget->pending_scroll, 3.0f);
  EXPECT_EQ(list->widget->pending_row, 0);  // a negative answer is raised to 0
  ASSERT_FALSE(plugin->calls.empty());
  EXPECT_EQ(plugin->calls.back(), (std::pair<bool, std::int32_t>{false, 2}));
}

TEST_F(ItemListRestoreTest, TheRememberedBoundsOfAListComeFromItsPlugIn) {
  quantity_plugin_t* plugin = nullptr;
  auto list = List(&plugin);
  list->build();
  const tovrane::camp::menu_position_t position = tovrane::camp::menu_position_get(*list, list->widget.get());
  // List() saved the bounds 1 and 2, yet 0 and 1 come back: they are the plug-in's default
  // quantity_min and quantity_max.
  EXPECT_EQ(position.low, 0);
  EXPECT_EQ(position.high, 1);
}

TEST(ItemListPlugInDefaults, APlainListHasOnePageAndNoQuantity) {
  tovrane::camp::itemlike_plugin_t plugin;
  EXPECT_FALSE(plugin.is_paged());
  EXPECT_EQ(plugin.page(), 0);
  EXPECT_EQ(plugin.page_count(), 1);
  EXPECT_FALSE(plugin.has_quantity());
  // This default range of 0 to 1 is what makes quantity_plugin_t a list of one step, since it does
  // not override the limits.
  EXPECT_EQ(plugin.quantity_min(), 0);
  EXPECT_EQ(plugin.quantity_max(), 1);
}

}  // namespace
