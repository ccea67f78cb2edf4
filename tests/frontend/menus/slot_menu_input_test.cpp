// The slot menu driven by the player: cursor and page inputs, the page keys, cancelling,
// dragging a slot with the mouse onto a slot, a tab or the bin; the save and load menus; the
// switch to another kind and the import menu's result.
#include <memory>
#include <string>
#include <vector>

#include "app/cursor_glide.h"
#include "device/d3d/shell_globals.h"
#include "frontend/menus/import_menu.h"
#include "frontend/menus/import_services.h"
#include "frontend/menus/save_load_menus.h"
#include "frontend/menus/save_load_operations.h"
#include "frontend/menus/slot_menu_fixture.h"
#include "frontend/menus/slot_view.h"
#include "frontend/menus/system_menu.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/strings.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "script/save/slot_files.h"
#include "script/state/scene_state.h"
#include "script/bindings/script_module.h"
#include "script/engine/script_engine.h"
#include "script/system_menus/system_menu_calls.h"
#include "script/variables/script_variables.h"
#include "support/golden_picture.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;
using namespace tovrane::script;
using Strings = std::vector<std::string>;
using Cell = menu2::GridT<int, int>;

// Titles and prompts are kept as UTF-16. Converting them lets the expectations compare with plain
// literals and print readable text when they fail.
std::string Utf8(const std::u16string& text) { return platform::Utf16ToUtf8(text); }

// Drives a menu through two channels that have to agree: the key, button and pointer state set for
// the whole process, and the pointer events handed straight to a page's grid. A helper that
// changes either one then runs a step, because the menu reacts in its step.
class SlotMenuInput : public SlotMenuTest {
 protected:
  // The tests move the real pointer, so its place is noted here and put back in TearDown.
  void SetUp() override {
    SlotMenuTest::SetUp();
    GetCursorPos(&pointer_);
  }
  // Puts back the state that outlives a menu: pointer, cursor glide, left button, left Shift and
  // the import functions. It is done here and not at the end of each test because a failed ASSERT
  // leaves the test body early, and a button or key still held would leak into the next test.
  void TearDown() override {
    SetCursorPos(pointer_.x, pointer_.y);
    tovrane::CursorGlide() = {};
    SetButton(false);
    SetKey(VK_LSHIFT, false);
    import_services() = {};
    SlotMenuTest::TearDown();
  }

  // One frame of the menu's own step.
  static void Step(save_load_menu_t& menu) { menu.on_advance(*menu.menu, 1.0 / 60.0); }

  // Presses and releases a key between steps.
  static void Press(save_load_menu_t& menu, const int vk) {
    // One step sees the key down and one sees it up, so a second Press of the same key counts as a
    // new press and not as a key still held.
    SetKey(vk, true);
    Step(menu);
    SetKey(vk, false);
    Step(menu);
  }

  // The pointer at a point of the main window's client area, as the toolkit and the menu see it.
  static void PointAt(menu2::CMenu2& grid, const POINT client) {
    // The player's hand takes over from a glide toward a menu's cursor.
    tovrane::CursorGlide().target_x = tovrane::CursorGlide().target_y = -1;
    // SetCursorPos wants screen coordinates while the grid's event wants client coordinates, so
    // only a copy of the point is converted and the event gets the one passed in.
    POINT screen = client;
    ClientToScreen(tovrane::ShellGlobals().MainWindow, &screen);
    SetCursorPos(screen.x, screen.y);
    grid.Input({menu2::PointerMove, 0, client.x, client.y}, 0);
  }

  // Cells are {column, row} with two columns of five rows, filled column by column: slot = page *
  // 10 + column * 5 + row. On page 0 the cell {1, 2} is slot 7; on page 4 the cell {1, 1} is slot
  // 46.
  static POINT CentreOf(menu2::CMenu2& grid, const Cell& cell) {
    const menu2::rect_f r = grid.GetCellRect(cell);
    return POINT{static_cast<LONG>((r.left + r.right) / 2), static_cast<LONG>((r.top + r.bottom) / 2)};
  }

  // A left press on the grid at the point, held.
  static void PressAt(save_load_menu_t& menu, const POINT client) {
    menu2::CMenu2& grid = *menu.page_menus[static_cast<std::size_t>(menu.current_page)];
    PointAt(grid, client);
    Step(menu);  // a frame with the button up: a press held since the menu opened is ignored
    SetButton(true);
    // The button state is already down when the press event arrives, and the step follows both, so
    // that frame finds the state and the event in agreement.
    grid.Input({menu2::PointerLeft, menu2::kEventPress, client.x, client.y}, 0);
    Step(menu);
  }

