// SDL events become the messages a Windows program receives: key messages with scan codes and
// the extended bit, characters, mouse moves, buttons and wheel, raw-input records, size,
// activation and close. A screen's menu bar strip lies above the client area: the mouse over it
// gives the non-client messages of HTMENU. Test controls feed SDL events through the same path.
#include <SDL.h>

#include <atomic>

#include "platform/input/keyboard.h"
#include "platform/input/raw_input.h"
#include "platform/windows/cursor.h"
#include "platform/windows/menu_data.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"
#include "platform/windows/x11_input.h"

namespace platform::win {
namespace {
// Stays false until ensure_events succeeds, and pump_screen_events does nothing while it is false.
// Without a display, only push_event turns it on.
std::atomic<bool> events_ready{false};
// Keeps a pump from nesting: a call to pump_screen_events made while this thread is still
// translating an event returns at once.
thread_local bool pumping = false;
std::atomic<bool> alt_alone{false};  // Alt is down and nothing else was pressed since
// Holds the outcome of the last Alt release until take_alt_tap collects it.
std::atomic<bool> alt_tapped{false};

// Starts SDL's event queue once. With a screen, video has already brought the queue up, so the
// events subsystem is started alone only when there is none. A failure is not retried, because the
// once flag is spent.
void ensure_events() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (screen_available() || SDL_InitSubSystem(SDL_INIT_EVENTS) == 0) events_ready = true;
  });
}

// The window keyboard input goes to: the focused window when it lies inside the event's window.
// A disabled window (the owner of a modal dialog) takes no keys.
HWND keyboard_target(HWND window) {
  const HWND focus = GetFocus();
  HWND target = window;
  // Climbs from the focus through its parents. Meeting the window on the way shows that the focus
  // is that window or lies inside it; with no focus, or one elsewhere, the window itself stays the
  // target.
  for (HWND at = focus; at; at = GetParent(at))
    if (at == window) target = focus;
  return takes_input(target) ? target : nullptr;
}

// An event whose id matches no window falls back to the focus window, then the active one. The
// result can be null, so the translators check for it.
HWND window_for(Uint32 event_id) {
  if (const auto w = find_window_by_event_id(event_id)) return w->handle;
  return GetFocus() ? GetFocus() : GetActiveWindow();
}

// Posts WM_INPUT to the registered target, or to the event's window if none was named. An inactive
// target gets it only when registered as a sink, and wParam tells the two cases apart.
// key_state_change is nonzero only when legacy messages are off; otherwise the legacy message that
// follows carries the change, so it is not sent twice.
void post_raw(HWND window, const RAWINPUT& record, const RawTarget& raw, DWORD key_state_change = 0) {
  const HWND target = raw.target ? raw.target : window;
  const bool active = is_active(GetAncestorTop(target));
  if (!active && !raw.sink) return;
  RAWINPUT copy = record;
  copy.header.wParam = active ? RIM_INPUT : RIM_INPUTSINK;
  post_input(target, WM_INPUT, copy.header.wParam, store_raw_input(&copy, copy.header.dwSize), key_state_change);
}

