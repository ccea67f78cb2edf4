// The tab control: a row of tabs above a panel. A click on another tab (or Left and Right
// while it has the focus) asks the parent with TCN_SELCHANGING, which may refuse, then tells
// it TCN_SELCHANGE; TCM_SETCURSEL changes the tab without telling anyone.
#include <algorithm>

#include "platform/dialogs/dialog_internal.h"
#include "platform/input/keyboard.h"

namespace platform::dialogs {
namespace {
constexpr int kTabPadding = 6;

class TabControl final : public Control {
 public:
  using Control::Control;
  void paint(Canvas& canvas, const RECT& area) override;
  bool user_select(int index) override {
    if (index < 0 || index >= static_cast<int>(tabs_.size())) return false;
    change(index);
    return true;
  }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  struct Tab {
    std::u16string text;
    LPARAM data = 0;
  };
  int tab_height() const { return LineHeight(font()) + kTabPadding; }
  RECT tab_rect(int index) const;
  void change(int index);
  BOOL set_item(int index, const TCITEMW& item);

  std::vector<Tab> tabs_;
  int selected_ = -1;
};

RECT TabControl::tab_rect(int index) const {
  int x = 2;
  for (int i = 0; i < index; ++i) x += TextWidth(font(), tabs_[static_cast<std::size_t>(i)].text) + 2 * kTabPadding;
  const int width = TextWidth(font(), tabs_[static_cast<std::size_t>(index)].text) + 2 * kTabPadding;
  return RECT{x, 2, x + width, 2 + tab_height()};
}

void TabControl::change(int index) {
  if (index == selected_ || index < 0 || index >= static_cast<int>(tabs_.size())) return;
  NMHDR header{};
  if (notify(header, TCN_SELCHANGING)) return;
  selected_ = index;
  redraw();
  notify(header, TCN_SELCHANGE);
}

BOOL TabControl::set_item(int index, const TCITEMW& item) {
  if (index < 0 || index >= static_cast<int>(tabs_.size())) return FALSE;
  Tab& tab = tabs_[static_cast<std::size_t>(index)];
  if ((item.mask & TCIF_TEXT) && item.pszText) tab.text = item.pszText;
  if (item.mask & TCIF_PARAM) tab.data = item.lParam;
  redraw();
  return TRUE;
}

LRESULT TabControl::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  const int index = static_cast<int>(static_cast<INT_PTR>(wParam));
  const int count = static_cast<int>(tabs_.size());
  switch (message) {
    case TCM_INSERTITEMW: {
      const auto* item = reinterpret_cast<const TCITEMW*>(lParam);
      if (!item || index < 0) return -1;
      const int at = std::min(index, count);
      tabs_.insert(tabs_.begin() + at, Tab{});
      set_item(at, *item);
      if (selected_ >= at) ++selected_;
      if (selected_ < 0) selected_ = 0;
      return at;
    }
    case TCM_SETITEMW: return lParam ? set_item(index, *reinterpret_cast<const TCITEMW*>(lParam)) : FALSE;
    case TCM_GETITEMW: {
      auto* item = reinterpret_cast<TCITEMW*>(lParam);
      if (!item || index < 0 || index >= count) return FALSE;
      const Tab& tab = tabs_[static_cast<std::size_t>(index)];
      if ((item->mask & TCIF_TEXT) && item->pszText && item->cchTextMax > 0) {
        const std::size_t n = std::min<std::size_t>(tab.text.size(), static_cast<std::size_t>(item->cchTextMax - 1));
        std::copy_n(tab.text.data(), n, item->pszText);
        item->pszText[n] = 0;
      }
      if (item->mask & TCIF_PARAM) item->lParam = tab.data;
      return TRUE;
    }
    case TCM_DELETEITEM:
      if (index < 0 || index >= count) return FALSE;
      tabs_.erase(tabs_.begin() + index);
      if (selected_ == index) selected_ = tabs_.empty() ? -1 : 0;
      else if (selected_ > index) --selected_;
      redraw();
      return TRUE;
    case TCM_DELETEALLITEMS: tabs_.clear(); selected_ = -1; redraw(); return TRUE;
    case TCM_GETITEMCOUNT: return count;
    case TCM_GETCURSEL: return selected_;
    case TCM_SETCURSEL: {
      if (index < 0 || index >= count) return -1;
      const int previous = selected_;
      selected_ = index;
      redraw();
      return previous;
    }
    case TCM_GETITEMRECT:
      if (index < 0 || index >= count || !lParam) return FALSE;
      *reinterpret_cast<RECT*>(lParam) = tab_rect(index);
      return TRUE;
    case TCM_ADJUSTRECT: {
      auto* rect = reinterpret_cast<RECT*>(lParam);
      if (!rect) return 0;
      const int top = 2 + tab_height() + 2;
      if (wParam) {  // display rectangle -> window rectangle
        rect->left -= 4;
        rect->top -= top;
        rect->right += 4;
        rect->bottom += 4;
      } else {
        rect->left += 4;
        rect->top += top;
        rect->right -= 4;
        rect->bottom -= 4;
      }
      return 0;
    }
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN: {
      const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
      for (int i = 0; i < count; ++i) {
        const RECT r = tab_rect(i);
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) {
          if (!(style() & TCS_FOCUSNEVER)) SetFocus(window());
          change(i);
          break;
        }
      }
      return 0;
    }
    case WM_KEYDOWN:
      if (wParam == VK_LEFT && selected_ > 0) change(selected_ - 1);
      if (wParam == VK_RIGHT && selected_ + 1 < count) change(selected_ + 1);
      return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void TabControl::paint(Canvas& canvas, const RECT& area) {
  const int panel_top = area.top + 2 + tab_height();
  const RECT panel{area.left, panel_top, area.right, area.bottom};
  canvas.fill(panel, kWindow);
  canvas.frame(panel, 0xFFD9D9D9);
  const std::uint32_t ink = enabled() ? kText : kGrayText;
  for (int i = 0; i < static_cast<int>(tabs_.size()); ++i) {
    RECT r = tab_rect(i);
    r = RECT{area.left + r.left, area.top + r.top, area.left + r.right, area.top + r.bottom};
    const bool chosen = i == selected_;
    if (chosen) r = RECT{r.left - 2, r.top - 2, r.right + 2, r.bottom + 1};
    canvas.fill(r, chosen ? kWindow : kFace);
    canvas.frame(RECT{r.left, r.top, r.right, r.bottom + (chosen ? 0 : 1)}, 0xFFD9D9D9);
    if (chosen) canvas.fill(RECT{r.left + 1, r.bottom - 1, r.right - 1, r.bottom + 1}, kWindow);
    const int text_top = r.top + (r.bottom - r.top - LineHeight(font())) / 2;
    canvas.text(font(), r.left + kTabPadding + (chosen ? 2 : 0), text_top, tabs_[static_cast<std::size_t>(i)].text, ink);
    if (chosen && focused()) canvas.dotted_frame(RECT{r.left + 3, r.top + 3, r.right - 3, r.bottom - 2}, kText);
  }
}
}  // namespace

WNDPROC TabControlProcedure() { return &ControlProcedure<TabControl>; }

}  // namespace platform::dialogs
