// The variable viewer: its list file, dialog 129 and the dialog's procedure.
#include "script/viewer/variable_viewer.h"

#include <mutex>
#include <optional>
#include <string>

#include "app/dialogs/dialog_font.h"
#include "data/engine_strings.h"
#include "device/d3d/shell_globals.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/codepage.h"
#include "platform/kernel/format.h"
#include "platform/windows/windows.h"
#include "script/variables/script_variables.h"
#include "tlib/files/file_load.h"
#include "tlib/files/localized_path.h"
#include "tlib/language/localize.h"
#include "tlib/language/localized_dialogs.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/log.h"

namespace tovrane::script {
namespace {

// Shows chosen script variables in a list view that fills a resizable dialog. Opening the dialog
// makes its procedure read the list file, split it into names and comments, build one row for each
// name and then send itself the refresh message. A refresh rewrites just the decimal and
// hexadecimal cells from the script variable store. One static state is shared by the procedure
// and the open and refresh calls; its names and comments run in parallel, and a position in them
// is also the row number.
constexpr std::uint32_t kHeadingText = 224;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

// 283 x 168 units: the list fills the dialog.
const DialogItemTemplate kViewerItems[] = {
    {WC_LISTVIEW, kVariableListId, u"",
     kChild | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_EDITLABELS | LVS_NOSORTHEADER, 0, 0, 283, 168},
};
const DialogTemplate kViewer{kVariableViewerDialogId,
                             u"Variable Viewer",
                             u"Meiryo UI",
                             9,
                             WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_SETFONT,
                             0,
                             0,
                             283,
                             168,
                             kViewerItems};

struct ColumnSpec {
  const char16_t* title;
  int width;
};
// The position here is the column number that the row and refresh code pass to SetCell, so a
// change of order must be made there too.
constexpr ColumnSpec kColumns[] = {{u"No.", 40}, {u"Name", 120}, {u"Dec", 40}, {u"Hex", 80}, {u"Comment", 200}};

bool IsBreak(const char16_t c) { return c == u'\r' || c == u'\n' || c == u'\t'; }
bool IsLineEnd(const char16_t c) { return c == u'\r' || c == u'\n'; }
bool IsNameStart(const char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; }
bool IsNamePart(const char16_t c) { return IsNameStart(c) || (c >= u'0' && c <= u'9'); }

// Where the declarations start: just after the first token (split at CR, LF and tab) equal to
// the heading; npos without one.
std::size_t AfterHeading(const std::u16string_view text, const std::u16string_view heading) {
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && IsBreak(text[at])) ++at;
    std::size_t end = at;
    while (end < text.size() && !IsBreak(text[end])) ++end;
    // The whole token has to match. Spaces do not split, so a heading of several words can be
    // found, but one followed by a space and more text is passed over.
    if (end > at && text.substr(at, end - at) == heading) return end;
    at = end;
  }
  return std::u16string_view::npos;
}

std::size_t LineEnd(const std::u16string_view text, std::size_t at) {
  while (at < text.size() && !IsLineEnd(text[at])) ++at;
  return at;
}

// The file's code page: the one its first line names when the converters know it, else the
// language's.
std::optional<std::string_view> ViewerCodePage(const std::string_view first_line) {
  // Keeps the digits alive after the return, since the result is only a view; the next call on the
  // same thread that falls back to the language overwrites them.
  thread_local std::string chosen;
  const std::optional<std::string_view> named = ReadCodePageComment(first_line);
  if (named) {
    const std::string digits(*named);
    // Nine digits at most reach stoul: 999999999 fits an unsigned long, so it cannot throw for
    // range. A longer number counts as 0 and takes the fallback.
    const unsigned long number = digits.size() <= 9 ? std::stoul(digits) : 0;
    if (number != 0 && IsValidCodePage(static_cast<UINT>(number))) return named;
    LogPrintfW(u"_variable.esc: unknown code page %S, the language's is used", digits.c_str());
  }
  chosen = std::to_string(get_localize_info().codepage);
  return std::string_view(chosen);
}

