// The message page's font choice: the common font dialog with a hook that takes the sizes and
// scripts away and keeps only the upright styles (those the "system" text 214 does not match).
#include <algorithm>
#include <exception>
#include <iterator>
#include <optional>
#include <string>

#include "app/message_font.h"
#include "app/settings/settings_values.h"
#include "platform/dialogs/commdlg.h"
#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/wide_regex.h"
#include "platform/windows/message_box.h"
#include "platform/windows/window.h"
#include "shell/dialogs/settings/message_page.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/settings/message_font.h"
#include "tlib/fonts/font_sets.h"
#include "tlib/sys/log.h"
#include "tlib/sys/registry_settings.h"

namespace tovrane::shell {
namespace {

// Lets the player pick the face and weight of the message font through the common font dialog.
// ChooseMessageFont fills a LOGFONTW from the language's font and the current record, runs the
// modal dialog, then stores or removes the registry value, reloads the font and refreshes the
// page. Meanwhile FontDialogHook posts kFilterStyles on opening and on a change of face, and
// FilterStyles prunes the style list with the cached pattern.
constexpr UINT kFilterStyles = WM_USER + 1;
constexpr std::uint32_t kStyleFilterText = 214;
constexpr LONG kDialogHeight = 22;

// Stops at the first NUL or after LF_FACESIZE characters, so a name that fills the array without a
// terminator is not read past its end.
std::u16string FaceOf(const LOGFONTW& font) {
  std::size_t length = 0;
  while (length < LF_FACESIZE && font.lfFaceName[length]) ++length;
  return {font.lfFaceName, length};
}

// The style filter, compiled on first use; a pattern that does not compile is logged once and
// filters nothing.
const platform::WideRegex* StyleFilter() {
  // The static keeps an empty result as well, so a bad pattern is not compiled again on the next
  // call.
  static const std::optional<platform::WideRegex> filter = []() -> std::optional<platform::WideRegex> {
    const std::u16string pattern = SystemText(kStyleFilterText);
    try {
      return platform::WideRegex(pattern);
    } catch (const std::exception& error) {
      LogPrintfA("ChooseMessageFont: style filter: %s", error.what());
      return std::nullopt;
    }
  }();
  return filter ? &*filter : nullptr;
}

std::u16string StyleText(HWND dialog, LRESULT index) {
  const LRESULT length = SendDlgItemMessageW(dialog, kFontStyleList, CB_GETLBTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  // CB_GETLBTEXT also writes a terminating NUL that the reported length leaves out: "Bold" reports
  // 4, needs a buffer of 5 and is cut back to 4 below.
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  SendDlgItemMessageW(dialog, kFontStyleList, CB_GETLBTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<std::size_t>(length));
  return text;
}

// A search that throws counts as no match: the style stays listed and the exception does not reach
// the Windows code that called the hook.
bool Matches(const platform::WideRegex& filter, const std::u16string& style) {
  try {
    return filter.Search(style);
  } catch (const std::exception&) {
    return false;
  }
}

// Removes the styles the filter matches, last to first, and chooses the style chosen before
// again (the same text, else the first that starts with it).
void FilterStyles(HWND dialog) {
  const platform::WideRegex* filter = StyleFilter();
  if (!filter) return;
  const LRESULT selected = SendDlgItemMessageW(dialog, kFontStyleList, CB_GETCURSEL, 0, 0);
  const std::u16string previous = selected >= 0 ? StyleText(dialog, selected) : std::u16string();
  // Deleting an item moves the later ones down by one; going backwards, only items already tested
  // move.
  for (LRESULT i = SendDlgItemMessageW(dialog, kFontStyleList, CB_GETCOUNT, 0, 0) - 1; i >= 0; --i)
    if (Matches(*filter, StyleText(dialog, i)))
      SendDlgItemMessageW(dialog, kFontStyleList, CB_DELETESTRING, static_cast<WPARAM>(i), 0);
  if (previous.empty()) return;
  LRESULT again = SendDlgItemMessageW(dialog, kFontStyleList, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                      reinterpret_cast<LPARAM>(previous.c_str()));
  if (again < 0)
    again = SendDlgItemMessageW(dialog, kFontStyleList, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                reinterpret_cast<LPARAM>(previous.c_str()));
  // When neither search finds anything, again is CB_ERR (-1), which clears the selection.
  SendDlgItemMessageW(dialog, kFontStyleList, CB_SETCURSEL, static_cast<WPARAM>(again), 0);
}

UINT_PTR FontDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  switch (message) {
    case WM_INITDIALOG:
      EnableWindow(GetDlgItem(dialog, kFontSizeList), FALSE);
      EnableWindow(GetDlgItem(dialog, kFontScriptList), FALSE);
      PostMessageW(dialog, kFilterStyles, 0, 0);
      return TRUE;
    case WM_COMMAND:
      // The hook sees WM_COMMAND before the dialog does, so the list still holds the old face's
      // styles here; the posted message is handled after the dialog has refilled it.
      if (LOWORD(wParam) == kFontFaceList && HIWORD(wParam) == CBN_SELCHANGE) PostMessageW(dialog, kFilterStyles, 0, 0);
      return FALSE;
    // WM_USER + 1 is also the font dialog's own WM_CHOOSEFONT_GETLOGFONT; TRUE keeps the dialog
    // from handling it with the null lParam posted above.
    case kFilterStyles: FilterStyles(dialog); return TRUE;
    default: return FALSE;
  }
}

}  // namespace

void ShowMessageFontFace(HWND page) {
  SetDlgItemTextW(page, kMessageFontFace, FaceOf(MessageFontRecord().logfont).c_str());
}

void ChooseMessageFont(HWND page) {
  try {
    const LOGFONTW& language = GetMessageFont()->fonts[0].logfont;
    // Fields not replaced below, such as lfCharSet, stay the language's; CF_SELECTSCRIPT limits
    // the fonts offered to that character set.
    LOGFONTW font = language;
    font.lfHeight = kDialogHeight;
    font.lfWeight = MessageFontRecord().logfont.lfWeight;
    std::copy(std::begin(MessageFontRecord().logfont.lfFaceName), std::end(MessageFontRecord().logfont.lfFaceName),
              font.lfFaceName);
    CHOOSEFONTW choose{};
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = page;
    choose.lpLogFont = &font;
    choose.Flags = CF_SCREENFONTS | CF_ENABLEHOOK | CF_INITTOLOGFONTSTRUCT | CF_FORCEFONTEXIST | CF_SCALABLEONLY |
                   CF_TTONLY | CF_SELECTSCRIPT | CF_NOVERTFONTS;
    choose.lpfnHook = FontDialogHook;
    // FALSE means Cancel as well as failure; the extended error is 0 for Cancel, which therefore
    // makes no sound.
    if (!ChooseFontW(&choose)) {
      if (CommDlgExtendedError() != 0) MessageBeep(MB_ICONHAND);
      return;
    }
    font.lfItalic = font.lfUnderline = font.lfStrikeOut = 0;
    // Only weight and face are compared: if the language's weight is 400, its face at 400 removes
    // the value and the same face at 700 stores the whole LOGFONTW.
    if (font.lfWeight == language.lfWeight && FaceOf(font) == FaceOf(language))
      RegRemoveValue(kMainSection, u"MessageFont");
    else
      RegWriteValue(kMainSection, u"MessageFont", REG_BINARY, &font, sizeof font);
    // Has to come after the registry change and before ShowMessageFontFace, which reads the
    // record.
    LoadMessageFont();
    ShowMessageFontFace(page);
  } catch (const std::exception& error) {
    LogPrintfA("ChooseMessageFont: %s", error.what());
    MessageBeep(MB_ICONHAND);
  }
}

}  // namespace tovrane::shell
