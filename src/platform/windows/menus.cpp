// Menus as data: items with their type, state, command id, sub-menu and text, found by position
// or by command (searching sub-menus depth first, as Windows does). Popup menus are drawn and
// driven by the user with a display (../dialogs/menu_loop.cpp); without one, or when a test
// scripted a choice, they take the scripted choice.
#include <algorithm>
#include <atomic>
#include <deque>
#include <map>
#include <mutex>

#include "platform/windows/menus.h"
#include "platform/windows/menu_data.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace {
// Keeps every menu in one table under one mutex, keyed by handle, with sub-menus held as handles
// rather than nested objects. The public calls lock the table, resolve an item by position or
// command into a menu and an index, then read or change it there; changes also raise a generation
// counter that tells screens their menu bar is out of date. Window state has a lock of its own,
// which is never held together with the menu lock here. Messages to windows are sent with neither
// lock held, so a window procedure may call back into these functions.
struct MenuItem {
  UINT type = MFT_STRING;
  UINT state = 0;
  UINT id = 0;
  HMENU submenu = nullptr;
  std::u16string text;
  ULONG_PTR data = 0;
};
struct Menu {
  std::vector<MenuItem> items;
};
struct Menus {
  std::recursive_mutex mutex;
  std::map<ULONG_PTR, Menu> menus;
  // Raised by 0x10 before each use, so the first handle is 0x20010 and the handle of a destroyed
  // menu is not given out again.
  ULONG_PTR next = 0x20000;
  // Popup choices waiting for tests, taken oldest first.
  std::deque<UINT> script;
};
Menus& menus() {
  static Menus value;
  return value;
}
// Atomic rather than guarded by the menu mutex, so it can be read and raised with or without that
// lock.
std::atomic<std::uint64_t> generation{1};

constexpr UINT kStateBits = MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_HILITE | MF_DEFAULT;
constexpr UINT kTypeBits = MF_SEPARATOR | MF_MENUBARBREAK | MF_MENUBREAK | MF_OWNERDRAW | MF_RIGHTJUSTIFY |
                           MFT_RADIOCHECK;

// The caller holds the mutex, and the pointer is good only while it does: another thread could
// destroy the menu afterwards. Map nodes do not move, so adding other menus leaves it valid.
Menu* menu_of(HMENU handle) {
  auto& all = menus().menus;
  const auto it = all.find(reinterpret_cast<ULONG_PTR>(handle));
  if (it == all.end()) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return nullptr;
  }
  return &it->second;
}

// Where an item was found, as a place in its menu's vector. Inserting or erasing in that menu
// makes it stale, so it is used under the same lock as the search. A null menu means nothing was
// found.
struct Found {
  Menu* menu = nullptr;
  std::size_t index = 0;
  MenuItem* item() const { return menu ? &menu->items[index] : nullptr; }
};

// Looks into each sub-menu at the place where it stands in the list, so a match inside an earlier
// popup wins over a later item of the outer menu. An item that opens a sub-menu is not matched by
// its own id, and neither is a separator. A sub-menu whose handle is no longer known is passed
// over.
Found find_command(HMENU handle, UINT command, int depth = 0) {
  Menu* menu = menu_of(handle);
  // The depth limit ends the search when a menu contains itself through its sub-menus.
  if (!menu || depth > 32) return {};
  for (std::size_t i = 0; i < menu->items.size(); ++i) {
    const MenuItem& item = menu->items[i];
    if (item.submenu) {
      const Found inner = find_command(item.submenu, command, depth + 1);
      if (inner.menu) return inner;
    } else if (item.id == command && !(item.type & MF_SEPARATOR)) {
      return {menu, i};
    }
  }
  return {};
}

// A position counts within this one menu, while a command may lead to an item of a sub-menu; the
// result therefore names the menu that really holds the item.
Found find_item(HMENU handle, UINT item, bool by_position) {
  if (!by_position) return find_command(handle, item);
  Menu* menu = menu_of(handle);
  if (!menu || item >= menu->items.size()) return {};
  return {menu, item};
}

