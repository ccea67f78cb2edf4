// Static controls: texts (left, centred or right, wrapped unless told not to), icons, bitmaps,
// etched lines and frames, filled rectangles. They let the mouse through unless SS_NOTIFY asks
// for clicks; an owner-drawn one is painted by its parent, asked with WM_DRAWITEM. A text is drawn in
// the colours its parent gives while answering WM_CTLCOLORSTATIC, when it answers a brush.
#include <vector>

#include "platform/dialogs/dialog_internal.h"
#include "platform/gdi/paint_objects.h"
#include "platform/kernel/library.h"
#include "platform/windows/icons.h"

namespace platform::dialogs {
namespace {
// The style's type bits decide at each paint what is drawn, while handle keeps the icon and bitmap
// that the painting later reads. A bitmap named by the text is loaded at WM_CREATE, because it may
// set the control's size; a named icon waits for the first paint. Ownership is tracked for the
// bitmap alone: one loaded here is deleted here, one received through STM_SETIMAGE is left to its
// sender. Texts and owner-drawn controls consult the parent during the paint itself.
class StaticText final : public Control {
 public:
  using Control::Control;
  void paint(Canvas& canvas, const RECT& area) override;

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;
  bool transparent() const override { return !(style() & SS_NOTIFY); }

 private:
  // The type is a number within the masked bits, not a set of flags, so it has to be compared as a
  // whole.
  DWORD kind() const { return style() & SS_TYPEMASK; }
  void paint_text(Canvas& canvas, const RECT& area);
  void paint_bitmap(Canvas& canvas, const RECT& area);
  void paint_owner_drawn(Canvas& canvas, const RECT& area);
  // A bitmap named by the text, loaded at creation; the control takes its size unless told.
  void load_named_bitmap();
  void fit_to_bitmap();
  HICON icon_ = nullptr;
  // True once an icon was set or looked up, even if the result was null. A failed lookup is thus
  // not repeated at each paint, and clearing the icon with STM_SETICON does not bring the named
  // one back.
  bool icon_loaded_ = false;
  HBITMAP bitmap_ = nullptr;
  bool bitmap_owned_ = false;  // loaded from the text: deleted with the control
};

// The resource a text names ("#108" or "108"), or none.
LPCWSTR ResourceNamed(const std::u16string& text) {
  std::u16string digits = !text.empty() && text[0] == u'#' ? text.substr(1) : text;
  // Five digits at most keep the value below 100000, so the sum cannot overflow; the final test
  // then turns away 65536 to 99999.
  if (digits.empty() || digits.size() > 5) return nullptr;
  unsigned value = 0;
  for (char16_t c : digits) {
    // A single character that is not a digit makes the whole text an ordinary one that names no
    // resource.
    if (c < u'0' || c > u'9') return nullptr;
    value = value * 10 + (c - u'0');
  }
  return value <= 0xFFFF ? MAKEINTRESOURCEW(static_cast<WORD>(value)) : nullptr;
}

// The icon of an SS_ICON control: set by STM_SETICON, else named by the control's text.
HICON IconNamed(const std::u16string& text) {
  const LPCWSTR name = ResourceNamed(text);
  return name ? LoadIconW(GetModuleHandleW(nullptr), name) : nullptr;
}

void StaticText::load_named_bitmap() {
  if (const LPCWSTR name = ResourceNamed(text())) {
    bitmap_ = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), name, IMAGE_BITMAP, 0, 0, 0));
    // Ownership is claimed only when the load succeeded, so a failure leaves nothing to delete.
    bitmap_owned_ = bitmap_ != nullptr;
  }
  fit_to_bitmap();
}

void StaticText::fit_to_bitmap() {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  // With SS_REALSIZECONTROL the control keeps its own size and the painting stretches the picture
  // instead. A bitmap whose pixels cannot be read leaves the size alone as well.
  if ((style() & SS_REALSIZECONTROL) || !platform::gdi::BitmapPixels(bitmap_, width, height, pixels)) return;
  SetWindowPos(window(), nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

LRESULT StaticText::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case WM_CREATE:
      if (kind() == SS_BITMAP) load_named_bitmap();
      // The message is reported as not handled, so the caller does not take it as finished here;
      // WM_DESTROY does the same.
      handled = false;
      return 0;
    case WM_DESTROY:
      if (bitmap_owned_) DeleteObject(bitmap_);
      // The handle is cleared so that a later paint or STM_GETIMAGE cannot pick up a deleted
      // bitmap.
      bitmap_ = nullptr;
      handled = false;
      return 0;
    case STM_SETIMAGE: {
      // Icons go through STM_SETICON, so both messages store the icon and answer the previous one
      // in the same way.
      if (wParam == IMAGE_ICON) return SendMessageW(window(), STM_SETICON, static_cast<WPARAM>(lParam), 0);
      if (wParam != IMAGE_BITMAP) return 0;
      // A bitmap the control owns is deleted just below, so null is answered in its place; one
      // that came from a sender is handed back, and its sender may then delete it.
      const HBITMAP previous = bitmap_owned_ ? nullptr : bitmap_;
      if (bitmap_owned_) DeleteObject(bitmap_);
      bitmap_ = reinterpret_cast<HBITMAP>(lParam);
      bitmap_owned_ = false;
      // The size is fitted before the redraw, so that the new picture is painted into the new
      // area.
      fit_to_bitmap();
      redraw();
      return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
      return wParam == IMAGE_BITMAP ? reinterpret_cast<LRESULT>(bitmap_)
                                    : wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(icon_) : 0;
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
      // Without an icon, or when its pixels cannot be read, nothing is drawn.
      if (icon_ && platform::IconPixels(icon_, width, height, pixels))
        canvas.picture(area.left, area.top, width, height, pixels.data());
      return;
    }
    case SS_BLACKRECT: canvas.fill(area, kText); return;
    case SS_GRAYRECT: canvas.fill(area, kEtched); return;
    case SS_WHITERECT: canvas.fill(area, kWindow); return;
    case SS_BLACKFRAME: canvas.frame(area, kText); return;
    case SS_ETCHEDHORZ:
      // A dark line with a light one directly below it gives the engraved look; the vertical kind
      // does the same with two columns.
      canvas.fill(RECT{area.left, area.top, area.right, area.top + 1}, kEtched);
      canvas.fill(RECT{area.left, area.top + 1, area.right, area.top + 2}, kWindow);
      return;
    case SS_ETCHEDVERT:
      canvas.fill(RECT{area.left, area.top, area.left + 1, area.bottom}, kEtched);
      canvas.fill(RECT{area.left + 1, area.top, area.left + 2, area.bottom}, kWindow);
      return;
    case SS_ETCHEDFRAME: canvas.frame(area, kEtched); return;
    case SS_OWNERDRAW: paint_owner_drawn(canvas, area); return;
    case SS_BITMAP: paint_bitmap(canvas, area); return;
    default: paint_text(canvas, area); return;
  }
}

