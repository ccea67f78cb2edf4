// The templates of the settings dialog, its pages and the character volume popup, with the
// resources' own (Japanese) texts; the language documents replace them at run time. Positions
// and sizes are dialog units.
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/template_styles.h"

namespace tovrane::shell {
namespace {

using template_styles::kChild;
using template_styles::kButton;
using template_styles::kCheck;
using template_styles::kGroup;
using template_styles::kList;
using template_styles::kPage;
using template_styles::kFace;
// BS_PUSHLIKE draws the check box as a push button that stays down while it is ticked, and
// BS_AUTOCHECKBOX flips it without help from the page. WS_GROUP starts a new control group at each
// toggle, so the arrow keys do not carry the focus from it into the row before.
constexpr DWORD kMuteToggle = kChild | WS_GROUP | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE;
// TBS_AUTOTICKS derives the tick marks from the range the bar is given at run time, and TBS_TOP
// puts them above the bar.
constexpr DWORD kVolumeBar = kChild | WS_TABSTOP | TBS_AUTOTICKS | TBS_TOP;
// ES_NUMBER refuses other characters as they are typed, but pasted text can still contain them and
// no style here limits the value, so code that reads such a field has to check it.
constexpr DWORD kNumber = kChild | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_RIGHT | ES_AUTOHSCROLL;
// Without an SS_ bit a static control is SS_LEFT, which wraps its text. The labels are mostly 8
// units high, room for one line, so a longer translation that wraps loses its second line.
constexpr DWORD kLabel = kChild;
// The text ends at the right edge of its rectangle, so x plus width decides where it stops: the
// free-space label of the system page ends at 165 + 32 = 197, one unit before its field at 198.
constexpr DWORD kRightLabel = kChild | SS_RIGHT;
// Holds the same bits as kVolumeBar, but a change to one does not reach the other.
constexpr DWORD kStepBar = kChild | WS_TABSTOP | TBS_AUTOTICKS | TBS_TOP;
// A read-only edit field instead of a static text lets the player select and copy what it shows.
// Being read-only, it asks for its colours with WM_CTLCOLORSTATIC and not with WM_CTLCOLOREDIT,
// which the system information page relies on for its log view.
constexpr DWORD kShown = kChild | WS_TABSTOP | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;

// 131: the dialog, its tab control and the close button.
const DialogItemTemplate kSettingsItems[] = {
    {WC_TABCONTROL, kSettingsTabControl, nullptr, kChild | WS_TABSTOP, 8, 8, 352, 228},
    {WC_BUTTON, kSettingsCloseButton, u"閉じる", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 296, 240, 64, 15},
};
// DS_CENTER places the window, so the 0, 0 position has no effect. The tab control ends at 8 + 352
// = 360, in line with the close button at 296 + 64. The pages are templates of their own and not
// items here, so growing a page means growing the tab control and this window too.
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
// A row takes four consecutive ids from its toggle on: 1231 is the master's toggle, 1232 its bar,
// 1233 its number and 1234 its "%", and the music row goes on at 1235. With y = 28 the toggle
// lands at 37, the bar at 29, the number at 34 and the "%" at 36. The hand-written back voice row
// keeps the same offsets from y = 150. The order of the items is also the tab order.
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
// All five pages share the rectangle 0, 16, 351, 213, so a control has to end within 351 by 213
// units to be seen. The reset button stands at 222, 189 on each page that has one.
const DialogTemplate kVolumePage{kVolumePageId, u"", kFace, 9, kPage, 0, 16, 351, 213, kVolumeItems};

// 148: the voice page: the female frame across the page with the male frame over its right
// half, one check box per character (the page adds each row's volume button beside it).
const DialogItemTemplate kVoiceItems[] = {
    {WC_BUTTON, -1, u"", kChild | BS_GROUPBOX, 6, 6, 336, 174},
    {WC_BUTTON, 1308, u"女性", kCheck, 12, 6, 30, 10},
    {WC_BUTTON, 1040, u" ローヴェイン", kCheck, 18, 24, 138, 12},
    {WC_BUTTON, 1041, u" ヴォレリア", kCheck, 18, 42, 138, 12},
    {WC_BUTTON, 1042, u" クエロリン", kCheck, 18, 60, 138, 12},
    {WC_BUTTON, 1043, u" ミレル", kCheck, 18, 78, 138, 12},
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
// DS_NOFAILCREATE creates the page even when one of its controls cannot be created, so its code
// has to expect a null window from GetDlgItem. The ids of the character check boxes have to equal
// the dialog_id values of the voice table, which is how a row finds its control. Items 1000 and
// 1001 lack WS_VISIBLE and carry WS_DISABLED, so they start hidden and disabled.
const DialogTemplate kVoicePage{kVoicePageId, u"", kFace, 9, kPage | DS_NOFAILCREATE, 0, 16, 351, 213, kVoiceItems};

// 149: the character volume popup.
const DialogItemTemplate kPopupItems[] = {
    {TRACKBAR_CLASSW, 1244, nullptr, kChild | WS_TABSTOP | TBS_AUTOTICKS | TBS_BOTH | TBS_NOTICKS, 6, 2, 143, 14},
    {WC_EDIT, 1245, u"", kNumber, 156, 3, 28, 14},
    {WC_STATIC, 1427, u"%", kChild, 185, 5, 8, 8},
    {WC_BUTTON, IDOK, u"OK", kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 198, 1, 23, 16},
};
// Without DS_CENTER the 0, 0 position counts from the owner's client area. The bar and number
// reuse ids 1244 and 1245 of the sound page's voice row, which works because ids need to be unique
// only within one dialog. TBS_NOTICKS suppresses the ticks that the other bar styles would give.
const DialogTemplate kVoiceVolumePopup{kVoiceVolumePopupId, u"Dialog", kFace, 9,
                            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT, 0, 0, 222, 19, kPopupItems};

// 137: the message page: the window's density, the text speed with its sample, the message
// font, fast-forward, automatic advance, ruby and the colour of read messages.
const DialogItemTemplate kMessageItems[] = {
    {WC_BUTTON, 1412, u"メッセージウィンドウ", kGroup, 6, 6, 336, 60},
    {WC_EDIT, 1249, u"", WS_CHILD | WS_BORDER | ES_AUTOHSCROLL, 228, 4, 105, 12},
    {WC_STATIC, 1413, u"背景の濃さ", kLabel, 16, 32, 32, 8},
    {WC_STATIC, 1360, u"#108", kChild | SS_BITMAP | SS_REALSIZECONTROL, 68, 21, 213, 7},
    {TRACKBAR_CLASSW, 1325, nullptr, kChild | WS_TABSTOP | TBS_TOP | TBS_NOTICKS, 60, 30, 228, 12},
    {WC_EDIT, 1251, u"", kChild | WS_TABSTOP | WS_BORDER | ES_NUMBER | ES_AUTOHSCROLL | ES_CENTER, 295, 30, 30, 12},
    {WC_BUTTON, 1264, u"ボタンを自動的に隠す", kCheck, 18, 49, 144, 12},
    {WC_BUTTON, 1414, u"メッセージ表示速度", kGroup, 6, 72, 162, 54},
    {TRACKBAR_CLASSW, 1253, nullptr, kStepBar, 40, 84, 98, 16},
    {WC_STATIC, 1415, u"遅い", kLabel, 18, 91, 18, 8},
    {WC_STATIC, 1416, u"速い", kRightLabel, 140, 91, 18, 8},
    {WC_EDIT, 1255, u"", kShown, 24, 107, 126, 12},
    {WC_BUTTON, 1417, u"メッセージウィンドウ内のフォント", kGroup, 174, 72, 168, 54},
    {WC_EDIT, 1340, u"", kShown, 186, 89, 150, 12},
    {WC_STATIC, -1, u"", kLabel, 290, 78, 24, 12},
    {WC_BUTTON, 1339, u"変更", kButton, 276, 106, 61, 14},
    {WC_BUTTON, 1419, u"早送り", kGroup, 6, 132, 162, 48},
    {WC_BUTTON, 1257, u"未読メッセージも早送りする", kCheck, 18, 144, 144, 14},
    {WC_BUTTON, 1258, u"早送りをできるだけ解除しない", kCheck, 18, 162, 144, 10},
    {WC_BUTTON, 1420, u"自動送り", kGroup, 174, 132, 168, 48},
    {WC_STATIC, 1259, u"速さ", kLabel, 186, 150, 42, 8},
    {TRACKBAR_CLASSW, 1260, nullptr, kStepBar, 229, 144, 90, 14},
    {WC_BUTTON, 1261, u"台詞以外を読み飛ばす", kCheck, 186, 164, 138, 12},
    {WC_STATIC, -1, u"", kLabel, 0, 186, 8, 21},
    {WC_BUTTON, 1262, u"ルビを表示する", kCheck, 12, 185, 156, 10},
    {WC_BUTTON, 1263, u"既読メッセージは色を変えて表示する", kCheck, 12, 198, 156, 10},
    {WC_BUTTON, 1265, u"このページを初期設定に戻す", kButton, 222, 189, 120, 15},
};
// The text "#108" of the SS_BITMAP item is no caption but names the bitmap resource with the
// number 108, and SS_REALSIZECONTROL stretches that picture to the item's 213 by 7 units. Field
// 1249 has no WS_VISIBLE and starts hidden.
const DialogTemplate kMessagePage{kMessagePageId, u"", kFace, 9, kPage, 0, 16, 351, 213, kMessageItems};

// 133: the other options: cursor, balloons, disguises, texture filters, battle and the rest.
const DialogItemTemplate kGameOptionItems[] = {
    {WC_BUTTON, -1, u"", kGroup, 6, 6, 162, 36},
    {WC_BUTTON, 1203, u"マウスカーソル自動移動", kCheck, 12, 6, 102, 10},
    {WC_STATIC, 1204, u"速度(?\?\?)", kLabel, 18, 23, 66, 8},
    {TRACKBAR_CLASSW, 1205, nullptr, kStepBar, 86, 20, 76, 15},
    {WC_BUTTON, -1, u"", kGroup, 6, 48, 162, 36},
    {WC_BUTTON, 1206, u"説明ウィンドウ", kCheck, 12, 48, 102, 10},
    {WC_STATIC, 1207, u"表示まで ?秒", kLabel, 18, 66, 66, 8},
    {TRACKBAR_CLASSW, 1208, nullptr, kStepBar, 86, 62, 76, 14},
    {WC_BUTTON, 1392, u"画面偽装      ゲーム中にF1を押すと偽装します", kGroup, 6, 90, 162, 42},
    {WC_STATIC, 1396, u"ウィンドウ", kLabel, 18, 102, 66, 8},
    {WC_COMBOBOX, 1209, nullptr, kList, 84, 100, 78, 60},
    {WC_STATIC, 1397, u"フルスクリーン", kLabel, 18, 118, 66, 8},
    {WC_COMBOBOX, 1210, nullptr, kList, 84, 115, 78, 60},
    {WC_BUTTON, 1393, u"3D処理", kGroup, 6, 138, 162, 42},
    {WC_STATIC, 1398, u"フィルタ(min)", kLabel, 18, 149, 66, 8},
    {WC_COMBOBOX, 1214, nullptr, kList, 84, 147, 78, 72},
    {WC_STATIC, 1399, u"フィルタ(max)", kLabel, 18, 165, 66, 8},
    {WC_COMBOBOX, 1215, nullptr, kList, 84, 163, 78, 72},
    {WC_BUTTON, 1395, u"戦闘", kGroup, 174, 6, 168, 79},
    {WC_BUTTON, 1336, u"バトル中のスキップを常時有効", kCheck, 186, 17, 150, 12},
    {WC_BUTTON, 1337, u"ユニット情報の表示を常時有効", kCheck, 186, 32, 150, 12},
    {WC_BUTTON, 1358, u"遭遇時にびっくりして立ち止まる", kCheck, 186, 47, 150, 12},
    {WC_STATIC, 1401, u"整頓", kLabel, 186, 67, 30, 8},
    {WC_COMBOBOX, 1359, nullptr, kList, 222, 66, 110, 54},
    {WC_BUTTON, 1394, u"その他", kGroup, 174, 90, 168, 90},
    {WC_BUTTON, 1352, u"画像を再利用し高速化する", kCheck, 187, 98, 149, 12},
    {WC_BUTTON, 1212, u"非アクティブ時に一時停止する", kCheck, 187, 113, 149, 12},
    {WC_BUTTON, 1213, u"シナリオパートのエフェクトを有効化", kCheck, 187, 128, 149, 12},
    {WC_BUTTON, 1318, u"シナリオパートでキャラを脱がせる", kCheck, 187, 143, 149, 12},
    {WC_STATIC, 1400, u"マウスカーソル", kLabel, 186, 163, 54, 8},
    {WC_COMBOBOX, 1211, nullptr, kList, 246, 161, 84, 60},
    {WC_BUTTON, 1216, u"このページを初期設定に戻す", kButton, 222, 189, 120, 15},
};
// The styles are spelled out here, so a change to kPage does not reach this page. A combo box's
// height includes its opened list: 60 units from y = 100 cover the controls below only while the
// list is down. The backslashes in the speed label keep its question marks and the bracket from
// forming a trigraph.
const DialogTemplate kGameOptionsPage{kGameOptionsPageId, u"", kFace, 9, WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT,
                                      0, 16, 351, 213, kGameOptionItems};

// 135: the system information: the machine in twelve fields, and the log of this run in the
// detailed view over them.
constexpr DWORD kCentred = kShown | ES_CENTER;
// Used for the free and total sizes of a drive, which end at the field's right edge, whereas the
// clock, the memory and the versions are centred.
constexpr DWORD kRight = kShown | ES_RIGHT;
// The "&Drive" label lies left of the page at x = -50 and is not seen; it exists for its mnemonic,
// which moves the focus to the next control, so it has to stay directly before the drive list. The
// log view 1230 spans 6, 6 to 342, 183 over the frames, and ShowDetails switches between it and
// the fields.
const DialogItemTemplate kSystemInfoItems[] = {
    {WC_BUTTON, 1228, u"詳細表示(&V)", kChild | WS_TABSTOP | BS_AUTOCHECKBOX | BS_PUSHLIKE, 6, 189, 78, 15},
    {WC_BUTTON, 1229, u"コピー(&C)", kButton, 264, 189, 78, 15},
    {WC_BUTTON, 1402, u"CPU", kGroup, 6, 6, 264, 26},
    {WC_EDIT, 1217, u"", kShown, 12, 17, 257, 12},
    {WC_BUTTON, 1403, u"周波数", kGroup, 276, 6, 66, 26},
    {WC_EDIT, 1218, u"", kCentred, 277, 17, 64, 12},
    {WC_BUTTON, 1405, u"メモリ", kGroup, 276, 42, 66, 26},
    {WC_EDIT, 1219, u"", kCentred, 277, 52, 64, 12},
    {WC_BUTTON, 1404, u"OS", kGroup, 6, 42, 264, 26},
    {WC_EDIT, 1220, u"", kShown, 12, 52, 257, 12},
    {WC_BUTTON, 1361, u"ドライブ", kGroup, 6, 78, 336, 32},
    {WC_STATIC, 1428, u"&Drive", kLabel, -50, 72, 17, 8},
    {WC_COMBOBOX, 1356, nullptr, kList, 12, 90, 30, 99},
    {WC_EDIT, 1221, u"", kShown, 48, 92, 114, 12},
    {WC_STATIC, 1406, u"空き容量", kRightLabel, 165, 92, 32, 8},
    {WC_EDIT, 1222, u"", kRight, 198, 92, 48, 12},
    {WC_STATIC, 1407, u"/ 総容量", kRightLabel, 251, 92, 36, 8},
    {WC_EDIT, 1223, u"", kRight, 288, 92, 48, 12},
    {WC_BUTTON, 1408, u"ビデオカード", kGroup, 6, 120, 246, 26},
    {WC_EDIT, 1224, u"", kShown, 12, 130, 239, 12},
    {WC_BUTTON, 1409, u"バージョン", kGroup, 258, 120, 84, 26},
    {WC_EDIT, 1225, u"", kCentred, 259, 130, 82, 12},
    {WC_BUTTON, 1410, u"サウンドカード", kGroup, 6, 156, 246, 26},
    {WC_EDIT, 1226, u"", kShown, 12, 167, 239, 12},
    {WC_BUTTON, 1411, u"バージョン", kGroup, 258, 156, 84, 26},
    {WC_EDIT, 1227, u"", kCentred, 259, 167, 82, 12},
    {WC_EDIT, 1230, u"",
     kChild | WS_TABSTOP | WS_GROUP | WS_VSCROLL | WS_HSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, 6, 6, 336,
     177, WS_EX_STATICEDGE},
};
// The ids 1217 to 1230 and 1356 are repeated as constants beside SystemInfoPageProc, so
// renumbering an item means changing both places.
const DialogTemplate kSystemInfoPage{kSystemInfoPageId, u"", kFace, 9, kPage, 0, 16, 351, 213, kSystemInfoItems};

}  // namespace

// Has to run before the first of these dialogs is opened, because they are opened by id: the voice
// page, for example, passes only kVoiceVolumePopupId to DialogBoxParamW.
void RegisterSettingsDialogs() {
  // A new template has to be added to this list as well. The templates and their item arrays are
  // constants at namespace scope, so they outlive each dialog made from them.
  for (const DialogTemplate* dialog :
       {&kSettings, &kVolumePage, &kVoicePage, &kVoiceVolumePopup, &kMessagePage, &kGameOptionsPage, &kSystemInfoPage})
    platform::RegisterDialogTemplate(*dialog);
}

}  // namespace tovrane::shell