  // Moves the held pointer and steps.
  static void MoveTo(save_load_menu_t& menu, const POINT client) {
    // The grid is looked up anew on each call: when a tab has changed the page in the middle of a
    // drag, the pointer event must reach the page now shown.
    PointAt(*menu.page_menus[static_cast<std::size_t>(menu.current_page)], client);
    Step(menu);
  }

  // Only the button state changes and the grid gets no release event; the drop happens in the
  // step, at the place the last MoveTo left the pointer.
  static void Release(save_load_menu_t& menu) {
    SetButton(false);
    Step(menu);
  }

  POINT pointer_{};

  // A slot without a view gives "?", so the comparison fails with a readable value instead of
  // dereferencing the map's end.
  static std::string TitleOf(const save_load_menu_t& menu, const int slot) {
    const auto found = menu.slot_views.find(slot);
    return found == menu.slot_views.end() ? "?" : Utf8(found->second->fields[kFieldTitle].text);
  }
};

// ---- Inputs ------------------------------------------------------------------------------------

TEST_F(SlotMenuInput, RightOnTheLastPageWrapsOnceAndStopsOnARepeat) {
  const auto menu = Open(save_load_menu_t::kLoad);
  const int last = static_cast<int>(menu->page_count) - 1;
  // The cursor stands in the right column, row 2, where a further Right leaves the grid and
  // becomes a page change.
  menu->select_page(last)->SetCursorPos({1, 2}, false);
  menu2::CMenu2& grid = *menu->page_menus[static_cast<std::size_t>(last)];
  // The fourth argument marks a repeat of a held key. A result of -1 means the menu has dealt with
  // the input itself, while menu2::None leaves it to the toolkit, even when, as here, the page
  // stays the same.
  EXPECT_EQ(menu->on_slot_input(last, grid, menu2::Right, true, true, false), -1);
  EXPECT_EQ(menu->current_page, last) << "a repeat stops at the last page";
  EXPECT_EQ(menu->on_slot_input(last, grid, menu2::Right, false, true, false), -1);
  EXPECT_EQ(menu->current_page, 0);
  EXPECT_EQ(menu->page_menus[0]->GetCursor(), (Cell{0, 2})) << "the left column of the same row";
  EXPECT_TRUE(menu->page_menus[0]->IsGroupTop());
  EXPECT_EQ(menu->on_slot_input(0, *menu->page_menus[0], menu2::Down, false, true, false), menu2::None)
      << "inside the grid the toolkit moves the cursor";
}

// Walks the focus around the whole menu in one go, so each expectation starts from the state the
// previous call left: grid, tab strip, last page, command column, edit column and back to the
// grid.
TEST_F(SlotMenuInput, TheTabStripAndTheColumnsMoveTheFocusAndThePages) {
  const auto menu = Open(save_load_menu_t::kLoad);
  menu->page_menus[0]->SetCursorPos({1, 0}, false);
  EXPECT_EQ(menu->on_slot_input(0, *menu->page_menus[0], menu2::Up, false, true, false), -1);
  EXPECT_TRUE(menu->menu->IsGroupTop()) << "the top row's Up goes to the tabs";
  EXPECT_EQ(menu->on_tab_input(*menu->menu, menu2::Left, false, true, false), -1);
  // The load menu has twelve pages, 0 to 11, so Left from page 0 lands on 11.
  EXPECT_EQ(menu->current_page, 11) << "before the first page comes the last";
  EXPECT_EQ(menu->page_menus[11]->GetCursor(), (Cell{1, 0})) << "the grid keeps its cursor";
  EXPECT_TRUE(menu->menu->IsGroupTop()) << "the strip keeps the focus";
  EXPECT_EQ(menu->on_tab_input(*menu->menu, menu2::Up, false, true, false), -1);
  EXPECT_EQ(menu->page_menus[11]->GetCursor(), (Cell{1, 4})) << "Up from the tabs: the bottom row";
  EXPECT_TRUE(menu->page_menus[11]->IsGroupTop());
  // The three PrevWidget calls make a full circle: from the grid to the command column, on to the
  // edit column, and back to the grid of the current page.
  EXPECT_EQ(menu->on_common_input(*menu->page_menus[11], menu2::PrevWidget, false, true), -1);
  EXPECT_TRUE(menu->command_menu->IsGroupTop());
  EXPECT_EQ(menu->on_command_input(*menu->command_menu, menu2::PrevWidget, false, true, false), -1);
  EXPECT_TRUE(menu->edit_menu->IsGroupTop());
  EXPECT_EQ(menu->on_edit_input(*menu->edit_menu, menu2::PrevWidget, false, true, false), -1);
  EXPECT_TRUE(menu->page_menus[11]->IsGroupTop());
  // Bottom is taken by the menu even though page 11 is already the last one, so the page does not
  // change.
  EXPECT_EQ(menu->on_common_input(*menu->page_menus[11], menu2::Bottom, false, true), -1);
  EXPECT_EQ(menu->current_page, 11);
  EXPECT_EQ(menu->on_common_input(*menu->page_menus[11], menu2::PageDown, true, true), -1);
  EXPECT_EQ(menu->current_page, 11) << "a repeat does not wrap";
  EXPECT_EQ(menu->on_common_input(*menu->page_menus[11], menu2::PageDown, false, true), -1);
  EXPECT_EQ(menu->current_page, 0);
  // Decide is not one of the inputs shared by all the columns, so it is handed back for the grid
  // to act on.
  EXPECT_EQ(menu->on_common_input(*menu->page_menus[0], menu2::Decide, false, true), menu2::None);
}

