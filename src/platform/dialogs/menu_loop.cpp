// The menu loop: a window's menu bar and popup menus driven by the user, as on Windows. The loop
// holds the mouse (capture on the owner) and takes every key and mouse message of the thread
// while the rest of the thread's messages (timers, paints, posted work) keep flowing. The owner
// hears WM_ENTERMENULOOP, WM_INITMENU, WM_MENUSELECT, WM_INITMENUPOPUP and WM_UNINITMENUPOPUP
// while it runs, and WM_EXITMENULOOP then the chosen WM_COMMAND after. Each open popup is a
// borderless window of class "#32768" of its own.
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/dialogs/menu_internal.h"
#include "platform/input/keyboard.h"
#include "platform/windows/window_internal.h"
#include "platform/windows/x11_input.h"

namespace platform::dialogs {
namespace {
using platform::win::MenuEntry;

// Runs a menu as a modal loop on the caller's thread. The entry points at the end build a MenuLoop
// on the stack; RunBar or RunPopup sets up the first level, Run pumps messages until an item is
// chosen, the menu is dismissed or the owner is gone, and Finish undoes what Begin set up. The
// open menus form a stack, levels_, with the deepest last; input changes it, while painting and
// outside queries read it through the thread's active loop. Scripted actions wait in a queue under
// a mutex and run when no message is pending.
struct Actions {
  std::mutex mutex;
  std::deque<std::function<bool()>> pending;
};
Actions& actions() {
  static Actions value;
  return value;
}

// Run goes straight on after kDone, sleeps and retries on kWaiting, and may dismiss the menu on
// kNone.
enum class ActionRun { kNone, kDone, kWaiting };

// Runs the first scripted action; it stays first while it answers false.
ActionRun RunAction() {
  std::function<bool()> action;
  {
    std::lock_guard lock(actions().mutex);
    if (actions().pending.empty()) return ActionRun::kNone;
    // Copied so that it can run with the mutex free; an action that queues or clears actions would
    // otherwise deadlock.
    action = actions().pending.front();
  }
  if (!action()) return ActionRun::kWaiting;
  std::lock_guard lock(actions().mutex);
  // The queue may have been cleared while the action ran, so it is checked again before the pop.
  if (!actions().pending.empty()) actions().pending.pop_front();
  return ActionRun::kDone;
}

RECT MonitorAt(POINT point) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(MonitorFromPoint(point, MONITOR_DEFAULTTONEAREST), &info)) return info.rcMonitor;
  return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

// Where low exceeds high the answer is low, a case std::clamp doesn't allow. A menu 900 wide on a
// screen from 0 to 800 gets high -100 and is put at 0, so its left edge stays visible.
LONG Clamp(LONG value, LONG low, LONG high) { return std::max(low, std::min(value, high)); }

// Where TrackPopupMenu puts a menu of `size` asked at `at`: aligned as the flags say, flipped to
// the other side of the point where it would leave the monitor, and kept on it.
POINT PlaceAtPoint(POINT at, SIZE size, UINT flags, const RECT& screen) {
  // TPM_LEFTALIGN and TPM_TOPALIGN are zero, so they can only be recognised as what remains after
  // masking.
  const UINT horizontal = flags & (TPM_CENTERALIGN | TPM_RIGHTALIGN);
  const UINT vertical = flags & (TPM_VCENTERALIGN | TPM_BOTTOMALIGN);
  LONG x = at.x - (horizontal == TPM_CENTERALIGN ? size.cx / 2 : horizontal == TPM_RIGHTALIGN ? size.cx : 0);
  LONG y = at.y - (vertical == TPM_VCENTERALIGN ? size.cy / 2 : vertical == TPM_BOTTOMALIGN ? size.cy : 0);
  // At x 1900 with a width of 200 and the screen ending at 1920, a left-aligned menu flips to
  // 1700, while a centred one is pushed back to 1720.
  if (x + size.cx > screen.right) x = horizontal == TPM_LEFTALIGN ? at.x - size.cx : screen.right - size.cx;
  if (x < screen.left) x = horizontal == TPM_RIGHTALIGN && at.x + size.cx <= screen.right ? at.x : screen.left;
  if (y + size.cy > screen.bottom) y = vertical == TPM_TOPALIGN ? at.y - size.cy : screen.bottom - size.cy;
  if (y < screen.top) y = vertical == TPM_BOTTOMALIGN && at.y + size.cy <= screen.bottom ? at.y : screen.top;
  return POINT{Clamp(x, screen.left, screen.right - size.cx), Clamp(y, screen.top, screen.bottom - size.cy)};
}

// A drop-down below its bar item (above when there is no room below).
POINT PlaceBelow(const RECT& item, SIZE size, const RECT& screen) {
  LONG y = item.bottom;
  // Flips only if the whole menu fits above; otherwise the clamp slides it up over the item. An
  // item from 1000 to 1020 on a screen ending at 1080 puts a menu 200 high at 800.
  if (y + size.cy > screen.bottom && item.top - size.cy >= screen.top) y = item.top - size.cy;
  return POINT{Clamp(item.left, screen.left, screen.right - size.cx), Clamp(y, screen.top, screen.bottom - size.cy)};
}

// A sub-menu beside its item: to the right, else to the left of its parent popup.
POINT PlaceBeside(const RECT& item, const RECT& parent, SIZE size, const RECT& screen) {
  // Overlaps the parent by 2 pixels on either side, which leaves no gap for the pointer to cross.
  // HitAt has to search the newest level first because of it.
  LONG x = parent.right - 2;
  if (x + size.cx > screen.right) x = parent.left - size.cx + 2;
  const LONG y = item.top - 3;
  return POINT{Clamp(x, screen.left, screen.right - size.cx), Clamp(y, screen.top, screen.bottom - size.cy)};
}

RECT Offset(const RECT& r, POINT by) { return RECT{r.left + by.x, r.top + by.y, r.right + by.x, r.bottom + by.y}; }
// Right and bottom edges are outside, so a point on the border of two adjoining items belongs to
// one of them.
bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

// One open menu: the bar strip (no window) or a popup.
struct Level {
  HMENU menu = nullptr;
  HWND window = nullptr;
  // In screen coordinates, like the points given to HitAt; the layout itself is relative to this
  // corner.
  POINT origin{};
  std::vector<MenuEntry> entries;
  MenuLayout layout;
  int hot = -1;
  RECT rect() const { return RECT{origin.x, origin.y, origin.x + layout.size.cx, origin.y + layout.size.cy}; }
  RECT item(int position) const { return Offset(layout.items[static_cast<std::size_t>(position)], origin); }
  int count() const { return static_cast<int>(entries.size()); }
};

// Level -1 means outside every menu; a level with position -1 means on that menu but on none of
// its items.
struct Hit {
  int level = -1;
  int position = -1;
};

class MenuLoop {
 public:
  // A bar loop always notifies its owner; a popup does so unless TPM_NONOTIFY was asked for.
  MenuLoop(HWND owner, UINT flags, bool bar) : owner_(owner), flags_(flags), bar_(bar), notify_(bar || !(flags & TPM_NONOTIFY)) {}
  static MenuLoop* Active() { return active_; }

