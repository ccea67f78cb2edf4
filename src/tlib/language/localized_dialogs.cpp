// Dialog and menu texts from the language document, and the dialog's text font.
#include "tlib/language/localized_dialogs.h"

#include <cmath>
#include <cstring>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/dialogs/dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/windows/window.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/language/localize.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/log.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/trans_code.h"

namespace {
using json = nlohmann::json;

// Counted in WCHARs with the terminator, so a menu text holds at most 4095 of them.
constexpr int kMenuTextCapacity = 4096;

// A document number as a 32-bit signed value: integers wrap, floating values are truncated.
std::int32_t Truncated(const json& number) {
  // Only the low 32 bits survive: 4294967295 becomes -1.
  if (number.is_number_integer()) return static_cast<std::int32_t>(number.get<std::int64_t>());
  if (number.is_number_unsigned()) return static_cast<std::int32_t>(number.get<std::uint64_t>());
  const double value = number.get<double>();
  // Checked before the cast, as converting an infinite, NaN or too large double to an integer is
  // undefined. Within the range -2.7 becomes -2.
  if (!std::isfinite(value) || std::abs(value) >= 9.2e18) return 0;
  return static_cast<std::int32_t>(static_cast<std::int64_t>(std::trunc(value)));
}

// The caller must have checked is_string: get_ref throws on a value of another type.
std::u16string Wide(const json& text) { return TRANS_CODE::Utf8StringToWstring(text.get_ref<const std::string&>()); }

// The document's member section when it is an object, else null.
const json* Section(const char* section) {
  // The returned pointer is into the UI document, so it must not be kept beyond it.
  const json* document = GetUIDocument();
  if (!document || !section || !document->is_object()) return nullptr;
  const auto found = document->find(section);
  return found != document->end() && found->is_object() ? &*found : nullptr;
}

// The dialog font every dialog starts from, built once from the language's dialogbox faces.
const FontDescription& DialogFontTemplate() {
  // Being static, it keeps the language of the first call, and settings served later do not change
  // it. The height stays 0 here, because GetDialogFont sets it for each dialog.
  static const FontDescription description = [] {
    const INTERNATIONAL::LocalizeInfoEx& info = get_localize_info();
    const ChosenFace chosen = ChooseFace(ConvertRoleFaces(info.dialogbox_fonts()));
    FontDescription d{};
    d.logfont.lfWeight = chosen.weight;
    d.logfont.lfCharSet = info.charset;
    d.logfont.lfQuality = ANTIALIASED_QUALITY;
    d.logfont.lfPitchAndFamily = FF_SWISS | VARIABLE_PITCH;
    const std::u16string face = chosen.has_face ? chosen.face : std::u16string();
    // At most 31 characters are copied. The description was zeroed, so the last place of
    // lfFaceName still holds the terminator for a longer name, and with no chosen face the name
    // stays empty.
    std::memcpy(d.logfont.lfFaceName, face.data(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1) * sizeof(WCHAR));
    d.flags = kFontNoAsciiSheet | kFontProportional;
    d.scale = chosen.scale;
    return d;
  }();
  return description;
}
}  // namespace

void ReadPairTable(DialogTexts& out, const json& object, const char* member, const char* section) {
  if (!object.is_object() || !member) return;
  const auto found = object.find(member);
  if (found == object.end() || !found->is_array()) return;
  const json& pairs = *found;
  if (pairs.size() % 2 != 0)
    LogPrintfW(u"Error: Odd amount of data in %S for %S.", member, section ? section : "");
  // Testing i + 1 keeps a lone last element out and is also correct for an empty array: [1, "OK",
  // 2] sets control 1 only. A pair of the wrong types is skipped by itself, and a repeated id
  // keeps its last text.
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const json& key = pairs[i];
    const json& value = pairs[i + 1];
    if (value.is_string() && key.is_number()) out.texts[Truncated(key)] = Wide(value);
  }
}

// Adds to out without clearing it, so members the document lacks keep what the caller had there.
// The direct form fills only the texts and never touches height or caption.
void ReadDialogTexts(DialogTexts& out, const char* section, bool direct, const char* name) {
  if (!name) return;
  const json* object = Section(section);
  if (!object) return;
  if (direct) {
    ReadPairTable(out, *object, name, section);
    return;
  }
  const auto entry = object->find(name);
  if (entry == object->end() || !entry->is_object()) return;
  // has_height is kept apart from the value so that GetDialogFont can tell a given height, even 0,
  // from a missing one.
  if (const auto height = entry->find("height"); height != entry->end() && height->is_number()) {
    out.height = Truncated(*height);
    out.has_height = true;
  }
  if (const auto caption = entry->find("caption"); caption != entry->end() && caption->is_string())
    out.caption = Wide(*caption);
  ReadPairTable(out, *entry, "table", section);
}

