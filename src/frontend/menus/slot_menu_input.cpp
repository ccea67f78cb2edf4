// The slot menu's input: the cursor, page and focus inputs of its grids, tab strip and columns,
// deciding and cancelling, and the per-frame step that reads the page keys, Delete and the mouse
// for dragging a slot onto another slot, a page tab or the waste bin.
#include <cmath>

#include "app/shell_calls.h"
#include "core/sound/sound_effect.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "frontend/menus/save_load_menu.h"
#include "frontend/menus/slot_view.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/input/keyboard.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window.h"
#include "script/save/slot_files.h"

namespace tovrane::frontend {
namespace {

// Turns input into page turns, focus moves and slot operations. The input handlers of the grids,
// the tab strip and the columns deal with their own edges and pass the rest to on_common_input,
// while the decide handlers lead to execute, operate_on_slot or set_operation. In each frame
// on_advance reads the page keys and then, unless the menu is foreign, calls follow_drag, which
// turns a press into a drag and calls drop on release. A dragged_slot of 0 or more marks a running
// drag for all of them; cancelling is refused as long as it is set.
void SlotAccepted() { PlaySoundEffect(u"se001"); }
void SlotCancelled() { PlaySoundEffect(u"se002"); }
void SlotRefused() { PlaySoundEffect(u"se003"); }

// The page keys (digits 1 to 9 and 0, then minus for the automatic page) and Delete.
constexpr int kLatchedKeys[12] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x30, VK_OEM_MINUS, VK_DELETE};
// An index into kLatchedKeys, not a key code. The indexes below it double as page numbers: digit 1
// is page 0, digit 0 is page 9 and minus is page 10.
constexpr int kDeleteKey = 11;
// How far the pointer moves from a press on a slot before it is a drag, in pixels.
constexpr double kDragThreshold = 16.0;
constexpr int kBinCursorShape = 2;
constexpr int kPlainCursorShape = 1;

// Null for no item, for an item whose data is of another type, and for an empty view pointer. The
// result is borrowed from the item, so callers copy the slot number out before they change pages.
const slot_view_t* ViewOf(const menu2::CMenu2Item* item) {
  const auto* const held = item ? item->data.get<std::shared_ptr<slot_view_t>>() : nullptr;
  return held ? held->get() : nullptr;
}

int SlotItemNumber(const menu2::CMenu2Item* item) {
  // -1 stands for a missing item or one whose data is not an integer.
  return item && item->data.is_integer() ? static_cast<int>(item->data.integer()) : -1;
}

// Only the 0x80 bit counts as down; the other bits of the byte are ignored.
bool Held(const DIApplication& in, const UINT key) { return (in.keys[key] & 0x80) != 0; }
// The primary (left) mouse button, as the input layer polled it.
bool ButtonHeld(const DIApplication& in) { return (in.mouse_state.buttons[0] & 0x80) != 0; }

// Left and top edges inside, right and bottom outside.
bool InsideCell(const menu2::rect_f& r, const int x, const int y) {
  const float fx = static_cast<float>(x), fy = static_cast<float>(y);
  return fx >= r.left && fy >= r.top && fx < r.right && fy < r.bottom;
}

bool InsideBin(const std::array<int, 4>& bin, const int x, const int y) {
  // The bin is left, top, right, bottom with the same edge rule as a cell: with a right edge of
  // 50, x = 49 is inside and x = 50 is not.
  return x >= bin[0] && y >= bin[1] && x < bin[2] && y < bin[3];
}

// The pointer in the main window's client pixels.
POINT PointerInWindow() {
  // Stays at 0, 0 when the system cannot give the cursor position.
  POINT pointer{};
  if (GetCursorPos(&pointer)) ScreenToClient(ShellGlobals().MainWindow, &pointer);
  return pointer;
}

// Gives the widget the focus and, for a keyboard or pad input, moves the pointer onto its cursor.
void FocusOn(menu2::CMenu2* widget, const bool from_pointer) {
  // Null is accepted, so callers can pass a column or grid that may not exist. A widget that
  // refuses the focus does not get the pointer either.
  if (!widget || !widget->Activate()) return;
  if (!from_pointer) widget->WarpPointer(false, widget->warp_always != 0);
}

// The operation a drop returns to when the drag began during `operation`.
int ReturnOperationOf(const int operation) {
  switch (operation) {
    case kOperationCopySource:
    case kOperationCopyDestination: return kOperationCopySource;
    case kOperationMoveSource:
    case kOperationMoveDestination: return kOperationMoveSource;
    case kOperationDelete: return kOperationDelete;
    default: return kOperationNone;
  }
}

}  // namespace