  // The bar's loop: from a key (0 for Alt or F10) or a press on the bar.
  UINT RunBar(char16_t key, const POINT* pressed);
  // TrackPopupMenuEx's loop.
  UINT RunPopup(HMENU menu, POINT at);

  HWND owner() const { return owner_; }
  bool on_bar() const { return bar_; }
  const std::vector<Level>& levels() const { return levels_; }

 private:
  void Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    // Checked on each send, since the owner may be destroyed by its own handler for an earlier
    // message.
    if (notify_ && IsWindow(owner_)) SendMessageW(owner_, message, wParam, lParam);
  }
  void Begin(HMENU menu);
  UINT Run();
  void Finish();
  bool TakeInput(MSG& msg);
  void ShowNewest();
  void Repaint(int level);
  void Select(int level, int position, bool mouse);
  bool OpenSubmenu(int level);
  void CloseFrom(int level);
  void SelectFirst(int level) { Step(level, +1, -1); }
  void Step(int level, int delta, int from);
  void MoveOnBar(int delta);
  void Activate(int level);
  Hit HitAt(POINT screen) const;
  void MouseMoved(const Hit& hit);
  void MousePressed(const Hit& hit);
  void MouseReleased(const Hit& hit, bool right);
  void Key(WPARAM key);
  void Character(char16_t c);
  void Choose(UINT id) {
    result_ = id;
    done_ = true;
  }
  void Cancel() { done_ = true; }
  int Deepest() const { return static_cast<int>(levels_.size()) - 1; }
  bool IsBar(int level) const { return bar_ && level == 0; }