void translate_key(HWND window, const SDL_KeyboardEvent& e) {
  const KeyInfo* key = key_by_scancode(e.keysym.scancode);
  if (!key || !window) return;
  const bool down = e.state == SDL_PRESSED;
  // Takes the lock states from SDL's modifiers, except for the lock key whose own event this is.
  // This must come before num_lock is read, since that value decides which virtual key a keypad
  // key gives.
  if (key->vk != VK_NUMLOCK) set_key_toggle(VK_NUMLOCK, (e.keysym.mod & KMOD_NUM) != 0);
  if (key->vk != VK_CAPITAL) set_key_toggle(VK_CAPITAL, (e.keysym.mod & KMOD_CAPS) != 0);
  const bool num_lock = key_toggled(VK_NUMLOCK);
  UINT vk = specific_vk(*key, num_lock);
  // Letters and digits follow the layout's key; everything else keeps its US position.
  const SDL_Keycode sym = e.keysym.sym;
  // On a French layout the key in the US Q place reports SDLK_a, so vk becomes 'A' + 0 instead of
  // 'Q'. Both the symbol and the US position must be letters for this to apply.
  if (sym >= SDLK_a && sym <= SDLK_z && (key->vk >= 'A' && key->vk <= 'Z'))
    vk = static_cast<UINT>('A' + (sym - SDLK_a));
  // Key state is kept under the specific key (left or right Alt), while messages name the generic
  // one (VK_MENU). When the key has no separate message form, vk is used, so a letter changed by
  // the layout keeps its change.
  const UINT generic = message_vk(*key, num_lock) == key->vk ? vk : message_vk(*key, num_lock);
  // Must be read before set_key_state, or every press would look like a repeat.
  const bool was_down = key_down(vk);
  set_key_state(vk, down);
  // Only the first press of Alt arms the tap; auto-repeat does not, so a key pressed in between
  // still spoils it. Alt down, F down, Alt up notes false; Alt down, Alt up notes true. A mouse
  // button press spoils it too, in translate_button.
  if (generic == VK_MENU) {
    if (down && !was_down) alt_alone = true;
    if (!down) {
      note_alt_tap(alt_alone);
      alt_alone = false;
    }
  } else if (down) {
    alt_alone = false;
  }
  const bool alt = key_down(VK_MENU);
  const bool ctrl = key_down(VK_CONTROL);
  // Alt with Ctrl gives ordinary key messages, Alt alone gives system ones. The test on generic
  // keeps the release of Alt a WM_SYSKEYUP even though Alt no longer counts as held by then.
  const bool system = (alt && !ctrl) || generic == VK_F10 || generic == VK_MENU;
  const UINT message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);

  const RawTarget raw = raw_keyboard_target();
  if (raw.registered) {
    RAWINPUT record{};
    record.header.dwType = RIM_TYPEKEYBOARD;
    record.header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWKEYBOARD);
    // Keyboard records carry device handle 1 and mouse records 2, so a receiver can tell the
    // sources apart.
    record.header.hDevice = reinterpret_cast<HANDLE>(1);
    record.data.keyboard.MakeCode = key->scan;
    // RI_KEY_MAKE is 0, so a press is simply the lack of the break bit. Releasing a key with
    // prefix 0xE0 gives 1 | 2 = 3.
    record.data.keyboard.Flags = static_cast<USHORT>((down ? RI_KEY_MAKE : RI_KEY_BREAK) |
                                                     (key->prefix == 0xE0 ? RI_KEY_E0 : 0) |
                                                     (key->prefix == 0xE1 ? RI_KEY_E1 : 0));
    record.data.keyboard.VKey = static_cast<USHORT>(generic);
    record.data.keyboard.Message = message;
    post_raw(window, record, raw, raw.no_legacy ? key_change(vk, down) : 0);
    if (raw.no_legacy) return;
  }
  // Key messages give Num Lock as extended 0x45 and Pause as plain 0x45.
  UINT scan = key->scan;
  bool extended = key->prefix == 0xE0;
  if (key->vk == VK_NUMLOCK) extended = true;
  if (key->vk == VK_PAUSE) scan = 0x45;
  // Packs repeat count 1, the scan code from bit 16, the extended bit 24 and the Alt bit 29. For a
  // plain key with scan code 0x1E a press gives 0x001E0001; the release adds bits 30 and 31 and
  // gives 0xC01E0001.
  LPARAM lparam = 1 | (static_cast<LPARAM>(scan) << 16) | (extended ? (1 << 24) : 0) | (alt ? (1 << 29) : 0);
  if (!down || was_down || e.repeat) lparam |= (1 << 30);
  if (!down) lparam |= static_cast<LPARAM>(1u << 31);
  const HWND target = keyboard_target(window);
  if (!target) {
    // No message will carry the change, so it is applied here; otherwise the key would seem stuck
    // to code that reads the state.
    apply_key_change(key_change(vk, down));
    return;
  }
  // The cast through DWORD keeps the value to 32 bits, so bit 31 does not spread upwards where
  // LPARAM is wider.
  post_input(target, message, generic, static_cast<LPARAM>(static_cast<DWORD>(lparam)), key_change(vk, down));
}