const menu2::menu2_ptr& save_load_menu_t::current_grid() const {
  // Gives the function something to refer to when current_page is out of range; callers must test
  // the result for null.
  static const menu2::menu2_ptr none;
  return current_page >= 0 && static_cast<unsigned>(current_page) < page_count
             ? page_menus[static_cast<std::size_t>(current_page)]
             : none;
}

const menu2::menu2_ptr& save_load_menu_t::turn_page(const int page) {
  // The cursor is read before select_page changes which grid is current. A cursor at column 1, row
  // 2 thus stays at column 1, row 2 on the new page.
  const menu2::GridT<int, int> cursor = current_grid() ? current_grid()->GetCursor() : menu2::GridT<int, int>{0, 0};
  const menu2::menu2_ptr& grid = select_page(page);
  if (grid) grid->SetCursorPos(cursor, false);
  return grid;
}

// ---- Inputs --------------------------------------------------------------------------------------

menu2::Input_ID save_load_menu_t::on_slot_input(const int page, menu2::CMenu2& grid, const menu2::Input_ID input,
                                                const bool repeated, const bool from_pointer, bool) {
  const menu2::GridT<int, int> at = grid.GetCursor();
  const int last_page = static_cast<int>(page_count) - 1;
  // The strip joins the grid at both ends: Up from the top row and Down from the bottom row both
  // lead to it.
  const bool to_strip = (input == menu2::Up && at.y == 0) || (input == menu2::Down && at.y == rows - 1);
  if (to_strip) {
    // A held key stops at the edge and needs a new press to cross it. The -1 is returned for input
    // dealt with here, unlike the menu2::None that on_common_input gives for input it leaves
    // alone.
    if (repeated) return static_cast<menu2::Input_ID>(-1);
    menu->SetCursorPos({page, 0}, false);
    FocusOn(menu.get(), from_pointer);
    return static_cast<menu2::Input_ID>(-1);
  }
  const bool leftward = input == menu2::Left && at.x == 0;
  const bool rightward = input == menu2::Right && at.x == columns - 1;
  if (leftward || rightward) {
    // With 11 pages, Left from column 0 of page 0 gives -1 and wraps to page 10, while Right from
    // the last column of page 10 gives 11 and wraps to page 0. A held key still runs through the
    // pages but does not wrap.
    int next = page + (leftward ? -1 : 1);
    if (next < 0 || next > last_page) {
      if (repeated) return static_cast<menu2::Input_ID>(-1);
      next = next < 0 ? last_page : 0;
    }
    const menu2::menu2_ptr grid_shown = select_page(next);
    if (grid_shown) {
      // The cursor enters from the opposite side in the same row, so the movement looks
      // continuous.
      grid_shown->SetCursorPos({leftward ? columns - 1 : 0, at.y}, false);
      FocusOn(grid_shown.get(), from_pointer);
    }
    return static_cast<menu2::Input_ID>(-1);
  }
  return on_common_input(grid, input, repeated, from_pointer);
}