  // One per thread, set by Begin and cleared by Finish, so a query from another thread finds no
  // loop.
  static thread_local MenuLoop* active_;
  HWND owner_;
  UINT flags_;
  bool bar_;
  bool notify_;
  std::vector<Level> levels_;
  bool done_ = false;
  UINT result_ = 0;
  bool pressed_ = false;  // a button went down inside the loop
  bool hovered_ = false;  // the mouse moved over a popup's item
};
thread_local MenuLoop* MenuLoop::active_ = nullptr;

void MenuLoop::Begin(HMENU menu) {
  // Set before the first notification, so that code run by the owner's handlers already sees a
  // menu running.
  active_ = this;
  Send(WM_ENTERMENULOOP, bar_ ? FALSE : TRUE, 0);
  Send(WM_INITMENU, reinterpret_cast<WPARAM>(menu), 0);
  // With the capture on the owner, presses outside the menus reach this loop too and can dismiss
  // it.
  SetCapture(owner_);
  platform::win::hold_input_for_menu(owner_);
}

// The window of the newest popup level: borderless, over everything, never activated.
void MenuLoop::ShowNewest() {
  Level& made = levels_.back();
  // The handle has to be in the level before PaintTree below, because PaintMenuWindow finds its
  // level by window. If creation fails the level stays without a window.
  made.window = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kMenuClass, nullptr, WS_POPUP,
                                made.origin.x, made.origin.y, made.layout.size.cx, made.layout.size.cy, owner_,
                                nullptr, nullptr, nullptr);
  if (!made.window) return;
  ShowWindow(made.window, SW_SHOWNOACTIVATE);
  platform::win::keep_focus_on(owner_);  // keys still come through the owner
  PaintTree(made.window);
}

void MenuLoop::Repaint(int level) {
  // The bar has no window of its own and is redrawn with the owner's screen; a popup is painted
  // directly.
  if (IsBar(level)) {
    platform::win::touch_menus();
    platform::win::redraw_screen(owner_);
  } else if (const HWND window = levels_[static_cast<std::size_t>(level)].window) {
    PaintTree(window);
  }
}

void MenuLoop::Select(int level, int position, bool mouse) {
  Level& l = levels_[static_cast<std::size_t>(level)];
  if (l.hot == position) return;
  l.hot = position;
  Repaint(level);
  // Removing the highlight sends no WM_MENUSELECT.
  if (position < 0) return;
  const MenuEntry& e = l.entries[static_cast<std::size_t>(position)];
  const UINT flags = MF_HILITE | (e.state & (MF_GRAYED | MF_DISABLED | MF_CHECKED)) | (e.submenu ? MF_POPUP : 0) |
                     (e.separator() ? MF_SEPARATOR : 0) | (mouse ? MF_MOUSESELECT : 0);
  // An item with a sub-menu is reported by position, a command by its id; MF_POPUP in the flags
  // tells the owner which.
  const UINT item = e.submenu ? static_cast<UINT>(position) : e.id;
  Send(WM_MENUSELECT, MAKEWPARAM(static_cast<WORD>(item), static_cast<WORD>(flags)), reinterpret_cast<LPARAM>(l.menu));
}