// Posts one WM_CHAR per UTF-16 unit, so U+1F600 arrives as 0xD83D and then 0xDE00. Text typed with
// the right Alt passes, as layouts with AltGr need.
void translate_text(HWND window, const char* text) {
  // With the left Alt held a letter is a menu key (WM_SYSCHAR from TranslateMessage), not text.
  if (key_down(VK_LMENU) && !key_down(VK_CONTROL)) return;
  const HWND target = window ? keyboard_target(window) : nullptr;
  if (!target) return;
  for (const char16_t unit : from_utf8(text)) post_input(target, WM_CHAR, unit, 1);
}

// Reads the state as it is now. translate_button calls set_key_state first, so a press includes
// its own button's bit and a release does not.
WPARAM mouse_keys() {
  WPARAM keys = 0;
  if (key_down(VK_LBUTTON)) keys |= MK_LBUTTON;
  if (key_down(VK_RBUTTON)) keys |= MK_RBUTTON;
  if (key_down(VK_MBUTTON)) keys |= MK_MBUTTON;
  if (key_down(VK_XBUTTON1)) keys |= MK_XBUTTON1;
  if (key_down(VK_XBUTTON2)) keys |= MK_XBUTTON2;
  if (key_down(VK_SHIFT)) keys |= MK_SHIFT;
  if (key_down(VK_CONTROL)) keys |= MK_CONTROL;
  return keys;
}

// Each coordinate is cut to 16 bits and keeps its sign in two's complement: (-5, 10) becomes
// 0x000AFFFB. Captured mouse moves left of or above the client area depend on this.
LPARAM point_param(int x, int y) { return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)); }

// Where a mouse message goes: the capturing window, else the child under the pointer; a
// disabled window gets nothing. The point is in the target's client area.
struct MouseTarget {
  // Null means that nobody gets the message.
  HWND window = nullptr;
  LPARAM point = 0;
};
// The height of the menu bar strip at the top of a window's screen.
int bar_height(HWND window) {
  const auto w = find_window_quiet(window);
  // A window without a screen has no strip, so its events' points are client points already.
  if (!w) return 0;
  std::lock_guard lock(window_mutex());
  return w->screen ? menu_bar_height(*w) : 0;
}

// An SDL point of the window's screen in its client coordinates.
POINT client_point(HWND window, int x, int y) { return POINT{x, y - bar_height(window)}; }

// The mouse over the menu bar (nobody holding the mouse) is the window's non-client area.
bool over_menu_bar(HWND window, int x, int y) {
  // While the mouse is captured, a point above the client area still belongs to the capturing
  // window, with a negative y. The height test keeps a point above a window with no bar from
  // counting as its menu.
  return !GetCapture() && client_point(window, x, y).y < 0 && bar_height(window) > 0;
}

// Non-client mouse messages carry screen coordinates, unlike the client ones. If the window takes
// no input, a button change is still applied, so the button state stays right.
void post_menu_bar_mouse(HWND window, UINT message, int x, int y, DWORD key_state_change = 0) {
  POINT p = client_point(window, x, y);
  ClientToScreen(window, &p);
  if (takes_input(window)) post_input(window, message, HTMENU, point_param(p.x, p.y), key_state_change);
  else if (key_state_change) apply_key_change(key_state_change);
}

MouseTarget mouse_target(HWND window, int x, int y) {
  // The point goes through screen coordinates because the target may be a child or a capturing
  // window whose client area starts elsewhere.
  POINT screen = client_point(window, x, y);
  ClientToScreen(window, &screen);
  HWND target = GetCapture();
  if (!target) {
    target = child_at(window, screen);
    if (!takes_input(target)) return {};
  }
  POINT client = screen;
  ScreenToClient(target, &client);
  return {target, point_param(client.x, client.y)};
}

// Keeps the cursor position that translate_wheel later reads with GetCursorPos. The callers do
// this before any early return for raw input, so the position stays current even when legacy
// messages are off.
void track_pointer(HWND window, int x, int y) {
  POINT p = client_point(window, x, y);
  ClientToScreen(window, &p);
  set_cursor_position(p);
}