menu2::Input_ID save_load_menu_t::on_tab_input(menu2::CMenu2& strip, const menu2::Input_ID input, const bool repeated,
                                               const bool from_pointer, bool) {
  switch (input) {
    case menu2::Up:
    case menu2::Down: {
      if (repeated) return static_cast<menu2::Input_ID>(-1);
      if (const menu2::menu2_ptr grid = current_grid()) {
        // Up enters the grid at its bottom row and Down at its top row, keeping the column the
        // grid's cursor had.
        grid->SetCursorPos({grid->GetCursor().x, input == menu2::Up ? rows - 1 : 0}, false);
        FocusOn(grid.get(), from_pointer);
      }
      return static_cast<menu2::Input_ID>(-1);
    }
    case menu2::Left:
    case menu2::Right: {
      const int last_page = static_cast<int>(page_count) - 1;
      int next = current_page + (input == menu2::Left ? -1 : 1);
      if (next < 0 || next > last_page) {
        if (repeated) return static_cast<menu2::Input_ID>(-1);
        next = next < 0 ? last_page : 0;
      }
      turn_page(next);
      strip.SetCursorPos({next, 0}, false);
      FocusOn(&strip, from_pointer);
      return static_cast<menu2::Input_ID>(-1);
    }
    default: return on_common_input(strip, input, repeated, from_pointer);
  }
}

// Together with on_edit_input and on_common_input this forms a ring: NextWidget goes from the grid
// to the edit column, the command column and back to the grid, and PrevWidget goes the other way.
// A column that does not exist is skipped, so a change to one handler needs its counterpart in the
// others.
menu2::Input_ID save_load_menu_t::on_command_input(menu2::CMenu2& column, const menu2::Input_ID input,
                                                   const bool repeated, const bool from_pointer, bool) {
  if (input == menu2::PrevWidget) {
    FocusOn(edit_menu ? edit_menu.get() : current_grid().get(), from_pointer);
    return static_cast<menu2::Input_ID>(-1);
  }
  if (input == menu2::NextWidget) {
    FocusOn(current_grid().get(), from_pointer);
    return static_cast<menu2::Input_ID>(-1);
  }
  return on_common_input(column, input, repeated, from_pointer);
}

menu2::Input_ID save_load_menu_t::on_edit_input(menu2::CMenu2& column, const menu2::Input_ID input, const bool repeated,
                                                const bool from_pointer, bool) {
  if (input == menu2::NextWidget) {
    FocusOn(command_menu ? command_menu.get() : current_grid().get(), from_pointer);
    return static_cast<menu2::Input_ID>(-1);
  }
  if (input == menu2::PrevWidget) {
    FocusOn(current_grid().get(), from_pointer);
    return static_cast<menu2::Input_ID>(-1);
  }
  return on_common_input(column, input, repeated, from_pointer);
}

menu2::Input_ID save_load_menu_t::on_common_input(menu2::CMenu2&, const menu2::Input_ID input, const bool repeated,
                                                  const bool from_pointer) {
  const int last_page = static_cast<int>(page_count) - 1;
  int next;
  switch (input) {
    case menu2::PageUp:
    case menu2::PageLeft:
    case menu2::WheelUp: next = current_page - 1; break;
    case menu2::PageDown:
    case menu2::PageRight:
    case menu2::WheelDown: next = current_page + 1; break;
    case menu2::Top:
    case menu2::Leftmost: next = 0; break;
    case menu2::Bottom:
    case menu2::Rightmost: next = menu->GroupCount() - 1; break;
    case menu2::PrevWidget:
      FocusOn(command_menu ? command_menu.get() : edit_menu.get(), from_pointer);
      return static_cast<menu2::Input_ID>(-1);
    case menu2::NextWidget:
      FocusOn(edit_menu ? edit_menu.get() : command_menu.get(), from_pointer);
      return static_cast<menu2::Input_ID>(-1);
    default: return menu2::None;
  }
  // The range test depends on the order in which menu2 declares its inputs; reordering them would
  // change which ones wrap. A held key does not wrap.
  const bool wraps = !repeated && input >= menu2::PageUp && input <= menu2::PageRight;
  if (wraps && next < 0) next = last_page;
  if (wraps && next > last_page) next = 0;
  // A target outside the pages that did not wrap turns nothing, but the current grid still takes
  // the focus.
  if (next >= 0 && next <= last_page) turn_page(next);
  FocusOn(current_grid().get(), from_pointer);
  return static_cast<menu2::Input_ID>(-1);
}

// ---- Deciding ------------------------------------------------------------------------------------

