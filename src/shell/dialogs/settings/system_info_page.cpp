// The system information page (135): the machine the game runs on from the environment report
// (processor, clock, memory, system, drives, video and sound card with their driver versions),
// and a detailed view with the log of this run in light grey on near black, which can be copied
// to the clipboard for a support mail. The page edits no setting.
#include <array>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/dialogs/dialog_font.h"
#include "app/dialogs/dialog_layout.h"
#include "app/dialogs/dialog_text.h"
#include "device/d3d/d3d_application.h"
#include "device/sound/direct_sound.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/format.h"
#include "platform/kernel/local_memory.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "shell/dialogs/settings/settings_dialog.h"
#include "shell/dialogs/settings/settings_page.h"
#include "tlib/files/file_load.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/language/localize.h"
#include "tlib/sys/environment_report.h"
#include "tlib/sys/log.h"

namespace tovrane::shell {
namespace {

// These numbers have to match the items of template 135.
constexpr int kDetails = 1228, kCopy = 1229, kLogView = 1230;
constexpr int kProcessor = 1217, kClock = 1218, kMemory = 1219, kSystem = 1220;
constexpr int kDrives = 1356, kVolume = 1221, kFree = 1222, kTotal = 1223;
constexpr int kAdapter = 1224, kAdapterVersion = 1225, kSound = 1226, kSoundVersion = 1227;
// The controls that give way to the log view. The frames and the plain labels of the page are not
// among them.
constexpr std::array<int, 12> kSummary{kProcessor, kSystem, kClock,   kMemory,  kDrives,       kVolume,
                                       kFree,      kTotal,  kAdapter, kAdapterVersion, kSound, kSoundVersion};
constexpr COLORREF kLogInk = RGB(200, 200, 200);
// Used both behind the characters and for the brush that fills the rest of the field; two
// different values would show as stripes behind the lines of text.
constexpr COLORREF kLogPaper = RGB(30, 30, 30);
// Index 0 is A and 25 is Z, both in the report's drive array and in the list's item data.
constexpr int kDriveLetters = 26;

// What the page holds while it is open.
struct PageState {
  // Owned by the page: created when it opens and deleted when it closes. Null makes
  // WM_CTLCOLORSTATIC fall back to the default colours.
  HBRUSH paper = nullptr;
  scaled_font_t log_font;
  WNDPROC log_view_procedure = nullptr;  // the field's own, once it is subclassed
};
// One state shared by the page and the log view's procedure, which has no other way to it. It
// therefore serves one open page at a time.
PageState& SystemInfoState() {
  static PageState state;
  return state;
}

// The log of this run as text (its byte-order mark left out); false when it cannot be read.
bool ReadLog(std::u16string& text) {
  DWORD size = 0;
  BYTE* const data = LoadDataFile(LogPathBuffer(), &size, 0);
  if (!data) return false;
  // The size is in bytes and the text in 16-bit units, so an odd last byte is dropped: 7 bytes
  // give 3 characters, and 6 bytes are copied.
  text.assign(size / 2, u'\0');
  std::memcpy(text.data(), data, text.size() * 2);
  LocalFree(data);
  if (!text.empty() && text.front() == u'\uFEFF') text.erase(0, 1);
  return true;
}

// Each word holds two 16-bit parts, the upper one first. High 0x00060002 with low 0x0003000F gives
// "6.02.03.0015".
std::u16string Version(std::uint32_t high, std::uint32_t low) {
  return platform::Format(u"%d.%02d.%02d.%04d", static_cast<int>(high >> 16), static_cast<int>(high & 0xFFFF),
                          static_cast<int>(low >> 16), static_cast<int>(low & 0xFFFF));
}

// The clock counts hundredths of a megahertz. 99999 gives "999.99MHz" and 100000 gives "1.00GHz";
// further digits are cut and not rounded, so 345678 gives "3.45GHz".
std::u16string ClockText(std::uint32_t clock) {
  if (clock < 100000)
    return platform::Format(u"%d.%02dMHz", static_cast<int>(clock / 100), static_cast<int>(clock % 100));
  return platform::Format(u"%d.%02dGHz", static_cast<int>(clock / 100000), static_cast<int>(clock / 1000 % 100));
}

// A fixed field's text, up to its first terminator (a full field has none).
template <class Char, std::size_t N>
std::basic_string<Char> FieldText(const Char (&field)[N]) {
  // The bound is tested before the character, so a field without a terminator is not read past its
  // end.
  std::size_t length = 0;
  while (length < N && field[length]) ++length;
  return {field, length};
}

void SetText(HWND page, int control, const WCHAR* text) { SetDlgItemTextW(page, control, text ? text : u""); }

// Lists the drives whose flags are not zero. A list index says nothing about the letter once
// letters are missing, so the letter goes into the item data: with only C and E, entry 0 carries 2
// and entry 1 carries 4.
void FillDrives(HWND page, const EnvironmentInfo& report) {
  const HWND list = GetDlgItem(page, kDrives);
  LRESULT chosen = -1;
  for (int letter = 0; letter < kDriveLetters; ++letter) {
    const std::uint32_t flags = report.drives[letter] & 0xFFFF;
    if (flags == 0) continue;
    const std::u16string name = platform::Format(u" %c: ", u'A' + letter);
    const LRESULT index = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(index), letter);
    // If several drives carry this flag, the last one is selected.
    if (flags & kDriveTemporary) chosen = index;
  }
  SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(chosen < 0 ? 0 : chosen), 0);
  // CB_SETCURSEL does not notify the parent, so the notification is sent by hand. It runs through
  // SystemInfoPageProc into ShowDrive, and the volume fields are filled when the call returns.
  SendMessageW(page, WM_COMMAND, MAKEWPARAM(kDrives, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
  FitComboDropWidth(list);
}

void ShowDrive(HWND page) {
  const LRESULT selected = SendDlgItemMessageW(page, kDrives, CB_GETCURSEL, 0, 0);
  const LRESULT letter = selected < 0 ? -1 : SendDlgItemMessageW(page, kDrives, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
  // Covers an empty list, where nothing is selected, as well as an error from CB_GETITEMDATA,
  // which is -1.
  if (letter < 0 || letter >= kDriveLetters) {
    for (const int field : {kVolume, kFree, kTotal}) SetText(page, field, u"");
    return;
  }
  // Read anew at each selection, while the list itself keeps the drives found when the page
  // opened.
  const DriveInfo drive = read_drive_info(static_cast<int>(letter));
  SetText(page, kVolume, AnsiToWide(drive.volume_name.c_str()));
  SetText(page, kFree, AnsiToWide(format_byte_size_unsigned(drive.free_bytes)));
  SetText(page, kTotal, AnsiToWide(format_byte_size_unsigned(drive.total_bytes)));
}

void ShowMachine(HWND page) {
  const EnvironmentInfo& report = GetEnvironmentReport();
  SetText(page, kProcessor, AnsiToWide(FieldText(report.processor_name).c_str()));
  SetText(page, kClock, ClockText(report.clock).c_str());
  SetText(page, kSystem, FieldText(report.os_name).c_str());
  SetText(page, kMemory, AnsiToWide(format_byte_size_unsigned(report.memory.total_physical)));
  FillDrives(page, report);
  // Without a Direct3D application the two adapter fields keep the template's empty text.
  if (const D3DApplication* app = GetD3DApplication()) {
    const D3DADAPTER_IDENTIFIER9& adapter = app->adapter_identifier;
    SetText(page, kAdapter, AnsiToWide(FieldText(adapter.Description).c_str()));
    // The 64-bit driver version is split into the two words Version takes; the second cast keeps
    // the lower 32 bits.
    SetText(page, kAdapterVersion,
            Version(static_cast<std::uint32_t>(adapter.DriverVersion.QuadPart >> 32), static_cast<std::uint32_t>(adapter.DriverVersion.QuadPart)).c_str());
  }
  const auto& devices = SoundDevices();
  if (devices.empty()) {
    SetText(page, kSound, u"");
    SetText(page, kSoundVersion, Version(0, 0).c_str());
  } else {
    // Only the first device of the list is shown.
    SetText(page, kSound, AnsiToWide(devices.front().driver_name.c_str()));
    SetText(page, kSoundVersion, Version(devices.front().version_high, devices.front().version_low).c_str());
  }
}

// The log's own font: the console face at the language's console size, for the field alone.
void AttachLogFont(HWND page) {
  // A copy, so the new height does not alter the console font set itself.
  FontDescription description = GetConsoleFontSet()->fonts[0];
  description.logfont.lfHeight = get_localize_info().consolesize;
  SystemInfoState().log_font.attach(GetDlgItem(page, kLogView), description, false);
}

// Every paint of the detailed view draws its whole field, its dark background included.
LRESULT LogViewProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  // Invalidating before the field's own procedure begins painting widens the update region to the
  // whole client area; TRUE has the background erased too.
  if (message == WM_PAINT) InvalidateRect(window, nullptr, TRUE);
  return CallWindowProcW(SystemInfoState().log_view_procedure, window, message, wParam, lParam);
}

void ShowDetails(HWND page) {
  const bool details = IsDlgButtonChecked(page, kDetails) == BST_CHECKED;
  for (const int control : kSummary) {
    const HWND window = GetDlgItem(page, control);
    EnableWindow(window, details ? FALSE : TRUE);
    ShowWindow(window, details ? SW_HIDE : SW_SHOW);
  }
  const HWND log = GetDlgItem(page, kLogView);
  EnableWindow(log, details ? TRUE : FALSE);
  // SW_SHOWNA shows the view without activating it.
  ShowWindow(log, details ? SW_SHOWNA : SW_HIDE);
  // The field is subclassed when it is first shown, and once only: a second time would store
  // LogViewProcedure as the field's own procedure, and it would call itself without end.
  if (details && log && !SystemInfoState().log_view_procedure)
    SystemInfoState().log_view_procedure =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(log, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LogViewProcedure)));
}