// With MF_POPUP the item value is the sub-menu's handle, and its low 32 bits also become the id.
// MF_POPUP itself is not stored: a set submenu field is what marks a popup, and GetMenuState adds
// the flag back.
MenuItem item_from_flags(UINT flags, UINT_PTR item, LPCWSTR text) {
  MenuItem m;
  m.type = flags & kTypeBits;
  m.state = flags & kStateBits;
  if (flags & MF_POPUP) {
    m.submenu = reinterpret_cast<HMENU>(item);
    m.id = static_cast<UINT>(item);
  } else {
    m.id = static_cast<UINT>(item);
  }
  if (!(flags & (MF_SEPARATOR | MF_OWNERDRAW)) && text) m.text = platform::win::copy_text(text);
  return m;
}

// Changes just the fields named in fMask, so it serves both a new item and an existing one.
// MIIM_TYPE covers type and text together, with the text left alone for separators and owner-drawn
// items; MIIM_FTYPE and MIIM_STRING set one of the two each.
void apply_info(MenuItem& m, const MENUITEMINFOW& info) {
  if (info.fMask & (MIIM_FTYPE | MIIM_TYPE)) m.type = info.fType & ~MF_POPUP;
  if ((info.fMask & MIIM_TYPE) && !(info.fType & (MF_SEPARATOR | MF_OWNERDRAW))) m.text = platform::win::copy_text(info.dwTypeData);
  if (info.fMask & MIIM_STRING) m.text = platform::win::copy_text(info.dwTypeData);
  if (info.fMask & MIIM_STATE) m.state = info.fState & kStateBits;
  if (info.fMask & MIIM_ID) m.id = info.wID;
  if (info.fMask & MIIM_SUBMENU) m.submenu = info.hSubMenu;
  if (info.fMask & MIIM_DATA) m.data = info.dwItemData;
}

HMENU new_menu() {
  auto& m = menus();
  std::lock_guard lock(m.mutex);
  m.next += 0x10;
  m.menus[m.next] = Menu{};
  platform::win::touch_menus();
  return reinterpret_cast<HMENU>(m.next);
}

// Inserts before the item found. By command that item may sit in a sub-menu, and the new one then
// goes into that sub-menu too. Position -1 appends; a command that is not found fails instead of
// appending.
BOOL insert_at(HMENU handle, UINT position, bool by_position, MenuItem item) {
  std::lock_guard lock(menus().mutex);
  platform::win::touch_menus();
  if (position == static_cast<UINT>(-1) && by_position) {
    Menu* menu = menu_of(handle);
    if (!menu) return FALSE;
    menu->items.push_back(std::move(item));
    return TRUE;
  }
  Found at = find_item(handle, position, by_position);
  if (!at.menu && by_position) {
    // The search fails alike for an unknown menu and for a position past the end, so the handle is
    // looked up again to tell them apart.
    Menu* menu = menu_of(handle);
    if (!menu) return FALSE;
    menu->items.push_back(std::move(item));  // past the end appends, as Windows does
    return TRUE;
  }
  if (!at.menu) {
    SetLastError(ERROR_MENU_ITEM_NOT_FOUND);
    return FALSE;
  }
  at.menu->items.insert(at.menu->items.begin() + static_cast<std::ptrdiff_t>(at.index), std::move(item));
  return TRUE;
}

BOOL remove_item(HMENU handle, UINT position, UINT flags, bool destroy) {
  HMENU sub = nullptr;
  {
    std::lock_guard lock(menus().mutex);
    Found at = find_item(handle, position, (flags & MF_BYPOSITION) != 0);
    if (!at.menu) return FALSE;
    // Read before the erase, which destroys the item that holds the handle.
    sub = at.item()->submenu;
    platform::win::touch_menus();
    at.menu->items.erase(at.menu->items.begin() + static_cast<std::ptrdiff_t>(at.index));
  }
  // RemoveMenu passes destroy as false: the sub-menu then lives on and is the caller's to reuse or
  // destroy.
  if (destroy && sub) DestroyMenu(sub);
  return TRUE;
}
}  // namespace