// The digit keys count pages from 1, with 0 standing for the tenth: key 0 (0x30) gives page index
// 9, as key 3 gives index 2.
TEST_F(SlotMenuInput, DigitZeroOpensTheTenthPageAndMinusNothingInTheSaveMenu) {
  const auto menu = Open(save_load_menu_t::kSave);
  Step(*menu);
  // Taking the sounds here throws away whatever opening the menu recorded, so the list compared at
  // the end holds just those of the two key presses. The single entry belongs to the digit; minus
  // makes no sound.
  TakeSounds();
  Press(*menu, 0x30);
  EXPECT_EQ(menu->current_page, 9) << "slots 90 to 99";
  EXPECT_TRUE(menu->page_menus[9]->IsGroupTop());
  Press(*menu, VK_OEM_MINUS);
  EXPECT_EQ(menu->current_page, 9) << "no automatic page in the save menu";
  EXPECT_EQ(TakeSounds(), Strings{"se001"});
}

TEST_F(SlotMenuInput, ADigitHeldWhileTheMenuOpensActsOnlyWhenPressedAgain) {
  // The key goes down before the menu exists. Two steps follow, so neither the first frame nor a
  // later one may take it for a new press.
  SetKey(0x33, true);
  const auto menu = Open(save_load_menu_t::kLoad);
  Step(*menu);
  Step(*menu);
  EXPECT_EQ(menu->current_page, 0);
  SetKey(0x33, false);
  // A frame with the key up has to come between, otherwise the key going down in Press would look
  // like the same long press.
  Step(*menu);
  Press(*menu, 0x33);
  EXPECT_EQ(menu->current_page, 2);
}

TEST_F(SlotMenuInput, CancelGoesBackOneOperationAndLeavesWithNone) {
  const auto menu = Open(save_load_menu_t::kLoad);
  // Starts in the second stage of a copy with slot 3 as its source, so three cancels are needed:
  // destination to source, source to none, and then out of the menu.
  menu->set_operation(kOperationCopyDestination, false, 3);
  TakeSounds();
  menu->on_cancel();
  EXPECT_EQ(menu->operation, kOperationCopySource);
  menu->on_cancel();
  EXPECT_EQ(menu->operation, kOperationNone);
  EXPECT_TRUE(menu->executed.empty());
  menu->on_cancel();
  // Leaving without a choice is reported as slot -1, and only by the third cancel; the two before
  // it stepped back without executing anything.
  EXPECT_EQ(menu->executed, std::vector<int>{-1});
  EXPECT_EQ(TakeSounds(), (Strings{"se002", "se002", "se002"}));
}

TEST_F(SlotMenuInput, AnEmptyLoadSlotIsRefusedAndLoadsNothing) {
  const auto menu = Open(save_load_menu_t::kLoad);
  menu2::CMenu2& grid = *menu->page_menus[0];
  grid.SetCursorPos({0, 4}, false);
  // Slot 4 holds no save, and its item must already carry the refusing flags before Decide is
  // sent, so that the refusal checked below is the one meant for an empty slot.
  ASSERT_EQ(grid.GetCursorItem()->flags, kRefusedSlotFlags);
  TakeSounds();
  grid.ExecuteInput(menu2::Decide, false, false);
  EXPECT_TRUE(menu->executed.empty());
  EXPECT_EQ(TakeSounds(), Strings{"se003"});
}