void SetCell(const HWND list, const int row, const int column, const std::u16string& text) {
  LVITEMW item{};
  item.mask = LVIF_TEXT;
  item.iItem = row;
  item.iSubItem = column;
  item.pszText = const_cast<LPWSTR>(text.c_str());
  SendMessageW(list, LVM_SETITEMTEXTW, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

std::u16string Format(const WCHAR* pattern, const std::int32_t value) {
  // The longest results are "-2147483648", 11 characters, and eight hexadecimal digits, such as
  // ffffffff for -1.
  WCHAR buffer[32];
  swprintf_s(buffer, 32, pattern, value);
  return buffer;
}

void FillList(const HWND list, const VariableViewerState& state) {
  SetWindowTextW(list, u"Value List");
  for (int c = 0; c < static_cast<int>(std::size(kColumns)); ++c) {
    LVCOLUMNW column{};
    column.mask = LVCF_FMT | LVCF_WIDTH | LVCF_TEXT | LVCF_SUBITEM;
    column.fmt = LVCFMT_LEFT;
    column.cx = kColumns[c].width;
    column.pszText = const_cast<LPWSTR>(kColumns[c].title);
    column.iSubItem = c;
    SendMessageW(list, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c), reinterpret_cast<LPARAM>(&column));
  }
  for (std::size_t i = 0; i < state.watch_names.size(); ++i) {
    const int row = static_cast<int>(i);
    const std::u16string number = Format(u"%d", row);
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.pszText = const_cast<LPWSTR>(number.c_str());
    // Inserting creates the row and fills column 0; the other cells can be set only once the row
    // exists.
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    const std::string& name = state.watch_names[i];
    // Widening char by char is enough because the parser accepts only ASCII letters, digits and
    // underscores in a name.
    SetCell(list, row, 1, std::u16string(name.begin(), name.end()));
    SetCell(list, row, 2, Format(u"%d", 0));
    SetCell(list, row, 3, Format(u"%08x", 0));
    SetCell(list, row, 4, std::u16string(state.watch_comments[i]));
  }
}

void Refresh(const HWND dialog) {
  const VariableViewerState& state = variable_viewer();
  const HWND list = GetDlgItem(dialog, kVariableListId);
  for (std::size_t i = 0; i < state.watch_names.size(); ++i) {
    // A name the store lacks shows 0 and is not created by being watched.
    const std::int32_t value = get_script_var(state.watch_names[i]);
    SetCell(list, static_cast<int>(i), 2, Format(u"%d", value));
    SetCell(list, static_cast<int>(i), 3, Format(u"%08x", value));
  }
}

void FitList(const HWND dialog) {
  RECT client{};
  GetClientRect(dialog, &client);
  MoveWindow(GetDlgItem(dialog, kVariableListId), 0, 0, client.right - client.left, client.bottom - client.top, TRUE);
}

void Initialize(const HWND dialog) {
  VariableViewerState& state = variable_viewer();
  FontDescription description{};
  LocalizeDialog(description, dialog, "129");
  state.font->attach(dialog, description, true);
  // The parser appends, so the lists must be empty first, and the old comments are views into text
  // that the read replaces.
  state.watch_names.clear();
  state.watch_comments.clear();
  read_variable_list(state);
  FillList(GetDlgItem(dialog, kVariableListId), state);
  FitList(dialog);
  // The top-left corner 16 pixels inside the owner's client area.
  POINT corner{16, 16};
  // For a popup GetParent gives the owner. Without one the corner stays at (16, 16) of the screen.
  if (const HWND owner = GetParent(dialog)) ClientToScreen(owner, &corner);
  SetWindowPos(dialog, nullptr, corner.x, corner.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  ShowWindow(dialog, SW_SHOW);
  // Sent to the dialog directly because the shared window handle does not name this dialog until
  // CreateDialogParamW has returned, so refresh_variable_viewer could not reach it yet.
  SendMessageW(dialog, WM_USER, 0, 0);
}

}  // namespace

// Constructor and destructor are defined here because the header only forward-declares
// scaled_font_t, and unique_ptr needs the complete type to delete it.
VariableViewerState::VariableViewerState() : font(std::make_unique<shell::scaled_font_t>()) {}
VariableViewerState::~VariableViewerState() = default;

VariableViewerState& variable_viewer() {
  static VariableViewerState state;
  return state;
}

void parse_variable_list(const std::u16string_view text, const std::u16string_view heading,
                         std::vector<std::string>& names, std::vector<std::u16string_view>& comments) {
  // An empty heading counts as not found, which leaves both lists as they were.
  std::size_t at = heading.empty() ? std::u16string_view::npos : AfterHeading(text, heading);
  if (at == std::u16string_view::npos) return;
  while (at < text.size()) {
    const char16_t c = text[at];
    if (c == u'/') {
      at = LineEnd(text, at);
      continue;
    }
    if (!IsNameStart(c)) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < text.size() && IsNamePart(text[at])) ++at;
    const std::u16string_view word = text.substr(start, at - start);
    // Only the whole word ends the list; "ending" is taken as a name.
    if (word == u"end") return;
    const std::size_t line_end = LineEnd(text, at);
    std::size_t slash = at;
    while (slash < line_end && text[slash] != u'/') ++slash;
    // Skips the run of slashes and blanks, so "flag_a // met" gives the name "flag_a" and the
    // comment "met".
    std::size_t comment = slash;
    while (comment < line_end && (text[comment] == u'/' || text[comment] == u' ' || text[comment] == u'\t')) ++comment;
    names.emplace_back(word.begin(), word.end());
    // A name without a comment still adds an empty view, as FillList reads both lists with one
    // index.
    comments.push_back(slash < line_end ? text.substr(comment, line_end - comment) : std::u16string_view());
    at = line_end;
  }
}

