// Tool tips: a popup window holding tools (a window, or a rectangle of one) with their texts.
// Tools added with TTF_SUBCLASS are watched without touching their window procedures: their
// mouse moves arm the initial delay, after which the tip shows below the pointer (as a balloon
// with TTS_BALLOON) until the display time passes, the pointer leaves or a button is pressed.
#include <algorithm>
#include <mutex>
#include <set>

#include "platform/dialogs/dialog_internal.h"
#include "platform/windows/cursor.h"
#include "platform/windows/window_internal.h"

namespace platform::dialogs {
namespace {
constexpr UINT_PTR kShowTimer = 1;
constexpr UINT_PTR kHideTimer = 2;
constexpr int kTipPadding = 4;
constexpr int kStem = 8;

std::mutex tips_mutex;
std::set<HWND>& tips() {
  static std::set<HWND> value;
  return value;
}

class ToolTip final : public Control {
 public:
  explicit ToolTip(HWND window) : Control(window) {
    std::lock_guard lock(tips_mutex);
    tips().insert(window);
  }
  ~ToolTip() override {
    std::lock_guard lock(tips_mutex);
    tips().erase(window());
  }
  void paint(Canvas& canvas, const RECT& area) override;
  void relay(const MSG& message);
  std::u16string shown_text() const {
    return shown_ >= 0 && IsWindowVisible(window()) ? tools_[static_cast<std::size_t>(shown_)].text : std::u16string();
  }

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  struct Tool {
    UINT flags;
    HWND hwnd;
    UINT_PTR id;
    RECT rect;
    std::u16string text;
  };
  bool balloon() const { return (style() & TTS_BALLOON) != 0; }
  HFONT text_font() const { return font() ? font() : DefaultGuiFont(); }
  static HWND watched(const Tool& tool) { return (tool.flags & TTF_IDISHWND) ? reinterpret_cast<HWND>(tool.id) : tool.hwnd; }
  int find(const TOOLINFOW& info) const;
  int tool_at(HWND window, POINT client_point) const;
  void show(int index);
  void hide();
  void forget(std::size_t index);