bool MenuLoop::OpenSubmenu(int level) {
  CloseFrom(level + 1);
  const Level& parent = levels_[static_cast<std::size_t>(level)];
  if (parent.hot < 0) return false;
  // A copy, because the message below runs the owner's code before the entry is used again.
  const MenuEntry entry = parent.entries[static_cast<std::size_t>(parent.hot)];
  if (!entry.submenu || entry.grayed() || !IsMenu(entry.submenu)) return false;
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(entry.submenu), MAKELPARAM(static_cast<WORD>(parent.hot), FALSE));
  Level child;
  child.menu = entry.submenu;
  // Read after WM_INITMENUPOPUP, so items the owner adds, removes or greys in its handler show up
  // in this popup.
  child.entries = platform::win::menu_entries(entry.submenu);
  child.layout = LayoutPopupMenu(child.entries);
  const Level& after = levels_[static_cast<std::size_t>(level)];
  const RECT anchor = after.item(after.hot);
  const RECT screen = MonitorAt(POINT{anchor.left, anchor.top});
  child.origin = IsBar(level) ? PlaceBelow(anchor, child.layout.size, screen)
                              : PlaceBeside(anchor, after.rect(), child.layout.size, screen);
  levels_.push_back(std::move(child));
  ShowNewest();
  // The bar item looks different once its drop-down is open, and MenuBarState reports it open only
  // after the level was pushed.
  if (IsBar(level)) Repaint(level);
  return true;
}

void MenuLoop::CloseFrom(int level) {
  // The bar's own level is never closed here, even for level 0. Popups go deepest first, so a
  // parent outlives its sub-menus.
  while (Deepest() >= std::max(level, bar_ ? 1 : 0)) {
    Level closing = std::move(levels_.back());
    // Taken off the stack before the window is destroyed and the owner told, so code run by either
    // no longer finds this level.
    levels_.pop_back();
    if (closing.window) DestroyWindow(closing.window);
    Send(WM_UNINITMENUPOPUP, reinterpret_cast<WPARAM>(closing.menu), 0);
    if (IsBar(Deepest())) Repaint(0);
  }
}

// Moves the highlight `delta` items on from `from` (or from the highlighted item when from is
// -1 and one is), over separators, round the end.
void MenuLoop::Step(int level, int delta, int from) {
  const Level& l = levels_[static_cast<std::size_t>(level)];
  const int n = l.count();
  if (n == 0) return;
  // With nothing highlighted the start lies just outside the list: going down from -1 reaches 0,
  // going up from n reaches n - 1.
  int at = from >= 0 ? from : l.hot >= 0 ? l.hot : (delta > 0 ? -1 : n);
  for (int tries = 0; tries < n; ++tries) {
    // Adding n keeps the remainder positive: with 5 items, one step up from 0 gives (-1 + 5) % 5 =
    // 4. The bounded number of tries ends the search in a menu made of separators alone. Greyed
    // items do take the highlight.
    at = ((at + delta) % n + n) % n;
    if (!l.entries[static_cast<std::size_t>(at)].separator()) {
      Select(level, at, false);
      return;
    }
  }
}

void MenuLoop::MoveOnBar(int delta) {
  // Must be read before CloseFrom, which takes the drop-down away; the neighbour opens only if one
  // was open.
  const bool was_open = Deepest() > 0;
  CloseFrom(1);
  Step(0, delta, -1);
  if (was_open && OpenSubmenu(0)) SelectFirst(1);
}

// Enter on the highlighted item: a sub-menu opens with its first item, a command is chosen.
void MenuLoop::Activate(int level) {
  const Level& l = levels_[static_cast<std::size_t>(level)];
  if (l.hot < 0) return;
  const MenuEntry& e = l.entries[static_cast<std::size_t>(l.hot)];
  if (e.submenu) {
    if (OpenSubmenu(level)) SelectFirst(level + 1);
  } else if (!e.separator() && !e.grayed()) {
    Choose(e.id);
  }
}

Hit MenuLoop::HitAt(POINT p) const {
  // Newest first, because a sub-menu lies over its parent and must win where they overlap.
  for (int level = Deepest(); level >= 0; --level) {
    const Level& l = levels_[static_cast<std::size_t>(level)];
    if (!Inside(l.rect(), p)) continue;
    for (int i = 0; i < l.count(); ++i)
      if (Inside(l.item(i), p)) return Hit{level, i};
    return Hit{level, -1};
  }
  return {};
}