// Tries the Delete key on three slots in turn: 4, which is empty; 105, an automatic save at page
// 10, cell {1, 0}; and 3, an ordinary save, where the question opens.
TEST_F(SlotMenuInput, DeleteOnAnAutomaticOrEmptySlotIsRefused) {
  SaveWithThumbnail(3, u"Three", u"The gate");
  SaveWithThumbnail(105, u"Auto", u"The quay");
  const auto menu = Open(save_load_menu_t::kLoad);
  Step(*menu);
  TakeSounds();
  menu->page_menus[0]->SetCursorPos({0, 4}, false);
  Press(*menu, VK_DELETE);
  EXPECT_EQ(TakeSounds(), Strings{"se003"});
  menu->on_common_input(*menu->page_menus[0], menu2::PageDown, false, true);  // page 1
  // Showing a page and giving its grid the focus are separate steps; Delete goes by the cursor of
  // the page that is shown.
  menu->select_page(10)->Activate();
  menu->page_menus[10]->SetCursorPos({1, 0}, false);
  Press(*menu, VK_DELETE);
  EXPECT_EQ(TakeSounds(), Strings{"se003"});
  menu->select_page(0)->Activate();
  menu->page_menus[0]->SetCursorPos({0, 3}, false);
  Press(*menu, VK_DELETE);
  ASSERT_NE(Box(), nullptr) << "a used ordinary slot asks";
  EXPECT_EQ(menu->operation, kOperationDelete);
  // Answers are the Win32 message box results: 1 is OK, 6 is Yes and 7 is No.
  Answer(*Box(), 7);
  EXPECT_EQ(menu->operation, kOperationNone) << "back to where it was";
}

// ---- Dragging ------------------------------------------------------------------------------------

TEST_F(SlotMenuInput, FifteenPixelsAreNoDragAndSixteenStartOne) {
  SaveWithThumbnail(3, u"Three", u"The gate");
  const auto menu = Open(save_load_menu_t::kLoad);
  const POINT at = CentreOf(*menu->page_menus[0], {0, 3});
  PressAt(*menu, at);
  // The distance is taken along the diagonal: the root of 9 * 9 + 12 * 12 is 15, one short of the
  // 16 that start a drag. Adding the two axes would give 21 and start one too early.
  MoveTo(*menu, {at.x + 9, at.y + 12});  // 15 px
  EXPECT_EQ(menu->dragged_slot, -1);
  // Letting go ends the first press, so the second one measures its distance from the starting
  // point again.
  Release(*menu);
  PressAt(*menu, at);
  MoveTo(*menu, {at.x + 16, at.y});
  EXPECT_EQ(menu->dragged_slot, 3);
  EXPECT_EQ(menu->operation, kOperationMoveDestination) << "an ordinary slot moves";
  // Both columns are switched off for the length of the drag and must come back after the drop,
  // even when the drop hits nothing.
  EXPECT_FALSE(menu->command_menu->IsEnabled());
  EXPECT_FALSE(menu->edit_menu->IsEnabled());
  TakeSounds();
  // At scale 1 a row is 110 high and the grid 550. The centre of row 3 lies 385 below the grid's
  // top, so 400 more is well past its lower edge.
  MoveTo(*menu, {at.x + 16, at.y + 400});  // below the grid
  Release(*menu);
  EXPECT_EQ(TakeSounds(), Strings{"se002"}) << "dropped on nothing";
  EXPECT_EQ(menu->operation, kOperationNone);
  EXPECT_TRUE(menu->command_menu->IsEnabled());
  EXPECT_TRUE(menu->edit_menu->IsEnabled());
}

