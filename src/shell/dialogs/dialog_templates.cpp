// The shell's dialog templates, with the resources' own (Japanese) texts; the language
// documents replace them at run time.
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "shell/dialogs/launcher/launcher_pages.h"
#include "shell/dialogs/screenshot_post_dialog.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/dialogs/template_styles.h"
#include "shell/dialogs/update_download_dialog.h"

namespace tovrane::shell {
namespace {

using template_styles::kChild;
using template_styles::kButton;
using template_styles::kFace;
// BS_DEFPUSHBUTTON makes this the button that Enter presses, so a template should give the style
// to one button only.
constexpr DWORD kDefault = kChild | WS_TABSTOP | BS_DEFPUSHBUTTON;
// DS_SETFONT makes the face and size in each template count, and DS_CENTER centres the dialog, so
// the templates leave their position at 0, 0. WS_SYSMENU provides the close box, which arrives as
// IDCANCEL.
constexpr DWORD kModal = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER;

// 134: the emergency dialog. Button 2 lies outside the visible area: Escape and the close box.
const DialogItemTemplate kEmergencyItems[] = {
    {WC_EDIT, 1267, u"", kChild | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL, 7, 7, 286, 120},
    {WC_BUTTON, 1430, u"ゲームを開始する", kDefault, 7, 134, 140, 18},
    {WC_BUTTON, 1431, u"Windows に戻る", kButton, 153, 134, 140, 18},
    {WC_BUTTON, 41028, u"マニュアルを表示", kButton, 7, 158, 140, 14},
    {WC_BUTTON, 1266, u"サポートにメールを送る", kButton, 153, 158, 140, 14},
    {WC_BUTTON, IDCANCEL, u"キャンセル", kButton, 120, 200, 60, 14},
};
// The visible height is 180 units and the cancel button starts at 200. The caption is empty
// because EmergencyDialogProc sets it from the product information, and that procedure also fills
// edit field 1267.
const DialogTemplate kEmergency{134, u"", kFace, 9, kModal, 0, 0, 300, 180, kEmergencyItems};

// 130: the screen-mode error dialog.
const DialogItemTemplate kScreenModeErrorItems[] = {
    {WC_STATIC, 1311, u"ウィンドウモードへの切り替えに失敗しました。", kChild, 8, 8, 345, 14},
    {WC_STATIC, 1272, u"フルスクリーンモードへの切り替えに失敗しました。", kChild, 8, 8, 345, 14},
    {WC_STATIC, 1391, u"未対応の解像度である可能性があります。", kChild, 8, 28, 345, 14},
    {WC_STATIC, 1312,
     u"起動時の環境設定で、「フルスクリーン不可」と　” 表示されていない ”　解像度で試してみてください。", kChild, 8,
     48, 345, 20},
    {WC_BUTTON, 1434, u"解像度を切り替えずに、ゲームを再開", kDefault, 8, 74, 345, 36},
    {WC_BUTTON, 1435, u"ゲームを終了", kButton, 8, 121, 345, 23},
    {WC_BUTTON, IDCANCEL, u"解像度を切り替えずにゲームを再開", kButton, 114, 183, 120, 14},
};
// Texts 1311 and 1272 take the same rectangle, one for each direction of the switch, so showing
// both would print one over the other. The cancel button at 183 lies below the height of 152.
const DialogTemplate kScreenModeError{130, u"エラー", kFace, 9, kModal, 0, 0, 361, 152, kScreenModeErrorItems};

// 128: the about dialog: the program icon, the product and version text, OK.
const DialogItemTemplate kAboutItems[] = {
    {WC_STATIC, 1201, u"#100", kChild | SS_ICON, 6, 6, 20, 20},
    {WC_STATIC, 1200, u"", kChild | SS_CENTER | SS_NOPREFIX, 120, 38, 182, 42},
    {WC_BUTTON, IDOK, u"OK", kDefault, 178, 90, 66, 18},
};
// Item 1201 is only a placeholder: the about dialog measures it, puts its own drawn window there
// and destroys it, and it stays visible only if that fails. Item 1200 is filled with the version
// text at run time.
const DialogTemplate kAbout{128, u"バージョン情報", kFace, 12, kModal, 0, 0, 308, 114, kAboutItems};

// 132: the missing DirectX files prompt. Button 2 lies below the visible area: Escape and the
// close box.
const DialogItemTemplate kDirectXPromptItems[] = {
    {WC_STATIC, 1362,
     u"ファイルが不足しており、一部のシーンで正常に表示できない可能性があります。\n\n"
     u"「DirectX エンド ユーザー ランタイム Web インストーラ」をダウンロードし、再インストールすることをお勧めします。",
     kChild, 7, 7, 368, 59},
    {WC_BUTTON, 1436, u"このままゲームをプレイする", kDefault, 7, 74, 368, 18},
    {WC_BUTTON, 1437, u"DirectXをダウンロード", kButton, 7, 100, 368, 18},
    {WC_BUTTON, IDCANCEL, u"キャンセル", kButton, 166, 206, 50, 14},
};
// Text 1362 gets a font 1.4 times the dialog's from the prompt's code, so its box of 59 units
// needs the spare height. It ends at 7 + 59 = 66, just above the first button at 74.
const DialogTemplate kDirectXPrompt{132, u"", kFace, 10, kModal, 0, 0, 382, 125, kDirectXPromptItems};

// 235: the language dialog.
const DialogItemTemplate kLanguageItems[] = {
    {WC_STATIC, 1440, u"プレイする言語を選んでください", kChild, 6, 6, 198, 10},
    {WC_COMBOBOX, 1439, nullptr, kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST, 6, 18, 198, 108},
    {WC_BUTTON, IDOK, u"次へ", kDefault, 36, 42, 66, 18},
    {WC_BUTTON, IDCANCEL, u"終了", kButton, 114, 42, 66, 18},
};
// The combo box height of 108 includes its open list; closed, it takes one line and leaves the
// buttons at 42 uncovered.
const DialogTemplate kLanguage{235, u"言語の選択", kFace, 9, kModal, 0, 0, 211, 67, kLanguageItems};

// 144: the launcher.
const DialogItemTemplate kLauncherItems[] = {
    {WC_TABCONTROL, 1270, nullptr, kChild | WS_TABSTOP, 5, 5, 369, 229},
    {WC_LINK, 41028, u"<a>マニュアルの表示</a>", kChild | WS_TABSTOP, 257, 6, 114, 9},
    {WC_BUTTON, 1271, u"キーカスタマイズ", WS_CHILD | WS_DISABLED | BS_PUSHBUTTON, 5, 240, 100, 29},
    {WC_BUTTON, IDOK, u"ゲームを開始します", kDefault | WS_DISABLED, 247, 240, 125, 29},
};
// The manual link lies over the top strip of the tab control, at the right. Both buttons start
// disabled, and 1271 also lacks WS_VISIBLE, so it has to be shown as well as enabled before it can
// be used.
const DialogTemplate kLauncher{144, u"", kFace, 9, kModal | WS_MINIMIZEBOX, 0, 0, 379, 277, kLauncherItems};

// 136: text input; the caption line at the top, the edit field, OK and Cancel.
const DialogItemTemplate kTextInputItems[] = {
    {WC_STATIC, 1357, u"", kChild, 7, 7, 226, 10},
    {WC_EDIT, 1298, u"", kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL, 7, 20, 226, 14},
    {WC_BUTTON, IDOK, u"OK", kDefault, 129, 41, 50, 14},
    {WC_BUTTON, IDCANCEL, u"キャンセル", kButton, 183, 41, 50, 14},
};
// ES_AUTOHSCROLL lets the player type past the visible width of the field.
const DialogTemplate kTextInput{136, u"", kFace, 9, kModal, 0, 0, 240, 62, kTextInputItems};

}  // namespace

// Dialogs are opened by their number, so registration has to come before the first one is shown. A
// new template in this file must also be added to the list below. The templates have static
// storage and so outlive every dialog made from them.
void RegisterShellDialogs() {
  for (const DialogTemplate* dialog :
       {&kEmergency, &kScreenModeError, &kAbout, &kDirectXPrompt, &kLanguage, &kLauncher, &kTextInput})
    platform::RegisterDialogTemplate(*dialog);
  RegisterSettingsDialogs();
  RegisterLauncherPages();
  RegisterScreenshotPostDialog();
  RegisterUpdateDownloadDialog();
}

}  // namespace tovrane::shell
