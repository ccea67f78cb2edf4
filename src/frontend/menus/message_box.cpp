// The message box: its rows and buttons, its answers by cursor, hot key and Space, the platform's
// box while the system menu is blocked, and the queries for boxes on the stack.
#include "frontend/menus/message_box.h"

#include <algorithm>
#include <string>
#include <vector>

#include "app/shell_calls.h"
#include "core/sound/sound_effect.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "frontend/menus/message_flush.h"
#include "frontend/menus/toplevel_process.h"
#include "gui/menu2/menu/menu_item_helpers.h"
#include "platform/windows/message_box.h"
#include "platform/windows/messages.h"
#include "script/state/scene_state.h"
#include "tlib/language/text_table.h"

namespace tovrane::frontend {
namespace {

// Turns a text and a type number into menu rows, where each button row carries its result as
// integer data, and then waits for one answer. Cursor decisions, hot keys, Space and the message
// posted after the platform's box all end in finish_box, which closes the box before it calls
// back. The key states are shared by all boxes and move on with the advance messages, so each new
// box first sets them to unseen.
constexpr std::uint32_t kCaptionText = 238;
constexpr std::uint8_t kUnseen = 4;

struct button_t {
  std::uint32_t text;
  int result;
};
struct button_set_t {
  std::vector<button_t> buttons;
  int cancel;  // what cancelling answers: 1, 2, 7, or 0 (ignored)
};

// The low four bits choose the set, and a number past the table takes the last one: type 0x104
// gives set 4 with the results 6 and 7, type 0xC gives the single button with result 1.
const button_set_t& ButtonSet(const unsigned type) {
  static const std::vector<button_set_t> sets = {
      {{}, 1},
      {{{130, 1}, {129, 2}}, 2},
      {{{135, 3}, {131, 4}, {132, 5}}, 0},
      {{{5, 6}, {6, 7}, {129, 2}}, 7},
      {{{5, 6}, {6, 7}}, 7},
      {{{131, 4}, {129, 2}}, 2},
      {{{129, 2}, {133, 10}, {134, 11}}, 2},
      {{{130, 1}}, 0},
  };
  return sets[std::min<std::size_t>(type & 0xF, sets.size() - 1)];
}

// Space, then the hot keys in the order they are tried, with their results.
struct hot_key_t {
  int vk;
  int result;
};
// Space must stay in slot 0, because the hot key loops start at 1. Its result here is not read:
// Space answers with the result of the row under the cursor.
constexpr hot_key_t kKeys[message_box_keys::kCount] = {
    {0x20, 0}, {'A', 3}, {'R', 4}, {'I', 5}, {'Y', 6}, {'N', 7}, {'H', 9}, {'T', 10}, {'C', 11},
};

std::uint8_t (&KeyStates())[message_box_keys::kCount] {
  static std::uint8_t states[message_box_keys::kCount];
  return states;
}

void ResetKeyStates() { std::fill(std::begin(KeyStates()), std::end(KeyStates()), kUnseen); }

bool KeyDown(const int vk) {
  const DIApplication* const input = DIApplication::Instance();
  return input && (input->keys[vk] & 0x80) != 0;
}

void UpdateKey(const int slot) {
  std::uint8_t& state = KeyStates()[slot];
  state = message_box_keys::next_state(state, KeyDown(kKeys[slot].vk));
}

std::u16string Text(const std::uint32_t number) {
  const WCHAR* const text = text_table_get(SystemTexts(), number);
  return text ? text : u"";
}

// The lines of the text without empty ones.
std::vector<std::u16string> Lines(const std::u16string& text) {
  std::vector<std::u16string> lines;
  std::size_t start = 0;
  while (start <= text.size()) {
    // Either character ends a line, so "\r\n" leaves an empty piece between the two, which the
    // length test drops: "a\r\n\r\nb" gives "a" and "b". When no break is left, the minimum turns
    // npos into the text's size, and the next start lies past it and ends the loop.
    const std::size_t end = std::min(text.find_first_of(u"\r\n", start), text.size());
    if (end > start) lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

bool RowHasId(menu2::CMenu2& menu, const int id) {
  const auto& items = menu.GetCurrentItems();
  return std::any_of(items.begin(), items.end(), [id](const menu2::CMenu2Item& item) {
    return item.data.is_integer() && item.data.integer() == id;
  });
}

}  // namespace

namespace message_box_keys {

std::uint8_t state(const int slot) { return slot >= 0 && slot < kCount ? KeyStates()[slot] : kUnseen; }

std::uint8_t next_state(const std::uint8_t current, const bool down) {
  // A key counts as pressed only after it was seen up. One that is still down from opening the box
  // goes from 4 to 1, then 2 and 3 once released; only the next press gives 0. Without the unseen
  // state that first key would answer the new box at once.
  if (down) return current == 0 || current == 1 || current == kUnseen ? 1 : 0;
  return current == 2 || current == 3 || current == kUnseen ? 3 : 2;
}

}  // namespace message_box_keys

messagebox_t::messagebox_t(const bool family_, const char16_t* const text, const char16_t* const caption,
                           const unsigned type, const callback_t& callback_)
    : toplevel_menu_ex(family_),
      callback(callback_),
      text_only((type & 0xF) == 0),
      silent((type & kMessageBoxSilent) != 0) {
  ResetKeyStates();
  // The platform's box is shown and answered inside the constructor, so in this case no rows are
  // built and the menu stays empty and hidden.
  if (script::scene_state().flags.DisableSystemMenu == 1) {
    show_native(text, caption, type);
    return;
  }
  menu->SetWrap(menu->wrap_horizontal != 0, true);
  build_rows(text, type);
}

void messagebox_t::show_native(const char16_t* const text, const char16_t* const caption, const unsigned type) {
  native = true;
  menu->Clear();
  menu->SetEnabled(false);
  menu->visible = 0;
  const HWND window = ShellGlobals().MainWindow;
  const std::u16string caption_text = caption ? std::u16string(caption) : Text(kCaptionText);
  EnableDialogBox(true);
  native_result = MessageBoxW(window, text ? text : u"", caption_text.c_str(), type);
  EnableDialogBox(false);
  // finish_box relies on the box's shared pointer, which does not exist yet while the constructor
  // runs. The result is therefore kept, and the posted message brings the box to finish_box later
  // through on_message.
  PostMessageW(window, kNativeBoxAnsweredMessage, 0, 0);
}

void messagebox_t::build_rows(const char16_t* const text, const unsigned type) {
  const std::uint32_t row_flags = text_only ? kTextOnlyRowFlags : kTextRowFlags;
  const std::uint32_t colour = text_only ? kTextOnlyRowColour : kTextRowColour;
  auto& rows = menu->GetCurrentItems();
  // A null text becomes a single blank, since Lines gives no row at all for an empty string.
  std::vector<std::u16string> lines = Lines(text ? text : u" ");
  // The buttons always show: text that does not fit on the screen beside them is cut.
  const std::size_t buttons = text_only ? 0 : ButtonSet(type).buttons.size();
  const auto room = static_cast<std::size_t>(menu->RowsOnScreen());
  // With room for 10 rows and 2 buttons, 12 lines are cut to 8. The number of lines is never cut
  // below one.
  if (lines.size() + buttons > room) lines.resize(room > buttons + 1 ? room - buttons : 1);
  for (std::u16string line : lines) {
    // A line made up only of pluses ends as an empty row, as the minimum turns npos into its
    // length. In a box with buttons, "++Hi" becomes "Hi" with the flags 0x41A + 0x20000.
    const std::size_t pluses = std::min(line.find_first_not_of(u'+'), line.size());
    line.erase(0, pluses);
    // Each leading plus adds the flag once more (flags are summed, not or-ed).
    const std::uint32_t flags = row_flags + static_cast<std::uint32_t>(pluses) * kPlusRowFlag;
    rows.push_back(menu2::menu_item_construct(flags, std::move(line), colour, any::CAny()));
  }
  menu->flags |= menu2::kRemeasure;
  if (text_only) {
    // There is no button to aim at, so a decision needs no position; decide then answers 1 for
    // confirming and cancelling alike.
    menu->decide_without_position = 1;
    menu->show_cursor = 0;
    return;
  }
  const button_set_t& set = ButtonSet(type);
  const int first_button = static_cast<int>(rows.size());
  for (const button_t& button : set.buttons)
    rows.emplace_back(0u, Text(button.text), any::CAny(button.result));
  // A set whose cancel entry is 0 leaves both flags false, and cancelling does nothing. Type 3
  // sets both; decide tests the flag for 7 first, so that is its answer.
  cancel_answers_cancel = set.cancel == 2 || (type & 0xF) == 3;
  cancel_answers_no = set.cancel == 7;
  // The value counts on from the first button: with 3 text rows and type 0x104 the cursor starts
  // on row 4, the second button. 0x304 would give row 6 and is held to the last row, 4. Without a
  // default the menu's own cursor row is used, raised to the first button.
  const unsigned default_button = (type & 0xF00) >> 8;
  const int default_row = default_button >= 1 && default_button <= 3 ? first_button + static_cast<int>(default_button)
                                                                    : menu->GetCursor().y;
  const int row_count = static_cast<int>(rows.size());
  menu->SetCursorPos({0, std::min(row_count - 1, std::max(first_button, default_row))}, false);
}

std::shared_ptr<messagebox_t> messagebox_t::hold() {
  return std::static_pointer_cast<messagebox_t>(weak_from_this().lock());
}

void messagebox_t::finish_box(const int result) {
  // Both references last until the callback has returned. The caller's keeps the closed notice
  // back while the callback may open another box; the box's own keeps this object alive when close
  // removes it from the stack.
  const std::shared_ptr<caller_t> keep_caller = get_caller();
  const std::shared_ptr<messagebox_t> self = hold();
  // Done before the callback, so the key or click that gave this answer cannot also answer a box
  // the callback opens.
  refresh_input_and_flush();
  if (!silent && (result == 2 || result == 7)) PlaySoundEffect(u"se002");
  const callback_t answer = callback;
  close(false);
  if (answer) answer(result);
}

void messagebox_t::decide(menu2::CMenu2& widget, const bool confirmed, const menu2::GridT<int, int>* const position,
                          bool) {
  if (text_only) {
    finish_box(1);
    return;
  }
  if (confirmed) {
    // The answer of a platform box comes only with its posted message, so a confirmation arriving
    // before that is dropped.
    if (native) return;
    // A confirmation without a position becomes row -1 and is ignored, as is a row past the end. A
    // row whose data is no integer answers 0.
    const int row = position ? position->y : -1;
    const auto& rows = widget.GetCurrentItems();
    if (row < 0 || row >= static_cast<int>(rows.size())) return;
    const any::CAny& id = rows[static_cast<std::size_t>(row)].data;
    finish_box(id.is_integer() ? static_cast<int>(id.integer()) : 0);
    return;
  }
  if (cancel_answers_no) {
    finish_box(7);
  } else if (cancel_answers_cancel) {
    finish_box(2);
  }
}

bool messagebox_t::hot_keys_answer() {
  // All slots are stepped before one may answer. In a single loop the return after finish_box
  // would leave the later slots a frame behind.
  for (int slot = 1; slot < message_box_keys::kCount; ++slot) UpdateKey(slot);
  for (int slot = 1; slot < message_box_keys::kCount; ++slot) {
    // The key must be newly pressed and its result must belong to a row of this box, so Y does
    // nothing in a box that only offers OK.
    if (KeyStates()[slot] != 0 || !RowHasId(*menu, kKeys[slot].result)) continue;
    finish_box(kKeys[slot].result);
    return true;
  }
  return false;
}

bool messagebox_t::space_answers() {
  UpdateKey(message_box_keys::kSpace);
  const std::uint8_t space = KeyStates()[message_box_keys::kSpace];
  // Space works like a mouse button: the press notes the cursor's row, and the release answers
  // only when the cursor is still there. Pressing on row 4 and releasing on row 5 answers nothing,
  // and neither does the release of a Space that was down before the box opened, because
  // pressed_row is then still -1.
  if (space == 0) {
    menu->Update();
    pressed_row = menu->GetCursor().y;
  } else if (space == 2) {
    const int row = menu->GetCursor().y;
    const menu2::CMenu2Item* const item = menu->GetItem({0, row});
    const bool answers = row == pressed_row && item && item->data.is_integer() && item->data.integer() != 0;
    pressed_row = -1;
    if (answers) {
      finish_box(static_cast<int>(item->data.integer()));
      return true;
    }
  }
  return false;
}

bool messagebox_t::on_message(HWND, const UINT message, WPARAM, LPARAM) {
  if (message == kToplevelAdvanceMessage) {
    // An answer closes the box while its own methods are still running; this reference keeps it
    // alive until they return.
    const std::shared_ptr<messagebox_t> self = hold();
    return !hot_keys_answer() && !space_answers();
  }
  if (message == kNativeBoxAnsweredMessage) {
    finish_box(native_result);
    return false;
  }
  return true;
}

// ---- Queries -------------------------------------------------------------------------------------

bool message_box_open() {
  const auto& stack = toplevel_menu_stack();
  return std::any_of(stack.begin(), stack.end(),
                     [](const toplevel_menu_ptr& m) { return dynamic_cast<const messagebox_t*>(m.get()); });
}

// The cast accepts derived types, so a quit box also counts in message_box_open, while a plain
// message box does not count here.
bool quit_box_open() {
  const auto& stack = toplevel_menu_stack();
  return std::any_of(stack.begin(), stack.end(),
                     [](const toplevel_menu_ptr& m) { return dynamic_cast<const end_messagebox_t*>(m.get()); });
}

}  // namespace tovrane::frontend
