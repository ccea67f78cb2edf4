// The launcher pages' templates, with the resources' own (Japanese) texts; the language
// documents replace them at run time. Positions and sizes are dialog units.
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/web_browser.h"
#include "platform/windows/window.h"
#include "shell/dialogs/launcher/launcher_pages.h"
#include "shell/dialogs/launcher/pad_group.h"
#include "shell/display/display_settings.h"

namespace tovrane::shell {
namespace {

constexpr DWORD kLauncherChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kLauncherButton = kLauncherChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kLauncherCheck = kLauncherChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kLauncherGroup = kLauncherChild | BS_GROUPBOX;
constexpr DWORD kLauncherList = kLauncherChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
constexpr DWORD kLauncherField = kLauncherChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kLauncherPage = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT | DS_ABSALIGN;
constexpr LPCWSTR kLauncherFace = u"Meiryo UI";

// 146: the screen mode and the other switches side by side; below them the network group at the
// left, and at the right the language and reset buttons over the pad group. The network
// group's check boxes and the pad group's sit on their frames.
const DialogItemTemplate kSettingsPageItems[] = {
    {WC_BUTTON, 1425, u"画面モード", kLauncherGroup, 6, 4, 174, 120},
    {WC_BUTTON, kBestResolution, u"最高品質の解像度に設定する", kLauncherButton, 12, 16, 162, 15},
    {WC_BUTTON, kStandardSize, u"標準的な設定にする", kLauncherButton, 12, 34, 162, 15},
    {WC_BUTTON, kFullScreenSwitch, u"フルスクリーンで表示(&F)", kLauncherCheck, 12, 54, 160, 10},
    {WC_BUTTON, kFullColorSwitch, u"フルカラーで表示(&C)", kLauncherCheck, 12, 66, 160, 10},
    {WC_STATIC, 1426, u"解像度(&R)", kLauncherChild, 12, 80, 160, 8},
    {WC_COMBOBOX, kResolutionList, nullptr, kLauncherList, 12, 90, 162, 140},
    {WC_BUTTON, kResolutionBack, u"解像度を戻す", kLauncherButton, 94, 105, 80, 14},

    {WC_BUTTON, 1394, u"その他", kLauncherGroup, 186, 4, 174, 120},
    {WC_BUTTON, kVsyncSwitch, u"垂直同期を行う(&V)", kLauncherCheck, 192, 17, 162, 10},
    {WC_BUTTON, kHardwareCursorSwitch, u"ハードウェアカーソルを使用する(&H)", kLauncherCheck, 192, 30, 162, 10},
    {WC_BUTTON, kDwmSwitch, u"DWMコンポジションを無効にする(&D)", kLauncherCheck, 192, 43, 162, 10},
    {WC_BUTTON, kD3D9On12Switch, u"D3D9On12を優先する(&T)", kLauncherCheck, 192, 43, 162, 10},
    {WC_BUTTON, kShaderSwitch, u"シェーダを使用する(&S)", kLauncherCheck, 192, 56, 162, 10},
    {WC_BUTTON, kMipMapSwitch, u"ミップマップを使用する(&M)", kLauncherCheck, 192, 69, 162, 10},
    {WC_BUTTON, kWheelSwitch, u"マウスホイールを使用する(&W)", kLauncherCheck, 192, 82, 162, 10},
    {WC_BUTTON, kMovieSkipSwitch, u"ムービーを再生しない(&O)", kLauncherCheck, 192, 95, 162, 10},
    {WC_BUTTON, kNewMovieSwitch, u"ムービーを新しい方式で再生する(&E)", kLauncherCheck, 192, 108, 162, 10},

    {WC_BUTTON, 1355, u"", kLauncherGroup, 6, 128, 150, 82},
    {WC_BUTTON, 1287, u"インターネットに接続する(&N)", kLauncherCheck, 12, 128, 130, 10},
    {WC_BUTTON, 1288, u"起動時にアップデートをチェックする(&U)", kLauncherCheck | WS_DISABLED, 12, 142, 140, 10},
    {WC_STATIC, 1289, u"ユーザー名", kLauncherChild | WS_DISABLED, 12, 158, 44, 8},
    {WC_EDIT, 1290, u"", kLauncherField | WS_DISABLED, 58, 156, 92, 12},
    {WC_STATIC, 1291, u"パスワード", kLauncherChild | WS_DISABLED, 12, 174, 44, 8},
    {WC_EDIT, 1292, u"", kLauncherField | ES_PASSWORD | WS_DISABLED, 58, 172, 92, 12},
    {WC_BUTTON, 1293, u"クリア", kLauncherButton | WS_DISABLED, 12, 190, 44, 14},
    {WC_BUTTON, 1294, u"接続テスト", kLauncherButton | WS_DISABLED, 60, 190, 90, 14},

    {WC_BUTTON, kLanguageButton, u"言語を変更する(&L)", kLauncherButton, 162, 132, 96, 16},
    {WC_BUTTON, kPageResetButton, u"このページを初期設定に戻す", kLauncherButton, 262, 132, 98, 16},

    {WC_BUTTON, -1, u"", kLauncherGroup, 162, 154, 198, 38},
    {WC_BUTTON, kPadSwitch, u"ゲームパッドを使用する(&P)", kLauncherCheck, 168, 154, 120, 10},
    {WC_COMBOBOX, kPadStateList, nullptr, kLauncherList, 168, 170, 60, 80},
    {WC_COMBOBOX, kPadList, nullptr, kLauncherList, 232, 170, 122, 120},
};
// 145: the web control over the whole page.
const DialogItemTemplate kInformationPageItems[] = {
    {kWebControlClass, kInfoBrowserControl, kWebBrowserClassId, kLauncherChild | WS_TABSTOP, 0, 0, 366, 214},
};
const DialogTemplate kInformationPage{kInformationPageId, u"", kLauncherFace, 9, kLauncherPage, 2, 14, 366, 214, kInformationPageItems};

const DialogTemplate kSettingsPage{kLauncherSettingsPageId, u"", kLauncherFace, 9, kLauncherPage, 2, 14, 366, 214, kSettingsPageItems};

}  // namespace

void RegisterLauncherPages() {
  platform::RegisterDialogTemplate(kInformationPage);
  platform::RegisterDialogTemplate(kSettingsPage);
}

}  // namespace tovrane::shell