void translate_motion(HWND window, const SDL_MouseMotionEvent& e) {
  if (!window) return;
  track_pointer(window, e.x, e.y);
  const RawTarget raw = raw_mouse_target();
  if (raw.registered) {
    RAWINPUT record{};
    record.header.dwType = RIM_TYPEMOUSE;
    record.header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE);
    record.header.hDevice = reinterpret_cast<HANDLE>(2);
    record.data.mouse.usFlags = MOUSE_MOVE_RELATIVE;
    record.data.mouse.lLastX = e.xrel;
    record.data.mouse.lLastY = e.yrel;
    post_raw(window, record, raw);
    if (raw.no_legacy) return;
  }
  if (over_menu_bar(window, e.x, e.y)) {
    post_menu_bar_mouse(window, WM_NCMOUSEMOVE, e.x, e.y);
    return;
  }
  const MouseTarget target = mouse_target(window, e.x, e.y);
  if (target.window) post_input(target.window, WM_MOUSEMOVE, mouse_keys(), target.point);
}

struct ButtonInfo {
  UINT vk;
  UINT down, up, double_click;
  USHORT raw_down, raw_up;
  // XBUTTON1 or XBUTTON2 for the high word of wParam, and 0 for the other buttons.
  WORD xbutton;
};

// The rows must stay in SDL's button order: left 1, middle 2, right 3, then the two extra buttons.
// Button 3 picks buttons[2], the right one. The range check turns away 0, which would index before
// the table.
const ButtonInfo* button_info(Uint8 button) {
  static const ButtonInfo buttons[] = {
      {VK_LBUTTON, WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, RI_MOUSE_LEFT_BUTTON_DOWN, RI_MOUSE_LEFT_BUTTON_UP, 0},
      {VK_MBUTTON, WM_MBUTTONDOWN, WM_MBUTTONUP, WM_MBUTTONDBLCLK, RI_MOUSE_MIDDLE_BUTTON_DOWN, RI_MOUSE_MIDDLE_BUTTON_UP, 0},
      {VK_RBUTTON, WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, RI_MOUSE_RIGHT_BUTTON_DOWN, RI_MOUSE_RIGHT_BUTTON_UP, 0},
      {VK_XBUTTON1, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, RI_MOUSE_BUTTON_4_DOWN, RI_MOUSE_BUTTON_4_UP, XBUTTON1},
      {VK_XBUTTON2, WM_XBUTTONDOWN, WM_XBUTTONUP, WM_XBUTTONDBLCLK, RI_MOUSE_BUTTON_5_DOWN, RI_MOUSE_BUTTON_5_UP, XBUTTON2},
  };
  return (button >= 1 && button <= 5) ? &buttons[button - 1] : nullptr;
}

bool class_takes_double_clicks(HWND window) {
  const auto w = find_window_quiet(window);
  if (!w) return false;
  std::lock_guard lock(window_mutex());
  return (w->window_class->style & CS_DBLCLKS) != 0;
}

void translate_button(HWND window, const SDL_MouseButtonEvent& e) {
  const ButtonInfo* info = button_info(e.button);
  if (!info || !window) return;
  const bool down = e.state == SDL_PRESSED;
  track_pointer(window, e.x, e.y);
  if (down) alt_alone = false;
  set_key_state(info->vk, down);
  const RawTarget raw = raw_mouse_target();
  if (raw.registered) {
    RAWINPUT record{};
    record.header.dwType = RIM_TYPEMOUSE;
    record.header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE);
    record.header.hDevice = reinterpret_cast<HANDLE>(2);
    record.data.mouse.usButtonFlags = down ? info->raw_down : info->raw_up;
    post_raw(window, record, raw, raw.no_legacy ? key_change(info->vk, down) : 0);
    if (raw.no_legacy) return;
  }
  if (over_menu_bar(window, e.x, e.y)) {
    const DWORD change = key_change(info->vk, down);
    // Only the left and right buttons have messages here; the others just change their state.
    if (info->vk == VK_LBUTTON) post_menu_bar_mouse(window, down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP, e.x, e.y, change);
    else if (info->vk == VK_RBUTTON) post_menu_bar_mouse(window, down ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP, e.x, e.y, change);
    else apply_key_change(change);
    return;
  }
  const MouseTarget target = mouse_target(window, e.x, e.y);
  if (!target.window) return;
  UINT message = down ? info->down : info->up;
  // Only a count of exactly 2 makes a double click, so a third quick press is a plain button-down
  // again. A class without CS_DBLCLKS gets plain presses throughout.
  if (down && e.clicks == 2 && class_takes_double_clicks(target.window)) message = info->double_click;
  // Pressing the second extra button with nothing else held gives 0x00020040: XBUTTON2 in the high
  // word and MK_XBUTTON2 in the low one.
  const WPARAM wparam = mouse_keys() | (static_cast<WPARAM>(info->xbutton) << 16);
  post_input(target.window, message, wparam, target.point, key_change(info->vk, down));
}