HMENU CreateMenu() { return new_menu(); }
HMENU CreatePopupMenu() { return new_menu(); }

BOOL DestroyMenu(HMENU handle) {
  std::vector<HMENU> subs;
  {
    auto& m = menus();
    std::lock_guard lock(m.mutex);
    Menu* menu = menu_of(handle);
    if (!menu) return FALSE;
    for (const auto& item : menu->items)
      if (item.submenu) subs.push_back(item.submenu);
    // Erased before the sub-menus are visited: if one of them leads back here, the handle is
    // already unknown and the recursion ends. The erase also frees the items, which is why their
    // handles were copied first.
    m.menus.erase(reinterpret_cast<ULONG_PTR>(handle));
    platform::win::touch_menus();
  }
  for (HMENU sub : subs) DestroyMenu(sub);
  return TRUE;
}

BOOL IsMenu(HMENU handle) {
  std::lock_guard lock(menus().mutex);
  return menus().menus.count(reinterpret_cast<ULONG_PTR>(handle)) ? TRUE : FALSE;
}

BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text) {
  // Position -1 by position is the append case of insert_at.
  return insert_at(menu, static_cast<UINT>(-1), true, item_from_flags(flags, item, text));
}

BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  return insert_at(menu, position, (flags & MF_BYPOSITION) != 0, item_from_flags(flags, item, text));
}

BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOW* info) {
  if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  MenuItem m;
  apply_info(m, *info);
  return insert_at(menu, item, by_position != FALSE, std::move(m));
}

BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOW* info) {
  if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(menus().mutex);
  const Found at = find_item(menu, item, by_position != FALSE);
  if (!at.menu) return FALSE;
  const MenuItem& m = *at.item();
  if (info->fMask & (MIIM_FTYPE | MIIM_TYPE)) info->fType = m.type;
  if (info->fMask & MIIM_STATE) info->fState = m.state;
  if (info->fMask & MIIM_ID) info->wID = m.id;
  if (info->fMask & MIIM_SUBMENU) info->hSubMenu = m.submenu;
  if (info->fMask & MIIM_DATA) info->dwItemData = m.data;
  // With a buffer, cch is its capacity including the terminator on entry and the count copied on
  // return: "Close" with cch 4 gives "Clo" and cch 3. Without one, cch becomes the full length, 5,
  // so a caller must add one for the terminator before asking again.
  if (info->fMask & (MIIM_STRING | MIIM_TYPE)) {
    if (info->dwTypeData && info->cch > 0) {
      const UINT count = std::min<UINT>(static_cast<UINT>(m.text.size()), info->cch - 1);
      std::copy_n(m.text.data(), count, info->dwTypeData);
      info->dwTypeData[count] = 0;
      info->cch = count;
    } else {
      info->cch = static_cast<UINT>(m.text.size());
    }
  }
  return TRUE;
}

BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOW* info) {
  if (!info || info->cbSize != sizeof(MENUITEMINFOW)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard lock(menus().mutex);
  const Found at = find_item(menu, item, by_position != FALSE);
  if (!at.menu) return FALSE;
  apply_info(*at.item(), *info);
  platform::win::touch_menus();
  return TRUE;
}

BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text) {
  std::lock_guard lock(menus().mutex);
  const Found at = find_item(menu, position, (flags & MF_BYPOSITION) != 0);
  if (!at.menu) return FALSE;
  // item_from_flags builds a fresh item whose data is 0, so the caller's value is carried across.
  // Type, state, id, sub-menu and text all come from the new arguments.
  const ULONG_PTR data = at.item()->data;
  *at.item() = item_from_flags(flags, item, text);
  at.item()->data = data;
  platform::win::touch_menus();
  return TRUE;
}

BOOL DeleteMenu(HMENU menu, UINT position, UINT flags) { return remove_item(menu, position, flags, true); }
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags) { return remove_item(menu, position, flags, false); }

