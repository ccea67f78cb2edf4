// The start-up check for the DirectX shader compiler library, and prompt 132 shown when it is
// missing: some scenes may not display correctly; the player plays on or leaves to fetch the
// runtime from its download page.
#include <cmath>
#include <vector>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_timer.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/kernel/library.h"
#include "platform/windows/message_box.h"
#include "platform/windows/shell_execute.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/sys/product_info.h"

namespace tovrane::shell {
namespace {
constexpr int kPromptId = 132, kPromptText = 1362, kPlayOn = 1436, kDownload = 1437;
constexpr float kTextFontFactor = 1.4f;

// The warning's own font, larger than the dialog's.
scaled_font_t& TextFont() {
  static scaled_font_t font;
  return font;
}

// The folder of the system's 32-bit libraries; empty when there is none.
std::u16string LibraryFolder() {
  std::vector<WCHAR> folder(MAX_PATH);
  UINT length = GetSystemWow64DirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  if (length == 0 && GetLastError() == ERROR_CALL_NOT_IMPLEMENTED) {
    folder.assign(32768, 0);
    length = GetSystemDirectoryW(folder.data(), static_cast<UINT>(folder.size()));
  }
  if (length == 0 || length >= folder.size()) return {};
  return std::u16string(folder.data(), length);
}

bool ShaderCompilerPresent() {
  const std::u16string folder = LibraryFolder();
  if (folder.empty()) return false;
  std::vector<WCHAR> path(folder.size() + MAX_PATH);
  if (!PathCombineW(path.data(), folder.c_str(), u"D3DCompiler_43.dll")) return false;
  const DWORD attributes = GetFileAttributesW(path.data());
  return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

void InitializePrompt(HWND dialog) {
  FontDescription text_font = LocalizeShellDialog(dialog, kPromptId);
  text_font.logfont.lfHeight = static_cast<LONG>(std::trunc(static_cast<float>(text_font.logfont.lfHeight) * kTextFontFactor));
  TextFont().attach(GetDlgItem(dialog, kPromptText), text_font, false);
  SetWindowTextW(dialog, GetProductInfoString().c_str());
  MessageBeep(MB_ICONWARNING);
  StartDialogTimer(dialog);
}
}  // namespace

INT_PTR DirectXPromptDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG: InitializePrompt(dialog); return FALSE;
    case WM_COMMAND:
      switch (LOWORD(wParam)) {
        case kPlayOn: EndDialog(dialog, IDOK); return TRUE;
        case kDownload: EndDialog(dialog, IDCANCEL); return TRUE;
        case IDOK:
        case IDCANCEL: EndDialog(dialog, LOWORD(wParam)); return TRUE;
        default: return FALSE;
      }
    case WM_DPICHANGED: {
      // The dialog font reaches every control, the warning's too: its own font goes back on.
      const bool changed = ShellDialogFont(kPromptId).rescale(wParam, TRUE, false);
      TextFont().rescale(wParam, TRUE, changed);
      return TRUE;
    }
    case WM_DESTROY:
      StopDialogTimer(dialog);
      TextFont().detach();
      ShellDialogFont(kPromptId).detach();
      return FALSE;
    default: return FALSE;
  }
}

bool CheckDirectXFiles() {
  if (ShaderCompilerPresent()) return true;
  const INT_PTR answer =
      DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kPromptId), nullptr, DirectXPromptDialogProc, 0);
  if (answer != IDCANCEL) return true;
  ShellExecuteW(nullptr, nullptr, kDirectXDownloadPage, nullptr, nullptr, SW_SHOWNORMAL);
  return false;
}

}  // namespace tovrane::shell
