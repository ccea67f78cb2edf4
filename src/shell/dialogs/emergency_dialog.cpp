// Emergency dialog 134: shown at start-up when the previous run did not end cleanly.
#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_timer.h"
#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/files.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/files/file_load.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/product_info.h"

namespace tovrane::shell {
namespace {
// Runs a modal dialog that offers to start the game or return to Windows and hands the choice back
// as a number, 1 or 2. ShowEmergencyDialog blocks while EmergencyDialogProc handles the messages.
// Initialization attaches the font and starts the timer, and WM_DESTROY undoes both. The mail and
// manual buttons leave the dialog open. The item numbers here have to match template 134.
constexpr int kStart = 1430, kLeave = 1431, kSupportMail = 1266, kHelpText = 1267, kManual = 41028;
constexpr UINT kUtf16 = 1200;

void ShowHelpText(HWND dialog) {
  const LocalizedPath path(CreateFileName(ResourceFileNames, 3, u"emergency.txt"));
  const std::u16string text = LoadTextFile(path, kUtf16, nullptr);
  SetDlgItemTextW(dialog, kHelpText, text.c_str());
}
}  // namespace

INT_PTR EmergencyDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      LocalizeShellDialog(dialog, 134);
      // This sets the icon of the window class, not of this one dialog.
      SetClassLongPtrW(dialog, GCL_HICON,
                       reinterpret_cast<LONG_PTR>(LoadIconW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kProgramIconId))));
      SetWindowTextW(dialog, GetProductInfoString().c_str());
      ShowHelpText(dialog);
      StartDialogTimer(dialog);
      return TRUE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kStart:
        case IDOK:
          // Only the choice to start clears the setting; leaving keeps its value for the next run.
          // The result of FindSetting is dereferenced directly, so the name has to be a known
          // setting.
          WriteSetting(*FindSetting(u"SafetyQuit"), 0);
          EndDialog(dialog, 1);
          return TRUE;
        case kLeave:
        case IDCANCEL: EndDialog(dialog, 2); return TRUE;
        case kSupportMail: SendSupportMail(dialog); return TRUE;
        case kManual:
          // Without a manual on disk the button does nothing, and the command still counts as
          // handled.
          if (const std::u16string manual = DocumentPath(u"manual.pdf"); !manual.empty())
            ShellExecuteW(dialog, nullptr, manual.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
          return TRUE;
        default: return FALSE;
      }
    case WM_DPICHANGED: ShellDialogFont(134).rescale(wParam, TRUE, false); return TRUE;
    case WM_DESTROY:
      StopDialogTimer(dialog);
      ShellDialogFont(134).detach();
      return FALSE;
    default: return FALSE;
  }
}

INT_PTR ShowEmergencyDialog() {
  return DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(134), nullptr, EmergencyDialogProc, 0);
}

// Gives the localized path of a document, or an empty string if there is no path or nothing exists
// there, so callers need only test for empty.
std::u16string DocumentPath(const char16_t* name) {
  const LocalizedPath path(CreateFileName(ResourceFileNames, 3, name));
  if (path.is_null() || GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return {};
  return path.text();
}

}  // namespace tovrane::shell