void StaticText::paint_bitmap(Canvas& canvas, const RECT& area) {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  if (!platform::gdi::BitmapPixels(bitmap_, width, height, pixels)) return;
  if (style() & SS_REALSIZECONTROL) canvas.stretched_picture(area, width, height, pixels.data());
  else canvas.picture(area.left, area.top, width, height, pixels.data());
}

void StaticText::paint_owner_drawn(Canvas& canvas, const RECT& area) {
  const HWND parent = GetParent(window());
  if (!parent) return;
  // The surface refers to the canvas's own pixels and clip, with its origin at the control's
  // corner, so what the parent draws lands directly in the canvas.
  const platform::gdi::DcSurface surface{canvas.pixels(), canvas.width(), canvas.height(), canvas.clip(),
                                         POINT{area.left, area.top}};
  const HDC dc = platform::gdi::NewSurfaceDc(window(), surface);
  // The item's rectangle starts at 0, 0 because the device context already has its origin at the
  // control's corner.
  DRAWITEMSTRUCT item{ODT_STATIC,
                      static_cast<UINT>(id()),
                      0,
                      ODA_DRAWENTIRE,
                      enabled() ? 0u : ODS_DISABLED,
                      window(),
                      dc,
                      RECT{0, 0, area.right - area.left, area.bottom - area.top},
                      0};
  // SendMessageW returns only after the parent has answered, so the item and the surface may live
  // on the stack and the device context can be released straight afterwards.
  SendMessageW(parent, WM_DRAWITEM, static_cast<WPARAM>(id()), reinterpret_cast<LPARAM>(&item));
  ReleaseDC(window(), dc);
}

void StaticText::paint_text(Canvas& canvas, const RECT& area) {
  const ParentColours colours = AskParentColours(window(), WM_CTLCOLORSTATIC);
  // The parent's fill comes first because it covers the whole area, and would wipe out a frame or
  // text drawn before it.
  if (colours.given) canvas.fill(area, colours.fill);
  if (style() & SS_SUNKEN) canvas.frame(area, kEtched);
  const bool prefix = !(style() & SS_NOPREFIX);
  // Only these three kinds wrap; the others that reach this method pass a width of 0 to
  // LayoutLines.
  const bool wrap = kind() == SS_LEFT || kind() == SS_CENTER || kind() == SS_RIGHT;
  const std::u16string shown = text();
  const int width = area.right - area.left;
  const int line_height = LineHeight(font());
  const auto lines = LayoutLines(font(), shown, wrap ? width : 0);
  int top = area.top;
  // The block of lines is centred as a whole: two lines of 15 in a height of 40 start 5 pixels
  // down. A block taller than the area starts above it.
  if (style() & SS_CENTERIMAGE) top += ((area.bottom - area.top) - line_height * static_cast<int>(lines.size())) / 2;
  // Being disabled wins over the parent's ink, so the text turns gray even when the parent gave
  // colours.
  const std::uint32_t colour = !enabled() ? kGrayText : colours.given ? colours.ink : kText;
  for (const auto& line : lines) {
    if (top >= area.bottom) break;
    // The width is taken from the text as DrawLabel will show it; counting a hidden prefix mark
    // would push centred and right-aligned lines off their place.
    const int line_width = TextWidth(font(), prefix ? StripPrefix(line, nullptr) : line);
    int x = area.left;
    if (kind() == SS_CENTER) x += (width - line_width) / 2;
    if (kind() == SS_RIGHT) x += width - line_width;
    // An opaque background covers only the line's own width, not the rest of the control.
    if (colours.given && colours.opaque)
      canvas.fill(RECT{x, top, x + line_width, top + line_height}, colours.text_background);
    DrawLabel(canvas, font(), x, top, line, colour, prefix);
    top += line_height;
  }
}
}  // namespace

WNDPROC StaticProcedure() { return &ControlProcedure<StaticText>; }

}  // namespace platform::dialogs
