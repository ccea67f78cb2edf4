// Edit fields: single-line fields with a caret, a selection, typing, deleting and a length
// limit; multi-line fields wrap their text (or, with ES_AUTOHSCROLL, keep each line whole and
// scroll across) and scroll by lines, with scroll bars at their edges when their style asks
// (the read-only help texts and logs). A read-only or disabled field is drawn in the colours
// its parent gives while answering WM_CTLCOLORSTATIC, when it answers a brush.
// The window's title holds the text; the caret and the selection are character indexes.
#include <algorithm>
#include <optional>
#include <vector>

#include "platform/dialogs/dialog_internal.h"
#include "platform/input/keyboard.h"

namespace platform::dialogs {
namespace {
// Implements an edit field as a state machine over the window's title text plus two character
// indexes, the caret and the anchor. Messages enter through handle, which turns keys, characters
// and mouse actions into calls on select, replace_selection and the scroll methods; these change
// the shared state and ask for a redraw, and paint later reads it. Multi-line fields break their
// text through a cached layout that scrolling, the bars and painting all use. Their scroll
// position is a line index and a pixel offset, while a single-line field has its pixel offset
// corrected during painting so that the caret stays visible.
constexpr int kPadding = 3;
// Counted in UTF-16 units. The limit is applied in replace_selection; text set through WM_SETTEXT
// is not measured against it.
constexpr std::size_t kDefaultLimit = 30000;

class Edit final : public Control {
 public:
  using Control::Control;
  void paint(Canvas& canvas, const RECT& area) override;
  void user_click() override { SetFocus(window()); }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  bool multiline() const { return (style() & ES_MULTILINE) != 0; }
  bool read_only() const { return (style() & ES_READONLY) != 0; }
  std::size_t selection_start() const { return std::min(caret_, anchor_); }
  std::size_t selection_end() const { return std::max(caret_, anchor_); }
  // The masked string has as many characters as the real one, so caret and selection indexes fit
  // both. Measuring and drawing both go through this, otherwise a click in a password field would
  // land on the wrong character.
  std::u16string shown(const std::u16string& text) const {
    return (style() & ES_PASSWORD) ? std::u16string(text.size(), u'*') : text;
  }
  void select(std::size_t anchor, std::size_t caret);
  // Replaces the selection; false (and EN_MAXTEXT) when the limit leaves no room.
  bool replace_selection(const std::u16string& with, bool notify_change);
  void on_char(char16_t c);
  void on_key(UINT vk);
  std::size_t index_at(int x) const;
  // Where a single line's text starts inside the field when it fits (ES_RIGHT, ES_CENTER).
  int alignment_offset(int text_width, int room) const;
  // Multi-line fields: the text's rectangle inside the frame and the bars, its lines (kept
  // until the text, the font or the width changes) and the widest line.
  bool wraps() const { return !(style() & ES_AUTOHSCROLL); }
  RECT text_rect() const;
  const std::vector<std::u16string>& lines() const;
  int widest_line() const;
  // Counts whole lines that fit below the inset of 2 pixels at top and bottom: a text rectangle
  // 100 high with 16-pixel lines gives 96 / 16 = 6. The result is at least 1, so paging still
  // moves in a very low field, and a line height of 0 cannot divide by zero.
  int visible_lines() const {
    const RECT r = text_rect();
    return std::max(1, static_cast<int>(r.bottom - r.top - 2 * (kPadding - 1)) / std::max(1, LineHeight(font())));
  }
  int line_count() const { return static_cast<int>(lines().size()); }
  void scroll_lines(int delta);
  void scroll_across(int pixels);
  ScrollBar vertical_bar() const;
  ScrollBar horizontal_bar() const;
  // WM_VSCROLL and WM_HSCROLL: a scroll bar code and, for the thumb, its position.
  void on_scroll(bool vertical, WORD code, int position);
  // A press on a bar; false when the point lies on none.
  bool press_bar(POINT point);
  void paint_multiline(Canvas& canvas, const RECT& area, std::uint32_t ink, const ParentColours& colours);