void save_load_menu_t::decide(menu2::CMenu2& strip, const bool confirmed, const menu2::GridT<int, int>* position, bool) {
  if (!confirmed) return on_cancel();
  const int page = position ? position->x : -1;
  // The unsigned comparison catches both ends at once: -1, used when there is no position, becomes
  // a huge number and fails like an index past the last tab.
  if (static_cast<unsigned>(page) >= static_cast<unsigned>(strip.GroupCount())) return SlotRefused();
  SlotAccepted();
  turn_page(page);
  if (menu->IsEnabled()) menu2::CWidgets::instance().MoveToFront(menu.get());
}

void save_load_menu_t::on_command_decide(menu2::CMenu2& column, const bool confirmed,
                                         const menu2::GridT<int, int>* position, bool) {
  if (!confirmed) return on_cancel();
  const menu2::CMenu2Item* const item = position ? column.GetItem(*position) : nullptr;
  if (!item) return SlotRefused();
  const int number = SlotItemNumber(item);
  if (number == kCommandBack) return on_cancel();
  // Apart from kCommandBack, the column's numbers are menu kinds. Choosing the kind already shown
  // only ends a running edit operation, so with none running it is refused.
  if (number != kind) {
    switch_kind(number);
    return;
  }
  if (operation == kOperationNone) return SlotRefused();
  SlotAccepted();
  set_operation(kOperationNone, false, -1);
}

void save_load_menu_t::on_edit_decide(menu2::CMenu2& column, const bool confirmed,
                                      const menu2::GridT<int, int>* position, bool) {
  if (!confirmed) return on_cancel();
  const menu2::CMenu2Item* const item = position ? column.GetItem(*position) : nullptr;
  if (!item) return SlotRefused();
  const int number = SlotItemNumber(item);
  // Choosing the operation that is already running switches it off.
  if (set_operation(number == operation ? kOperationNone : number, false, -1)) SlotAccepted();
  else SlotRefused();
}

void save_load_menu_t::on_slot_decide(int, menu2::CMenu2& grid, const bool confirmed,
                                      const menu2::GridT<int, int>* position, bool) {
  if (!confirmed) return on_cancel();
  const slot_view_t* const view = ViewOf(position ? grid.GetItem(*position) : nullptr);
  if (!view) return SlotRefused();
  // Copied out first, because the calls below can lead to the pages being made again, and the
  // views with them.
  const int slot = view->slot;
  if (operation == kOperationNone) execute(slot);
  else operate_on_slot(slot, -1);
}

// Steps back one level at a time: from a destination to its source operation, from there to no
// operation, and only then to execute(-1), which names no slot. During a drag it is refused, since
// the drag ends with the release of the button.
void save_load_menu_t::on_cancel() {
  if (dragged_slot >= 0) return SlotRefused();
  SlotCancelled();
  switch (operation) {
    case kOperationNone: execute(-1); return;
    case kOperationCopyDestination: set_operation(kOperationCopySource, false, -1); return;
    case kOperationMoveDestination: set_operation(kOperationMoveSource, false, -1); return;
    default: set_operation(kOperationNone, false, -1); return;
  }
}

void save_load_menu_t::on_tab_cursor_moved(menu2::CMenu2&, const menu2::GridT<int, int>& position) {
  // Moving over the tabs turns the page only during a drag, which lets a slot be carried to
  // another page.
  if (dragged_slot < 0 || position.x == current_page) return;
  // The shown page's grid takes the drag over: it draws the dragged slot and takes the drop.
  if (const menu2::menu2_ptr grid = turn_page(position.x)) grid->Activate();
}

// ---- The per-frame step --------------------------------------------------------------------------

void save_load_menu_t::on_advance(menu2::CMenu2&, double) {
  read_page_keys();
  if (!foreign) follow_drag();
}

