// About dialog 128: the product's name and version, the web-service account the player is
// logged in with, and the program icon drawn at the dialog's scale.
#include <memory>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_text.h"
#include "app/dialogs/dialog_timer.h"
#include "app/dialogs/login_params.h"
#include "device/d3d/shell_globals.h"
#include "frontend/image_record.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/format.h"
#include "platform/windows/icons.h"
#include "platform/windows/windows.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/product_info.h"

namespace tovrane::shell {
namespace {
constexpr int kAboutId = 128, kText = 1200, kIcon = 1201;
constexpr std::uint32_t kCaptionText = 216, kLoginText = 173;

// What the open dialog made: the icon's window with its image, and that window's number.
struct about_state_t {
  frontend::image_record_t icon;
  int icon_id = 0;
};
about_state_t& AboutState() {
  static about_state_t state;
  return state;
}

void SetCaption(HWND dialog) {
  const WCHAR* const pattern = GetLocalizedFormatAt(SystemTexts(), kCaptionText, "W");
  if (pattern && *pattern) SetWindowTextW(dialog, platform::Format(pattern, GetProductInfoString().c_str()).c_str());
}

void SetAboutText(HWND dialog) {
  std::u16string text = GetVersionText();
  const char* const nickname = GetLoginParam("nickname");
  const WCHAR* const pattern = GetLocalizedFormatAt(SystemTexts(), kLoginText, "W");
  if (nickname && *nickname && pattern) text += platform::Format(pattern, Utf8ToWide(nickname));
  SetDlgItemTextW(dialog, kText, text.c_str());
}

// The placeholder's rectangle in the dialog's client area.
RECT ClientRectOf(HWND dialog, HWND control) {
  RECT rect{};
  GetWindowRect(control, &rect);
  POINT top_left{rect.left, rect.top}, bottom_right{rect.right, rect.bottom};
  ScreenToClient(dialog, &top_left);
  ScreenToClient(dialog, &bottom_right);
  return RECT{top_left.x, top_left.y, bottom_right.x, bottom_right.y};
}

// Away from 96 DPI the dialog units stretch the placeholder; the icon stays square, as tall as
// the dialog with the placeholder's top margin above and below.
void SquareIconPlace(HWND dialog) {
  if (GetWindowDpiScale(dialog) == 1.0f) return;
  const HWND placeholder = GetDlgItem(dialog, kIcon);
  RECT client{};
  if (!placeholder || !GetClientRect(dialog, &client)) return;
  const RECT place = ClientRectOf(dialog, placeholder);
  const int side = client.bottom - 2 * place.top;
  if (side > 0) SetWindowPos(placeholder, nullptr, 0, 0, side, side, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The program icon drawn by the dialog in a window that takes the placeholder's place; the
// placeholder stays when the icon cannot be shown.
void ShowProgramIcon(HWND dialog) {
  const HWND placeholder = GetDlgItem(dialog, kIcon);
  if (!placeholder) return;
  const HINSTANCE instance = ShellGlobals().ModuleInstance;
  auto holder = std::make_unique<GdiPlus::ImageHolderFromIconResource>(static_cast<HICON>(
      LoadImageW(instance, MAKEINTRESOURCEW(kProgramIconId), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE)));
  const RECT place = ClientRectOf(dialog, placeholder);
  const HWND window = CreateWindowExW(0, WC_STATIC, u"", WS_CHILD | SS_OWNERDRAW, place.left, place.top,
                                      place.right - place.left, place.bottom - place.top, dialog, nullptr, instance,
                                      nullptr);
  if (!window) return;
  SetWindowPos(window, placeholder, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  about_state_t& state = AboutState();
  state.icon.window = window;
  if (!AttachImageHolder(state.icon, std::move(holder))) {
    state.icon.window = nullptr;
    DestroyWindow(window);
    return;
  }
  DestroyWindow(placeholder);
  SetWindowLongPtrW(window, GWLP_ID, kIcon);
  state.icon_id = kIcon;
  ShowWindow(window, SW_SHOW);
  UpdateWindow(window);
}

void Initialize(HWND dialog) {
  LocalizeShellDialog(dialog, kAboutId);
  SetCaption(dialog);
  SetAboutText(dialog);
  SquareIconPlace(dialog);
  ShowProgramIcon(dialog);
  StartDialogTimer(dialog);
}
}  // namespace

void ReleaseAboutBoxObjects() {
  about_state_t& state = AboutState();
  state.icon.holder.reset();
  if (state.icon.window) DestroyWindow(state.icon.window);
  state = {};
}

INT_PTR AboutDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: Initialize(dialog); break;
    case WM_DRAWITEM:
      if (lParam) frontend::DrawAttachedImage(AboutState().icon, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
      break;
    case WM_DPICHANGED:
      ShellDialogFont(kAboutId).rescale(wParam, TRUE, false);
      if (AboutState().icon.window) InvalidateRect(AboutState().icon.window, nullptr, TRUE);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) EndDialog(dialog, 0);
      break;
    case WM_DESTROY:
      StopDialogTimer(dialog);
      ReleaseAboutBoxObjects();
      ShellDialogFont(kAboutId).detach();
      break;
    default: break;
  }
  return 0;
}

void ShowAboutDialog(HWND owner) {
  DialogBoxParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kAboutId), owner, AboutDialogProc, 0);
}

}  // namespace tovrane::shell
