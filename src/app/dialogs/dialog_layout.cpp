// Layout fixes of dialog pages and controls.
#include "app/dialogs/dialog_layout.h"

#include <algorithm>
#include <string>

#include "platform/dialogs/controls.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/library.h"
#include "platform/windows/window.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/trans_code.h"

namespace tovrane::shell {
namespace {
constexpr DWORD ETDT_ENABLETAB = 6;
using EnableThemeDialogTextureProc = HRESULT (*)(HWND, DWORD);

// Measures with the window's own font on a DC of the window.
class WindowTextMeasure {
 public:
  // WM_GETFONT answers null for a control that uses the system font; the DC then keeps the font it
  // came with and previous_ stays null, so the destructor has nothing to put back.
  explicit WindowTextMeasure(HWND window) : window_(window), dc_(GetDC(window)) {
    const auto font = reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0));
    if (dc_ && font) previous_ = SelectObject(dc_, font);
  }
  // The old font goes back before the release, so the DC no longer holds the window's font.
  ~WindowTextMeasure() {
    if (previous_) SelectObject(dc_, previous_);
    if (dc_) ReleaseDC(window_, dc_);
  }
  WindowTextMeasure(const WindowTextMeasure&) = delete;
  WindowTextMeasure& operator=(const WindowTextMeasure&) = delete;
  LONG narrow_width(const std::string& text) const {
    SIZE size{};
    return dc_ && GetTextExtentPoint32A(dc_, text.c_str(), static_cast<int>(text.size()), &size) ? size.cx : 0;
  }
  LONG wide_width(const std::u16string& text) const {
    SIZE size{};
    return dc_ && GetTextExtentPoint32W(dc_, text.c_str(), static_cast<int>(text.size()), &size) ? size.cx : 0;
  }

 private:
  HWND window_;
  HDC dc_;
  HGDIOBJ previous_ = nullptr;
};
}  // namespace

void MovePageOntoTab(HWND page) {
  const HWND tab = GetParent(page);
  const HWND parent = tab ? GetParent(tab) : nullptr;
  if (!parent) return;
  RECT rect{};
  // The screen position is read while the page is still a child of the tab, because SetParent
  // keeps the child's coordinates and so would shift it on the screen. A page at screen (130, 90)
  // and a parent whose client area starts at (100, 50) give (30, 40).
  GetWindowRect(page, &rect);
  POINT at{rect.left, rect.top};
  ScreenToClient(parent, &at);
  SetParent(page, parent);
  SetWindowPos(page, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (const HMODULE theme = load_system_library(u"uxtheme.dll")) {
    if (const auto enable = reinterpret_cast<EnableThemeDialogTextureProc>(GetProcAddress(theme, "EnableThemeDialogTexture")))
      enable(page, ETDT_ENABLETAB);
    FreeLibrary(theme);
  }
}

int FitComboDropWidth(HWND combo) {
  const LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
  if (count > 0) {
    const WindowTextMeasure measure(combo);
    LONG widest = 0;
    for (LRESULT i = 0; i < count; ++i) {
      const LRESULT length = SendMessageW(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i), 0);
      if (length < 0) continue;
      // CB_GETLBTEXTLEN leaves out the terminator that CB_GETLBTEXT also writes, so the buffer has
      // one unit more, cut off again after the call.
      std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
      SendMessageW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text.data()));
      text.resize(static_cast<std::size_t>(length));
      widest = std::max(widest, measure.narrow_width(TRANS_CODE::WstringToAnsiString(text)));
    }
    // With a widest entry of 180 and a scroll bar of 17 the list needs 197; a list already 200
    // wide stays as it is.
    const LRESULT wanted = widest + GetSystemMetrics(SM_CXVSCROLL);
    if (wanted > SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0)) SendMessageW(combo, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(wanted), 0);
  }
  return static_cast<int>(SendMessageW(combo, CB_GETDROPPEDWIDTH, 0, 0));
}

bool FitControlToText(HWND control) {
  RECT rect{};
  if (!GetWindowRect(control, &rect)) return false;
  const int length = GetWindowTextLengthW(control);
  std::u16string text(static_cast<std::size_t>(length) + 1, u'\0');
  text.resize(static_cast<std::size_t>(std::max(GetWindowTextW(control, text.data(), length + 1), 0)));
  const LONG height = rect.bottom - rect.top;
  // The height is added as room for the check square: text 90 wide in a control 16 high gives 106.
  // The temporary measure lives until the end of this statement, so its DC is released before the
  // resize.
  const LONG width = WindowTextMeasure(control).wide_width(text) + height;
  return SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

}  // namespace tovrane::shell