// Reads the log file again, so the copy includes lines written after the view was filled.
void CopyLog(HWND page) {
  std::u16string text;
  // The log is read first, so a failed read leaves the clipboard's contents alone.
  if (!ReadLog(text) || !OpenClipboard(page)) return;
  // Makes the page the clipboard's owner, which SetClipboardData needs.
  EmptyClipboard();
  const SIZE_T bytes = (text.size() + 1) * sizeof(char16_t);
  if (const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    if (void* memory = GlobalLock(block)) {
      std::memcpy(memory, text.c_str(), bytes);
      GlobalUnlock(block);
      // On success the system owns the block and it must not be freed here; after a failure it is
      // still ours.
      if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
    } else {
      GlobalFree(block);
    }
  }
  CloseClipboard();
}

void InitializeSystemInfoPage(HWND page) {
  BeginSettingsPage(page, kSystemInfoPageId);
  // Each opened page has a new log field, and null lets ShowDetails subclass it.
  SystemInfoState().log_view_procedure = nullptr;
  AttachLogFont(page);
  SystemInfoState().paper = CreateSolidBrush(kLogPaper);
  ShowCheck(page, kDetails, false);
  ShowWindow(GetDlgItem(page, kLogView), SW_HIDE);
  std::u16string log;
  // When the log cannot be read the view stays empty and the page opens all the same.
  if (ReadLog(log)) SetText(page, kLogView, log.c_str());
  ShowMachine(page);
  AttachPageToolTips(page, {{kDetails, 30}, {kCopy, 31}, {IDCANCEL, 14}});
}

