// The fixed US keyboard: for each SDL scan code its set-1 scan code and prefix, virtual key,
// key name and typed characters; MapVirtualKey and GetKeyNameTextW answer from it.
#include <SDL.h>

#include <array>

#include "platform/input/keyboard.h"
#include "platform/windows/window_internal.h"

namespace platform::win {
namespace {
// clang-format off
constexpr KeyInfo kKeys[] = {
  {SDL_SCANCODE_ESCAPE, 0x01, 0, VK_ESCAPE, 0, u"Esc", 0x1B, 0x1B},
  {SDL_SCANCODE_1, 0x02, 0, '1', 0, u"1", u'1', u'!'},
  {SDL_SCANCODE_2, 0x03, 0, '2', 0, u"2", u'2', u'@'},
  {SDL_SCANCODE_3, 0x04, 0, '3', 0, u"3", u'3', u'#'},
  {SDL_SCANCODE_4, 0x05, 0, '4', 0, u"4", u'4', u'$'},
  {SDL_SCANCODE_5, 0x06, 0, '5', 0, u"5", u'5', u'%'},
  {SDL_SCANCODE_6, 0x07, 0, '6', 0, u"6", u'6', u'^'},
  {SDL_SCANCODE_7, 0x08, 0, '7', 0, u"7", u'7', u'&'},
  {SDL_SCANCODE_8, 0x09, 0, '8', 0, u"8", u'8', u'*'},
  {SDL_SCANCODE_9, 0x0A, 0, '9', 0, u"9", u'9', u'('},
  {SDL_SCANCODE_0, 0x0B, 0, '0', 0, u"0", u'0', u')'},
  {SDL_SCANCODE_MINUS, 0x0C, 0, VK_OEM_MINUS, 0, u"-", u'-', u'_'},
  {SDL_SCANCODE_EQUALS, 0x0D, 0, VK_OEM_PLUS, 0, u"=", u'=', u'+'},
  {SDL_SCANCODE_BACKSPACE, 0x0E, 0, VK_BACK, 0, u"Backspace", 0x08, 0x08},
  {SDL_SCANCODE_TAB, 0x0F, 0, VK_TAB, 0, u"Tab", 0x09, 0x09},
  {SDL_SCANCODE_Q, 0x10, 0, 'Q', 0, u"Q", u'q', u'Q'},
  {SDL_SCANCODE_W, 0x11, 0, 'W', 0, u"W", u'w', u'W'},
  {SDL_SCANCODE_E, 0x12, 0, 'E', 0, u"E", u'e', u'E'},
  {SDL_SCANCODE_R, 0x13, 0, 'R', 0, u"R", u'r', u'R'},
  {SDL_SCANCODE_T, 0x14, 0, 'T', 0, u"T", u't', u'T'},
  {SDL_SCANCODE_Y, 0x15, 0, 'Y', 0, u"Y", u'y', u'Y'},
  {SDL_SCANCODE_U, 0x16, 0, 'U', 0, u"U", u'u', u'U'},
  {SDL_SCANCODE_I, 0x17, 0, 'I', 0, u"I", u'i', u'I'},
  {SDL_SCANCODE_O, 0x18, 0, 'O', 0, u"O", u'o', u'O'},
  {SDL_SCANCODE_P, 0x19, 0, 'P', 0, u"P", u'p', u'P'},
  {SDL_SCANCODE_LEFTBRACKET, 0x1A, 0, VK_OEM_4, 0, u"[", u'[', u'{'},
  {SDL_SCANCODE_RIGHTBRACKET, 0x1B, 0, VK_OEM_6, 0, u"]", u']', u'}'},
  {SDL_SCANCODE_RETURN, 0x1C, 0, VK_RETURN, 0, u"Enter", 0x0D, 0x0D},
  {SDL_SCANCODE_KP_ENTER, 0x1C, 0xE0, VK_RETURN, 0, u"Num Enter", 0x0D, 0x0D},
  {SDL_SCANCODE_LCTRL, 0x1D, 0, VK_LCONTROL, 0, u"Ctrl", 0, 0},
  {SDL_SCANCODE_RCTRL, 0x1D, 0xE0, VK_RCONTROL, 0, u"Right Ctrl", 0, 0},
  {SDL_SCANCODE_A, 0x1E, 0, 'A', 0, u"A", u'a', u'A'},
  {SDL_SCANCODE_S, 0x1F, 0, 'S', 0, u"S", u's', u'S'},
  {SDL_SCANCODE_D, 0x20, 0, 'D', 0, u"D", u'd', u'D'},
  {SDL_SCANCODE_F, 0x21, 0, 'F', 0, u"F", u'f', u'F'},
  {SDL_SCANCODE_G, 0x22, 0, 'G', 0, u"G", u'g', u'G'},
  {SDL_SCANCODE_H, 0x23, 0, 'H', 0, u"H", u'h', u'H'},
  {SDL_SCANCODE_J, 0x24, 0, 'J', 0, u"J", u'j', u'J'},
  {SDL_SCANCODE_K, 0x25, 0, 'K', 0, u"K", u'k', u'K'},
  {SDL_SCANCODE_L, 0x26, 0, 'L', 0, u"L", u'l', u'L'},
  {SDL_SCANCODE_SEMICOLON, 0x27, 0, VK_OEM_1, 0, u";", u';', u':'},
  {SDL_SCANCODE_APOSTROPHE, 0x28, 0, VK_OEM_7, 0, u"'", u'\'', u'"'},
  {SDL_SCANCODE_GRAVE, 0x29, 0, VK_OEM_3, 0, u"`", u'`', u'~'},
  {SDL_SCANCODE_LSHIFT, 0x2A, 0, VK_LSHIFT, 0, u"Shift", 0, 0},
  {SDL_SCANCODE_BACKSLASH, 0x2B, 0, VK_OEM_5, 0, u"\\", u'\\', u'|'},
  {SDL_SCANCODE_NONUSHASH, 0x2B, 0, VK_OEM_5, 0, u"\\", u'\\', u'|'},
  {SDL_SCANCODE_Z, 0x2C, 0, 'Z', 0, u"Z", u'z', u'Z'},
  {SDL_SCANCODE_X, 0x2D, 0, 'X', 0, u"X", u'x', u'X'},
  {SDL_SCANCODE_C, 0x2E, 0, 'C', 0, u"C", u'c', u'C'},
  {SDL_SCANCODE_V, 0x2F, 0, 'V', 0, u"V", u'v', u'V'},
  {SDL_SCANCODE_B, 0x30, 0, 'B', 0, u"B", u'b', u'B'},
  {SDL_SCANCODE_N, 0x31, 0, 'N', 0, u"N", u'n', u'N'},
  {SDL_SCANCODE_M, 0x32, 0, 'M', 0, u"M", u'm', u'M'},
  {SDL_SCANCODE_COMMA, 0x33, 0, VK_OEM_COMMA, 0, u",", u',', u'<'},
  {SDL_SCANCODE_PERIOD, 0x34, 0, VK_OEM_PERIOD, 0, u".", u'.', u'>'},
  {SDL_SCANCODE_SLASH, 0x35, 0, VK_OEM_2, 0, u"/", u'/', u'?'},
  {SDL_SCANCODE_KP_DIVIDE, 0x35, 0xE0, VK_DIVIDE, 0, u"Num /", u'/', u'/'},
  {SDL_SCANCODE_RSHIFT, 0x36, 0, VK_RSHIFT, 0, u"Right Shift", 0, 0},
  {SDL_SCANCODE_KP_MULTIPLY, 0x37, 0, VK_MULTIPLY, 0, u"Num *", u'*', u'*'},
  {SDL_SCANCODE_PRINTSCREEN, 0x37, 0xE0, VK_SNAPSHOT, 0, u"Prnt Scrn", 0, 0},
  {SDL_SCANCODE_LALT, 0x38, 0, VK_LMENU, 0, u"Alt", 0, 0},
  {SDL_SCANCODE_RALT, 0x38, 0xE0, VK_RMENU, 0, u"Right Alt", 0, 0},
  {SDL_SCANCODE_SPACE, 0x39, 0, VK_SPACE, 0, u"Space", u' ', u' '},
  {SDL_SCANCODE_CAPSLOCK, 0x3A, 0, VK_CAPITAL, 0, u"Caps Lock", 0, 0},
  {SDL_SCANCODE_F1, 0x3B, 0, VK_F1, 0, u"F1", 0, 0},
  {SDL_SCANCODE_F2, 0x3C, 0, VK_F1 + 1, 0, u"F2", 0, 0},
  {SDL_SCANCODE_F3, 0x3D, 0, VK_F1 + 2, 0, u"F3", 0, 0},
  {SDL_SCANCODE_F4, 0x3E, 0, VK_F1 + 3, 0, u"F4", 0, 0},
  {SDL_SCANCODE_F5, 0x3F, 0, VK_F1 + 4, 0, u"F5", 0, 0},
  {SDL_SCANCODE_F6, 0x40, 0, VK_F1 + 5, 0, u"F6", 0, 0},
  {SDL_SCANCODE_F7, 0x41, 0, VK_F1 + 6, 0, u"F7", 0, 0},
  {SDL_SCANCODE_F8, 0x42, 0, VK_F1 + 7, 0, u"F8", 0, 0},
  {SDL_SCANCODE_F9, 0x43, 0, VK_F1 + 8, 0, u"F9", 0, 0},
  {SDL_SCANCODE_F10, 0x44, 0, VK_F1 + 9, 0, u"F10", 0, 0},
  {SDL_SCANCODE_PAUSE, 0x1D, 0xE1, VK_PAUSE, 0, u"Pause", 0, 0},
  {SDL_SCANCODE_NUMLOCKCLEAR, 0x45, 0, VK_NUMLOCK, 0, u"Num Lock", 0, 0},
  {SDL_SCANCODE_SCROLLLOCK, 0x46, 0, VK_SCROLL, 0, u"Scroll Lock", 0, 0},
  {SDL_SCANCODE_KP_7, 0x47, 0, VK_NUMPAD7, VK_HOME, u"Num 7", u'7', u'7'},
  {SDL_SCANCODE_KP_8, 0x48, 0, VK_NUMPAD8, VK_UP, u"Num 8", u'8', u'8'},
  {SDL_SCANCODE_KP_9, 0x49, 0, VK_NUMPAD9, VK_PRIOR, u"Num 9", u'9', u'9'},
  {SDL_SCANCODE_KP_MINUS, 0x4A, 0, VK_SUBTRACT, 0, u"Num -", u'-', u'-'},
  {SDL_SCANCODE_KP_4, 0x4B, 0, VK_NUMPAD4, VK_LEFT, u"Num 4", u'4', u'4'},
  {SDL_SCANCODE_KP_5, 0x4C, 0, VK_NUMPAD5, VK_CLEAR, u"Num 5", u'5', u'5'},
  {SDL_SCANCODE_KP_6, 0x4D, 0, VK_NUMPAD6, VK_RIGHT, u"Num 6", u'6', u'6'},
  {SDL_SCANCODE_KP_PLUS, 0x4E, 0, VK_ADD, 0, u"Num +", u'+', u'+'},
  {SDL_SCANCODE_KP_1, 0x4F, 0, VK_NUMPAD1, VK_END, u"Num 1", u'1', u'1'},
  {SDL_SCANCODE_KP_2, 0x50, 0, VK_NUMPAD2, VK_DOWN, u"Num 2", u'2', u'2'},
  {SDL_SCANCODE_KP_3, 0x51, 0, VK_NUMPAD3, VK_NEXT, u"Num 3", u'3', u'3'},
  {SDL_SCANCODE_KP_0, 0x52, 0, VK_NUMPAD0, VK_INSERT, u"Num 0", u'0', u'0'},
  {SDL_SCANCODE_KP_PERIOD, 0x53, 0, VK_DECIMAL, VK_DELETE, u"Num Del", u'.', u'.'},
  {SDL_SCANCODE_NONUSBACKSLASH, 0x56, 0, VK_OEM_102, 0, u"\\", u'\\', u'|'},
  {SDL_SCANCODE_F11, 0x57, 0, VK_F11, 0, u"F11", 0, 0},
  {SDL_SCANCODE_F12, 0x58, 0, VK_F12, 0, u"F12", 0, 0},
  {SDL_SCANCODE_KP_EQUALS, 0x59, 0, VK_CLEAR, 0, u"Num =", u'=', u'='},
  {SDL_SCANCODE_F13, 0x64, 0, VK_F13, 0, u"F13", 0, 0},
  {SDL_SCANCODE_F14, 0x65, 0, VK_F13 + 1, 0, u"F14", 0, 0},
  {SDL_SCANCODE_F15, 0x66, 0, VK_F13 + 2, 0, u"F15", 0, 0},
  {SDL_SCANCODE_F16, 0x67, 0, VK_F13 + 3, 0, u"F16", 0, 0},
  {SDL_SCANCODE_F17, 0x68, 0, VK_F13 + 4, 0, u"F17", 0, 0},
  {SDL_SCANCODE_F18, 0x69, 0, VK_F13 + 5, 0, u"F18", 0, 0},
  {SDL_SCANCODE_F19, 0x6A, 0, VK_F13 + 6, 0, u"F19", 0, 0},
  {SDL_SCANCODE_F20, 0x6B, 0, VK_F13 + 7, 0, u"F20", 0, 0},
  {SDL_SCANCODE_F21, 0x6C, 0, VK_F13 + 8, 0, u"F21", 0, 0},
  {SDL_SCANCODE_F22, 0x6D, 0, VK_F13 + 9, 0, u"F22", 0, 0},
  {SDL_SCANCODE_F23, 0x6E, 0, VK_F13 + 10, 0, u"F23", 0, 0},
  {SDL_SCANCODE_F24, 0x76, 0, VK_F24, 0, u"F24", 0, 0},
  {SDL_SCANCODE_INTERNATIONAL2, 0x70, 0, VK_KANA, 0, u"Katakana Hiragana", 0, 0},
  {SDL_SCANCODE_INTERNATIONAL1, 0x73, 0, VK_OEM_102, 0, u"Ro", u'\\', u'_'},
  {SDL_SCANCODE_INTERNATIONAL4, 0x79, 0, VK_CONVERT, 0, u"Convert", 0, 0},
  {SDL_SCANCODE_INTERNATIONAL5, 0x7B, 0, VK_NONCONVERT, 0, u"No Convert", 0, 0},
  {SDL_SCANCODE_INTERNATIONAL3, 0x7D, 0, VK_OEM_5, 0, u"Yen", u'\\', u'|'},
  {SDL_SCANCODE_AUDIONEXT, 0x19, 0xE0, VK_MEDIA_NEXT_TRACK, 0, u"Next Track", 0, 0},
  {SDL_SCANCODE_MUTE, 0x20, 0xE0, VK_VOLUME_MUTE, 0, u"Mute", 0, 0},
  {SDL_SCANCODE_AUDIOMUTE, 0x20, 0xE0, VK_VOLUME_MUTE, 0, u"Mute", 0, 0},
  {SDL_SCANCODE_AUDIOPLAY, 0x22, 0xE0, VK_MEDIA_PLAY_PAUSE, 0, u"Play/Pause", 0, 0},
  {SDL_SCANCODE_AUDIOSTOP, 0x24, 0xE0, VK_MEDIA_STOP, 0, u"Stop", 0, 0},
  {SDL_SCANCODE_VOLUMEDOWN, 0x2E, 0xE0, VK_VOLUME_DOWN, 0, u"Volume Down", 0, 0},
  {SDL_SCANCODE_VOLUMEUP, 0x30, 0xE0, VK_VOLUME_UP, 0, u"Volume Up", 0, 0},
  {SDL_SCANCODE_AUDIOPREV, 0x10, 0xE0, VK_MEDIA_PREV_TRACK, 0, u"Previous Track", 0, 0},
  {SDL_SCANCODE_HOME, 0x47, 0xE0, VK_HOME, 0, u"Home", 0, 0},
  {SDL_SCANCODE_UP, 0x48, 0xE0, VK_UP, 0, u"Up", 0, 0},
  {SDL_SCANCODE_PAGEUP, 0x49, 0xE0, VK_PRIOR, 0, u"Page Up", 0, 0},
  {SDL_SCANCODE_LEFT, 0x4B, 0xE0, VK_LEFT, 0, u"Left", 0, 0},
  {SDL_SCANCODE_RIGHT, 0x4D, 0xE0, VK_RIGHT, 0, u"Right", 0, 0},
  {SDL_SCANCODE_END, 0x4F, 0xE0, VK_END, 0, u"End", 0, 0},
  {SDL_SCANCODE_DOWN, 0x50, 0xE0, VK_DOWN, 0, u"Down", 0, 0},
  {SDL_SCANCODE_PAGEDOWN, 0x51, 0xE0, VK_NEXT, 0, u"Page Down", 0, 0},
  {SDL_SCANCODE_INSERT, 0x52, 0xE0, VK_INSERT, 0, u"Insert", 0, 0},
  {SDL_SCANCODE_DELETE, 0x53, 0xE0, VK_DELETE, 0, u"Delete", 0, 0},
  {SDL_SCANCODE_LGUI, 0x5B, 0xE0, VK_LWIN, 0, u"Left Windows", 0, 0},
  {SDL_SCANCODE_RGUI, 0x5C, 0xE0, VK_RWIN, 0, u"Right Windows", 0, 0},
  {SDL_SCANCODE_APPLICATION, 0x5D, 0xE0, VK_APPS, 0, u"Application", 0, 0},
  {SDL_SCANCODE_SLEEP, 0x5F, 0xE0, VK_SLEEP, 0, u"Sleep", 0, 0},
};
// clang-format on

const std::array<const KeyInfo*, SDL_NUM_SCANCODES>& by_scancode() {
  // The index is built once, by the lambda on the first call. Its pointers stay valid for the
  // whole run because they point into the constant kKeys, and scan codes without a row stay null.
  static const auto table = [] {
    std::array<const KeyInfo*, SDL_NUM_SCANCODES> t{};
    // The test for an empty entry makes the first row win if a scan code is listed more than once.
    for (const auto& k : kKeys)
      if (!t[k.sdl_scancode]) t[k.sdl_scancode] = &k;
    return t;
  }();
  return table;
}

// The key a prefixed scan code (0xE0nn, 0xE11D) stands for.
const KeyInfo* key_by_scan(UINT code) {
  // The high byte is the prefix and the low byte the scan code: 0xE01D splits into 0xE0 and 0x1D,
  // the right Ctrl, while plain 0x1D has prefix 0 and is the left one. Both parts must match,
  // since many scan codes appear in the table under two prefixes.
  const BYTE prefix = static_cast<BYTE>(code >> 8);
  const USHORT scan = static_cast<USHORT>(code & 0xFF);
  // Table order decides between rows with the same scan code and prefix: 0x2B answers as the
  // backslash row, which stands before the non-US one, and 0xE020 as SDL_SCANCODE_MUTE. Keep the
  // preferred row first when adding keys.
  for (const auto& k : kKeys)
    if (k.scan == scan && k.prefix == prefix) return &k;
  // The E0 form of a key that has none answers as the plain key (as Windows maps 0xE02A).
  if (prefix == 0xE0)
    for (const auto& k : kKeys)
      if (k.scan == scan && k.prefix == 0) return &k;
  // Only 0xE0 falls back to the plain key, so 0xE12A ends here although 0x2A has a row.
  return nullptr;
}

// Folds the left and right forms of Shift, Ctrl and Alt into the key without a side; other codes
// pass through unchanged.
UINT generic_vk(UINT vk) {
  switch (vk) {
    case VK_LSHIFT:
    case VK_RSHIFT: return VK_SHIFT;
    case VK_LCONTROL:
    case VK_RCONTROL: return VK_CONTROL;
    case VK_LMENU:
    case VK_RMENU: return VK_MENU;
    default: return vk;
  }
}
}  // namespace

const KeyInfo* key_by_scancode(int sdl_scancode) {
  // The bounds check protects the array index below. Code 0 is SDL's unknown key, and a code
  // within range still gives null when the table has no row for it.
  if (sdl_scancode <= 0 || sdl_scancode >= SDL_NUM_SCANCODES) return nullptr;
  return by_scancode()[sdl_scancode];
}

// A vk_no_num of 0 marks a key that Num Lock does not affect. Keypad 7 is VK_NUMPAD7 with Num Lock
// on and VK_HOME with it off, while keypad plus is VK_ADD either way.
UINT specific_vk(const KeyInfo& key, bool num_lock) { return (!num_lock && key.vk_no_num) ? key.vk_no_num : key.vk; }

// Num Lock is settled first and the side is dropped afterwards, so the right Shift becomes
// VK_SHIFT and keypad 7 without Num Lock stays VK_HOME.
UINT message_vk(const KeyInfo& key, bool num_lock) { return generic_vk(specific_vk(key, num_lock)); }

// Answers 0 when the key types nothing, which is also what the rows with zero in both character
// columns give.
char16_t typed_char(const KeyInfo& key, bool shift, bool caps_lock, bool num_lock) {
  // With Num Lock off, the keypad digits and the decimal key act as navigation keys and type
  // nothing. Keypad keys such as divide have no second key and still type.
  if (key.vk_no_num && !num_lock) return 0;
  // Caps Lock acts on letters only, recognised by their lower-case plain character.
  const bool letter = key.plain >= u'a' && key.plain <= u'z';
  // The comparison works as an exclusive or: for the A key, Shift or Caps Lock alone gives 'A' and
  // both together give 'a'. For the 1 key the Caps Lock side is false, so only Shift turns '1'
  // into '!'.
  return (shift != (letter && caps_lock)) ? key.shifted : key.plain;
}

// Finds the key from the lparam of a key message, which holds the scan code in bits 16-23 and the
// extended flag in bit 24.
const KeyInfo* key_by_message(LPARAM lparam) {
  const UINT scan = (static_cast<UINT>(lparam) >> 16) & 0xFF;
  const bool extended = (lparam & (1 << 24)) != 0;
  // This must come before the table lookup, because the table lists Num Lock as plain 0x45 and
  // Pause as 0xE11D, whereas messages carry both as 0x45 and tell them apart by the extended flag.
  // Without it a Pause message would be taken for Num Lock.
  if (scan == 0x45) return key_by_scancode(extended ? SDL_SCANCODE_NUMLOCKCLEAR : SDL_SCANCODE_PAUSE);
  const KeyInfo* key = key_by_scan(extended ? (0xE000 | scan) : scan);
  // key_by_scan may answer an extended code with the plain key. That answer is refused here, so an
  // extended 0x1E gives null and not the A key.
  return (key && extended && key->prefix != 0xE0) ? nullptr : key;
}

// Exact matches are tried over the whole table before the looser ones. VK_HOME thus finds the Home
// key and not keypad 7, although the keypad row stands earlier, and VK_SHIFT, which no row holds
// as its vk, reaches the left Shift in the second pass. Where several rows share a virtual key the
// first wins, so VK_RETURN means the main Enter.
const KeyInfo* key_by_vk(UINT vk) {
  for (const auto& k : kKeys)
    if (k.vk == vk) return &k;
  for (const auto& k : kKeys)
    if (k.vk_no_num == vk || generic_vk(k.vk) == vk) return &k;
  return nullptr;
}

}  // namespace platform::win

