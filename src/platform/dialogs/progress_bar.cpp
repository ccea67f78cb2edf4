// The progress bar: a sunken trough filled from the left to the position's share of the range.
// The position always lies within the range; a step past the maximum starts again at the minimum.
#include <algorithm>

#include "platform/dialogs/dialog_internal.h"

namespace platform::dialogs {
namespace {
constexpr std::uint32_t kTrough = 0xFFE6E6E6;
constexpr std::uint32_t kTroughBorder = 0xFFBCBCBC;
constexpr std::uint32_t kFill = 0xFF06B025;

class ProgressBar final : public Control {
 public:
  using Control::Control;
  void paint(Canvas& canvas, const RECT& area) override;

 protected:
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam, bool& handled) override;

 private:
  // Moves to the position (kept in the range); answers the one before.
  int move_to(long long position);

  int minimum_ = 0, maximum_ = 100, position_ = 0, step_ = 10;
};

int ProgressBar::move_to(const long long position) {
  const int before = position_;
  position_ = static_cast<int>(std::clamp<long long>(position, minimum_, std::max(minimum_, maximum_)));
  if (position_ != before) redraw();
  return before;
}

LRESULT ProgressBar::handle(const UINT message, const WPARAM wParam, const LPARAM lParam, bool& handled) {
  handled = true;
  switch (message) {
    case PBM_SETRANGE: {
      const LRESULT before = MAKELONG(static_cast<WORD>(minimum_), static_cast<WORD>(maximum_));
      minimum_ = LOWORD(static_cast<DWORD_PTR>(lParam));
      maximum_ = HIWORD(static_cast<DWORD_PTR>(lParam));
      move_to(position_);
      redraw();
      return before;
    }
    case PBM_SETPOS: return move_to(static_cast<int>(wParam));
    case PBM_GETPOS: return position_;
    case PBM_SETSTEP: {
      const int before = step_;
      step_ = static_cast<int>(wParam);
      return before;
    }
    case PBM_STEPIT: {
      const long long next = static_cast<long long>(position_) + step_;
      return move_to(next > maximum_ ? minimum_ : next);
    }
    case WM_GETDLGCODE: return DLGC_STATIC;
    default: break;
  }
  handled = false;
  return 0;
}

void ProgressBar::paint(Canvas& canvas, const RECT& area) {
  canvas.fill(area, kTrough);
  canvas.frame(area, kTroughBorder);
  const long long span = maximum_ - minimum_;
  if (span <= 0) return;
  const RECT inside{area.left + 1, area.top + 1, area.right - 1, area.bottom - 1};
  const long long width = std::max<long long>(0, inside.right - inside.left);
  const int filled = static_cast<int>(width * (position_ - minimum_) / span);
  canvas.fill(RECT{inside.left, inside.top, inside.left + filled, inside.bottom}, kFill);
}
}  // namespace

WNDPROC ProgressBarProcedure() { return &ControlProcedure<ProgressBar>; }

}  // namespace platform::dialogs
