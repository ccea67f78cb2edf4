// The system menu: its entries and their enabling, what choosing each does, the main window's
// commands it answers, and opening, closing and toggling it.
#include "frontend/menus/system_menu.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "app/shell_state.h"
#include "core/sound/sound_effect.h"
#include "device/d3d/shell_globals.h"
#include "device/input/hover_refresh.h"
#include "frontend/menus/save_load_menu.h"
#include "gui/menu2/menu/menu_item_helpers.h"
#include "platform/windows/messages.h"
#include "script/state/scene_state.h"
#include "script/system_menu_calls.h"
#include "tlib/language/text_table.h"

namespace tovrane::frontend {
namespace {

// Builds the system menu's entries, carries out the chosen one and answers window commands while
// the menu is open. Choices either open a slot menu or post a message to the main window, so the
// actual work happens later in its message loop. Whether the menu is open is read from the stack
// of top-level menus rather than from a flag, and opening, closing and toggling all rest on that.
// The script reaches the same functions through the calls installed at the end.
constexpr std::uint32_t kScreenModeText = 122;  // + 1 in a window

std::u16string SystemMenuText(const std::uint32_t number) {
  // A missing text becomes an empty label, since a string cannot be built from a null pointer.
  const WCHAR* const text = text_table_get(SystemTexts(), number);
  return text ? text : u"";
}

std::u16string ScreenModeLabel() { return SystemMenuText(kScreenModeText + (ShellState().windowed ? 1 : 0)); }

// Posted rather than sent, so the menu code now running returns before the command is handled.
void PostCommand(const UINT command) { PostMessageW(ShellGlobals().MainWindow, WM_COMMAND, command, 0); }

bool IsSettingsCommand(const UINT command) {
  return (command >= 41011 && command <= 41015) || command == kCommandSettings || command == kCommandSettingsAlternate;
}

template <class Test>
bool AnyOnStack(const Test& test) {
  const auto& stack = toplevel_menu_stack();
  // Null entries on the stack are skipped, so the tests can take a reference.
  return std::any_of(stack.begin(), stack.end(), [&test](const toplevel_menu_ptr& m) { return m && test(*m); });
}

// The cast is made on a pointer so that another kind of menu gives null instead of throwing.
bool IsSystemMenu(const toplevel_menu_t& menu) { return dynamic_cast<const system_menu_t*>(&menu) != nullptr; }

// The call record's "may open": nothing open yet and nothing blocking.
bool MayOpenFromStory() { return !toplevel_menu_open() && may_toggle_system_menu(); }
void ToggleFromStory() { toggle_system_menu(); }
void CloseFromStory() { close_system_family(false); }

}  // namespace

system_menu_t::system_menu_t() : toplevel_menu_ex(true) {
  // Keeps the horizontal setting as it is and turns vertical wrapping on.
  menu->SetWrap(menu->wrap_horizontal != 0, true);
  add_entries();
}

void system_menu_t::add_entries() {
  // The flags are read once, while the menu is built; a later change shows only when a new menu is
  // made.
  const script::SceneSystemFlags& flags = script::scene_state().flags;
  const bool slots_free = !save_load_menu_open();
  struct entry_t {
    std::u16string label;
    int id;
    bool enabled;
  };
  const entry_t entries[] = {
      {SystemMenuText(120), kEntrySave, slots_free && flags.SaveEnable == 1},
      {SystemMenuText(121), kEntryLoad, slots_free && flags.LoadEnable == 1},
      {ScreenModeLabel(), kEntryScreenMode, true},
      {SystemMenuText(124), kEntrySettings, true},
      {SystemMenuText(125), kEntryTitle, flags.RestartEnable == 1},
      {SystemMenuText(126), kEntryQuit, true},
      {SystemMenuText(226), kEntryBack, true},
  };
  auto& items = menu->GetCurrentItems();
  // Disabled entries keep their row but carry kEntryDisabled in place of their id, so the grey
  // colour and the loss of the action come from the same flag.
  for (const entry_t& e : entries)
    items.push_back(menu2::menu_item_construct(kEntryFlags, e.label, e.enabled ? kEntryColour : kDisabledEntryColour,
                                               any::CAny(e.enabled ? e.id : kEntryDisabled)));
  menu->flags |= menu2::kRemeasure;
}

void system_menu_t::open_slot_menu(toplevel_menu_ptr slots) {
  // Without a slot menu to open the choice is refused, not accepted.
  if (!slots) {
    PlaySoundEffect(u"se003");
    return;
  }
  PlaySoundEffect(u"se001");
  open_toplevel_menu(std::move(slots));
}

void system_menu_t::decide(menu2::CMenu2& widget, const bool confirmed, const menu2::GridT<int, int>* const position,
                           const bool alternate) {
  // Backing out closes the menu whatever entry is under the cursor.
  if (!confirmed) {
    PlaySoundEffect(u"se002");
    close_system_family(false);
    return;
  }
  // The entries form a single column, so the row alone is the index.
  const int index = position ? position->y : -1;
  const auto& items = widget.GetCurrentItems();
  // Without a position there is no item to look at (the widget reports none for this menu).
  if (index < 0 || index >= static_cast<int>(items.size())) return;
  const any::CAny& id = items[static_cast<std::size_t>(index)].data;
  if (!id.is_integer()) {
    PlaySoundEffect(u"se003");
    return;
  }
  const slot_menu_makers_t& makers = slot_menu_makers();
  switch (id.integer()) {
    // A maker that is not set and one that returns null end the same way, with the refusal sound.
    case kEntrySave: open_slot_menu(makers.save_menu ? makers.save_menu(true, 0, 0) : nullptr); return;
    case kEntryLoad: open_slot_menu(makers.load_menu ? makers.load_menu(true, 0) : nullptr); return;
    case kEntryBack:
      PlaySoundEffect(u"se002");
      close_system_family(false);
      return;
    // The menu stays open here; on_message sees the command and has the label renewed.
    case kEntryScreenMode:
      PlaySoundEffect(u"se001");
      PostCommand(kCommandScreenMode);
      return;
    case kEntrySettings:
      PlaySoundEffect(u"se001");
      // The menus close before the command is posted, so on_message does not have to hold it back
      // and post it again. Only the parameter is used after the close, no member.
      close_system_family(false);
      PostCommand(alternate ? kCommandSettingsAlternate : kCommandSettings);
      return;
    // The confirmations these start play their own sounds.
    case kEntryTitle: PostCommand(kCommandTitle); return;
    case kEntryQuit: PostMessageW(ShellGlobals().MainWindow, WM_CLOSE, 0, 0); return;
    default: PlaySoundEffect(u"se003"); return;
  }
}

void system_menu_t::relabel_screen_mode() {
  const std::u16string label = ScreenModeLabel();
  for (menu2::CMenu2Item& item : menu->GetCurrentItems()) {
    // The entry is found by its id, not its row, and left alone when the label already fits.
    if (!item.data.is_integer() || item.data.integer() != kEntryScreenMode || item.text == label) continue;
    item.text = label;
    // The count skips zero when it wraps: after the largest value comes 1.
    item.revision = item.revision == std::numeric_limits<std::uint32_t>::max() ? 1 : item.revision + 1;
  }
  menu->flags |= menu2::kSizeChanged;
}

// Returns false only for a settings command, which it posts again itself; every other message gets
// true.
bool system_menu_t::on_message(HWND, const UINT message, const WPARAM wparam, LPARAM) {
  if (message == WM_COMMAND) {
    const UINT command = LOWORD(wparam);
    if (command == kCommandScreenMode) {
      // Posted so that the label is read after the current command has been dealt with, not while
      // the old screen mode may still be in force.
      PostMessageW(ShellGlobals().MainWindow, kRelabelScreenModeMessage, 0, 0);
      return true;
    }
    if (!IsSettingsCommand(command)) return true;
    // The settings dialog opens after the menus are gone: the command comes again.
    close_all_toplevel_menus();
    post_hover_refresh(ShellGlobals().MainWindow);
    PostCommand(command);
    return false;
  }
  if (message == kRelabelScreenModeMessage) relabel_screen_mode();
  return true;
}

// ---- Opening and closing -------------------------------------------------------------------------

slot_menu_makers_t& slot_menu_makers() {
  // One shared set for the whole program, made on the first call; whoever provides the slot menus
  // fills it through the returned reference.
  static slot_menu_makers_t makers;
  return makers;
}

bool system_menu_open() { return AnyOnStack(IsSystemMenu); }

bool open_system_menu() {
  // Keeps a second system menu from being stacked on the first; false tells the caller nothing was
  // opened.
  if (system_menu_open()) return false;
  open_toplevel_menu(std::make_shared<system_menu_t>());
  return true;
}

bool may_toggle_system_menu() {
  if (save_load_menu_open()) return false;
  // With the menu open the question is whether it may be closed: another menu of the family on the
  // stack forbids it, while DisableSystemMenu is not looked at.
  if (system_menu_open())
    return !AnyOnStack([](const toplevel_menu_t& m) { return m.family && !IsSystemMenu(m); });
  return script::scene_state().flags.DisableSystemMenu != 1;
}

bool toggle_system_menu() {
  // An open menu is closed without asking may_toggle_system_menu, which guards only the opening.
  if (system_menu_open()) return close_system_family(false);
  return may_toggle_system_menu() && open_system_menu();
}

void install_system_menu_calls() {
  script::SystemMenuCalls& calls = script::system_menu_calls();
  calls.system_menu_may_open = MayOpenFromStory;
  // This call does not look at DisableSystemMenu; system_menu_may_open is the one that does.
  calls.open_system_menu = open_system_menu;
  calls.toggle_system_menu = ToggleFromStory;
  calls.close_system_menu = CloseFromStory;
}

}  // namespace tovrane::frontend