TEST_F(SlotMenuInput, DraggingSlotThreeOntoSevenMovesAndDuringACopyCopies) {
  SaveWithThumbnail(3, u"Three", u"The gate");
  SaveWithThumbnail(7, u"Seven", u"The lamps");
  const auto menu = Open(save_load_menu_t::kLoad);
  POINT from = CentreOf(*menu->page_menus[0], {0, 3});
  PressAt(*menu, from);
  // Twenty pixels are enough to start the drag and still leave the pointer inside slot 3's own
  // cell.
  MoveTo(*menu, {from.x + 20, from.y});
  ASSERT_EQ(menu->dragged_slot, 3);
  MoveTo(*menu, CentreOf(*menu->page_menus[0], {1, 2}));
  Release(*menu);
  EXPECT_EQ(Box(), nullptr) << "a move swaps without a question";
  // The page is shown again before the titles are read, so they are those the slot items have
  // after the swap.
  menu->select_page(0);
  EXPECT_EQ(TitleOf(*menu, 3), "Seven");
  EXPECT_EQ(TitleOf(*menu, 7), "Three");
  EXPECT_EQ(menu->operation, kOperationNone);

  // The second half starts from the swapped slots: 3 now holds "Seven" and 7 holds "Three".
  menu->set_operation(kOperationCopySource, false, -1);
  from = CentreOf(*menu->page_menus[0], {0, 3});
  PressAt(*menu, from);
  MoveTo(*menu, {from.x + 20, from.y});
  ASSERT_EQ(menu->dragged_slot, 3);
  // Dragging a slot while a copy's source is being chosen makes that slot the source, so the
  // operation moves on to the destination.
  EXPECT_EQ(menu->operation, kOperationCopyDestination);
  MoveTo(*menu, CentreOf(*menu->page_menus[0], {1, 2}));
  Release(*menu);
  ASSERT_NE(Box(), nullptr) << "copying over a save asks";
  Answer(*Box(), 6);
  menu->select_page(0);
  EXPECT_EQ(TitleOf(*menu, 3), "Seven");
  // Yes copies slot 3, titled "Seven" since the swap, over "Three" in slot 7, which is why both
  // titles end up the same.
  EXPECT_EQ(TitleOf(*menu, 7), "Seven");
  EXPECT_EQ(menu->operation, kOperationCopySource) << "back to choosing a source";
}

TEST_F(SlotMenuInput, AnAutomaticSlotStartsAsCopyShiftMovesAndTheBinRefusesIt) {
  SaveWithThumbnail(105, u"Auto", u"The quay");
  const auto menu = Open(save_load_menu_t::kLoad, 10);
  // A menu opened on a given page starts with the focus in the command column, so the grid is
  // activated before it is pressed.
  menu->page_menus[10]->Activate();
  // The bin's rectangle is aimed at further down, so the bin has to be there first.
  ASSERT_TRUE(menu->bin_picture);
  const POINT from = CentreOf(*menu->page_menus[10], {1, 0});
  PressAt(*menu, from);
  MoveTo(*menu, {from.x, from.y + 30});
  ASSERT_EQ(menu->dragged_slot, 105);
  EXPECT_EQ(menu->operation, kOperationCopyDestination);
  // The key is looked at again in each step: pressing or releasing Shift changes the operation in
  // the middle of the drag, without the pointer moving.
  SetKey(VK_LSHIFT, true);
  Step(*menu);
  EXPECT_EQ(menu->operation, kOperationMoveDestination);
  SetKey(VK_LSHIFT, false);
  Step(*menu);
  EXPECT_EQ(menu->operation, kOperationCopyDestination);
  TakeSounds();
  // The rectangle holds left, top, right and bottom, so averaging entries 0 and 2, then 1 and 3,
  // gives its centre.
  MoveTo(*menu, {(menu->bin_rect[0] + menu->bin_rect[2]) / 2, (menu->bin_rect[1] + menu->bin_rect[3]) / 2});
  Release(*menu);
  EXPECT_EQ(TakeSounds(), Strings{"se003"});
  EXPECT_EQ(Box(), nullptr);
  // A refused drop still ends the drag's operation; the menu does not go on waiting for another
  // destination.
  EXPECT_EQ(menu->operation, kOperationNone);
}

TEST_F(SlotMenuInput, HoveringATabWhileDraggingShowsItsPage) {
  SaveWithThumbnail(3, u"Three", u"The gate");
  const auto menu = Open(save_load_menu_t::kLoad);
  // The same call is made twice, first with no drag going on and then during one, so the drag is
  // the one thing that can account for the page change.
  menu->on_tab_cursor_moved(*menu->menu, {4, 0});
  EXPECT_EQ(menu->current_page, 0) << "only while dragging";
  const POINT from = CentreOf(*menu->page_menus[0], {0, 3});
  PressAt(*menu, from);
  MoveTo(*menu, {from.x + 20, from.y});
  ASSERT_EQ(menu->dragged_slot, 3);
  menu->on_tab_cursor_moved(*menu->menu, {4, 0});
  EXPECT_EQ(menu->current_page, 4);
  // Cell {1, 1} of page 4 is slot 4 * 10 + 5 + 1 = 46, the slot whose title is checked at the end.
  MoveTo(*menu, CentreOf(*menu->page_menus[4], {1, 1}));
  Release(*menu);
  EXPECT_EQ(menu->page_menus[4]->GetCursor(), (Cell{1, 1}));
  menu->select_page(0);
  // The save has moved, not been copied, so its old slot is empty afterwards.
  EXPECT_EQ(TitleOf(*menu, 3), "No data");
  menu->select_page(4);
  EXPECT_EQ(TitleOf(*menu, 46), "Three") << "dropped onto the other page's slot";
}

