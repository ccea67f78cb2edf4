// The track bar: a thumb on a channel between a minimum and a maximum, with tick marks on the
// sides the style asks for. The thumb is dragged with the mouse (TB_THUMBTRACK per move that
// changes the position, TB_THUMBPOSITION at the release), a click in the channel pages toward
// the click, and the arrows, Page Up/Down, Home and End move it; TB_ENDTRACK follows each
// of these. The position is always within the range and is set before the parent hears of it.
#include <algorithm>
#include <cstdlib>

#include "platform/dialogs/dialog_internal.h"
#include "platform/input/keyboard.h"

namespace platform::dialogs {
namespace {
constexpr int kTickRoom = 6;     // a side with ticks: 3-pixel ticks and their gaps
constexpr int kChannelHeight = 4;
constexpr std::uint32_t kChannelFace = 0xFFE7EAEA;
constexpr std::uint32_t kChannelBorder = 0xFFD6D6D6;
constexpr std::uint32_t kTickInk = 0xFF8C8C8C;
constexpr std::uint32_t kDisabledThumb = 0xFFCCCCCC;
constexpr std::uint32_t kPressedThumb = 0xFF005A9E;

class TrackBar final : public Control {
 public:
  using Control::Control;
  void paint(Canvas& canvas, const RECT& area) override;
  // A drag of the thumb from where it is to `position`, one move per position passed.
  bool user_select(int position) override;
  bool user_scroll(WORD code, int position) override;

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  struct Layout {
    RECT channel;  // the groove the thumb runs along
    RECT thumb;
    int first, last;  // the thumb centre's run along the channel
  };
  bool vertical() const { return (style() & TBS_VERT) != 0; }
  bool ticks_before() const {  // above (left of) the channel
    return !(style() & TBS_NOTICKS) && (style() & (TBS_TOP | TBS_BOTH));
  }
  bool ticks_after() const { return !(style() & TBS_NOTICKS) && (!(style() & TBS_TOP) || (style() & TBS_BOTH)); }
  // Along is x for a horizontal bar and y for a vertical one; across is the other.
  Layout layout(const RECT& area) const;
  int centre_of(int position, const Layout& l) const;
  int position_at(int along, const Layout& l) const;
  int clamp(int position) const { return std::clamp(position, minimum_, std::max(minimum_, maximum_)); }
  // Moves the thumb; false when it was there already.
  bool move_to(int position);
  void tell(WORD code) const;
  void end_drag(bool tell_parent);
  void paint_thumb(Canvas& canvas, const RECT& thumb) const;