void translate_wheel(HWND window, const SDL_MouseWheelEvent& e) {
  if (!window) return;
  // Undoes the reversed ("natural") scroll direction, so that a positive dy means the wheel was
  // turned away from the user.
  const int flip = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -1 : 1;
  const int dy = e.y * flip * WHEEL_DELTA;
  const int dx = e.x * flip * WHEEL_DELTA;
  const RawTarget raw = raw_mouse_target();
  // Only vertical turns become raw records, but with legacy messages off horizontal ones are held
  // back as well.
  if (raw.registered && dy) {
    RAWINPUT record{};
    record.header.dwType = RIM_TYPEMOUSE;
    record.header.dwSize = sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE);
    record.header.hDevice = reinterpret_cast<HANDLE>(2);
    record.data.mouse.usButtonFlags = RI_MOUSE_WHEEL;
    record.data.mouse.usButtonData = static_cast<USHORT>(static_cast<SHORT>(dy));
    post_raw(window, record, raw);
  }
  if (raw.registered && raw.no_legacy) return;
  POINT p{};
  GetCursorPos(&p);
  // The wheel follows the keyboard focus, not the window under the pointer.
  const HWND target = keyboard_target(window);
  if (!target) return;
  // One notch towards the user is -120, stored as 0xFF88 in the high word.
  if (dy) post_input(target, WM_MOUSEWHEEL, mouse_keys() | (static_cast<WPARAM>(static_cast<WORD>(dy)) << 16), point_param(p.x, p.y));
  if (dx) post_input(target, WM_MOUSEHWHEEL, mouse_keys() | (static_cast<WPARAM>(static_cast<WORD>(dx)) << 16), point_param(p.x, p.y));
}