void save_load_menu_t::read_page_keys() {
  const DIApplication* const in = DIApplication::Instance();
  if (!in) return;
  for (int i = 0; i < static_cast<int>(key_latch.size()); ++i) {
    if (!Held(*in, static_cast<UINT>(kLatchedKeys[i]))) {
      key_latch[static_cast<std::size_t>(i)] = false;
      continue;
    }
    if (key_latch[static_cast<std::size_t>(i)]) continue;
    // Set before the key is known to be usable, so each press is judged once. A digit pressed
    // while the strip lacks the focus does not turn the page later just because it is still held.
    key_latch[static_cast<std::size_t>(i)] = true;
    if (i != kDeleteKey) {
      // The index is the page number, so with 10 pages the minus key, index 10, does nothing.
      if (!menu->IsEnabled() || !menu->IsFocused() || static_cast<unsigned>(i) >= page_count) continue;
      if (const menu2::menu2_ptr grid = turn_page(i)) menu2::CWidgets::instance().MoveToFront(grid.get());
      SlotAccepted();
      continue;
    }
    if (foreign) continue;
    const menu2::menu2_ptr grid = current_grid();
    const slot_view_t* const view =
        dragged_slot < 0 && grid && grid->IsEnabled() && grid->IsFocused() && grid->IsGroupTop()
            ? ViewOf(grid->GetCursorItem())
            : nullptr;
    // Automatic slots cannot be deleted with the key but the interrupt save can: slot 105 is
    // refused, slot 110 goes on to the question. An empty slot is refused too.
    if (!view || !view->has_data || (view->slot >= script::kManualSlotEnd && view->slot != script::kInterruptSlot)) {
      SlotRefused();
      continue;
    }
    // Worked out before operation is overwritten below. operate_on_slot chooses its case from that
    // field, so it must already say delete when the call is made.
    const int restore = ReturnOperationOf(operation);
    const int slot = view->slot;
    operation = kOperationDelete;
    operation_source = -1;
    prompt.clear();
    operate_on_slot(slot, restore);
  }
}

void save_load_menu_t::follow_drag() {
  const DIApplication* const in = DIApplication::Instance();
  if (!in) return;
  const POINT pointer = PointerInWindow();
  // The release ends everything: it clears the press state, so the next press is judged afresh,
  // and drops a slot that is being dragged.
  if (!ButtonHeld(*in)) {
    press_ignored = false;
    press_recorded = false;
    if (dragged_slot >= 0) drop(pointer.x, pointer.y);
    return;
  }
  if (dragged_slot >= 0) {
    // Recomputed from drag_operation in each frame, so a modifier works only while it is held:
    // Shift turns a copy into a move, Control a move into a copy, and letting go brings back the
    // operation the drag began with.
    int wanted = drag_operation;
    if (drag_operation == kOperationCopyDestination && (Held(*in, VK_LSHIFT) || Held(*in, VK_RSHIFT)))
      wanted = kOperationMoveDestination;
    else if (drag_operation == kOperationMoveDestination && (Held(*in, VK_LCONTROL) || Held(*in, VK_RCONTROL)))
      wanted = kOperationCopyDestination;
    // Only a change calls set_operation; the source is then written again so that it stays the
    // dragged slot.
    if (wanted != operation) {
      set_operation(wanted, false, dragged_slot);
      operation_source = dragged_slot;
    }
    // Slots past the chosen ones cannot be thrown away, so the pointer does not change over the
    // bin for them.
    if (bin_picture && dragged_slot < script::kManualSlotEnd) {
      if (InsideBin(bin_rect, pointer.x, pointer.y)) {
        over_bin = true;
        SetCursorShape(kBinCursorShape);
      } else if (over_bin) {
        // over_bin remembers that the bin's shape is showing, so the plain shape is set once on
        // leaving and not in every frame.
        over_bin = false;
        SetCursorShape(kPlainCursorShape);
      }
    }
    return;
  }
  if (press_ignored) return;
  const menu2::menu2_ptr grid = current_grid();
  // Only a left press that began on an item of the topmost current grid can become a drag.
  if (!grid || !grid->IsTop() || !grid->pointer_press || !grid->pointer_press->on_item ||
      grid->pointer_press->button != menu2::PointerLeft)
    return;
  // The first frame of a press only notes where it began; later frames measure from that point.
  if (!press_recorded) {
    press_recorded = true;
    press_point = {static_cast<int>(pointer.x), static_cast<int>(pointer.y)};
    press_cell = grid->pointer_press->cell;
    return;
  }
  const double distance = std::hypot(static_cast<double>(pointer.x - press_point[0]),
                                     static_cast<double>(pointer.y - press_point[1]));
  // The distance is a straight line: 11 pixels across and 11 down is about 15.6 and still a press,
  // 12 and 12 is about 17 and goes on to the drag checks.
  if (distance < kDragThreshold) return;
  // A press is judged once.
  press_ignored = true;
  press_recorded = false;
  if (grid->pointer_press->cell != press_cell) return;
  const slot_view_t* const view = ViewOf(grid->GetItem(press_cell));
  // The pointer must still be in the pressed cell when it passes the threshold; otherwise this
  // press starts no drag, however far it goes on.
  if (!InsideCell(grid->GetCellRect(press_cell), pointer.x, pointer.y)) return;
  // The interrupt save cannot be dragged, though the Delete key accepts it.
  if (!view || !view->has_data || view->slot == script::kInterruptSlot) return;
  const int slot = view->slot;
  if (operation == kOperationNone) {
    restore_operation = kOperationNone;
    // Without an edit operation a chosen slot is moved by default and an automatic one is copied.
    drag_operation = slot < script::kManualSlotEnd ? kOperationMoveDestination : kOperationCopyDestination;
  } else {
    restore_operation = ReturnOperationOf(operation);
    // Only a drag begun while copying is a copy. One begun while deleting becomes a move and
    // returns to deleting afterwards.
    drag_operation = restore_operation == kOperationCopySource ? kOperationCopyDestination : kOperationMoveDestination;
  }
  // The way from the press point to the slot's top left corner: a slot at x = 100 pressed at x =
  // 130 gives -30, which added to a pointer position keeps the grabbed point under the pointer.
  grab_offset = {view->rect[0] - static_cast<float>(press_point[0]), view->rect[1] - static_cast<float>(press_point[1])};
  dragged_slot = slot;
  grid->pointer_press.reset();
  menu2::CWidgets& registry = menu2::CWidgets::instance();
  registry.last_pointer[0] = registry.last_pointer[1] = menu2::kNoPointer;
  set_operation(drag_operation, false, dragged_slot);
  operation_source = dragged_slot;
  // Both columns are off for the length of the drag; drop switches them on again.
  if (command_menu) command_menu->SetEnabled(false);
  if (edit_menu) edit_menu->SetEnabled(false);
}