// Returns the earlier check as MF_CHECKED or 0, and -1 when there is no such item. Only the check
// bit is taken from flags, so MF_BYPOSITION does not leak into the state.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lock(menus().mutex);
  const Found at = find_item(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!at.menu) return static_cast<DWORD>(-1);
  MenuItem& m = *at.item();
  const DWORD previous = m.state & MF_CHECKED;
  m.state = (m.state & ~MF_CHECKED) | (flags & MF_CHECKED);
  platform::win::touch_menus();
  return previous;
}

BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lock(menus().mutex);
  const Found at = find_item(menu, item, (flags & MF_BYPOSITION) != 0);
  // -1 marks a missing item, as distinct from 0, which says that the item was enabled before.
  if (!at.menu) return -1;
  MenuItem& m = *at.item();
  const UINT previous = m.state & (MF_GRAYED | MF_DISABLED);
  m.state = (m.state & ~(MF_GRAYED | MF_DISABLED)) | (flags & (MF_GRAYED | MF_DISABLED));
  platform::win::touch_menus();
  return static_cast<BOOL>(previous);
}

// Unchecks each item found from first to last except the chosen one. Gaps in the ids are skipped.
// When check lies outside the range, or names no item, the others are still unchecked and the
// answer is FALSE.
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags) {
  std::lock_guard lock(menus().mutex);
  const bool by_position = (flags & MF_BYPOSITION) != 0;
  bool found = false;
  for (UINT i = first; i <= last; ++i) {
    const Found at = find_item(menu, i, by_position);
    if (!at.menu) continue;
    MenuItem& m = *at.item();
    if (i == check) {
      m.state |= MF_CHECKED;
      m.type |= MFT_RADIOCHECK;
      found = true;
    } else {
      m.state &= ~MF_CHECKED;
    }
    // Without this, a last of 0xFFFFFFFF would never end the loop: ++i wraps to 0, which is still
    // <= last.
    if (i == last) break;
  }
  platform::win::touch_menus();
  return found ? TRUE : FALSE;
}

// Type and state share one word, and a popup adds its item count above the low byte: a sub-menu of
// 3 items adds 3 << 8 = 0x300 and MF_POPUP. A missing item gives -1, which has every bit set, so
// callers must test for it before testing flags.
UINT GetMenuState(HMENU menu, UINT item, UINT flags) {
  std::lock_guard lock(menus().mutex);
  const Found at = find_item(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!at.menu) return static_cast<UINT>(-1);
  const MenuItem& m = *at.item();
  UINT state = m.type | m.state;
  if (m.submenu) {
    const Menu* sub = menu_of(m.submenu);
    state |= MF_POPUP | (static_cast<UINT>(sub ? sub->items.size() : 0) << 8);
  }
  return state;
}

int GetMenuItemCount(HMENU handle) {
  std::lock_guard lock(menus().mutex);
  const Menu* menu = menu_of(handle);
  return menu ? static_cast<int>(menu->items.size()) : -1;
}

// -1 stands both for a position outside the menu and for an item that opens a sub-menu, whose id
// is only its cut-down handle.
UINT GetMenuItemID(HMENU handle, int position) {
  std::lock_guard lock(menus().mutex);
  const Menu* menu = menu_of(handle);
  // The sign is tested before the cast, which would turn a negative position into a huge one.
  if (!menu || position < 0 || static_cast<std::size_t>(position) >= menu->items.size()) return static_cast<UINT>(-1);
  const MenuItem& m = menu->items[static_cast<std::size_t>(position)];
  return m.submenu ? static_cast<UINT>(-1) : m.id;
}

HMENU GetSubMenu(HMENU handle, int position) {
  std::lock_guard lock(menus().mutex);
  const Menu* menu = menu_of(handle);
  if (!menu || position < 0 || static_cast<std::size_t>(position) >= menu->items.size()) return nullptr;
  return menu->items[static_cast<std::size_t>(position)].submenu;
}