void resize_client(HWND handle, int width, int height) {
  const auto w = find_window_quiet(handle);
  if (!w) return;
  {
    std::lock_guard lock(window_mutex());
    const RECT client = client_rect_of(*w);
    // A size the program set itself comes back from SDL as an event; since the client area already
    // matches, no second WM_SIZE is sent.
    if (client.right - client.left == width && client.bottom - client.top == height) return;
    // Grows the outer rectangle by the client area's difference, which leaves the frame as it was:
    // going from 640x480 to 800x600 adds 160 and 120.
    w->rect.right += width - (client.right - client.left);
    w->rect.bottom += height - (client.bottom - client.top);
    w->reported.right = w->reported.left + width;
    w->reported.bottom = w->reported.top + height;
  }
  // Sent after the lock is released, so whatever handles the message can take it again.
  notify(handle, WM_SIZE, IsZoomed(handle) ? SIZE_MAXIMIZED : SIZE_RESTORED,
         MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
}

// Moves the window so that its client area starts at (x, y), keeping its size. A client area at
// left 100 that is reported at 130 gives dx = 30, which shifts both sides of the outer rectangle
// and is passed on for the descendants before WM_MOVE goes out.
void move_client(HWND handle, int x, int y) {
  const auto w = find_window_quiet(handle);
  if (!w) return;
  LONG dx = 0, dy = 0;
  {
    std::lock_guard lock(window_mutex());
    const RECT client = client_rect_of(*w);
    if (client.left == x && client.top == y) return;
    dx = x - client.left;
    dy = y - client.top;
    w->rect = RECT{w->rect.left + dx, w->rect.top + dy, w->rect.right + dx, w->rect.bottom + dy};
    w->reported = RECT{x, y, x + (w->reported.right - w->reported.left), y + (w->reported.bottom - w->reported.top)};
  }
  shift_descendants(handle, dx, dy);
  notify(handle, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
}

void set_shape(HWND handle, bool minimized, bool maximized) {
  const auto w = find_window_quiet(handle);
  if (!w) return;
  RECT client;
  {
    std::lock_guard lock(window_mutex());
    // Repeated reports of the same state send nothing.
    if (w->minimized == minimized && w->maximized == maximized) return;
    w->minimized = minimized;
    w->maximized = maximized;
    client = client_rect_of(*w);
  }
  const WPARAM kind = minimized ? SIZE_MINIMIZED : maximized ? SIZE_MAXIMIZED : SIZE_RESTORED;
  // A minimized window reports a size of 0 by 0, as Windows programs expect with SIZE_MINIMIZED.
  const int width = minimized ? 0 : client.right - client.left;
  const int height = minimized ? 0 : client.bottom - client.top;
  notify(handle, WM_SIZE, kind, MAKELPARAM(static_cast<WORD>(width), static_cast<WORD>(height)));
}

// A window that gains the focus with a button press right behind it was activated by a click.
bool clicked_into(Uint32 event_id) {
  SDL_Event next;
  // Peeking leaves the press in the queue, so it is still translated as a click afterwards.
  return SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONDOWN) == 1 &&
         next.button.windowID == event_id;
}

bool never_activated(HWND window) {
  const auto w = find_window_quiet(window);
  if (!w) return false;
  std::lock_guard lock(window_mutex());
  return (w->ex_style & WS_EX_NOACTIVATE) != 0;
}

// The X server may hand the keyboard to a popup that must not take it (an open list, a menu):
// neither that popup nor the window it leaves changes its activation.
bool focus_went_to_popup() {
  SDL_Window* focus = SDL_GetKeyboardFocus();
  const auto w = focus ? find_window_by_event_id(SDL_GetWindowID(focus)) : nullptr;
  // With no SDL window in focus, the keyboard went to another program and this is false, so the
  // window is deactivated as usual.
  return w && never_activated(w->handle);
}

void translate_window(HWND handle, const SDL_WindowEvent& e) {
  switch (e.event) {
    // SDL measures the whole screen, bar included. With a bar of 20, a height of 500 means a
    // client height of 480, and in the next case a screen top of 100 means a client top of 120.
    case SDL_WINDOWEVENT_SIZE_CHANGED: resize_client(handle, e.data1, e.data2 - bar_height(handle)); break;
    case SDL_WINDOWEVENT_MOVED: move_client(handle, e.data1, e.data2 + bar_height(handle)); break;
    case SDL_WINDOWEVENT_MINIMIZED: set_shape(handle, true, false); break;
    case SDL_WINDOWEVENT_MAXIMIZED: set_shape(handle, false, true); break;
    case SDL_WINDOWEVENT_RESTORED: set_shape(handle, false, false); break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (never_activated(handle)) return_focus_from(handle);  // the server gave a popup the keyboard
      else activate(handle, true, clicked_into(e.windowID) ? WA_CLICKACTIVE : WA_ACTIVE);
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (!focus_went_to_popup()) activate(handle, false, WA_INACTIVE);
      break;
    case SDL_WINDOWEVENT_ENTER:
    case SDL_WINDOWEVENT_LEAVE: x11_note_crossing(e.timestamp); break;
    // Closing goes through the system command, as from a window's own close button, so a program
    // can handle SC_CLOSE before any WM_CLOSE.
    case SDL_WINDOWEVENT_CLOSE: PostMessageW(handle, WM_SYSCOMMAND, SC_CLOSE, 0); break;
    case SDL_WINDOWEVENT_EXPOSED:
      // Puts the bar and the last frame back at once, then asks the program to repaint without
      // erasing.
      redraw_screen(handle);
      InvalidateRect(handle, nullptr, FALSE);
      break;
    default: break;
  }
}

// The pointer while a menu holds it: every motion and press on the screen, over the program's
// windows or not, reaches the capturing window (the menu's owner) at its screen point.
void translate_grabbed_pointer() {
  for (const GrabbedPointer& report : x11_take_grabbed_pointer()) {
    const HWND capture = GetCapture();
    // Reports are taken from the queue even when nobody holds the capture; those are dropped.
    if (!capture) continue;
    UINT message = WM_NCMOUSEMOVE;
    if (report.kind != GrabbedPointer::kMove) {
      if (report.button != 1 && report.button != 3) continue;  // the middle button and the wheel
      const bool left = report.button == 1, down = report.kind == GrabbedPointer::kPress;
      message = left ? (down ? WM_NCLBUTTONDOWN : WM_NCLBUTTONUP) : (down ? WM_NCRBUTTONDOWN : WM_NCRBUTTONUP);
    }
    post_input(capture, message, HTNOWHERE, point_param(report.at.x, report.at.y), 0);
  }
}

// The mouse id our own pushed events carry (tests' synthetic input), so that they are told from
// SDL's reports of the X pointer.
constexpr Uint32 kPushedMouse = 0x5A45;

// While a menu holds the pointer on its own connection, SDL hears no real pointer event: what it
// still reports (a motion made up when a window is entered or mapped) is stale and is dropped.
bool stale_pointer_event(const SDL_Event& e) {
  // Outside a menu's grab nothing is stale. During one, key, text and window events still pass,
  // and so do pointer events marked by push_event.
  if (!x11_pointer_grabbed()) return false;
  switch (e.type) {
    case SDL_MOUSEMOTION: return e.motion.which != kPushedMouse;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: return e.button.which != kPushedMouse;
    case SDL_MOUSEWHEEL: return e.wheel.which != kPushedMouse;
    default: return false;
  }
}

void translate(const SDL_Event& e) {
  if (stale_pointer_event(e)) return;
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: translate_key(window_for(e.key.windowID), e.key); break;
    case SDL_TEXTINPUT: translate_text(window_for(e.text.windowID), e.text.text); break;
    case SDL_MOUSEMOTION: translate_motion(window_for(e.motion.windowID), e.motion); break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      translate_button(window_for(e.button.windowID), e.button);
      break;
    case SDL_MOUSEWHEEL: translate_wheel(window_for(e.wheel.windowID), e.wheel); break;
    case SDL_WINDOWEVENT: {
      // Unlike input, a window event has no fallback to the focus window: one for an unknown id
      // must not resize or close some other window.
      const auto w = find_window_by_event_id(e.window.windowID);
      if (w) translate_window(w->handle, e.window);
      break;
    }
    default: break;  // SDL_QUIT and the rest: the window events already said it
  }
}
}  // namespace

