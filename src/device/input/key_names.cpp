// Display names of keys and pad buttons: a text of the language documents when there is one,
// else the system's key name (modifier keys without their "Left"/"Right"), else a code.

#include "device/input/input_state.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/format.h"
#include "tlib/language/text_table.h"

namespace tovrane {
namespace {
bool is_blank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v'; }

// The word must be given in lower case, as only the text's A to Z are folded. It matches a mere
// beginning too, so the caller checks what follows.
bool starts_with_word(const std::u16string& text, std::size_t at, const char* word) {
  for (std::size_t i = 0; word[i]; ++i) {
    if (at + i >= text.size()) return false;
    const char16_t c = text[at + i];
    const char16_t lower = (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
    if (lower != static_cast<char16_t>(word[i])) return false;
  }
  return true;
}

// "^\s*(Left|Right)\s+(.+)$", ignoring case: the second group, or the whole text.
std::u16string without_side(const std::u16string& text) {
  // For "Left Shift" the side ends at 4 and the rest starts at 5, giving "Shift".
  std::size_t at = 0;
  while (at < text.size() && is_blank(text[at])) ++at;
  std::size_t after = 0;
  if (starts_with_word(text, at, "left")) after = at + 4;
  else if (starts_with_word(text, at, "right")) after = at + 5;
  else return text;
  std::size_t rest = after;
  while (rest < text.size() && is_blank(text[rest])) ++rest;
  // At least one blank and some text must follow the side, so "Left" and "Leftover" come back
  // whole.
  if (rest == after || rest >= text.size()) return text;
  // A line feed in the remainder makes the pattern fail, since its dot does not match one.
  for (std::size_t i = rest; i < text.size(); ++i)
    if (text[i] == u'\n') return text;
  return text.substr(rest);
}

// The range covers left and right Shift, Control and Alt. The arrow keys are outside it, so their
// names keep "Left" and "Right".
bool is_sided_modifier(UINT vk) { return vk == VK_LWIN || vk == VK_RWIN || (vk >= VK_LSHIFT && vk <= VK_RMENU); }

const WCHAR* language_key_text(UINT vk) {
  bool missing = false;
  const WCHAR* text = GetKeyedText(KeyboardTexts(), static_cast<std::int32_t>(vk), missing);
  // An empty text counts as none, which lets the built-in table answer.
  if (text && *text) return text;
  text = FindBuiltinKeyedText(BuiltinKeyboardTexts(), static_cast<std::int32_t>(vk), missing);
  return text && *text ? text : nullptr;
}
}  // namespace

std::u16string DIApplication::GetKeyName(LPARAM info, UINT vk) {
  const KeyInfo decoded = DecodeKeyInfo(info);
  // A vk of 0 asks for the code to be worked out from the message bits.
  if (vk == 0) vk = decoded.vk;
  if (const WCHAR* text = language_key_text(vk)) return text;
  WCHAR buffer[256] = {};
  const int length = GetKeyNameTextW(static_cast<LONG>(info), buffer, 256);
  if (length > 0) {
    const std::u16string text(buffer, static_cast<std::size_t>(length));
    return is_sided_modifier(vk) ? without_side(text) : text;
  }
  // The code forms keep an unnamed key recognisable: vk 0x0E gives "Vk0E", and scan 0x1C with
  // prefix 0xE0 but no vk gives "Sc1C.E0".
  if (vk != 0) return platform::Format(u"Vk%02X", vk);
  if (decoded.scan != 0) return platform::Format(u"Sc%02X.%02X", decoded.scan, decoded.prefix);
  return {};
}

std::u16string DIApplication::GetKeyNameByVk(UINT vk) {
  // The general codes are replaced by the left ones because is_sided_modifier does not include
  // them; the side word is then removed from the system's name.
  if (vk == VK_SHIFT) vk = VK_LSHIFT;
  else if (vk == VK_CONTROL) vk = VK_LCONTROL;
  else if (vk == VK_MENU) vk = VK_LMENU;
  return GetKeyName(KeyInfoOfVk(vk), vk);
}

std::u16string DIApplication::GetButtonName(int button, int kind) {
  // Button -1 has an empty name; other negative numbers skip the tables and are printed as they
  // are.
  if (button == -1) return {};
  const TextTableRef* table = nullptr;
  if (kind == 0) {
    const DIApplication* object = Instance();
    // The XInput names serve as the default, also when there is no input object or no pad.
    const bool direct = object && object->pad_device && !object->xinput;
    table = direct ? &PadDInputTexts() : &PadXInputTexts();
  } else if (kind == 1) {
    table = &PadDInputTexts();
  } else if (kind == 2) {
    table = &PadXInputTexts();
  }
  if (table && button >= 0) {
    const WCHAR* text = text_table_get(*table, static_cast<std::uint32_t>(button));
    if (text && *text) return text;
  }
  // Reached for an unknown kind or a button without text, so button 12 shows as "12".
  return platform::Format(u"%d", button);
}

}  // namespace tovrane
