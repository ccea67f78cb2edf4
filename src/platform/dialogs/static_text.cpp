// Static controls: texts (left, centred or right, wrapped unless told not to), icons, etched
// lines and frames, filled rectangles. They let the mouse through unless SS_NOTIFY asks for
// clicks; an owner-drawn one is drawn by its owner and left alone here. A text is painted on
// the brush its parent answers to WM_CTLCOLORSTATIC, its lines on the DC's background colour.
#include <vector>

#include "platform/dialogs/dialog_internal.h"
#include "platform/gdi/brushes.h"
#include "platform/kernel/library.h"
#include "platform/windows/icons.h"

namespace platform::dialogs {
namespace {
class StaticText final : public Control {
 public:
  using Control::Control;
  void paint(Canvas& canvas, const RECT& area) override;

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  bool transparent() const override { return !(style() & SS_NOTIFY); }

 private:
  DWORD kind() const { return style() & SS_TYPEMASK; }
  void paint_text(Canvas& canvas, const RECT& area);
  HICON icon_ = nullptr;
  bool icon_loaded_ = false;
};

// The icon of an SS_ICON control: set by STM_SETICON, else named by the control's text
// ("#100" or "100").
HICON IconNamed(const std::u16string& text) {
  std::u16string digits = !text.empty() && text[0] == u'#' ? text.substr(1) : text;
  if (digits.empty() || digits.size() > 5) return nullptr;
  unsigned value = 0;
  for (char16_t c : digits) {
    if (c < u'0' || c > u'9') return nullptr;
    value = value * 10 + (c - u'0');
  }
  return value <= 0xFFFF ? LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(static_cast<WORD>(value))) : nullptr;
}

std::uint32_t Argb(COLORREF colour) {
  return 0xFF000000u | ((colour & 0xFF) << 16) | (colour & 0xFF00) | ((colour >> 16) & 0xFF);
}

// The parent's colours for the control: the brush it answers to WM_CTLCOLORSTATIC and the
// text background it sets on the DC; false when it answers no brush.
bool ParentColours(HWND control, std::uint32_t& brush_colour, std::uint32_t& text_background) {
  const HWND parent = GetParent(control);
  if (!parent) return false;
  const HDC dc = GetDC(control);
  const auto brush = reinterpret_cast<HBRUSH>(
      SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control)));
  const COLORREF background = GetBkColor(dc);
  ReleaseDC(control, dc);
  COLORREF colour = 0;
  if (!brush || !platform::gdi::BrushColour(brush, colour)) return false;
  brush_colour = Argb(colour);
  text_background = Argb(background);
  return true;
}

LRESULT StaticText::handle(UINT message, WPARAM wParam, LPARAM, bool& handled) {
  handled = true;
  switch (message) {
    case STM_SETICON: {
      const HICON previous = icon_;
      icon_ = reinterpret_cast<HICON>(wParam);
      icon_loaded_ = true;
      redraw();
      return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETICON: return reinterpret_cast<LRESULT>(icon_);
    case WM_GETDLGCODE: return DLGC_STATIC;
    case WM_LBUTTONUP:
      if (style() & SS_NOTIFY) command(STN_CLICKED);
      return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void StaticText::paint(Canvas& canvas, const RECT& area) {
  switch (kind()) {
    case SS_ICON: {
      if (!icon_loaded_) {
        icon_ = IconNamed(text());
        icon_loaded_ = true;
      }
      int width = 0, height = 0;
      std::vector<std::uint32_t> pixels;
      if (icon_ && platform::IconPixels(icon_, width, height, pixels))
        canvas.picture(area.left, area.top, width, height, pixels.data());
      return;
    }
    case SS_BLACKRECT: canvas.fill(area, kText); return;
    case SS_GRAYRECT: canvas.fill(area, kEtched); return;
    case SS_WHITERECT: canvas.fill(area, kWindow); return;
    case SS_BLACKFRAME: canvas.frame(area, kText); return;
    case SS_ETCHEDHORZ:
      canvas.fill(RECT{area.left, area.top, area.right, area.top + 1}, kEtched);
      canvas.fill(RECT{area.left, area.top + 1, area.right, area.top + 2}, kWindow);
      return;
    case SS_ETCHEDVERT:
      canvas.fill(RECT{area.left, area.top, area.left + 1, area.bottom}, kEtched);
      canvas.fill(RECT{area.left + 1, area.top, area.left + 2, area.bottom}, kWindow);
      return;
    case SS_ETCHEDFRAME: canvas.frame(area, kEtched); return;
    case SS_OWNERDRAW: return;
    default: paint_text(canvas, area); return;
  }
}

void StaticText::paint_text(Canvas& canvas, const RECT& area) {
  std::uint32_t brush = 0, behind_text = 0;
  const bool coloured = ParentColours(window(), brush, behind_text);
  if (coloured) canvas.fill(area, brush);
  if (style() & SS_SUNKEN) canvas.frame(area, kEtched);
  const bool prefix = !(style() & SS_NOPREFIX);
  const bool wrap = kind() == SS_LEFT || kind() == SS_CENTER || kind() == SS_RIGHT;
  const std::u16string shown = text();
  const int width = area.right - area.left;
  const int line_height = LineHeight(font());
  const auto lines = LayoutLines(font(), shown, wrap ? width : 0);
  int top = area.top;
  if (style() & SS_CENTERIMAGE) top += ((area.bottom - area.top) - line_height * static_cast<int>(lines.size())) / 2;
  const std::uint32_t colour = enabled() ? kText : kGrayText;
  for (const auto& line : lines) {
    if (top >= area.bottom) break;
    const int line_width = TextWidth(font(), prefix ? StripPrefix(line, nullptr) : line);
    int x = area.left;
    if (kind() == SS_CENTER) x += (width - line_width) / 2;
    if (kind() == SS_RIGHT) x += width - line_width;
    if (coloured) canvas.fill(RECT{x, top, x + line_width, top + line_height}, behind_text);
    DrawLabel(canvas, font(), x, top, line, colour, prefix);
    top += line_height;
  }
}
}  // namespace

WNDPROC StaticProcedure() { return &ControlProcedure<StaticText>; }

}  // namespace platform::dialogs