void note_alt_tap(bool tapped) { alt_tapped = tapped; }
// Reads and clears in one step, so each tap is acted on once.
bool take_alt_tap() { return alt_tapped.exchange(false); }

// Follows the parents to the last one. The handle is noted before it is looked up, so an unknown
// handle is returned as it is, and null gives null.
HWND GetAncestorTop(HWND window) {
  HWND top = window;
  while (window) {
    top = window;
    const auto w = find_window_quiet(window);
    if (!w) break;
    std::lock_guard lock(window_mutex());
    window = w->parent;
  }
  return top;
}

void pump_screen_events() {
  if (pumping) return;
  if (screen_available()) {
    // With a display, only the thread that started SDL video may pump. Without one, any thread can
    // drain the pushed events.
    if (!on_screen_thread()) return;
    ensure_events();
  }
  if (!events_ready) return;
  pumping = true;
  // Gathers input from the display; the loop below only takes what is already queued, which is all
  // there is without a screen.
  if (screen_available()) SDL_PumpEvents();
  SDL_Event e;
  while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) translate(e);
  if (screen_available()) translate_grabbed_pointer();
  pumping = false;
}

// Marks pointer events as the program's own, so stale_pointer_event lets them through during a
// menu's grab. The queue must exist before the push, hence ensure_events first.
void push_event(SDL_Event& e) {
  ensure_events();
  if (e.type == SDL_MOUSEMOTION) e.motion.which = kPushedMouse;
  if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP) e.button.which = kPushedMouse;
  if (e.type == SDL_MOUSEWHEEL) e.wheel.which = kPushedMouse;
  e.common.timestamp = SDL_GetTicks();
  SDL_PushEvent(&e);
}