TEST_F(SlotMenuInput, TheDraggedSlotFollowsThePointerOverAnotherPage) {
  DrawBands();
  // Fixes the zone and the language of the dates, which are part of the compared picture and would
  // otherwise depend on the machine.
  UseZone("EST5", 0x0409);
  SaveWithThumbnail(2, u"Chapter 1 - The harbour", u"Mirelle waited by the lamps.", -3600);
  SaveWithThumbnail(4, u"Chapter 2 - The quay", u"A light moved on the dark water.", 0);
  SaveWithThumbnail(23, u"Chapter 3 - The lighthouse", u"The keeper's lamp was lit.", -600);
  const auto menu = Open(save_load_menu_t::kLoad);
  DrawMenus();  // the slot items learn where they are drawn
  const POINT from = CentreOf(*menu->page_menus[0], {0, 4});
  PressAt(*menu, from);
  // Forty across and thirty up make a distance of 50, well past the 16 needed.
  MoveTo(*menu, {from.x + 40, from.y - 30});
  ASSERT_EQ(menu->dragged_slot, 4);
  menu->on_tab_cursor_moved(*menu->menu, {2, 0});
  ASSERT_EQ(menu->current_page, 2);
  // This is slot 26 on page 2, an empty one; the save in slot 23 gives the page behind the dragged
  // slot something to show. The button stays down, since the picture is of a drag still going on.
  MoveTo(*menu, CentreOf(*menu->page_menus[2], {1, 1}));
  EXPECT_TRUE(test_support::MatchesGolden(DrawMenus(), "slot_menu_dragging.png", 8, 1.0 / 500));
}

// ---- The save and load menus -------------------------------------------------------------------

TEST_F(SlotMenuInput, ASaveMenuOfAScriptClosesOnlyItselfAndOneOfTheSystemMenuTheSystemMenuToo) {
  ASSERT_TRUE(EnterStory("running"));
  ASSERT_TRUE(tovrane::frontend::open_system_menu());
  ASSERT_TRUE(open_save_menu(true, 0));
  auto* menu = dynamic_cast<save_menu_t*>(toplevel_menu_stack().front().get());
  ASSERT_NE(menu, nullptr);
  // Here family is false because the menu stands by itself, although the system menu is open
  // beneath it; that decides which menus close after saving.
  EXPECT_FALSE(menu->family);
  EXPECT_FALSE(open_save_menu(true, 0)) << "one standalone slot menu at a time";
  menu->execute(4);
  // Saving may end with a message; it is confirmed so that the menu can finish closing.
  if (Box()) Answer(*Box(), 1);
  EXPECT_TRUE(tovrane::frontend::system_menu_open()) << "only the script's menu closed";
  EXPECT_FALSE(standalone_save_load_menu_open());
  EXPECT_TRUE(Saves::Exists(slot_save_path(4)));

  open_toplevel_menu(make_save_menu(true, false, false));
  // The stack owns the menus, so the pointer to the one just closed is no longer valid and has to
  // be fetched again from the front.
  menu = dynamic_cast<save_menu_t*>(toplevel_menu_stack().front().get());
  ASSERT_NE(menu, nullptr);
  menu->execute(5);
  if (Box()) Answer(*Box(), 1);
  EXPECT_FALSE(tovrane::frontend::system_menu_open()) << "the system menu closes with it";
}

TEST_F(SlotMenuInput, ADeclinedOverwriteLeavesNoPendingMarkAndAFailedLoadKeepsTheMenu) {
  ASSERT_TRUE(EnterStory("running"));
  ASSERT_EQ(SaveInto(4, u"Old"), 0);
  open_toplevel_menu(make_save_menu(false, true, false));
  auto* save = dynamic_cast<save_menu_t*>(toplevel_menu_stack().front().get());
  save->execute(4);
  ASSERT_NE(Box(), nullptr);
  // The slot is marked while the question is open; a No has to take the mark away and leave the
  // same menu on top.
  EXPECT_EQ(save->pending_slot, 4);
  Answer(*Box(), 7);
  ASSERT_EQ(toplevel_menu_stack().front().get(), save);
  EXPECT_EQ(save->pending_slot, -1);
  save->close(false);

  // Stands in for loading a game and reports 1, which the load menu takes as a failure.
  tovrane::frontend::test::SetLoadGameData([](UINT, bool, int) { return 1; });
  open_toplevel_menu(make_load_menu(false, true));
  auto* load = dynamic_cast<load_menu_t*>(toplevel_menu_stack().front().get());
  load->execute(4);
  while (Box()) Answer(*Box(), 6);
  // The real function comes back before the ASSERT below, which could otherwise leave the test
  // with the replacement still in place.
  tovrane::frontend::test::SetLoadGameData(nullptr);
  ASSERT_FALSE(toplevel_menu_stack().empty());
  EXPECT_EQ(toplevel_menu_stack().front().get(), load);
  EXPECT_EQ(load->pending_load, -1);
}

