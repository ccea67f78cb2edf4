// Window regions: a window keeps the region it is given. SDL cannot shape a window, so a region
// that leaves part of the window out makes the whole screen transparent where the desktop
// supports it (its opacity); the window stays shown, active and in front.
#include "platform/gdi/gdi.h"
#include "platform/gdi/regions.h"
#include "platform/windows/window.h"
#include "platform/windows/window_internal.h"

namespace platform::win {

void release_window_region(HRGN region) {
  if (!region) return;
  gdi::SetRegionTaken(region, false);
  DeleteObject(region);
}

}  // namespace platform::win

using namespace platform::win;

namespace {
// Whether the region (window coordinates) leaves part of the window out.
bool LeavesPartOut(const RECT& region, const RECT& window) {
  return region.left > 0 || region.top > 0 || region.right < window.right - window.left ||
         region.bottom < window.bottom - window.top;
}
}  // namespace

int SetWindowRgn(HWND handle, HRGN region, BOOL) {
  const auto window = find_window(handle);
  if (!window) return 0;
  RECT box{};
  if (region && (!platform::gdi::RegionRect(region, box) || !platform::gdi::SetRegionTaken(region, true))) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  HRGN previous = nullptr;
  {
    std::lock_guard lock(window_mutex());
    previous = window->region;
    window->region = region;
    window->see_through = region && LeavesPartOut(box, window->rect);
    sync_screen(*window);
  }
  if (previous != region) release_window_region(previous);
  return 1;
}

int GetWindowRgn(HWND handle, HRGN region) {
  const auto window = find_window(handle);
  if (!window) return RGN_ERROR;
  HRGN own = nullptr;
  {
    std::lock_guard lock(window_mutex());
    own = window->region;
  }
  RECT box{};
  if (!own || !platform::gdi::RegionRect(own, box) || !platform::gdi::SetRegionRect(region, box)) return RGN_ERROR;
  return GetRgnBox(region, &box);
}