// Gives 0 for an unknown window.
std::uint32_t event_id_of(HWND window) {
  const auto w = find_window_quiet(window);
  if (!w) return 0;
  std::lock_guard lock(window_mutex());
  return w->event_id;
}

}  // namespace platform::win

using namespace platform::win;

namespace platform::test {
namespace {
// Builds SDL modifiers from the tracked key state. The lock bits matter most: translate_key copies
// them back into the toggles, so leaving them out would switch Num Lock and Caps Lock off with
// each pushed key.
Uint16 modifier_state() {
  Uint16 mod = 0;
  if (key_down(VK_LSHIFT)) mod |= KMOD_LSHIFT;
  if (key_down(VK_RSHIFT)) mod |= KMOD_RSHIFT;
  if (key_down(VK_LCONTROL)) mod |= KMOD_LCTRL;
  if (key_down(VK_RCONTROL)) mod |= KMOD_RCTRL;
  if (key_down(VK_LMENU)) mod |= KMOD_LALT;
  if (key_down(VK_RMENU)) mod |= KMOD_RALT;
  if (key_toggled(VK_NUMLOCK)) mod |= KMOD_NUM;
  if (key_toggled(VK_CAPITAL)) mod |= KMOD_CAPS;
  return mod;
}

void push_window_event(HWND window, Uint8 kind, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.windowID = event_id_of(window);
  e.window.event = kind;
  e.window.data1 = data1;
  e.window.data2 = data2;
  push_event(e);
}
}  // namespace

void PushKeyEvent(HWND window, int scancode, bool down, bool repeat) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.windowID = event_id_of(window);
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat ? 1 : 0;
  e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
  const KeyInfo* key = key_by_scancode(scancode);
  // Only letters get a symbol. For other keys 0 leaves the virtual key to the scan code.
  e.key.keysym.sym = (key && key->plain >= u'a' && key->plain <= u'z') ? static_cast<SDL_Keycode>(key->plain) : 0;
  // Taken at push time: a Shift press that is queued but not yet pumped does not show here.
  e.key.keysym.mod = modifier_state();
  push_event(e);
}

void PushTextEvent(HWND window, const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  e.text.windowID = event_id_of(window);
  // Text longer than SDL's fixed buffer is cut to fit, and null becomes empty text, which posts no
  // characters.
  SDL_strlcpy(e.text.text, utf8 ? utf8 : "", sizeof e.text.text);
  push_event(e);
}

// x and y count from the top of the screen, menu bar included. dx and dy reach only raw input
// records; WM_MOUSEMOVE uses the point alone.
void PushMouseMotion(HWND window, int x, int y, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.windowID = event_id_of(window);
  e.motion.x = x;
  e.motion.y = y;
  e.motion.xrel = dx;
  e.motion.yrel = dy;
  push_event(e);
}

// Passing clicks as 2 on a press asks for a double click, which the target's class must also
// allow.
void PushMouseButton(HWND window, int button, bool down, int x, int y, int clicks) {
  SDL_Event e{};
  e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
  e.button.windowID = event_id_of(window);
  e.button.button = static_cast<Uint8>(button);
  e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.button.clicks = static_cast<Uint8>(clicks);
  e.button.x = x;
  e.button.y = y;
  push_event(e);
}

// Counts in notches: dy = 1 arrives as a wheel delta of 120.
void PushMouseWheel(HWND window, int dx, int dy) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.windowID = event_id_of(window);
  e.wheel.x = dx;
  e.wheel.y = dy;
  e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
  push_event(e);
}

void PushFocusEvent(HWND window, bool gained) {
  push_window_event(window, gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST);
}

void PushCloseEvent(HWND window) { push_window_event(window, SDL_WINDOWEVENT_CLOSE); }

// The height includes the menu bar, which translate_window takes off again.
void PushResizeEvent(HWND window, int width, int height) {
  push_window_event(window, SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
}
}  // namespace platform::test