void GetDialogFont(FontDescription& out, HWND dialog, const DialogTexts& texts) {
  out = DialogFontTemplate();
  if (texts.has_height) {
    out.logfont.lfHeight = texts.height;
    return;
  }
  // Stands unless everything below succeeds: a null dialog, a dialog without a font of its own, or
  // a failed GDI call all leave 15.
  out.logfont.lfHeight = 15;
  const auto font = dialog ? reinterpret_cast<HFONT>(SendMessageW(dialog, WM_GETFONT, 0, 0)) : nullptr;
  if (!font) return;
  const HDC screen = GetDC(nullptr);
  if (!screen) return;
  // The metrics are those of the font selected into a device context, so the dialog's font is put
  // into the screen's for a moment. A null result means the selection failed, and then there is
  // nothing to measure or put back.
  const HGDIOBJ previous = SelectObject(screen, font);
  TEXTMETRICW metrics{};
  if (previous && GetTextMetricsW(screen, &metrics)) {
    // tmHeight is the cell height, and a positive lfHeight asks for a cell height too, so the two
    // fit together. Dividing by the window's scale brings it back to 96 DPI: 24 at a scale of 1.5
    // gives 16.
    const LONG height = std::abs(metrics.tmHeight);
    const float scale = tovrane::sys::GetWindowDpiScale(dialog).y;
    out.logfont.lfHeight = scale == 1.0f ? height : static_cast<LONG>(std::lround(height / scale));
  }
  // The old font goes back before the release, so the dialog's font does not stay selected in a
  // shared screen context.
  if (previous) SelectObject(screen, previous);
  ReleaseDC(nullptr, screen);
}

// An id the dialog does not have makes SetDlgItemTextW fail without effect, and an empty caption
// leaves the present title. The font is only described in out; putting it on the dialog is left to
// the caller.
void ApplyDialogTexts(FontDescription& out, HWND dialog, const DialogTexts& texts) {
  if (dialog) {
    for (const auto& [id, text] : texts.texts) SetDlgItemTextW(dialog, id, text.c_str());
    if (!texts.caption.empty()) SetWindowTextW(dialog, texts.caption.c_str());
  }
  GetDialogFont(out, dialog, texts);
}

// When the document has no entry of that name the texts stay empty, so the dialog keeps its own
// and only the font description is produced.
void LocalizeDialog(FontDescription& out, HWND dialog, const char* name) {
  DialogTexts texts;
  ReadDialogTexts(texts, "dialog", false, name);
  ApplyDialogTexts(out, dialog, texts);
}

BOOL SetMenuItemText(HMENU menu, UINT item, BOOL by_position, const json& value) {
  if (!menu || !value.is_string()) return FALSE;
  const std::string& text = value.get_ref<const std::string&>();
  WCHAR buffer[kMenuTextCapacity]{};
  TRANS_CODE::Utf8ToWideConvert(TRANS_CODE::FromUtf8{text.c_str(), static_cast<int>(text.size()), 0}, buffer,
                                kMenuTextCapacity);
  // Ends the text whatever the conversion wrote, so a long one cannot run past the buffer.
  buffer[kMenuTextCapacity - 1] = 0;
  MENUITEMINFOW info{};
  info.cbSize = sizeof info;
  // With MIIM_STRING alone, the item's id, state and sub-menu stay as they are.
  info.fMask = MIIM_STRING;
  info.dwTypeData = buffer;
  return SetMenuItemInfoW(menu, item, by_position, &info);
}

// A string renames the parent item through which the menu hangs, and an array gives pairs for the
// menu's own items. At the top level the parent is null, and SetMenuItemText then does nothing.
void ApplyMenuTexts(const MenuParentItem& parent, HMENU menu, const json& description, const char* name) {
  if (description.is_string()) {
    SetMenuItemText(parent.menu, parent.position, TRUE, description);
    return;
  }
  if (!description.is_array()) return;
  if (description.size() % 2 != 0) LogPrintfW(u"Error: Odd amount of data in %S for %S.", name ? name : "", "menu");
  for (std::size_t i = 0; i + 1 < description.size(); i += 2) {
    const json& key = description[i];
    const json& value = description[i + 1];
    // The key chooses the target: null is the parent item, a positive number a command id, and
    // zero or a negative number a position. In [null, "File", 101, "Open", -2, "Recent"] the menu
    // itself becomes "File", command 101 "Open" and the third item "Recent".
    if (key.is_null()) {
      SetMenuItemText(parent.menu, parent.position, TRUE, value);
    } else if (key.is_number()) {
      const std::int32_t k = Truncated(key);
      if (k > 0) {
        SetMenuItemText(menu, static_cast<UINT>(k), FALSE, value);
      } else if (menu) {
        // Position -k: a sub-menu takes the value as its own description (the recursion goes
        // no deeper than the menu itself); a plain item takes only a text.
        const UINT position = static_cast<UINT>(-static_cast<std::int64_t>(k));
        const HMENU sub = GetSubMenu(menu, static_cast<int>(position));
        // For a plain item sub is null, and the call then sets the text through the parent pair
        // given here. An array for a plain item is ignored.
        if (sub || value.is_string()) ApplyMenuTexts(MenuParentItem{menu, position}, sub, value, name);
      }
    }
  }
}

// Gives the menu back on each path, changed or not, so a call can be wrapped around the one that
// loads it.
HMENU load_menu_text_resource(HMENU menu, const char* name) {
  if (!menu || !name) return menu;
  const json* menus = Section("menu");
  if (!menus) return menu;
  const auto entry = menus->find(name);
  if (entry == menus->end()) return menu;
  ApplyMenuTexts(MenuParentItem{nullptr, 0}, menu, *entry, name);
  return menu;
}