using namespace platform::win;

// Each map type turns its input into a table row and answers from another column; 0 means that
// there is no translation.
UINT MapVirtualKeyW(UINT code, UINT map_type) {
  switch (map_type) {
    case MAPVK_VK_TO_VSC:
    case MAPVK_VK_TO_VSC_EX: {
      const KeyInfo* key = key_by_vk(code);
      if (!key) return 0;
      // Only the extended type keeps the prefix, in the high byte: VK_RCONTROL gives 0xE01D with
      // MAPVK_VK_TO_VSC_EX but 0x1D with MAPVK_VK_TO_VSC, the same as the left Ctrl. VK_PAUSE
      // gives 0xE11D and 0x1D in the same way.
      return (map_type == MAPVK_VK_TO_VSC_EX && key->prefix) ? (static_cast<UINT>(key->prefix) << 8) | key->scan
                                                             : key->scan;
    }
    case MAPVK_VSC_TO_VK:
    case MAPVK_VSC_TO_VK_EX: {
      // The code is passed on whole, so a prefix in its high byte counts for both map types:
      // 0xE047 is the Home key and 0x47 is keypad 7.
      const KeyInfo* key = key_by_scan(code);
      if (!key) return 0;
      // Without the extension the keypad answers its Num Lock off keys, as Windows does.
      const UINT vk = key->vk_no_num ? key->vk_no_num : key->vk;
      // The plain type drops the side and the extended one keeps it: scan code 0x36 gives VK_SHIFT
      // with the first and VK_RSHIFT with the second.
      return map_type == MAPVK_VSC_TO_VK ? generic_vk(vk) : vk;
    }
    case MAPVK_VK_TO_CHAR: {
      const KeyInfo* key = key_by_vk(code);
      // Keys that type nothing, such as the arrows and F1, have a plain character of 0 and end
      // here.
      if (!key || !key->plain) return 0;
      // Letters answer with their capital, taken from the shifted column, and other keys with
      // their unshifted character: 'A' gives 'A', and VK_OEM_PLUS gives '='.
      return (key->plain >= u'a' && key->plain <= u'z') ? key->shifted : key->plain;
    }
    default: return 0;
  }
}

