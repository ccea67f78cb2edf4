// Drawing a top-level window of the layer (a dialog, a tool tip, an open list) with all its
// visible children into one picture, shown in the window's screen. Children are drawn in their
// sibling order (the order they were made unless SetWindowPos placed one after another), each
// clipped to itself and its parents. Without a screen nothing is drawn; tests paint the same
// picture into memory.
#include <algorithm>
#include <optional>

#include "platform/dialogs/dialog_internal.h"
#include "platform/windows/window_internal.h"
#include "platform/windows/window_present.h"

namespace platform::dialogs {
namespace {
RECT Intersect(const RECT& a, const RECT& b) {
  return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}

void PaintWindow(Canvas& canvas, HWND window, const RECT& area, const RECT& parent_clip, POINT origin) {
  const RECT clip = Intersect(area, parent_clip);
  if (clip.right <= clip.left || clip.bottom <= clip.top) return;
  canvas.set_clip(clip);
  if (Control* control = ControlOf(window))
    control->paint(canvas, area);
  else if (const DialogRecord* record = DialogOf(window); record && !record->tab_background)
    canvas.fill(area, kFace);  // a page on a tab lets the tab's panel show through
  for (const auto& w : platform::win::all_windows()) {
    if (w->destroying || GetParent(w->handle) != window || !(GetWindowLongPtrW(w->handle, GWL_STYLE) & WS_CHILD) ||
        !IsWindowVisible(w->handle))
      continue;
    RECT rect{};
    GetWindowRect(w->handle, &rect);
    const RECT child{rect.left - origin.x, rect.top - origin.y, rect.right - origin.x, rect.bottom - origin.y};
    PaintWindow(canvas, w->handle, child, clip, origin);
  }
}
}  // namespace

void Invalidate(HWND window) {
  if (const HWND root = GetAncestor(window, GA_ROOT)) InvalidateRect(root, nullptr, FALSE);
}

namespace {
// The client area of a top-level window with its visible children; false when it has none.
bool PaintClient(HWND root, std::optional<Canvas>& canvas) {
  RECT client{};
  if (!GetClientRect(root, &client) || client.right <= 0 || client.bottom <= 0) return false;
  canvas.emplace(client.right, client.bottom, kFace);
  POINT origin{0, 0};
  ClientToScreen(root, &origin);
  PaintWindow(*canvas, root, client, client, origin);
  return true;
}
}  // namespace

void PaintTree(HWND root) {
  if (!platform::WindowHasScreen(root)) return;
  std::optional<Canvas> canvas;
  if (PaintClient(root, canvas))
    platform::PresentWindowFrame(root, canvas->pixels(), canvas->width(), canvas->height(), canvas->width() * 4);
}

}  // namespace platform::dialogs

namespace platform::test {
bool PaintWindowPicture(HWND window, std::vector<std::uint32_t>& pixels, int& width, int& height) {
  const HWND root = GetAncestor(window, GA_ROOT);
  std::optional<platform::dialogs::Canvas> canvas;
  if (!root || !platform::dialogs::PaintClient(root, canvas)) return false;
  width = canvas->width();
  height = canvas->height();
  pixels.assign(canvas->pixels(), canvas->pixels() + static_cast<std::size_t>(width) * height);
  return true;
}
}  // namespace platform::test
