// The launcher pages' templates, with the resources' own (Japanese) texts; the language
// documents replace them at run time. Positions and sizes are dialog units.
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/dialogs/web_browser.h"
#include "platform/windows/window.h"
#include "shell/dialogs/launcher/launcher_pages.h"
#include "shell/dialogs/launcher/pad_group.h"
#include "shell/dialogs/template_styles.h"
#include "shell/display/display_settings.h"

namespace tovrane::shell {
namespace {

using template_styles::kChild;
using template_styles::kButton;
using template_styles::kCheck;
using template_styles::kGroup;
using template_styles::kList;
using template_styles::kPage;
using template_styles::kFace;
constexpr DWORD kField = kChild | WS_TABSTOP | WS_BORDER | ES_AUTOHSCROLL;

// 146: the screen mode and the other switches side by side; below them the network group at the
// left, and at the right the language and reset buttons over the pad group. The network
// group's check boxes and the pad group's sit on their frames.
const DialogItemTemplate kSettingsPageItems[] = {
    {WC_BUTTON, 1425, u"画面モード", kGroup, 6, 4, 174, 120},
    {WC_BUTTON, kBestResolution, u"最高品質の解像度に設定する", kButton, 12, 16, 162, 15},
    {WC_BUTTON, kStandardSize, u"標準的な設定にする", kButton, 12, 34, 162, 15},
    {WC_BUTTON, kFullScreenSwitch, u"フルスクリーンで表示(&F)", kCheck, 12, 54, 160, 10},
    {WC_BUTTON, kFullColorSwitch, u"フルカラーで表示(&C)", kCheck, 12, 66, 160, 10},
    {WC_STATIC, 1426, u"解像度(&R)", kChild, 12, 80, 160, 8},
    {WC_COMBOBOX, kResolutionList, nullptr, kList, 12, 90, 162, 140},
    {WC_BUTTON, kResolutionBack, u"解像度を戻す", kButton, 94, 105, 80, 14},

    {WC_BUTTON, 1394, u"その他", kGroup, 186, 4, 174, 120},
    {WC_BUTTON, kVsyncSwitch, u"垂直同期を行う(&V)", kCheck, 192, 17, 162, 10},
    {WC_BUTTON, kHardwareCursorSwitch, u"ハードウェアカーソルを使用する(&H)", kCheck, 192, 30, 162, 10},
    {WC_BUTTON, kDwmSwitch, u"DWMコンポジションを無効にする(&D)", kCheck, 192, 43, 162, 10},
    {WC_BUTTON, kD3D9On12Switch, u"D3D9On12を優先する(&T)", kCheck, 192, 43, 162, 10},
    {WC_BUTTON, kShaderSwitch, u"シェーダを使用する(&S)", kCheck, 192, 56, 162, 10},
    {WC_BUTTON, kMipMapSwitch, u"ミップマップを使用する(&M)", kCheck, 192, 69, 162, 10},
    {WC_BUTTON, kWheelSwitch, u"マウスホイールを使用する(&W)", kCheck, 192, 82, 162, 10},
    {WC_BUTTON, kMovieSkipSwitch, u"ムービーを再生しない(&O)", kCheck, 192, 95, 162, 10},
    {WC_BUTTON, kNewMovieSwitch, u"ムービーを新しい方式で再生する(&E)", kCheck, 192, 108, 162, 10},

    {WC_BUTTON, 1355, u"", kGroup, 6, 128, 150, 82},
    {WC_BUTTON, 1287, u"インターネットに接続する(&N)", kCheck, 12, 128, 130, 10},
    {WC_BUTTON, 1288, u"起動時にアップデートをチェックする(&U)", kCheck | WS_DISABLED, 12, 142, 140, 10},
    {WC_STATIC, 1289, u"ユーザー名", kChild | WS_DISABLED, 12, 158, 44, 8},
    {WC_EDIT, 1290, u"", kField | WS_DISABLED, 58, 156, 92, 12},
    {WC_STATIC, 1291, u"パスワード", kChild | WS_DISABLED, 12, 174, 44, 8},
    {WC_EDIT, 1292, u"", kField | ES_PASSWORD | WS_DISABLED, 58, 172, 92, 12},
    {WC_BUTTON, 1293, u"クリア", kButton | WS_DISABLED, 12, 190, 44, 14},
    {WC_BUTTON, 1294, u"接続テスト", kButton | WS_DISABLED, 60, 190, 90, 14},

    {WC_BUTTON, kLanguageButton, u"言語を変更する(&L)", kButton, 162, 132, 96, 16},
    {WC_BUTTON, kPageResetButton, u"このページを初期設定に戻す", kButton, 262, 132, 98, 16},

    {WC_BUTTON, -1, u"", kGroup, 162, 154, 198, 38},
    {WC_BUTTON, kPadSwitch, u"ゲームパッドを使用する(&P)", kCheck, 168, 154, 120, 10},
    {WC_COMBOBOX, kPadStateList, nullptr, kList, 168, 170, 60, 80},
    {WC_COMBOBOX, kPadList, nullptr, kList, 232, 170, 122, 120},
};
// 145: the web control over the whole page.
const DialogItemTemplate kInformationPageItems[] = {
    {kWebControlClass, kInfoBrowserControl, kWebBrowserClassId, kChild | WS_TABSTOP, 0, 0, 366, 214},
};
const DialogTemplate kInformationPage{kInformationPageId, u"", kFace, 9, kPage, 2, 14, 366, 214, kInformationPageItems};

const DialogTemplate kSettingsPage{kLauncherSettingsPageId, u"", kFace, 9, kPage, 2, 14, 366, 214, kSettingsPageItems};

}  // namespace

void RegisterLauncherPages() {
  platform::RegisterDialogTemplate(kInformationPage);
  platform::RegisterDialogTemplate(kSettingsPage);
}

}  // namespace tovrane::shell