  // One layout together with the inputs it was made from. The starting width of -1 cannot equal a
  // real width, so the first call to lines() fills it; widest is -1 until widest_line() has
  // measured the lines.
  struct LinesCache {
    std::u16string text;
    HFONT font = nullptr;
    int width = -1;
    std::vector<std::u16string> lines;
    int widest = -1;
  };
  // Mutable because the const measuring methods fill it on demand. The reference that lines()
  // returns points in here and its contents change at the next refill.
  mutable LinesCache cache_;
  // The bar whose thumb is being dragged, and where in the thumb it was taken.
  enum class Drag { none, vertical, horizontal } drag_ = Drag::none;
  int drag_grip_ = 0;

  // The caret is the end that moves and the anchor the end that stays; equal values mean no
  // selection. The anchor may lie on either side, so ranges are read through selection_start() and
  // selection_end(), the end being exclusive.
  std::size_t caret_ = 0, anchor_ = 0;
  std::size_t limit_ = kDefaultLimit;
  bool modified_ = false;
  bool selecting_ = false;
  int first_line_ = 0;
  // Pixels hidden at the left edge. scroll_across sets it for multi-line fields, paint for
  // single-line ones, and index_at adds it back to turn a click into a character.
  int scroll_x_ = 0;
};

// Both ends are cut to the text's length, so callers may pass indexes past the end, as EM_SETSEL
// can.
void Edit::select(std::size_t anchor, std::size_t caret) {
  const std::size_t length = text().size();
  anchor_ = std::min(anchor, length);
  caret_ = std::min(caret, length);
  redraw();
}

// Typing, Backspace, Delete and EM_REPLACESEL all change the text here. The read-only check is
// made by the key and character handlers, not here, so a program can still add to a read-only log
// with EM_REPLACESEL.
bool Edit::replace_selection(const std::u16string& with, bool notify_change) {
  std::u16string value = text();
  const std::size_t start = selection_start(), end = selection_end();
  std::u16string insert = with;
  // Only the characters outside the selection count against the limit, since the selected ones are
  // about to go. With a limit of 10 and 8 characters of which 3 are selected, 5 are kept and an
  // insertion of 7 is cut to its first 5.
  const std::size_t kept = value.size() - (end - start);
  if (kept + insert.size() > limit_) {
    insert.resize(limit_ > kept ? limit_ - kept : 0);
    if (notify_change) command(EN_MAXTEXT);
    // An insertion cut down to nothing stops here with the selection still in place. An empty
    // replacement is a deletion and goes on, so text longer than the limit can still be shortened.
    if (insert.empty() && !with.empty()) return false;
  }
  value.replace(start, end - start, insert);
  store_text(value);
  // Both ends go just behind the inserted text, which leaves no selection and keeps the indexes
  // inside the new text.
  caret_ = anchor_ = start + insert.size();
  modified_ = true;
  redraw();
  if (notify_change) {
    command(EN_UPDATE);
    command(EN_CHANGE);
  }
  return true;
}

// The order of the tests matters: Ctrl+A comes before the read-only check so that such text can
// still be selected, and Backspace comes before the filter that drops control characters.
void Edit::on_char(char16_t c) {
  if (c == 0x01) {  // Ctrl+A
    select(0, text().size());
    return;
  }
  if (read_only()) return;
  if (c == 0x08) {
    // Without a selection, Backspace first selects the character before the caret and then deletes
    // it like any other selection: caret 5 gives the range 4 to 5. At index 0 the two ends stay
    // equal and nothing is sent.
    if (caret_ == anchor_ && caret_ > 0) anchor_ = caret_ - 1;
    if (caret_ != anchor_) replace_selection(u"", true);
    return;
  }
  // Either character becomes the pair CR LF, which takes two places of the limit. Without
  // ES_WANTRETURN, or in a single-line field, the next test drops it with the other control
  // characters.
  const bool line_break = (c == u'\r' || c == u'\n') && multiline() && (style() & ES_WANTRETURN);
  if (c < 0x20 && !line_break) return;
  if ((style() & ES_NUMBER) && !(c >= u'0' && c <= u'9')) {
    MessageBeep(0);
    return;
  }
  // Only the ASCII letters are converted, by their fixed distance of 32 ('a' is 97, 'A' is 65);
  // accented and other letters pass unchanged.
  if ((style() & ES_UPPERCASE) && c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
  if ((style() & ES_LOWERCASE) && c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  replace_selection(line_break ? std::u16string(u"\r\n") : std::u16string(1, c), true);
}

void Edit::on_key(UINT vk) {
  const bool shift = (GetKeyState(VK_SHIFT) & 0x8000) != 0;
  const std::size_t length = text().size();
  // With Shift the anchor stays and the selection stretches to the new caret; without it both ends
  // move together, which clears the selection.
  auto move = [&](std::size_t to) { select(shift ? anchor_ : to, to); };
  // In a read-only multi-line field these four keys move the view instead of the caret. Up, Down
  // and the page keys fall through to the second switch, which scrolls too. The sideways steps
  // have no effect when the text wraps, since scroll_across returns at once.
  if (multiline() && read_only()) {
    switch (vk) {
      case VK_LEFT: scroll_across(-TextWidth(font(), u"0") * 3); return;
      case VK_RIGHT: scroll_across(TextWidth(font(), u"0") * 3); return;
      case VK_HOME: on_scroll(true, SB_TOP, 0); return;
      case VK_END: on_scroll(true, SB_BOTTOM, 0); return;
      default: break;
    }
  }
  switch (vk) {
    case VK_LEFT:
      // A plain arrow key with a selection only drops it at the matching side: from a selection of
      // 2 to 6, Left goes to 2 and Right goes to 6, without a further step.
      if (!shift && caret_ != anchor_) move(selection_start());
      else move(caret_ > 0 ? caret_ - 1 : 0);
      break;
    case VK_RIGHT:
      if (!shift && caret_ != anchor_) move(selection_end());
      else move(std::min(caret_ + 1, length));
      break;
    case VK_HOME: move(0); break;
    case VK_END: move(length); break;
    case VK_DELETE:
      if (read_only()) break;
      // Here the anchor is moved behind the next character, so that replace_selection removes it
      // and the caret keeps its place. At the end of the text there is nothing to take.
      if (caret_ == anchor_ && caret_ < length) anchor_ = caret_ + 1;
      if (caret_ != anchor_) replace_selection(u"", true);
      break;
    // The vertical keys move the view and leave the caret alone; in a single-line field
    // scroll_lines ignores them.
    case VK_UP: scroll_lines(-1); break;
    case VK_DOWN: scroll_lines(1); break;
    case VK_PRIOR: scroll_lines(-visible_lines()); break;
    case VK_NEXT: scroll_lines(visible_lines()); break;
    default: break;
  }
}

// In client coordinates, without the bars. The lower bounds on right and bottom keep width and
// height from going negative in a field smaller than its bars and padding, which the layout and
// scroll sums rely on.
RECT Edit::text_rect() const {
  RECT r = client();
  if (style() & WS_VSCROLL) r.right -= kScrollBarSize;
  if (style() & WS_HSCROLL) r.bottom -= kScrollBarSize;
  return RECT{r.left + kPadding, r.top + 1, std::max(r.left + kPadding, r.right - kPadding), std::max(r.top + 1, r.bottom - 1)};
}

const std::vector<std::u16string>& Edit::lines() const {
  const std::u16string value = shown(text());
  // A field that does not wrap uses the constant 0, so a mere change of its size does not throw
  // the layout away.
  const int width = wraps() ? static_cast<int>(text_rect().right - text_rect().left) : 0;
  if (cache_.font != font() || cache_.width != width || cache_.text != value) {
    cache_.lines = LayoutLines(font(), value, width);
    cache_.text = value;
    cache_.font = font();
    cache_.width = width;
    // The old measurement belongs to the old lines; widest_line() measures again only when someone
    // asks.
    cache_.widest = -1;
  }
  return cache_.lines;
}

int Edit::widest_line() const {
  // Called for its effect: it brings the cache up to date, and a refill resets widest, so the test
  // below never trusts a width from earlier text.
  lines();
  if (cache_.widest < 0) {
    cache_.widest = 0;
    for (const std::u16string& line : cache_.lines) cache_.widest = std::max(cache_.widest, TextWidth(font(), line));
  }
  return cache_.widest;
}

void Edit::scroll_lines(int delta) {
  if (!multiline()) return;
  // The last full page is the furthest position: 40 lines with 6 visible allow 0 to 34. Text that
  // fits allows only 0, and an oversized delta ends at the nearer limit.
  const int last = std::max(0, line_count() - visible_lines());
  first_line_ = std::clamp(first_line_ + delta, 0, last);
  redraw();
}

void Edit::scroll_across(int pixels) {
  if (!multiline() || wraps()) return;
  const RECT r = text_rect();
  // The extra pixel matches the widest_line() + 1 that horizontal_bar() gives as its total. A
  // widest line of 500 in a room of 300 scrolls from 0 to 201 here, and the bar's 501 less its
  // page of 300 gives the same 201.
  const int last = std::max(0, widest_line() - static_cast<int>(r.right - r.left) + 1);
  scroll_x_ = std::clamp(scroll_x_ + pixels, 0, last);
  redraw();
}

// In client coordinates, so mouse points can be tested against it directly; paint_multiline shifts
// it to the canvas. It ends above the horizontal bar when the style has both, leaving the corner
// free.
ScrollBar Edit::vertical_bar() const {
  const RECT c = client();
  const LONG bottom = (style() & WS_HSCROLL) ? c.bottom - kScrollBarSize : c.bottom;
  return ScrollBar{RECT{c.right - kScrollBarSize, c.top, c.right, bottom}, true, first_line_, visible_lines(), line_count()};
}

ScrollBar Edit::horizontal_bar() const {
  const RECT c = client();
  const LONG right = (style() & WS_VSCROLL) ? c.right - kScrollBarSize : c.right;
  const RECT r = text_rect();
  // Wrapped text never moves sideways, so its bar gets a total of 0.
  return ScrollBar{RECT{c.left, c.bottom - kScrollBarSize, right, c.bottom}, false, scroll_x_,
                   static_cast<int>(r.right - r.left), wraps() ? 0 : widest_line() + 1};
}

// Turns each scroll code into a relative step, and scroll_lines or scroll_across keeps the result
// in range. The bars, the Home and End keys of read-only text and WM_VSCROLL or WM_HSCROLL from
// outside all arrive here.
void Edit::on_scroll(bool vertical, WORD code, int position) {
  const int line = std::max(1, vertical ? 1 : TextWidth(font(), u"0") * 3);
  // A vertical page keeps one line of the previous view for orientation, so 6 visible lines move
  // by 5. A horizontal page is three quarters of the width, 225 pixels of 300.
  const int page = vertical ? std::max(1, visible_lines() - 1) : std::max(1, static_cast<int>(text_rect().right - text_rect().left) * 3 / 4);
  const int now = vertical ? first_line_ : scroll_x_;
  int delta = 0;
  switch (code) {
    case SB_LINEUP: delta = -line; break;
    case SB_LINEDOWN: delta = line; break;
    case SB_PAGEUP: delta = -page; break;
    case SB_PAGEDOWN: delta = page; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: delta = position - now; break;
    case SB_TOP: delta = -now; break;
    // Far more than a text has lines or pixels, yet small enough that adding the current position
    // does not overflow an int; the clamp turns it into the last position.
    case SB_BOTTOM: delta = 1 << 29; break;
    default: return;
  }
  if (vertical) scroll_lines(delta);
  else scroll_across(delta);
}

bool Edit::press_bar(POINT point) {
  for (const bool vertical : {true, false}) {
    if (!(style() & (vertical ? WS_VSCROLL : WS_HSCROLL))) continue;
    const ScrollBar bar = vertical ? vertical_bar() : horizontal_bar();
    const RECT& a = bar.area;
    if (point.x < a.left || point.x >= a.right || point.y < a.top || point.y >= a.bottom) continue;
    switch (HitScrollBar(bar, point)) {
      case ScrollPart::line_back: on_scroll(vertical, SB_LINEUP, 0); break;
      case ScrollPart::line_forward: on_scroll(vertical, SB_LINEDOWN, 0); break;
      case ScrollPart::page_back: on_scroll(vertical, SB_PAGEUP, 0); break;
      case ScrollPart::page_forward: on_scroll(vertical, SB_PAGEDOWN, 0); break;
      case ScrollPart::thumb: {
        const RECT thumb = ScrollThumb(bar);
        // The grip remembers how far into the thumb the press was, so the thumb does not jump to
        // the pointer. The capture keeps mouse moves coming when the pointer leaves the bar, until
        // WM_LBUTTONUP releases it.
        drag_ = vertical ? Drag::vertical : Drag::horizontal;
        drag_grip_ = vertical ? point.y - thumb.top : point.x - thumb.left;
        SetCapture(window());
        break;
      }
      case ScrollPart::none: break;
    }
    // Also true when the bar was hit but no part of it responds, so that such a click is not taken
    // for one on the text.
    return true;
  }
  return false;
}

// With 160 pixels of room, a text 100 wide starts at 60 for ES_RIGHT and at 30 for ES_CENTER. Text
// too wide for the room starts at 0, because from then on scroll_x_ decides what is seen.
int Edit::alignment_offset(int text_width, int room) const {
  if (multiline() || text_width > room) return 0;
  if (style() & ES_RIGHT) return room - text_width;
  if (style() & ES_CENTER) return (room - text_width) / 2;
  return 0;
}

// Finds the gap between characters nearest to a client x. It must undo the same room, alignment
// and scroll offset that paint applies, or clicks and drawing drift apart.
std::size_t Edit::index_at(int x) const {
  const std::u16string value = shown(text());
  const int room = client().right - 2 * kPadding - 1;
  const int target = x - kPadding - alignment_offset(TextWidth(font(), value), room) + scroll_x_;
  for (std::size_t i = 0; i < value.size(); ++i) {
    const int left = TextWidth(font(), std::u16string_view(value).substr(0, i));
    const int right = TextWidth(font(), std::u16string_view(value).substr(0, i + 1));
    // The middle of a character decides: for one drawn from 10 to 18, a target of 13 gives the
    // index before it and 14 the one behind it. A point left of the text gives 0, one beyond it
    // the length.
    if (target < (left + right) / 2) return i;
  }
  return value.size();
}

// Assumes the message is dealt with and clears handled only for those that leave the switch, which
// is how the caller learns that the field did not treat it.
LRESULT Edit::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    // The default procedure stores the title first. Then everything that refers to the old text is
    // reset, since an old caret or scroll position could lie beyond the new one; the field also
    // counts as unmodified again.
    case WM_SETTEXT: {
      const LRESULT done = DefWindowProcW(window(), message, wParam, lParam);
      caret_ = anchor_ = 0;
      first_line_ = 0;
      scroll_x_ = 0;
      modified_ = false;
      redraw();
      return done;
    }
    // The pointers, each optional, receive the full indexes. The return value has only 16 bits for
    // each end, so an index of 70000 comes back there as 65535.
    case EM_GETSEL: {
      const DWORD start = static_cast<DWORD>(selection_start()), end = static_cast<DWORD>(selection_end());
      if (wParam) *reinterpret_cast<DWORD*>(wParam) = start;
      if (lParam) *reinterpret_cast<DWORD*>(lParam) = end;
      return MAKELONG(static_cast<WORD>(std::min<DWORD>(start, 0xFFFF)), static_cast<WORD>(std::min<DWORD>(end, 0xFFFF)));
    }
    case EM_SETSEL: {
      // Narrowing to int first makes -1 negative whether it came as a 32-bit or a 64-bit value. A
      // negative start drops the selection at the caret and a negative end means the end of the
      // text, so 0 and -1 select everything.
      const auto start = static_cast<INT_PTR>(static_cast<int>(wParam));
      const auto end = static_cast<INT_PTR>(static_cast<int>(lParam));
      const std::size_t length = text().size();
      if (start < 0) {
        select(caret_, caret_);
      } else {
        const std::size_t a = static_cast<std::size_t>(start);
        const std::size_t b = end < 0 ? length : static_cast<std::size_t>(end);
        select(std::min(a, b), std::max(a, b));
      }
      return 0;
    }
    case EM_REPLACESEL: {
      const auto* with = reinterpret_cast<LPCWSTR>(lParam);
      replace_selection(with ? std::u16string(with) : std::u16string(), false);
      return 0;
    }
    // Changes only what later insertions may add; text already longer than the new limit stays
    // whole.
    case EM_LIMITTEXT: limit_ = wParam == 0 ? 0x7FFFFFFE : static_cast<std::size_t>(wParam); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(limit_);
    case EM_GETMODIFY: return modified_ ? TRUE : FALSE;
    case EM_SETMODIFY: modified_ = wParam != 0; return 0;
    case EM_SETREADONLY:
      SetWindowLongPtrW(window(), GWL_STYLE, wParam ? (style() | ES_READONLY) : (style() & ~ES_READONLY));
      redraw();
      return TRUE;
    case EM_GETLINECOUNT: return multiline() ? std::max(1, line_count()) : 1;
    case EM_GETFIRSTVISIBLELINE: return multiline() ? first_line_ : 0;
    case EM_LINESCROLL:
      scroll_across(static_cast<int>(static_cast<INT_PTR>(wParam)) * TextWidth(font(), u"0"));
      scroll_lines(static_cast<int>(lParam));
      return TRUE;
    case WM_VSCROLL:
    case WM_HSCROLL:
      on_scroll(message == WM_VSCROLL, LOWORD(wParam), static_cast<short>(HIWORD(wParam)));
      return 0;
    case EM_SCROLLCARET: return TRUE;
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (multiline() && (style() & ES_WANTRETURN)) code |= DLGC_WANTALLKEYS;
      // Enter and Escape stay with the dialog unless the field takes line breaks.
      return code;
    }
    case WM_CHAR: on_char(static_cast<char16_t>(wParam)); return 0;
    case WM_KEYDOWN: on_key(static_cast<UINT>(wParam)); return 0;
    case WM_SETFOCUS: redraw(); command(EN_SETFOCUS); return 0;
    case WM_KILLFOCUS: redraw(); command(EN_KILLFOCUS); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // The bars are tried before the focus is taken, so scrolling with the mouse neither moves
      // the focus nor touches the selection.
      if (multiline() && press_bar(POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})) return 0;
      SetFocus(window());
      // Clicks find a character only in single-line fields; a multi-line field keeps its caret
      // where it is.
      const std::size_t at = multiline() ? caret_ : index_at(GET_X_LPARAM(lParam));
      if (message == WM_LBUTTONDBLCLK) {
        select(0, text().size());
        return 0;
      }
      const bool shift = (wParam & MK_SHIFT) != 0;
      select(shift ? anchor_ : at, at);
      selecting_ = true;
      SetCapture(window());
      return 0;
    }
    case WM_MOUSEMOVE:
      if (drag_ != Drag::none) {
        const bool vertical = drag_ == Drag::vertical;
        const ScrollBar bar = vertical ? vertical_bar() : horizontal_bar();
        const int along = vertical ? GET_Y_LPARAM(lParam) - bar.area.top : GET_X_LPARAM(lParam) - bar.area.left;
        // The arrow buttons shrink to half the bar when it is too short for two full ones, and the
        // channel starts behind the first.
        const int button = std::min<int>(kScrollBarSize, (vertical ? bar.area.bottom - bar.area.top : bar.area.right - bar.area.left) / 2);
        // Gives the thumb's start measured from the channel's start: with a 16-pixel button, a
        // pointer 90 along the bar and a grip of 5, that is 69. ScrollFirstAt turns it into a
        // scroll position.
        on_scroll(vertical, SB_THUMBTRACK, ScrollFirstAt(bar, along - drag_grip_ - button));
        return 0;
      }
      if (selecting_ && !multiline()) select(anchor_, index_at(GET_X_LPARAM(lParam)));
      return 0;
    case WM_LBUTTONUP:
      if (drag_ != Drag::none) {
        drag_ = Drag::none;
        ReleaseCapture();
        return 0;
      }
      if (selecting_) {
        selecting_ = false;
        ReleaseCapture();
      }
      return 0;
    // Turning one notch away from the user gives a delta of 120 and so -3, which shows three
    // earlier lines.
    case WM_MOUSEWHEEL: scroll_lines(-GET_WHEEL_DELTA_WPARAM(wParam) / WHEEL_DELTA * 3); return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void Edit::paint(Canvas& canvas, const RECT& area) {
  const bool active = enabled() && !read_only();
  // Only a read-only or disabled field asks its parent; an editable one keeps the standard
  // colours.
  const ParentColours colours = active ? ParentColours{} : AskParentColours(window(), WM_CTLCOLORSTATIC);
  // Without colours from the parent, an editable field and a read-only multi-line one get the
  // window colour, a read-only or disabled single-line one the dialog face. The next line puts a
  // disabled multi-line field back on the face colour.
  canvas.fill(area, colours.given ? colours.fill : active || multiline() ? kWindow : kFace);
  if (multiline() && !enabled() && !colours.given) canvas.fill(area, kFace);
  canvas.frame(area, focused() && !read_only() ? kAccent : kFieldBorder);
  const std::uint32_t ink = !enabled() ? kGrayText : colours.given ? colours.ink : kText;
  if (multiline()) {
    paint_multiline(canvas, area, ink, colours);
    return;
  }
  const RECT inner{area.left + kPadding, area.top + 1, area.right - kPadding, area.bottom - 1};
  canvas.set_clip(inner);
  const std::u16string value = shown(text());
  const int line_height = LineHeight(font());
  const int top = area.top + ((area.bottom - area.top) - line_height) / 2;
  const auto width_to = [&](std::size_t i) { return TextWidth(font(), std::u16string_view(value).substr(0, i)); };
  // Keep the caret in view.
  const int caret_x = width_to(caret_);
  // One pixel is held back so that the caret's own column still fits at the right edge.
  const int room = inner.right - inner.left - 1;
  // Scrolls just far enough: with a room of 100 and no scrolling yet, a caret at 130 sets the
  // offset to 30, and a later move back to 20 sets it to 20.
  if (caret_x - scroll_x_ > room) scroll_x_ = caret_x - room;
  if (caret_x < scroll_x_) scroll_x_ = caret_x;
  // The canvas x of the first character, left of the field once scrolled. Selection, text and
  // caret are all placed from it.
  const int origin = inner.left - scroll_x_ + alignment_offset(width_to(value.size()), room);
  const bool show_selection = focused() || (style() & ES_NOHIDESEL);
  if (show_selection && caret_ != anchor_) {
    const int left = origin + width_to(selection_start()), right = origin + width_to(selection_end());
    canvas.fill(RECT{left, top, right, top + line_height}, focused() ? kAccent : 0xFFCCCCCC);
  }
  if (colours.given && colours.opaque)
    canvas.fill(RECT{origin, top, origin + width_to(value.size()), top + line_height}, colours.text_background);
  canvas.text(font(), origin, top, value, ink);
  if (show_selection && caret_ != anchor_) {
    // Selected characters are drawn again in the highlight's text colour.
    const RECT clip = canvas.clip();
    const int left = origin + width_to(selection_start()), right = origin + width_to(selection_end());
    // The whole string is drawn again from the same origin with the clip narrowed to the
    // selection, so the highlighted characters fall exactly on the first ones. The old clip must
    // come back before the caret is drawn, as the caret can stand at the excluded right edge.
    canvas.set_clip(RECT{std::max<LONG>(left, clip.left), clip.top, std::min<LONG>(right, clip.right), clip.bottom});
    canvas.text(font(), origin, top, value, focused() ? kHighlightText : kText);
    canvas.set_clip(clip);
  }
  if (focused()) canvas.fill(RECT{origin + caret_x, top, origin + caret_x + 1, top + line_height}, kText);
}

void Edit::paint_multiline(Canvas& canvas, const RECT& area, std::uint32_t ink,
                           const ParentColours& colours) {
  const RECT clip = canvas.clip();
  const RECT local = text_rect();
  // text_rect() is relative to the client area, while drawing needs canvas positions, hence the
  // shift by the area's corner.
  const RECT inner{area.left + local.left, area.top + local.top, area.left + local.right, area.top + local.bottom};
  canvas.set_clip(RECT{std::max(clip.left, inner.left), std::max(clip.top, inner.top), std::min(clip.right, inner.right),
                       std::min(clip.bottom, inner.bottom)});
  const int line_height = LineHeight(font());
  const auto& all = lines();
  int top = inner.top + kPadding - 1;
  // Starts at the first visible line and stops once a line would begin below the rectangle; a last
  // line that fits only in part is drawn and cut by the clip.
  for (std::size_t i = static_cast<std::size_t>(first_line_); i < all.size() && top < inner.bottom; ++i) {
    const int x = inner.left - (wraps() ? 0 : scroll_x_);
    if (colours.given && colours.opaque)
      canvas.fill(RECT{x, top, x + TextWidth(font(), all[i]), top + line_height}, colours.text_background);
    canvas.text(font(), x, top, all[i], ink);
    top += line_height;
  }
  // The bars lie outside the text rectangle and would be cut away under the text's clip.
  canvas.set_clip(clip);
  const auto offset = [&area](RECT r) { return RECT{r.left + area.left, r.top + area.top, r.right + area.left, r.bottom + area.top}; };
  if (style() & WS_VSCROLL) {
    ScrollBar bar = vertical_bar();
    bar.area = offset(bar.area);
    PaintScrollBar(canvas, bar, enabled());
  }
  if (style() & WS_HSCROLL) {
    ScrollBar bar = horizontal_bar();
    bar.area = offset(bar.area);
    PaintScrollBar(canvas, bar, enabled());
  }
  // With both bars, each stops short of this square, so it is filled here.
  if ((style() & WS_VSCROLL) && (style() & WS_HSCROLL))
    canvas.fill(RECT{area.right - kScrollBarSize, area.bottom - kScrollBarSize, area.right, area.bottom}, kFace);
}
}  // namespace

// Edit is local to this source, so this procedure is how the rest of the layer gets windows that
// behave as one.
WNDPROC EditProcedure() { return &ControlProcedure<Edit>; }

}  // namespace platform::dialogs