void MenuLoop::MouseMoved(const Hit& hit) {
  if (hit.level < 0) return;
  if (IsBar(hit.level)) {
    // Leaving the bar's items keeps the last highlight, and moving within the highlighted one
    // doesn't reopen its drop-down.
    if (hit.position < 0 || hit.position == levels_[0].hot) return;
    const bool was_open = Deepest() > 0;
    CloseFrom(1);
    Select(0, hit.position, true);
    if (was_open) OpenSubmenu(0);
    return;
  }
  hovered_ = true;
  const Level& l = levels_[static_cast<std::size_t>(hit.level)];
  if (hit.position < 0 || l.entries[static_cast<std::size_t>(hit.position)].separator()) {
    // Only the deepest popup loses its highlight over a gap or separator; in a parent the
    // highlight still marks the item whose sub-menu is open.
    if (hit.level == Deepest()) Select(hit.level, -1, true);
    return;
  }
  if (hit.position != l.hot) {
    CloseFrom(hit.level + 1);
    Select(hit.level, hit.position, true);
    OpenSubmenu(hit.level);
  } else {
    // Back on the highlighted item, its own sub-menu stays and only deeper ones close: on level 1
    // with levels 2 and 3 open, level 3 goes.
    CloseFrom(hit.level + 2);
  }
}

void MenuLoop::MousePressed(const Hit& hit) {
  pressed_ = true;
  if (hit.level < 0) {
    Cancel();  // a click outside every menu dismisses it
    return;
  }
  if (IsBar(hit.level)) {
    if (hit.position < 0) return;
    if (Deepest() > 0 && levels_[0].hot == hit.position) {
      Cancel();  // a second click on the open item closes the menu
      return;
    }
    CloseFrom(1);
    Select(0, hit.position, true);
    OpenSubmenu(0);
    return;
  }
  // A press in a popup only highlights and opens; commands are chosen on release, so the user can
  // still drag to another item.
  MouseMoved(hit);
}

void MenuLoop::MouseReleased(const Hit& hit, bool right) {
  if (!pressed_ && !hovered_) return;  // the release of the click that opened the menu
  // The bar's loop runs with no flags, so a right release never chooses from its drop-downs.
  if (right && !(flags_ & TPM_RIGHTBUTTON)) return;
  if (hit.level < 0 || IsBar(hit.level) || hit.position < 0) return;
  const MenuEntry& e = levels_[static_cast<std::size_t>(hit.level)].entries[static_cast<std::size_t>(hit.position)];
  if (!e.submenu && !e.separator() && !e.grayed()) Choose(e.id);
}

// Keys act on the deepest level. With only the bar open that is the bar itself, where Up and Down
// open the drop-down instead of moving.
void MenuLoop::Key(WPARAM key) {
  const int d = Deepest();
  const bool bar_level = IsBar(d);
  switch (key) {
    case VK_MENU:
    case VK_F10: Cancel(); break;
    case VK_ESCAPE:
      if (d == 0) Cancel();
      else CloseFrom(d);
      break;
    case VK_UP:
    case VK_DOWN:
      if (bar_level) {
        if (OpenSubmenu(0)) SelectFirst(1);
      } else {
        Step(d, key == VK_DOWN ? +1 : -1, -1);
      }
      break;
    case VK_LEFT:
      // Left in a first-level drop-down moves along the bar, since its parent is the bar; deeper
      // down it closes just that sub-menu.
      if (bar_level || (bar_ && d == 1)) MoveOnBar(-1);
      else if (d > 0) CloseFrom(d);
      break;
    case VK_RIGHT: {
      const Level& l = levels_[static_cast<std::size_t>(d)];
      const bool sub = !bar_level && l.hot >= 0 && l.entries[static_cast<std::size_t>(l.hot)].submenu &&
                       !l.entries[static_cast<std::size_t>(l.hot)].grayed();
      if (sub) Activate(d);
      else if (bar_) MoveOnBar(+1);
      break;
    }
    case VK_RETURN: Activate(d); break;
    default: break;
  }
}

