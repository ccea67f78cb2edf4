// The templates of the settings dialog, its sound and voice pages and the character volume
// popup, with the resources' own (Japanese) texts; the language documents replace them at run
// time. Positions and sizes are dialog units.
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "shell/dialogs/settings/settings_dialog.h"

namespace tovrane::shell {
namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
constexpr DWORD kMuteToggle = kChild | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE;
constexpr DWORD kVolumeBar = kChild | WS_TABSTOP | TBS_AUTOTICKS | TBS_TOP;
constexpr DWORD kNumber = kChild | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL;
constexpr DWORD kPage = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT | DS_ABSALIGN;
constexpr LPCWSTR kFace = u"Meiryo UI";

// 131: the dialog, its tab control and the close button.
const DialogItemTemplate kSettingsItems[] = {
    {WC_TABCONTROL, kSettingsTabControl, nullptr, kChild | WS_TABSTOP, 8, 8, 352, 228},
    {WC_BUTTON, kSettingsCloseButton, u"閉じる", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 296, 240, 64, 15},
};
const DialogTemplate kSettings{kSettingsDialogId, u"環境設定", kFace, 9,
                               WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_CENTER, 0, 0, 369, 263,
                               kSettingsItems};

// 143: the sound page. Each row: its label above its mute toggle, the track bar under "Min"
// and "Max", the number and its "%".
#define VOLUME_ROW(label, text, toggle, y)                                           \
  {WC_STATIC, label, text, kChild, 18, (y), 46, 8},                                  \
      {WC_BUTTON, toggle, u"ミュート", kMuteToggle, 18, (y) + 9, 40, 13},             \
      {TRACKBAR_CLASSW, toggle + 1, nullptr, kVolumeBar, 66, (y) + 1, 228, 20},      \
      {WC_EDIT, toggle + 2, u"", kNumber, 298, (y) + 6, 24, 12},                     \
      {WC_STATIC, toggle + 3, u"%", kChild, 324, (y) + 8, 8, 8}
const DialogItemTemplate kVolumeItems[] = {
    {WC_BUTTON, 1429, u"ボリューム", kChild | BS_GROUPBOX, 6, 6, 336, 174},
    {WC_STATIC, 1423, u"Min", kChild | SS_CENTER, 64, 23, 18, 8},
    {WC_STATIC, 1424, u"Max", kChild | SS_CENTER, 276, 23, 19, 8},
    VOLUME_ROW(1422, u"マスター", 1231, 28),
    {WC_STATIC, 1386, u"", kChild | SS_ETCHEDHORZ, 18, 60, 312, 1},
    VOLUME_ROW(1385, u"音楽", 1235, 67),
    VOLUME_ROW(1384, u"効果音", 1239, 96),
    VOLUME_ROW(1383, u"音声", 1243, 122),
    // The back voices' controls are numbered two apart.
    {WC_STATIC, 1382, u"バックボイス", kChild, 18, 150, 46, 8},
    {WC_BUTTON, 1250, u"ミュート", kMuteToggle, 18, 159, 40, 13},
    {TRACKBAR_CLASSW, 1252, nullptr, kVolumeBar, 66, 151, 228, 20},
    {WC_EDIT, 1254, u"", kNumber, 298, 156, 24, 12},
    {WC_STATIC, 1256, u"%", kChild, 324, 158, 8, 8},
    {WC_BUTTON, 1247, u"音声をさらに大きくする", kCheck, 18, 190, 156, 14},
    {WC_BUTTON, 1248, u"このページを初期設定に戻す", kButton, 222, 189, 120, 15},
};
#undef VOLUME_ROW
const DialogTemplate kVolumePage{kVolumePageId, u"", kFace, 9, kPage, 0, 16, 351, 213, kVolumeItems};

// 148: the voice page: the female frame across the page with the male frame over its right
// half, one check box per character (the page adds each row's volume button beside it).
const DialogItemTemplate kVoiceItems[] = {
    {WC_BUTTON, -1, u"", kChild | BS_GROUPBOX, 6, 6, 336, 174},
    {WC_BUTTON, 1308, u"女性", kCheck, 12, 6, 30, 10},
    {WC_BUTTON, 1040, u" ローヴェイン", kCheck, 18, 24, 138, 12},
    {WC_BUTTON, 1041, u" ヴォレリア", kCheck, 18, 42, 138, 12},
    {WC_BUTTON, 1042, u" クエロリン", kCheck, 18, 60, 138, 12},
    {WC_BUTTON, 1192, u" その他（女性）", kCheck, 18, 156, 138, 12},
    {WC_BUTTON, -1, u"", kChild | BS_GROUPBOX, 174, 6, 168, 174},
    {WC_BUTTON, 1307, u"男性", kCheck, 180, 6, 30, 10},
    {WC_BUTTON, 1000, u" 男主人公", WS_CHILD | WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX, 186, 24, 138, 12},
    {WC_BUTTON, 1001, u" 男主人公 H", WS_CHILD | WS_DISABLED | WS_TABSTOP | BS_AUTOCHECKBOX, 186, 42, 138, 12},
    {WC_BUTTON, 1191, u" その他（男性）", kCheck, 186, 156, 138, 12},
    {WC_BUTTON, 1309, u"メッセージを進めるとき、音声を止める", kCheck, 6, 190, 186, 14},
    {WC_BUTTON, 1310, u"このページを初期設定に戻す", kButton, 222, 189, 120, 15},
    {WC_STATIC, -1, u"※名前は登場すると表示されます", WS_CHILD | WS_DISABLED, 6, 0, 309, 8},
};
const DialogTemplate kVoicePage{kVoicePageId, u"", kFace, 9, kPage | DS_NOFAILCREATE, 0, 16, 351, 213, kVoiceItems};

// 149: the character volume popup.
const DialogItemTemplate kPopupItems[] = {
    {TRACKBAR_CLASSW, 1244, nullptr, kChild | WS_TABSTOP | TBS_AUTOTICKS | TBS_BOTH | TBS_NOTICKS, 6, 2, 143, 14},
    {WC_EDIT, 1245, u"", kNumber, 156, 3, 28, 14},
    {WC_STATIC, 1427, u"%", kChild, 185, 5, 8, 8},
    {WC_BUTTON, IDOK, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 198, 1, 23, 16},
};
const DialogTemplate kPopup{kVoiceVolumePopupId, u"Dialog", kFace, 9,
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 222, 19, kPopupItems};

}  // namespace

void RegisterSettingsDialogs() {
  for (const DialogTemplate* dialog : {&kSettings, &kVolumePage, &kVoicePage, &kPopup})
    platform::RegisterDialogTemplate(*dialog);
}

}  // namespace tovrane::shell
