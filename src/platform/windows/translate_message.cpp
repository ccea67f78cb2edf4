// TranslateMessage: character messages from key downs. With a display, SDL's text input already
// brings the typed characters (layout and input method included), so only the control
// characters (Enter, Backspace, Tab, Escape, Ctrl+letter) and the menu keys (WM_SYSCHAR with Alt
// held) come from here; without one, every character comes from the US table.
#include "platform/input/keyboard.h"
#include "platform/windows/window_internal.h"

using namespace platform::win;

BOOL TranslateMessage(const MSG* msg) {
  if (!msg) return FALSE;
  const bool system = msg->message == WM_SYSKEYDOWN;
  if (msg->message != WM_KEYDOWN && !system) {
    return (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) ? TRUE : FALSE;
  }
  const KeyInfo* key = key_by_message(msg->lParam);
  if (!key) return TRUE;
  // The state as of this message, not the keyboard's state now.
  const auto held = [](int vk) { return (GetKeyState(vk) & 0x8000) != 0; };
  const auto on = [](int vk) { return (GetKeyState(vk) & 1) != 0; };
  const bool ctrl = held(VK_CONTROL);
  char16_t c = 0;
  switch (msg->wParam) {
    case VK_RETURN: c = u'\r'; break;
    case VK_BACK: c = 0x08; break;
    case VK_TAB: c = u'\t'; break;
    case VK_ESCAPE: c = 0x1B; break;
    default:
      if (ctrl && msg->wParam >= 'A' && msg->wParam <= 'Z') {
        c = static_cast<char16_t>(msg->wParam - 'A' + 1);
      } else if (!ctrl && (system || !screen_available())) {
        c = typed_char(*key, held(VK_SHIFT), on(VK_CAPITAL), on(VK_NUMLOCK));
      }
      break;
  }
  if (c) PostMessageW(msg->hwnd, system ? WM_SYSCHAR : WM_CHAR, c, msg->lParam);
  return TRUE;
}