// A typed mnemonic: the only item with it acts as Enter; several take the highlight in turn.
void MenuLoop::Character(char16_t c) {
  // Enter and Escape also arrive as control characters after Key has acted on them.
  if (c < 0x20) return;
  // MnemonicOf answers lower case for ASCII letters, so the typed letter has to match that.
  if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  const int d = Deepest();
  const Level& l = levels_[static_cast<std::size_t>(d)];
  std::vector<int> matches;
  for (int i = 0; i < l.count(); ++i)
    if (!l.entries[static_cast<std::size_t>(i)].separator() && MnemonicOf(l.entries[static_cast<std::size_t>(i)].text) == c)
      matches.push_back(i);
  if (matches.empty()) return;
  if (matches.size() == 1) {
    Select(d, matches.front(), false);
    Activate(d);
    return;
  }
  // The matches are in ascending order, so this finds the next one after the highlight: with
  // matches 1, 4 and 6, a highlight on 4 moves to 6, and one on 6 wraps to 1.
  const auto next = std::upper_bound(matches.begin(), matches.end(), l.hot);
  Select(d, next == matches.end() ? matches.front() : *next, false);
}

bool MenuLoop::TakeInput(MSG& msg) {
  const auto client_point = [&msg] {
    POINT p{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
    // Client messages carry coordinates relative to the window they were sent to, which may be a
    // popup and not the owner. Non-client messages already use screen coordinates.
    ClientToScreen(msg.hwnd, &p);
    return p;
  };
  const POINT screen_point{GET_X_LPARAM(msg.lParam), GET_Y_LPARAM(msg.lParam)};
  switch (msg.message) {
    case WM_MOUSEMOVE: MouseMoved(HitAt(client_point())); return true;
    case WM_NCMOUSEMOVE: MouseMoved(HitAt(screen_point)); return true;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDBLCLK: MousePressed(HitAt(client_point())); return true;
    case WM_NCLBUTTONDOWN:
    case WM_NCRBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: MousePressed(HitAt(screen_point)); return true;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP: MouseReleased(HitAt(client_point()), msg.message == WM_RBUTTONUP); return true;
    case WM_NCLBUTTONUP:
    case WM_NCRBUTTONUP: MouseReleased(HitAt(screen_point), msg.message == WM_NCRBUTTONUP); return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MOUSEWHEEL:
    case WM_MOUSEHWHEEL:
    case WM_KEYUP:
    case WM_SYSKEYUP: return true;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      // Produces the WM_CHAR or WM_SYSCHAR that brings a mnemonic to Character on a later turn.
      TranslateMessage(&msg);
      Key(msg.wParam);
      return true;
    case WM_CHAR:
    case WM_SYSCHAR: Character(static_cast<char16_t>(msg.wParam)); return true;
    // Anything else goes back to Run for normal dispatch, which keeps timers and paints going.
    default: return false;
  }
}

UINT MenuLoop::Run() {
  const bool answer_itself = platform::DialogsAnswerThemselves();
  while (!done_) {
    // Checked on every turn, because a dispatched message may have destroyed the owner.
    if (!IsWindow(owner_)) break;
    MSG msg;
    if (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      if (msg.message == WM_QUIT) {
        PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
        break;
      }
      if (!TakeInput(msg)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
      }
      continue;
    }
    platform::win::keep_focus_on(owner_);  // SDL may hand a popup the X focus after it is shown
    // Reached only with an empty message queue, so an action sees the results of the input before
    // it.
    const ActionRun scripted = RunAction();
    if (scripted == ActionRun::kDone) continue;
    if (scripted == ActionRun::kNone && answer_itself) break;  // nobody answers: the menu is dismissed
    // PeekMessageW doesn't wait, so this pause keeps an idle menu from using a whole processor.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!done_) result_ = 0;
  Finish();
  return result_;
}

void MenuLoop::Finish() {
  // The popups close while the loop is still active and notifications still flow; the owner
  // therefore hears each WM_UNINITMENUPOPUP before WM_EXITMENULOOP.
  CloseFrom(0);
  levels_.clear();
  if (GetCapture() == owner_) ReleaseCapture();
  platform::win::release_input_after_menu(owner_);  // however the loop ended
  // Flags 0xFFFF with no menu tell the owner that the menu was closed, for instance to clear a
  // status text.
  Send(WM_MENUSELECT, MAKEWPARAM(0, 0xFFFF), 0);
  Send(WM_EXITMENULOOP, bar_ ? FALSE : TRUE, 0);
  // Cleared before the redraw below, so that the bar is painted without a highlight.
  active_ = nullptr;
  platform::win::touch_menus();
  if (bar_) platform::win::redraw_screen(owner_);
}

UINT MenuLoop::RunBar(char16_t key, const POINT* pressed) {
  const HMENU bar = GetMenu(owner_);
  Level level;
  level.menu = bar;
  level.entries = platform::win::menu_entries(bar);
  RECT client{};
  GetClientRect(owner_, &client);
  POINT origin{0, 0};
  ClientToScreen(owner_, &origin);
  // The bar lies directly above the client area, so its top is the client origin less the bar's
  // height.
  level.origin = POINT{origin.x, origin.y - platform::win::kMenuBarHeight};
  level.layout = LayoutMenuBar(level.entries, client.right, platform::win::kMenuBarHeight);
  levels_.push_back(std::move(level));
  int start = -1;
  if (pressed) {
    // The hit test needs the bar's level on the stack, which is why it was pushed before the start
    // item is looked for.
    start = HitAt(*pressed).position;
  } else if (key) {
    for (int i = 0; i < levels_[0].count() && start < 0; ++i)
      if (MnemonicOf(levels_[0].entries[static_cast<std::size_t>(i)].text) == key) start = i;
  } else {
    start = 0;
  }
  // Leaves before Begin, so nothing was captured or announced and Finish isn't needed. An empty
  // bar ends here too, as 0 is not below its count.
  if (start < 0 || start >= levels_[0].count()) return 0;  // no such item: no menu loop (Windows beeps)
  Begin(bar);
  Select(0, start, pressed != nullptr);
  if (pressed) {
    // The press that started the loop counts as one inside it, so the user can hold the button,
    // drag to an item and release to choose it.
    pressed_ = true;
    OpenSubmenu(0);
  } else if (key && OpenSubmenu(0)) {
    SelectFirst(1);
  }
  return Run();
}

UINT MenuLoop::RunPopup(HMENU menu, POINT at) {
  Begin(menu);
  // Sent before the entries are read, so the owner can still change the menu; its size, and with
  // it the place on screen, follows from the result.
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(menu), MAKELPARAM(0, FALSE));
  Level level;
  level.menu = menu;
  level.entries = platform::win::menu_entries(menu);
  level.layout = LayoutPopupMenu(level.entries);
  level.origin = PlaceAtPoint(at, level.layout.size, flags_, MonitorAt(at));
  levels_.push_back(std::move(level));
  ShowNewest();
  return Run();
}

// The window of an open popup menu: drawn from its level of the running loop.
class MenuWindow final : public Control {
 public:
  using Control::Control;
  void paint(Canvas& canvas, const RECT&) override { PaintMenuWindow(window(), canvas); }

 protected:
  LRESULT handle(UINT message, WPARAM, LPARAM, bool& handled) override {
    if (message == WM_PAINT) PaintTree(window());
    if (message == WM_MOUSEACTIVATE) {
      handled = true;
      // A click on the popup must not take the activation away from the owner.
      return MA_NOACTIVATE;
    }
    return 0;
  }
};
}  // namespace