void CloseSystemInfoPage() {
  PageState& state = SystemInfoState();
  if (state.paper) DeleteObject(state.paper);
  // Cleared so that a later colour request does not get the deleted brush.
  state.paper = nullptr;
  state.log_font.detach();
  state.log_view_procedure = nullptr;
  EndSettingsPage(kSystemInfoPageId);
}

}  // namespace

INT_PTR SystemInfoPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG: InitializeSystemInfoPage(page); return FALSE;
    case WM_COMMAND: {
      const int control = LOWORD(wParam);
      const WORD code = HIWORD(wParam);
      if (control == kDrives && code == CBN_SELCHANGE) ShowDrive(page);
      else if (control == kDetails && code == BN_CLICKED) ShowDetails(page);
      else if (control == kCopy && code == BN_CLICKED) CopyLog(page);
      return TRUE;
    }
    case WM_CTLCOLORSTATIC: {
      // The other read-only fields and the labels send this message too, and FALSE leaves them
      // their default colours.
      if (reinterpret_cast<HWND>(lParam) != GetDlgItem(page, kLogView) || !SystemInfoState().paper) return FALSE;
      const auto dc = reinterpret_cast<HDC>(wParam);
      // In opaque mode the background colour is painted behind the characters.
      SetBkMode(dc, OPAQUE);
      SetTextColor(dc, kLogInk);
      SetBkColor(dc, kLogPaper);
      // For colour messages a dialog procedure returns the brush itself as its result. The brush
      // stays the page's property.
      return reinterpret_cast<INT_PTR>(SystemInfoState().paper);
    }
    case kPageRescaleMessage: {
      const bool changed = RescaleSettingsPage(kSystemInfoPageId, wParam, lParam);
      // The page is rescaled first because the log font needs to be told whether that changed
      // anything.
      SystemInfoState().log_font.rescale(wParam, TRUE, changed);
      return TRUE;
    }
    case WM_DESTROY: CloseSystemInfoPage(); return FALSE;
    default: return FALSE;
  }
}

}  // namespace tovrane::shell