  std::vector<Tool> tools_;
  int max_width_ = -1;
  UINT initial_ = 500, autopop_ = 5000;
  bool active_ = true;
  int pending_ = -1, shown_ = -1;
  bool suppressed_ = false;  // after a click, until the pointer leaves the tool
};

void Relay(HWND tip, const MSG& message) {
  if (auto* t = dynamic_cast<ToolTip*>(ControlOf(tip))) t->relay(message);
}

int ToolTip::find(const TOOLINFOW& info) const {
  for (std::size_t i = 0; i < tools_.size(); ++i)
    if (tools_[i].hwnd == info.hwnd && tools_[i].id == info.uId) return static_cast<int>(i);
  return -1;
}

int ToolTip::tool_at(HWND window, POINT point) const {
  ClientToScreen(window, &point);
  for (std::size_t i = 0; i < tools_.size(); ++i) {
    const Tool& tool = tools_[i];
    const HWND target = watched(tool);
    POINT local = point;
    ScreenToClient(target, &local);
    RECT area = tool.rect;
    if (tool.flags & TTF_IDISHWND) GetClientRect(target, &area);
    if (local.x >= area.left && local.x < area.right && local.y >= area.top && local.y < area.bottom)
      return static_cast<int>(i);
  }
  return -1;
}

void ToolTip::relay(const MSG& message) {
  if (!active_) return;
  if (message.message == WM_MOUSEMOVE) {
    const int at = tool_at(message.hwnd, POINT{GET_X_LPARAM(message.lParam), GET_Y_LPARAM(message.lParam)});
    if (at < 0) {
      suppressed_ = false;
      pending_ = -1;
      KillTimer(window(), kShowTimer);
      hide();
    } else if (at != shown_ && at != pending_ && !suppressed_) {
      hide();
      pending_ = at;
      SetTimer(window(), kShowTimer, initial_, nullptr);
    }
    return;
  }
  if (message.message == WM_LBUTTONDOWN || message.message == WM_RBUTTONDOWN || message.message == WM_MBUTTONDOWN ||
      message.message == WM_MOUSEWHEEL) {
    KillTimer(window(), kShowTimer);
    pending_ = -1;
    suppressed_ = true;
    hide();
  }
}

void ToolTip::show(int index) {
  if (index < 0 || index >= static_cast<int>(tools_.size())) return;
  const HFONT f = text_font();
  const auto lines = LayoutLines(f, tools_[static_cast<std::size_t>(index)].text, max_width_ >= 0 ? max_width_ : 0);
  int width = 0;
  for (const auto& line : lines) width = std::max(width, TextWidth(f, line));
  width += 2 * kTipPadding + 2;
  const int height = static_cast<int>(lines.size()) * LineHeight(f) + 2 * kTipPadding + 2 + (balloon() ? kStem : 0);
  POINT pointer{};
  GetCursorPos(&pointer);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int x = std::clamp<int>(pointer.x - 16, work.left, std::max<int>(work.left, work.right - width));
  const int y = std::clamp<int>(pointer.y + 20, work.top, std::max<int>(work.top, work.bottom - height));
  shown_ = index;
  pending_ = -1;
  SetWindowPos(window(), HWND_TOPMOST, x, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
  redraw();
  SetTimer(window(), kHideTimer, autopop_, nullptr);
}

void ToolTip::hide() {
  KillTimer(window(), kHideTimer);
  if (shown_ < 0) return;
  shown_ = -1;
  ShowWindow(window(), SW_HIDE);
}

void ToolTip::forget(std::size_t index) {
  const HWND target = watched(tools_[index]);
  tools_.erase(tools_.begin() + static_cast<std::ptrdiff_t>(index));
  const bool still_watched =
      std::any_of(tools_.begin(), tools_.end(), [&](const Tool& t) { return (t.flags & TTF_SUBCLASS) && watched(t) == target; });
  if (!still_watched) platform::win::remove_observer(target, window());
  if (shown_ >= static_cast<int>(index)) hide();
  pending_ = -1;
}

LRESULT ToolTip::handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) {
  handled = true;
  auto* info = reinterpret_cast<TOOLINFOW*>(lParam);
  switch (message) {
    case WM_NCCREATE:
      // A tool tip never takes the activation and floats above the other windows.
      SetWindowLongPtrW(window(), GWL_EXSTYLE,
                        GetWindowLongPtrW(window(), GWL_EXSTYLE) | WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE);
      handled = false;
      return 0;
    case TTM_ADDTOOLW: {
      if (!info) return FALSE;
      tools_.push_back(Tool{info->uFlags, info->hwnd, info->uId, info->rect, info->lpszText ? info->lpszText : u""});
      if (info->uFlags & TTF_SUBCLASS) platform::win::add_observer(watched(tools_.back()), {window(), &Relay});
      return TRUE;
    }
    case TTM_DELTOOLW:
      if (info && find(*info) >= 0) forget(static_cast<std::size_t>(find(*info)));
      return 0;
    case TTM_NEWTOOLRECTW:
      if (info && find(*info) >= 0) tools_[static_cast<std::size_t>(find(*info))].rect = info->rect;
      return 0;
    case TTM_UPDATETIPTEXTW:
      if (info && find(*info) >= 0) tools_[static_cast<std::size_t>(find(*info))].text = info->lpszText ? info->lpszText : u"";
      redraw();
      return 0;
    case TTM_GETTOOLCOUNT: return static_cast<LRESULT>(tools_.size());
    case TTM_SETMAXTIPWIDTH: {
      const int previous = max_width_;
      max_width_ = static_cast<int>(lParam);
      return previous;
    }
    case TTM_GETMAXTIPWIDTH: return max_width_;
    case TTM_SETDELAYTIME: {
      const int ms = static_cast<SHORT>(LOWORD(lParam));
      if (wParam == TTDT_INITIAL) initial_ = ms < 0 ? 500 : static_cast<UINT>(ms);
      if (wParam == TTDT_AUTOPOP) autopop_ = ms < 0 ? 5000 : static_cast<UINT>(ms);
      if (wParam == TTDT_AUTOMATIC) {
        initial_ = ms < 0 ? 500 : static_cast<UINT>(ms);
        autopop_ = ms < 0 ? 5000 : static_cast<UINT>(ms) * 10;
      }
      return 0;
    }
    case TTM_GETDELAYTIME: return wParam == TTDT_AUTOPOP ? autopop_ : initial_;
    case TTM_ACTIVATE:
      active_ = wParam != 0;
      if (!active_) hide();
      return 0;
    case TTM_POP: hide(); return 0;
    case TTM_RELAYEVENT:
      if (lParam) relay(*reinterpret_cast<const MSG*>(lParam));
      return 0;
    case WM_TIMER:
      KillTimer(window(), wParam);
      if (wParam == kShowTimer) show(pending_);
      if (wParam == kHideTimer) hide();
      return 0;
    case WM_NCHITTEST: return HTTRANSPARENT;
    case WM_MOUSEACTIVATE: return 3;  // MA_NOACTIVATE
    case WM_PAINT: PaintTree(window()); handled = false; return 0;
    case WM_DESTROY:
      while (!tools_.empty()) forget(tools_.size() - 1);
      handled = false;
      return 0;
    default: break;
  }
  handled = false;
  return 0;
}

void ToolTip::paint(Canvas& canvas, const RECT& area) {
  canvas.fill(area, kTipFace);
  const RECT body{area.left, area.top + (balloon() ? kStem : 0), area.right, area.bottom};
  canvas.frame(body, kTipBorder);
  if (balloon()) {
    // The stem points up at the pointer: a triangle standing on the body's top edge.
    canvas.fill(RECT{area.left, area.top, area.right, body.top}, kFace);
    for (int row = 0; row < kStem; ++row) {
      const int left = area.left + 16 - row, right = area.left + 16 + row;
      canvas.fill(RECT{left, area.top + row, right + 1, area.top + row + 1}, kTipFace);
      canvas.blend(left, area.top + row, kTipBorder, 255);
      canvas.blend(right, area.top + row, kTipBorder, 255);
    }
    canvas.fill(RECT{area.left + 17 - kStem, body.top, area.left + 16 + kStem, body.top + 1}, kTipFace);
  }
  if (shown_ < 0) return;
  const HFONT f = text_font();
  int top = body.top + kTipPadding + 1;
  for (const auto& line : LayoutLines(f, tools_[static_cast<std::size_t>(shown_)].text, max_width_ >= 0 ? max_width_ : 0)) {
    canvas.text(f, body.left + kTipPadding + 1, top, line, kText);
    top += LineHeight(f);
  }
}
}  // namespace

WNDPROC ToolTipProcedure() { return &ControlProcedure<ToolTip>; }

}  // namespace platform::dialogs

namespace platform::test {
std::u16string ShownToolTipText() {
  const HWND tip = ShownToolTip();
  auto* t = tip ? dynamic_cast<platform::dialogs::ToolTip*>(platform::dialogs::ControlOf(tip)) : nullptr;
  return t ? t->shown_text() : std::u16string();
}

HWND ShownToolTip() {
  std::vector<HWND> list;
  {
    std::lock_guard lock(platform::dialogs::tips_mutex);
    list.assign(platform::dialogs::tips().begin(), platform::dialogs::tips().end());
  }
  for (HWND tip : list) {
    auto* t = dynamic_cast<platform::dialogs::ToolTip*>(platform::dialogs::ControlOf(tip));
    if (t && !t->shown_text().empty()) return tip;
  }
  return nullptr;
}
}  // namespace platform::test