  int minimum_ = 0, maximum_ = 100, position_ = 0;
  int tick_frequency_ = 1;
  int page_ = 20, line_ = 1;
  bool page_set_ = false;
  bool dragging_ = false;
  int grip_ = 0;  // where in the thumb the drag holds it
  bool paging_ = false;
};

TrackBar::Layout TrackBar::layout(const RECT& area) const {
  const RECT a = vertical() ? RECT{area.top, area.left, area.bottom, area.right} : area;
  const int breadth = a.bottom - a.top;
  const int before = ticks_before() ? kTickRoom : 2, after = ticks_after() ? kTickRoom : 2;
  const int thumb_breadth = std::clamp(breadth - before - after, 4, 24);
  const int thumb_width = std::clamp(thumb_breadth / 2, 6, 13) | 1;
  const int room = breadth - before - after;
  const int thumb_top = a.top + before + std::max(0, (room - thumb_breadth) / 2);
  const int first = a.left + thumb_width / 2 + 4, last = std::max(first, a.right - thumb_width / 2 - 5);
  const int middle = thumb_top + thumb_breadth / 2;
  Layout l{};
  l.first = first;
  l.last = last;
  l.channel = RECT{first - 2, middle - kChannelHeight / 2, last + 3, middle - kChannelHeight / 2 + kChannelHeight};
  const int centre = centre_of(position_, l);
  l.thumb = RECT{centre - thumb_width / 2, thumb_top, centre - thumb_width / 2 + thumb_width, thumb_top + thumb_breadth};
  if (vertical()) {
    const auto flip = [](const RECT& r) { return RECT{r.top, r.left, r.bottom, r.right}; };
    l.channel = flip(l.channel);
    l.thumb = flip(l.thumb);
  }
  return l;
}

int TrackBar::centre_of(int position, const Layout& l) const {
  if (maximum_ <= minimum_) return l.first;
  return l.first + static_cast<int>(static_cast<long long>(position - minimum_) * (l.last - l.first) / (maximum_ - minimum_));
}

int TrackBar::position_at(int along, const Layout& l) const {
  if (l.last <= l.first || maximum_ <= minimum_) return minimum_;
  const long long span = l.last - l.first;
  const long long offset = std::clamp<long long>(along - l.first, 0, span);
  return clamp(minimum_ + static_cast<int>((offset * (maximum_ - minimum_) + span / 2) / span));
}

bool TrackBar::move_to(int position) {
  position = clamp(position);
  if (position == position_) return false;
  position_ = position;
  redraw();
  return true;
}

void TrackBar::tell(WORD code) const {
  const HWND parent = GetParent(window());
  if (!parent) return;
  const bool with_position = code == TB_THUMBTRACK || code == TB_THUMBPOSITION;
  const WPARAM w = MAKEWPARAM(code, with_position ? static_cast<WORD>(position_) : 0);
  SendMessageW(parent, vertical() ? WM_VSCROLL : WM_HSCROLL, w, reinterpret_cast<LPARAM>(window()));
}

void TrackBar::end_drag(bool tell_parent) {
  if (!dragging_) return;
  dragging_ = false;
  if (GetCapture() == window()) ReleaseCapture();
  redraw();
  if (tell_parent) {
    tell(TB_THUMBPOSITION);
    tell(TB_ENDTRACK);
  }
}

bool TrackBar::user_select(int position) {
  if (!enabled()) return false;
  const int target = clamp(position);
  const int step = target > position_ ? 1 : -1;
  while (position_ != target) {
    move_to(position_ + step);
    tell(TB_THUMBTRACK);
  }
  tell(TB_THUMBPOSITION);
  tell(TB_ENDTRACK);
  return true;
}

bool TrackBar::user_scroll(WORD code, int position) {
  if (!enabled()) return false;
  move_to(position);
  tell(code);
  if (code != TB_THUMBTRACK && code != TB_ENDTRACK) tell(TB_ENDTRACK);
  return true;
}

LRESULT TrackBar::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case TBM_GETPOS: return position_;
    case TBM_GETRANGEMIN: return minimum_;
    case TBM_GETRANGEMAX: return maximum_;
    case TBM_SETPOS: position_ = clamp(static_cast<int>(lParam)); redraw(); return 0;
    case TBM_SETRANGE:
      minimum_ = static_cast<SHORT>(LOWORD(static_cast<DWORD_PTR>(lParam)));
      maximum_ = static_cast<SHORT>(HIWORD(static_cast<DWORD_PTR>(lParam)));
      if (!page_set_) page_ = std::max(1, (maximum_ - minimum_) / 5);
      position_ = clamp(position_);
      redraw();
      return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      (message == TBM_SETRANGEMIN ? minimum_ : maximum_) = static_cast<int>(lParam);
      if (!page_set_) page_ = std::max(1, (maximum_ - minimum_) / 5);
      position_ = clamp(position_);
      redraw();
      return 0;
    case TBM_SETTICFREQ: tick_frequency_ = std::max(1, static_cast<int>(wParam)); redraw(); return 0;
    case TBM_SETPAGESIZE: {
      const int previous = page_;
      page_ = static_cast<int>(lParam);
      page_set_ = true;
      return previous;
    }
    case TBM_GETPAGESIZE: return page_;
    case TBM_SETLINESIZE: {
      const int previous = line_;
      line_ = static_cast<int>(lParam);
      return previous;
    }
    case TBM_GETLINESIZE: return line_;
    case TBM_GETTHUMBRECT:
    case TBM_GETCHANNELRECT:
      if (auto* rect = reinterpret_cast<RECT*>(lParam)) {
        const Layout l = layout(client());
        *rect = message == TBM_GETTHUMBRECT ? l.thumb : l.channel;
      }
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      SetFocus(window());
      const Layout l = layout(client());
      const POINT p{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      const int along = vertical() ? p.y : p.x;
      const int across = vertical() ? p.x : p.y;
      const RECT& t = l.thumb;
      const bool on_thumb = vertical() ? (along >= t.top && along < t.bottom && across >= t.left && across < t.right)
                                       : (along >= t.left && along < t.right && across >= t.top && across < t.bottom);
      SetCapture(window());
      if (on_thumb) {
        dragging_ = true;
        grip_ = along - centre_of(position_, l);
        redraw();
        return 0;
      }
      paging_ = true;
      const bool before = along < centre_of(position_, l);
      move_to(position_ + (before ? -page_ : page_));
      tell(before ? TB_PAGEUP : TB_PAGEDOWN);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (dragging_) {
        const int along = vertical() ? GET_Y_LPARAM(lParam) : GET_X_LPARAM(lParam);
        if (move_to(position_at(along - grip_, layout(client())))) tell(TB_THUMBTRACK);
      }
      return 0;
    case WM_LBUTTONUP:
      if (dragging_) {
        end_drag(true);
      } else if (paging_) {
        paging_ = false;
        if (GetCapture() == window()) ReleaseCapture();
        tell(TB_ENDTRACK);
      }
      return 0;
    case WM_CAPTURECHANGED:
      end_drag(true);
      paging_ = false;
      return 0;
    case WM_KEYDOWN: {
      WORD code;
      int target;
      switch (wParam) {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP; target = position_ - line_; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN; target = position_ + line_; break;
        case VK_PRIOR: code = TB_PAGEUP; target = position_ - page_; break;
        case VK_NEXT: code = TB_PAGEDOWN; target = position_ + page_; break;
        case VK_HOME: code = TB_TOP; target = minimum_; break;
        case VK_END: code = TB_BOTTOM; target = maximum_; break;
        default: return 0;
      }
      move_to(target);
      tell(code);
      return 0;
    }
    case WM_KEYUP:
      switch (wParam) {
        case VK_LEFT:
        case VK_UP:
        case VK_RIGHT:
        case VK_DOWN:
        case VK_PRIOR:
        case VK_NEXT:
        case VK_HOME:
        case VK_END: tell(TB_ENDTRACK); break;
        default: break;
      }
      return 0;
    case WM_CHAR: return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void TrackBar::paint_thumb(Canvas& canvas, const RECT& t) const {
  const std::uint32_t face = !enabled() ? kDisabledThumb : (dragging_ ? kPressedThumb : kAccent);
  const bool point_up = !(style() & TBS_BOTH) && (style() & TBS_TOP);
  const bool point_down = !(style() & TBS_BOTH) && !(style() & TBS_TOP);
  if (vertical() || (!point_up && !point_down)) {
    canvas.fill(t, face);
    return;
  }
  // A pointed thumb: the point's rows narrow toward the ticks' side.
  const int width = t.right - t.left, half = width / 2;
  for (int y = t.top; y < t.bottom; ++y) {
    const int from_point = point_up ? y - t.top : t.bottom - 1 - y;
    const int inset = from_point < half ? half - from_point : 0;
    canvas.fill(RECT{t.left + inset, y, t.right - inset, y + 1}, face);
  }
}

void TrackBar::paint(Canvas& canvas, const RECT& area) {
  const Layout l = layout(RECT{0, 0, area.right - area.left, area.bottom - area.top});
  const auto moved = [&](const RECT& r) { return RECT{r.left + area.left, r.top + area.top, r.right + area.left, r.bottom + area.top}; };
  const RECT channel = moved(l.channel);
  canvas.fill(channel, kChannelFace);
  canvas.frame(channel, kChannelBorder);
  if (!(style() & TBS_NOTICKS)) {
    // Ticks at the minimum and the maximum, and with TBS_AUTOTICKS at every step of the
    // frequency between them.
    std::vector<int> at{minimum_};
    if (style() & TBS_AUTOTICKS)
      for (long long p = static_cast<long long>(minimum_) + tick_frequency_; p < maximum_; p += tick_frequency_)
        at.push_back(static_cast<int>(p));
    if (maximum_ != minimum_) at.push_back(maximum_);
    const RECT thumb = moved(l.thumb);
    for (const int p : at) {
      const int c = centre_of(p, l) + (vertical() ? area.top : area.left);
      if (vertical()) {
        if (ticks_before()) canvas.fill(RECT{thumb.left - 5, c, thumb.left - 2, c + 1}, kTickInk);
        if (ticks_after()) canvas.fill(RECT{thumb.right + 2, c, thumb.right + 5, c + 1}, kTickInk);
      } else {
        if (ticks_before()) canvas.fill(RECT{c, thumb.top - 5, c + 1, thumb.top - 2}, kTickInk);
        if (ticks_after()) canvas.fill(RECT{c, thumb.bottom + 2, c + 1, thumb.bottom + 5}, kTickInk);
      }
    }
  }
  if (!(style() & TBS_NOTHUMB)) paint_thumb(canvas, moved(l.thumb));
  if (focused()) canvas.dotted_frame(area, kText);
}
}  // namespace

WNDPROC TrackBarProcedure() { return &ControlProcedure<TrackBar>; }

}  // namespace platform::dialogs