// Both the input and the answer are numbers, with no text to convert, so the two forms can share
// one body.
UINT MapVirtualKeyA(UINT code, UINT map_type) { return MapVirtualKeyW(code, map_type); }

// Writes the name of the key described by a key message's lparam and returns its length without
// the terminator. The capacity does count the terminator.
int GetKeyNameTextW(LONG lparam, LPWSTR buffer, int capacity) {
  if (!buffer || capacity <= 0) return 0;
  const UINT scan = (static_cast<UINT>(lparam) >> 16) & 0xFF;
  const bool extended = (lparam & (1 << 24)) != 0;
  // Bit 25 is the caller's request not to tell left from right.
  const bool no_sides = (lparam & (1 << 25)) != 0;
  const KeyInfo* key = key_by_scan(extended ? (0xE000 | scan) : scan);
  // The fallback of key_by_scan is refused here as in key_by_message. The 0x45 case has to follow
  // this line: Num Lock arrives as extended but its row has prefix 0, so this check would throw it
  // away if it ran second.
  if (key && extended && key->prefix != 0xE0) key = nullptr;
  // Key messages give Num Lock as extended 0x45 and Pause as plain 0x45.
  if (scan == 0x45) key = key_by_scancode(extended ? SDL_SCANCODE_NUMLOCKCLEAR : SDL_SCANCODE_PAUSE);
  if (!key) {
    // The buffer is ended even on failure, so the caller finds an empty string and not old
    // contents.
    buffer[0] = 0;
    return 0;
  }
  const char16_t* name = key->name;
  if (no_sides) {
    // Only the right-hand keys need another name, because the table already calls the left ones
    // Shift, Ctrl and Alt.
    switch (key->vk) {
      case VK_RSHIFT: name = u"Shift"; break;
      case VK_RCONTROL: name = u"Ctrl"; break;
      case VK_RMENU: name = u"Alt"; break;
      default: break;
    }
  }
  int count = 0;
  // One place is kept for the terminator, so a long name is cut: with a capacity of 5, "Right
  // Shift" becomes "Righ" and the result is 4. A capacity of 1 gives an empty string and 0.
  while (name[count] && count < capacity - 1) {
    buffer[count] = name[count];
    ++count;
  }
  buffer[count] = 0;
  return count;
}