WNDPROC MenuWindowProcedure() { return &ControlProcedure<MenuWindow>; }

BarState MenuBarState(HWND window) {
  const MenuLoop* loop = MenuLoop::Active();
  // A popup loop, or a bar loop of another window, gives the default state with no highlight.
  if (!loop || !loop->on_bar() || loop->owner() != window || loop->levels().empty()) return {};
  return BarState{loop->levels().front().hot, loop->levels().size() > 1};
}

// Matches by window, so a level already taken off the stack paints nothing.
void PaintMenuWindow(HWND window, Canvas& canvas) {
  const MenuLoop* loop = MenuLoop::Active();
  if (!loop) return;
  for (const Level& level : loop->levels())
    if (level.window == window) PaintPopupMenu(canvas, level.entries, level.layout, level.hot);
}

}  // namespace platform::dialogs

namespace platform::win {
using platform::dialogs::MenuLoop;

bool menus_drawn() { return screen_available() && on_screen_thread(); }
bool menu_loop_running() { return MenuLoop::Active() != nullptr; }

void clear_menu_actions() {
  std::lock_guard lock(platform::dialogs::actions().mutex);
  platform::dialogs::actions().pending.clear();
}

namespace {
bool can_track_bar(HWND window) {
  // One loop per thread for bars: a key or press that arrives while a menu is running starts no
  // second one.
  if (!menus_drawn() || menu_loop_running() || !IsWindow(window) || !GetMenu(window)) return false;
  const auto w = find_window_quiet(window);
  // The window's fields are read under the window mutex; a bar without height is not tracked.
  std::lock_guard lock(window_mutex());
  return w && w->screen && menu_bar_height(*w) > 0;
}

void post_command(HWND window, UINT id) {
  // Id 0 means nothing was chosen. The command is posted, so the owner gets it from its message
  // queue after the loop has ended and WM_EXITMENULOOP was sent.
  if (id) PostMessageW(window, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 0), 0);
}
}  // namespace