TEST_F(SlotMenuInput, AnAnswerAfterTheMenuWasClosedTouchesNothing) {
  ASSERT_TRUE(EnterStory("running"));
  ASSERT_EQ(SaveInto(4, u"Old"), 0);
  open_toplevel_menu(make_save_menu(false, true, false));
  // A weak pointer lets the test watch the menu without keeping it alive; a shared one would
  // prevent the expiry checked below.
  const std::weak_ptr<toplevel_menu_t> menu = toplevel_menu_stack().front();
  dynamic_cast<save_menu_t&>(*menu.lock()).execute(4);
  ASSERT_NE(Box(), nullptr);
  // The story is reset under the question: its menus close.
  menu.lock()->close(true);
  ASSERT_TRUE(menu.expired());
  // Yes now reaches a question whose menu has been destroyed, so the answer has to notice that
  // before it saves anything.
  Answer(*Box(), 6);
  while (Box()) Answer(*Box(), 1);
  EXPECT_FALSE(toplevel_menu_open());
}

TEST_F(SlotMenuInput, TheScriptsAndTheMessageWindowOpenTheMenusAfterStartUp) {
  // The menus' functions are installed before the script state is made, because the new state is
  // to have them.
  install_slot_menus();
  UseHooks("");  // a new state, with the slot menus' functions
  lua_State* const state = GetScriptState();
  ASSERT_NE(state, nullptr);
  // A failing chunk leaves its error message on the Lua stack; popping it keeps the stack level
  // for the next call.
  const auto run = [state](const char* chunk) {
    const bool ran = luaL_dostring(state, chunk) == 0;
    if (!ran) lua_pop(state, 1);
    return ran;
  };
  ASSERT_TRUE(run("opened = tostring(_SaveMenu(true))"));
  EXPECT_EQ(Global("opened"), "true");
  auto* save = dynamic_cast<save_menu_t*>(toplevel_menu_stack().front().get());
  ASSERT_NE(save, nullptr);
  EXPECT_FALSE(save->family) << "a standalone menu";
  EXPECT_TRUE(save->carried);
  // 0/0 is not a number in Lua. With a standalone menu already open, both calls must answer false
  // instead of raising a script error, since run has to succeed.
  ASSERT_TRUE(run("again = tostring(_LoadMenu()) ; import = tostring(_ImportMenu(0/0))"));
  EXPECT_EQ(Global("again"), "false") << "a standalone slot menu is open";
  EXPECT_EQ(Global("import"), "false");
  close_all_toplevel_menus();
  ASSERT_TRUE(tovrane::script::open_load_menu());  // the message window's button
  EXPECT_TRUE(dynamic_cast<load_menu_t*>(toplevel_menu_stack().front().get())->family);
  close_all_toplevel_menus();
  // 1e300 does not fit into an int, yet the import menu must still open.
  ASSERT_TRUE(run("import = tostring(_ImportMenu(1e300))"));
  EXPECT_EQ(Global("import"), "true");
  EXPECT_NE(dynamic_cast<direct_import_menu_t*>(toplevel_menu_stack().front().get()), nullptr);
  close_all_toplevel_menus();
  ASSERT_NE(slot_menu_makers().save_menu, nullptr);
  // The makers, the system menu's calls and the binding families outlive the test, so they are
  // emptied for the tests that follow.
  slot_menu_makers() = {};
  system_menu_calls() = {};
  tovrane::script::test::ClearBindingFamilies();
}

// ---- Switching kinds -----------------------------------------------------------------------------