// Returns the length without the terminator: the full length when there is no buffer, otherwise
// what was copied. "Close" with capacity 4 stores "Clo" and returns 3; capacity 1 stores an empty
// string and returns 0.
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int capacity, UINT flags) {
  std::lock_guard lock(menus().mutex);
  const Found at = find_item(menu, item, (flags & MF_BYPOSITION) != 0);
  if (!at.menu) return 0;
  const std::u16string& text = at.item()->text;
  if (!buffer || capacity <= 0) return static_cast<int>(text.size());
  const int count = std::min(static_cast<int>(text.size()), capacity - 1);
  std::copy_n(text.data(), count, buffer);
  buffer[count] = 0;
  return count;
}

// Attaches a menu, or takes it off when menu is null; child windows are refused. The menu that was
// there before is not destroyed and remains its owner's concern.
BOOL SetMenu(HWND handle, HMENU menu) {
  using namespace platform::win;
  const auto window = find_window(handle);
  if (!window) return FALSE;
  // Asked before the window lock is taken, because IsMenu takes the menu lock.
  if (menu && !IsMenu(menu)) return FALSE;
  RECT before, after;
  {
    std::lock_guard lock(window_mutex());
    if (window->style & WS_CHILD) return FALSE;
    before = client_rect_of(*window);
    window->menu = menu;
    after = client_rect_of(*window);
    window->reported = after;
    sync_screen(*window);
  }
  touch_menus();
  redraw_screen(handle);
  // The client area changes height when a bar appears or goes, but not when one menu replaces
  // another of the same bar height, and then no WM_SIZE is due.
  if (before.bottom - before.top != after.bottom - after.top)
    notify(handle, WM_SIZE, SIZE_RESTORED,
           MAKELPARAM(static_cast<WORD>(after.right - after.left), static_cast<WORD>(after.bottom - after.top)));
  return TRUE;
}

// Builds the window menu on first request and keeps it with the window. With revert set, it drops
// the current one and returns null; the next request then starts from a fresh menu with Close
// enabled.
HMENU GetSystemMenu(HWND handle, BOOL revert) {
  using namespace platform::win;
  const auto window = find_window(handle);
  if (!window) return nullptr;
  HMENU dropped = nullptr;
  {
    std::lock_guard lock(window_mutex());
    if (window->style & WS_CHILD) return nullptr;
    if (revert) std::swap(dropped, window->system_menu);
    else if (window->system_menu) return window->system_menu;
  }
  if (dropped) DestroyMenu(dropped);
  if (revert) return nullptr;
  // Made outside the window lock: menus and windows never hold each other's lock.
  const HMENU made = CreatePopupMenu();
  AppendMenuW(made, MF_STRING, SC_CLOSE, u"Close\tAlt+F4");
  HMENU held = nullptr;
  {
    std::lock_guard lock(window_mutex());
    // Checked again because the lock was released meanwhile: another thread may have stored its
    // own menu, or the window may have begun to go away.
    if (!window->system_menu && !window->destroying) window->system_menu = made;
    held = window->system_menu;
  }
  // The menu made here lost to another one or came too late for the window, so nothing else refers
  // to it. In the second case held can be null, and so is the answer.
  if (held != made) DestroyMenu(made);
  return held;
}

namespace platform::win {
bool system_close_enabled(HWND handle) {
  const auto window = find_window_quiet(handle);
  if (!window) return true;
  HMENU menu = nullptr;
  {
    std::lock_guard lock(window_mutex());
    menu = window->system_menu;
  }
  if (!menu) return true;
  const UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  // The -1 test has to come first, since -1 also has the grayed and disabled bits set. A menu
  // without a Close item counts as enabled.
  return state == static_cast<UINT>(-1) || (state & (MF_GRAYED | MF_DISABLED)) == 0;
}
}  // namespace platform::win

HMENU GetMenu(HWND handle) {
  using namespace platform::win;
  const auto window = find_window_quiet(handle);
  if (!window) return nullptr;
  std::lock_guard lock(window_mutex());
  return (window->style & WS_CHILD) ? nullptr : window->menu;
}