void track_menu_bar_by_key(HWND window, char16_t key) {
  if (!can_track_bar(window)) return;
  MenuLoop loop(window, 0, true);
  post_command(window, loop.RunBar(key, nullptr));
}

void track_menu_bar_by_mouse(HWND window, POINT screen_point) {
  if (!can_track_bar(window)) return;
  MenuLoop loop(window, 0, true);
  post_command(window, loop.RunBar(0, &screen_point));
}

// Answers the chosen id, or 0 if dismissed, and leaves sending any WM_COMMAND to the caller.
UINT track_drawn_popup(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS*) {
  MenuLoop loop(owner, flags, false);
  return loop.RunPopup(menu, POINT{x, y});
}
}  // namespace platform::win

using platform::dialogs::MenuLoop;

BOOL GetMenuItemRect(HWND window, HMENU menu, UINT position, RECT* rect) {
  if (!rect || !IsMenu(menu)) return FALSE;
  // A running loop is asked first, since only its levels know where popups are on screen. Without
  // one, just the window's own bar can be answered, laid out anew.
  if (const MenuLoop* loop = MenuLoop::Active())
    for (const auto& level : loop->levels())
      if (level.menu == menu && position < level.layout.items.size()) {
        *rect = level.item(static_cast<int>(position));
        return TRUE;
      }
  if (!IsWindow(window) || GetMenu(window) != menu) return FALSE;
  const auto entries = platform::win::menu_entries(menu);
  RECT client{};
  GetClientRect(window, &client);
  const auto layout = platform::dialogs::LayoutMenuBar(entries, client.right, platform::win::kMenuBarHeight);
  // The position is unsigned, so a caller's -1 becomes a huge number and fails here.
  if (position >= layout.items.size()) return FALSE;
  POINT origin{0, 0};
  ClientToScreen(window, &origin);
  origin.y -= platform::win::kMenuBarHeight;
  const RECT& item = layout.items[position];
  *rect = RECT{item.left + origin.x, item.top + origin.y, item.right + origin.x, item.bottom + origin.y};
  return TRUE;
}

namespace platform::test {
void ScriptMenuActions(std::vector<std::function<bool()>> list) {
  auto& a = platform::dialogs::actions();
  std::lock_guard lock(a.mutex);
  // Adds behind what is already queued, so several calls run in order.
  for (auto& action : list) a.pending.push_back(std::move(action));
}

// Outermost popup first; the bar has no window and is left out.
std::vector<HWND> OpenMenuWindows() {
  std::vector<HWND> windows;
  if (const MenuLoop* loop = MenuLoop::Active())
    for (const auto& level : loop->levels())
      if (level.window) windows.push_back(level.window);
  return windows;
}
}  // namespace platform::test