TEST_F(SlotMenuInput, SwitchingKeepsThePageAndTheCursorAndFromTheAutoPageTakesTheLastOrdinaryPage) {
  open_toplevel_menu(make_load_menu(true, false));
  auto* load = dynamic_cast<load_menu_t*>(toplevel_menu_stack().front().get());
  load->select_page(3)->SetCursorPos({0, 1}, false);
  TakeSounds();
  ASSERT_TRUE(load->switch_kind(save_load_menu_t::kSave));
  // Switching replaces the menu object, so the old pointer is dropped and the new menu taken from
  // the front; the stack still holds one menu, not two.
  auto* save = dynamic_cast<save_menu_t*>(toplevel_menu_stack().front().get());
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(save->current_page, 3);
  EXPECT_EQ(save->page_menus[3]->GetCursor(), (Cell{0, 1}));
  EXPECT_EQ(toplevel_menu_stack().size(), 1u);
  EXPECT_EQ(TakeSounds(), Strings{"se001"});
  ASSERT_TRUE(save->switch_kind(save_load_menu_t::kLoad));
  load = dynamic_cast<load_menu_t*>(toplevel_menu_stack().front().get());
  // The save menu has no page 10. It falls back on page 3, which the load menu took over as its
  // ordinary page when it was switched to.
  load->select_page(10);
  ASSERT_TRUE(load->switch_kind(save_load_menu_t::kSave));
  save = dynamic_cast<save_menu_t*>(toplevel_menu_stack().front().get());
  EXPECT_EQ(save->current_page, 3) << "the last ordinary page shown";
}

TEST_F(SlotMenuInput, ForbiddenLoadingAndAnImportSourceWithoutSavesAreRefusedWithTheReason) {
  scene_state().flags.LoadEnable = 0;
  open_toplevel_menu(make_save_menu(true, false, false));
  auto* save = dynamic_cast<save_menu_t*>(toplevel_menu_stack().front().get());
  TakeSounds();
  // A refusal with a reason opens a box and keeps the ordinary sound se001; one without a reason
  // has no box and sounds se003, as the end of the test shows.
  EXPECT_FALSE(save->switch_kind(save_load_menu_t::kLoad));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), "Loading is not allowed.");
  EXPECT_EQ(TakeSounds(), Strings{"se001"});
  Answer(*Box(), 1);
  EXPECT_EQ(toplevel_menu_stack().front().get(), save) << "the save menu stays";

  import_services().source_title = [] { return std::u16string(u"The First Voyage"); };
  // The function gives its reason through the parameter and refuses by returning false.
  import_services().source_available = [](std::u16string& refusal) {
    refusal = u"No save data of \"The First Voyage\" was found.";
    return false;
  };
  EXPECT_FALSE(save->switch_kind(save_load_menu_t::kImportSource));
  ASSERT_NE(Box(), nullptr);
  EXPECT_EQ(Text(*Box()), "No save data of \"The First Voyage\" was found.");
  Answer(*Box(), 1);
  import_services().source_available = nullptr;
  TakeSounds();
  EXPECT_FALSE(save->switch_kind(save_load_menu_t::kImportSource));
  EXPECT_EQ(Box(), nullptr);
  EXPECT_EQ(TakeSounds(), Strings{"se003"}) << "refused without a reason";
}

TEST_F(SlotMenuInput, TheImportMenuWritesItsResultOnlyOnceEveryMenuClosed) {
  import_services().source_title = [] { return std::u16string(u"The First Voyage"); };
  import_services().slot_usable = [](const int slot) { return slot == 12; };
  // 99 is neither of the results expected later, 12 and -1, so finding it unchanged shows that
  // nothing has been written yet.
  set_script_var("Result", 99);
  ASSERT_TRUE(tovrane::frontend::open_system_menu());
  ASSERT_TRUE(direct_import_menu_factory(0));
  auto* import = dynamic_cast<direct_import_menu_t*>(toplevel_menu_stack().front().get());
  ASSERT_NE(import, nullptr);
  EXPECT_EQ(Utf8(import->prompt), "Choose the data to take over from \"The First Voyage\"");
  // The same empty info goes into both calls, so the differing answers come from slot_usable,
  // which accepts slot 12 alone.
  save_slot_info_t info;
  EXPECT_TRUE(import->is_selectable(12, info));
  EXPECT_FALSE(import->is_selectable(13, info));
  import->execute(12);
  EXPECT_EQ(get_script_var("Result"), 99) << "not while the system menu is open";
  // With the system menu gone as well, no menu is left, and the chosen slot reaches the script
  // variable.
  close_all_toplevel_menus();
  EXPECT_EQ(get_script_var("Result"), 12);

  ASSERT_TRUE(direct_import_menu_factory(0));
  import = dynamic_cast<direct_import_menu_t*>(toplevel_menu_stack().front().get());
  TakeSounds();
  import->on_cancel();
  EXPECT_EQ(TakeSounds(), Strings{"se002"});
  EXPECT_FALSE(toplevel_menu_open());
  // No system menu lies beneath this time, so cancelling closes the last menu and the -1 is
  // written at once.
  EXPECT_EQ(get_script_var("Result"), -1);
}

}  // namespace
}  // namespace toplevel_test
