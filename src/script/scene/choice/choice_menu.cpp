// The choice menu's making and filling: `_select`, `_param`, the menu's creation and the globals
// `_SetMenuPos` and `_SetMenuColor` set.
#include "script/scene/choice/choice_menu.h"

#include <algorithm>
#include <cwctype>

#include "script/message/message_metrics.h"
#include "script/message/mode_switches.h"
#include "script/scene/choice/choice_replay.h"
#include "script/scene/draw/enter_cursor.h"
#include "script/scene/text/message_box.h"
#include "script/scene/text/message_text_commands.h"
#include "script/scene/draw/page_commands.h"
#include "script/state/scene_state.h"
#include "script/message/window_fade.h"
#include "script/variables/script_variables.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/sys/log.h"
#include "tlib/text/trans_code.h"

namespace tovrane::script {
namespace {

constexpr std::size_t kItemTextLimit = 4094;
constexpr std::size_t kSelectItemLimit = 16;

// Compares addresses without touching the menu, so it can be asked about a pointer whose menu has
// already been deleted.
bool MenuListed(const CMenu* const menu) {
  if (!menu) return false;
  const auto& open = CMenu::OpenMenus();
  return std::find(open.begin(), open.end(), menu) != open.end();
}

// The menu being filled, made when there is none (or it has gone).
CMenu* CurrentOrNew() {
  // The stored pointer can outlive its menu, so it is looked up among the open menus before use. A
  // new menu also drops the default cursor, which was an index into the old one. Returns null when
  // no menu could be opened.
  ChoiceState& s = choice_state();
  if (!MenuListed(s.current)) {
    s.current = create_choice_menu();
    s.default_cursor = -1;
  }
  return s.current;
}

// The message font's height in pixels.
std::int32_t FontHeight() { return message_metrics().line; }

// The UTF-8 item as wide text, cut at the item limit.
std::u16string ItemText(const char* const utf8) {
  std::u16string text = TRANS_CODE::Utf8StringToWstring(utf8);
  if (text.size() > kItemTextLimit) text.resize(kItemTextLimit);
  return text;
}

void AddSelectItems(CMenu& menu, const char* const* items, std::size_t count) {
  std::size_t first = 0;
  // A first entry such as "$moved" names the function called on cursor moves and is not shown. It
  // still uses one of the sixteen entries, leaving fifteen for items. It must be stored after the
  // menu is made, because create_choice_menu clears the name.
  if (count > 0 && items[0] && items[0][0] == '$') {
    choice_state().callback_name = items[0] + 1;
    first = 1;
  }
  // The item's value, later "Code", counts from 0 within this call and does not count the "$"
  // entry.
  std::int32_t index = 0;
  for (std::size_t i = first; i < count; ++i, ++index) {
    if (!items[i] || items[i][0] == '\0') break;
    const std::u16string text = u" " + ItemText(items[i]) + u" ";
    menu.AddItem({0, text.c_str(), index, nullptr, kChoicePlainColour});
  }
}

// The mark-up in front of a `_param` text.
struct ParamMarks {
  bool is_default = false;
  bool ended = false;  // the text ended inside the marks
  std::uint32_t flags = 0;
  std::uint32_t colour = kChoicePlainColour;
  char16_t shortcut = 0;
  bool shortcut_shown = false;
  std::size_t rest = 0;  // where the display text starts
};

// Reads marks up to the first character from "A" upwards. "!*&-1Yes" gives a default item, the
// star flag with the mark colour, the hidden shortcut "1", and rest = 5, where "Yes" starts.
ParamMarks ParseMarks(const std::u16string& text) {
  ParamMarks m;
  std::size_t i = 0;
  for (;; ++i) {
    if (i >= text.size()) {
      m.ended = true;
      return m;
    }
    const char16_t c = text[i];
    // Everything below "A" counts as mark-up, so digits, spaces and punctuation in front of the
    // text are dropped even when they mean nothing here.
    if (c >= 0x41) break;
    if (c == u'!') m.is_default = true;
    else if (c == u'*') m.flags |= kChoiceStar, m.colour = kChoiceMarkColour;
    else if (c == u'@') m.flags |= kChoiceAt, m.colour = kChoiceMarkColour;
    else if (c == u'+') m.flags |= kChoicePlus;
    else if (c == u'&') {
      bool shown = true;
      if (i + 1 < text.size() && (text[i + 1] == u'+' || text[i + 1] == u'-')) shown = text[++i] == u'+';
      // The key after "&" is consumed whatever it is, so a letter there does not begin the display
      // text: "&YYes" shows as "Yes(Y)". A key from 0x80 upwards is skipped without becoming a
      // shortcut.
      if (++i >= text.size()) {
        m.ended = true;
        return m;
      }
      if (text[i] < 0x80) m.shortcut = text[i], m.shortcut_shown = shown;
    }
  }
  m.rest = i;
  return m;
}

// The map is searched by virtual-key code, as GetKeyboardState orders its bytes. A key given twice
// belongs to the later item.
void MapShortcut(CSelectMenu& menu, const char16_t key, const std::int32_t index) {
  if (!menu.shortcuts) menu.shortcuts = std::make_unique<CSelectMenu::ShortcutMap>();
  // Letter keys have the codes of the capitals, so "y" (0x79) becomes 0x59.
  const char16_t upper = key >= u'a' && key <= u'z' ? static_cast<char16_t>(key - 0x20) : key;
  (*menu.shortcuts)[static_cast<std::uint8_t>(upper)] = {index, 0xFF};
  // Digits also answer on the numeric keypad: "1" is 0x31, and 0x31 + 0x30 = 0x61 is keypad 1.
  if (key >= u'0' && key <= u'9') (*menu.shortcuts)[static_cast<std::uint8_t>(key + 0x30)] = {index, 0xFF};
}

}  // namespace

ChoiceState& choice_state() {
  static ChoiceState state;
  return state;
}

CMenu* create_choice_menu() {
  ChoiceState& s = choice_state();
  // A new menu must not report its cursor moves to the function named for an earlier one.
  s.callback_name.clear();
  const std::int32_t font_height = FontHeight();
  // The line is 1.2 times the font height with the fraction dropped, so 28 gives 33;
  // layout_choice_menu computes the same value and the two must agree.
  const auto line = static_cast<std::int32_t>(static_cast<float>(font_height) * 1.2f);
  CMenu* const menu = CMenu::Open(new CSelectMenu, framed_menu::kAutomatic, line, choice_event, nullptr, 0);
  if (!menu) {
    s.pending_x = s.pending_y = 0.5f;
    s.colour = 0xFFFFFFFFu;
    return nullptr;
  }
  if (menus_draw_backdrop()) menu->flags |= framed_menu::kMakeBackdrop;
  // Kept per menu for layout_choice_menu and erased when the menu is destroyed. The pending
  // position is then centred again, so it serves one menu, while the colour stays for later ones.
  s.positions[menu] = {s.pending_x, s.pending_y};
  s.pending_x = s.pending_y = 0.5f;
  FontDescription font = GetMessageFont()->fonts[0];
  font.logfont.lfHeight = font_height;
  menu->SetFont(font);
  menu->tint = s.colour;
  show_enter_cursor(false);
  return menu;
}

void choice_select(const std::int32_t id, const bool cancel_allowed, const std::int32_t cursor,
                   const char* const* items, std::size_t count) {
  request_save_snapshot();
  // Skipping ahead ends at this choice and the menu is shown. A replay instead takes the next
  // recorded pair as the answer and returns without a menu; when the record has run out, both
  // variables keep their values.
  if (choice_skipping_ahead()) {
    choice_stop_skip();
  } else if (choice_replaying()) {
    if (const auto pair = choice_next_recorded()) {
      set_script_var("Result", pair->first);
      set_script_var("Code", pair->second);
    } else {
      LogPrintfA("Script Loading Error. select(%d)", id);
    }
    return;
  }
  ChoiceState& s = choice_state();
  CMenu* const menu = CurrentOrNew();
  s.menu_open = true;
  s.cancel_allowed = cancel_allowed;
  if (menu) AddSelectItems(*menu, items, std::min(count, kSelectItemLimit));
  s.choice_id = id;
  if (menu) {
    menu->Activate();
    layout_choice_menu();
    // A cursor of 0 counts as not given, so the item marked "!" wins over it; with neither, the
    // target is -1 and the cursor stays put.
    const std::int32_t target = cursor > 0 ? cursor : s.default_cursor;
    // MoveCursor takes a distance, not an index. The menu is looked up again because the calls
    // above may have closed it.
    if (target >= 0 && MenuListed(menu)) menu->MoveCursor(target - menu->current);
  }
  s.default_cursor = -1;
  // Cleared after the layout, which works on the current menu. The menu stays open, but the next
  // `_param` or `_select` starts a new one.
  s.current = nullptr;
  open_message_window_now();
  skip_off_unless_held();
  flush_text_lines();
}

void choice_param(const std::u16string& text, const std::int32_t value, const std::u16string* const extra) {
  if (choice_skipping_ahead()) choice_stop_skip();
  else if (choice_replaying()) return;
  CMenu* const menu = CurrentOrNew();
  const ParamMarks marks = ParseMarks(text);
  // A text that ends inside its marks, or is empty, discards the whole menu being filled,
  // including items from earlier calls.
  if (marks.ended) {
    forget_choice_menu();
    return;
  }
  if (!menu) return;
  auto* const select = dynamic_cast<CSelectMenu*>(menu);
  std::u16string shown = u" " + text.substr(marks.rest);
  if (marks.shortcut && marks.shortcut_shown && select && std::iswprint(static_cast<wint_t>(marks.shortcut)))
    shown += u"(" + std::u16string(1, marks.shortcut) + u")";
  shown += u" ";
  const char16_t* const help = extra && !extra->empty() ? extra->c_str() : nullptr;
  const int index = menu->AddItem({marks.flags, shown.c_str(), value, help, marks.colour});
  // With several "!" items the last one added becomes the default.
  if (marks.is_default) choice_state().default_cursor = index;
  if (marks.shortcut && select) MapShortcut(*select, marks.shortcut, index);
  // The height and position depend on the number of items, so each addition places the menu again.
  layout_choice_menu();
}

void forget_choice_menu() {
  ChoiceState& s = choice_state();
  // The globals are cleared before the delete, so whatever runs while the menu is destroyed no
  // longer finds it as the current one.
  CMenu* const menu = s.current;
  s.default_cursor = -1;
  s.current = nullptr;
  if (MenuListed(menu)) delete menu;
}

// Affects the next menu created; one already open keeps the position stored for it.
void set_menu_position(const float x, const float y) {
  choice_state().pending_x = x;
  choice_state().pending_y = y;
}

void set_menu_colour(const std::uint32_t argb) { choice_state().colour = argb; }

// Set by `_select` and not by `_param`, so a menu still being filled does not count as open.
bool choice_menu_open() { return choice_state().menu_open; }

namespace test {
void ResetChoiceMenu() {
  // Walks a copy because deleting a menu changes the open list, and checks each one again in case
  // an earlier delete took it along.
  for (CMenu* const menu : std::vector<CMenu*>(CMenu::OpenMenus().begin(), CMenu::OpenMenus().end()))
    if (dynamic_cast<CSelectMenu*>(menu) && MenuListed(menu)) delete menu;
  // Reset last, since destroying the menus still reads and writes this state.
  choice_state() = ChoiceState{};
}
}  // namespace test

}  // namespace tovrane::script