BOOL DrawMenuBar(HWND window) {
  if (!IsWindow(window)) return FALSE;
  // Raised before the redraw, so that the bar counts as changed when the screen looks at the
  // generation.
  platform::win::touch_menus();
  platform::win::redraw_screen(window);
  return TRUE;
}

// Shows a popup and delivers the chosen command: as the return value with TPM_RETURNCMD, otherwise
// as a WM_COMMAND posted to the owner, which is handled after this call returns. A waiting
// scripted choice takes precedence over the drawn menu even with a display.
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params) {
  if (!IsMenu(menu)) {
    SetLastError(ERROR_INVALID_MENU_HANDLE);
    return FALSE;
  }
  if (!IsWindow(owner)) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (platform::win::menu_loop_running()) return FALSE;  // one menu at a time, as on Windows
  if (platform::win::menus_drawn() && platform::test::PendingPopupMenuChoices() == 0) {
    const UINT choice = platform::win::track_drawn_popup(menu, flags, x, y, owner, params);
    if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
    if (choice) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(choice), 0), 0);
    return TRUE;
  }
  const bool notify_owner = !(flags & TPM_NONOTIFY);
  if (notify_owner) {
    // Sent before the choice is checked, so changes the owner makes to the menu while handling
    // WM_INITMENUPOPUP count in the check below.
    SendMessageW(owner, WM_ENTERMENULOOP, TRUE, 0);
    SendMessageW(owner, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
  }
  UINT choice = 0;
  // With an empty script choice keeps its 0, and the popup ends as if it had been dismissed.
  platform::win::take_scripted_choice(choice);
  {
    auto& m = menus();
    std::lock_guard lock(m.mutex);
    // A choice the menu does not offer, or offers disabled, is no choice.
    const Found at = choice ? find_command(menu, choice) : Found{};
    if (!at.menu || (at.item()->state & (MF_GRAYED | MF_DISABLED))) choice = 0;
  }
  if (notify_owner) {
    SendMessageW(owner, WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(menu), 0);
    SendMessageW(owner, WM_EXITMENULOOP, TRUE, 0);
  }
  if (flags & TPM_RETURNCMD) return static_cast<BOOL>(choice);
  if (choice) PostMessageW(owner, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(choice), 0), 0);
  return TRUE;
}

BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int, HWND owner, const RECT*) {
  return TrackPopupMenuEx(menu, flags, x, y, owner, nullptr);
}

namespace platform::win {
// An unknown handle gives an empty list, the same as a menu without items.
std::vector<MenuEntry> menu_entries(HMENU handle) {
  std::lock_guard lock(menus().mutex);
  std::vector<MenuEntry> entries;
  const Menu* menu = menu_of(handle);
  if (!menu) return entries;
  for (const MenuItem& item : menu->items)
    entries.push_back(MenuEntry{item.type, item.state, item.id, item.submenu, item.text});
  return entries;
}

std::uint64_t menu_generation() { return generation.load(); }
void touch_menus() { ++generation; }

// Leaves choice untouched when the script is empty, so the caller sets its own default first.
bool take_scripted_choice(UINT& choice) {
  auto& m = menus();
  std::lock_guard lock(m.mutex);
  if (m.script.empty()) return false;
  choice = m.script.front();
  m.script.pop_front();
  return true;
}
}  // namespace platform::win

namespace platform::test {
void ScriptPopupMenuChoice(UINT command) {
  std::lock_guard lock(menus().mutex);
  menus().script.push_back(command);
}

int PendingPopupMenuChoices() {
  std::lock_guard lock(menus().mutex);
  return static_cast<int>(menus().script.size());
}

// The drawn menus' actions are cleared after the menu lock is released.
void ClearPopupMenuScript() {
  {
    std::lock_guard lock(menus().mutex);
    menus().script.clear();
  }
  platform::win::clear_menu_actions();
}
}  // namespace platform::test