void read_variable_list(VariableViewerState& state) {
  state.viewer_text.clear();
  const LPCWSTR path = data::create_file_name_for_kind(6, "_variable.esc");
  if (path && *path) {
    const LocalizedPath resolved(path);
    // The text must be in its final place before parsing, since the comments point into it.
    state.viewer_text = LoadTextFile(resolved, get_localize_info().codepage, ViewerCodePage);
  }
  const WCHAR* const heading = GetLocalizedTextAt(SystemTexts(), kHeadingText);
  parse_variable_list(state.viewer_text, heading ? heading : u"", state.watch_names, state.watch_comments);
}

void register_variable_viewer_dialog() {
  static std::once_flag registered;
  std::call_once(registered, [] { platform::RegisterDialogTemplate(kViewer); });
}

HWND open_variable_viewer(const HWND owner) {
  register_variable_viewer_dialog();
  // WM_INITDIALOG runs inside this call, so the lists are read and the first values shown before
  // the handle is stored.
  const HWND window = CreateDialogParamW(ShellGlobals().ModuleInstance, MAKEINTRESOURCEW(kVariableViewerDialogId),
                                        owner, VariableViewerDlgProc, 0);
  variable_viewer().window = window;
  return window;
}

void refresh_variable_viewer() {
  if (const HWND viewer = variable_viewer().window) SendMessageW(viewer, WM_USER, 0, 0);
}

INT_PTR VariableViewerDlgProc(const HWND dialog, const UINT message, const WPARAM wParam, const LPARAM) {
  switch (message) {
    case WM_INITDIALOG: Initialize(dialog); return TRUE;
    case WM_USER: Refresh(dialog); return TRUE;
    case WM_SIZE: FitList(dialog); return TRUE;
    case WM_DPICHANGED: variable_viewer().font->rescale(wParam, TRUE, false); return TRUE;
    case WM_CLOSE:
      // WM_DESTROY is handled before DestroyWindow returns, so the lists are already cleared and
      // the font detached by the next line.
      DestroyWindow(dialog);
      if (variable_viewer().window == dialog) variable_viewer().window = nullptr;
      return TRUE;
    case WM_DESTROY: {
      // Also when the owner takes the viewer down with it.
      VariableViewerState& state = variable_viewer();
      if (state.window == dialog) state.window = nullptr;
      state.watch_names.clear();
      state.watch_comments.clear();
      state.viewer_text.clear();
      state.font->detach();
      return FALSE;
    }
    default: return FALSE;
  }
}

}  // namespace tovrane::script