void save_load_menu_t::drop(const int x, const int y) {
  const int slot = dragged_slot;
  const int restore = restore_operation;
  // Must come before operate_on_slot, which refuses while dragged_slot is set; the values needed
  // are kept in the locals above.
  dragged_slot = -1;
  restore_operation = -1;
  // The back command stays reachable in a menu that may not switch kinds.
  if (command_menu) command_menu->SetEnabled(true);
  if (edit_menu) edit_menu->SetEnabled(true);
  if (over_bin) {
    over_bin = false;
    SetCursorShape(kPlainCursorShape);
  }
  if (const menu2::menu2_ptr grid = current_grid(); grid && grid->IsGroupTop()) {
    const slot_view_t* const target = ViewOf(grid->GetCursorItem());
    // The cursor item counts as the target only if the pointer is really inside its cell, as the
    // cursor stays on a slot when the pointer leaves the grid. Cells are tried before the bin.
    if (target && InsideCell(grid->GetCellRect(grid->GetCursor()), x, y)) {
      operation_source = slot;
      operate_on_slot(target->slot, restore);
      return;
    }
  }
  if (bin_picture && InsideBin(bin_rect, x, y)) {
    if (slot < script::kManualSlotEnd) {
      // Set directly because operate_on_slot reads it to choose the delete case; the answer then
      // brings back restore.
      operation = kOperationDelete;
      prompt.clear();
      operate_on_slot(slot, restore);
      return;
    }
    SlotRefused();
  } else {
    SlotCancelled();
  }
  // Reached only when the drop started no operation, so what was in force before the drag is put
  // back here.
  if (operation != restore) set_operation(restore, false, -1);
}

}  // namespace tovrane::frontend
