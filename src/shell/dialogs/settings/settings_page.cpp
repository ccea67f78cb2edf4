// The page protocol of the settings dialog.
#include "shell/dialogs/settings/settings_page.h"

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_layout.h"
#include "app/dialogs/dialog_tool_tip.h"
#include "app/settings/settings_values.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/message_box.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {

// Holds the steps the settings pages share: a page is localized and then moved onto the tab at its
// start, its tool tips, check boxes and reset question go through the helpers here, and at its end
// it stores its settings by name and detaches the font under the same template number.
void BeginSettingsPage(HWND page, int template_id) {
  LocalizeShellDialog(page, template_id);
  MovePageOntoTab(page);
}

void AttachPageToolTips(HWND page, std::initializer_list<ControlToolTip> tips) {
  for (const ControlToolTip& tip : tips)
    if (const HWND control = GetDlgItem(page, tip.control)) AttachToolTip(control, SystemText(tip.text));
}

bool RescaleSettingsPage(int template_id, WPARAM dpi_word, LPARAM force) {
  return ShellDialogFont(template_id).rescale(dpi_word, TRUE, force != 0);
}

void EndSettingsPage(int template_id) { ShellDialogFont(template_id).detach(); }

void StoreMainSettings(std::initializer_list<const WCHAR*> names) {
  // A name that FindSetting does not know is skipped without a message.
  for (const WCHAR* name : names)
    if (const SettingEntry* entry = FindSetting(name))
      RegWriteDwordUnlessDefault(static_cast<DWORD>(entry->value()), static_cast<DWORD>(entry->default_value),
                                 kMainSection, name);
}

void ShowCheck(HWND page, int control, bool on) { CheckDlgButton(page, control, on ? BST_CHECKED : BST_UNCHECKED); }

bool ConfirmPageReset(HWND page) {
  // MB_DEFBUTTON2 makes Enter answer No, and a result other than IDYES, such as 0 when the box
  // cannot be shown, also counts as No.
  return MessageBoxW(page, SystemText(146), SystemText(237), MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

}  // namespace tovrane::shell
