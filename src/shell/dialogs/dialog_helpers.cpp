// What every shell dialog shares: the "system" texts by number, and each dialog's texts from
// the language document with its DPI-following font.
#include <map>
#include <string>

#include "app/dialogs/dialog_font.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/language/text_table.h"

namespace tovrane::shell {

const WCHAR* SystemText(const std::uint32_t index) { return GetLocalizedTextAt(SystemTexts(), index); }

scaled_font_t& ShellDialogFont(const int template_id) {
  // One font per template: a dialog opened from another one must not take the outer one's font.
  static std::map<int, scaled_font_t> fonts;
  return fonts[template_id];
}

FontDescription LocalizeShellDialog(HWND dialog, const int template_id) {
  FontDescription description{};
  LocalizeDialog(description, dialog, std::to_string(template_id).c_str());
  ShellDialogFont(template_id).attach(dialog, description, true);
  return description;
}

}  // namespace tovrane::shell
