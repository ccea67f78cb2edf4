// The tool-tip subclass of dialog controls. The record lives beside the control until its
// WM_DESTROY, which puts the previous procedure back.
#include "app/dialogs/dialog_tool_tip.h"

#include <map>
#include <memory>
#include <mutex>

#include "app/settings/settings_values.h"
#include "platform/dialogs/controls.h"
#include "platform/windows/window.h"

namespace tovrane::shell {
namespace {
constexpr int kMaxTipWidth = 1280;
constexpr int kShowTime = 32767;

struct ToolTipRecord {
  int enabled = 1;
  WNDPROC previous = nullptr;
  HWND tip = nullptr;
  std::u16string text;
};

std::mutex records_lock;
std::map<HWND, std::shared_ptr<ToolTipRecord>>& records() {
  static std::map<HWND, std::shared_ptr<ToolTipRecord>> value;
  return value;
}

// Hands out a shared reference, so the lock is held for the lookup alone and the record outlives
// its removal from the map while a message is still using it.
std::shared_ptr<ToolTipRecord> RecordOf(HWND control) {
  std::lock_guard hold(records_lock);
  const auto found = records().find(control);
  return found == records().end() ? nullptr : found->second;
}

void DestroyTip(ToolTipRecord& record) {
  if (record.tip) DestroyWindow(record.tip);
  record.tip = nullptr;
}

// Makes the tip and captures the mouse. The capture has two uses: moves outside the control still
// reach OnMouseMove, which can then remove the tip, and holding it marks the hover as already
// served.
void MakeTip(HWND control, ToolTipRecord& record) {
  // A tip left from before (a click took the capture away) goes first.
  DestroyTip(record);
  record.tip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_BALLOON | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, control, nullptr,
                               reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(control, GWLP_HINSTANCE)), nullptr);
  if (!record.tip) return;
  TOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = control;
  GetClientRect(control, &tool.rect);
  tool.lpszText = record.text.data();
  SendMessageW(record.tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  SendMessageW(record.tip, TTM_SETMAXTIPWIDTH, 0, kMaxTipWidth);
  SendMessageW(record.tip, TTM_SETDELAYTIME, TTDT_INITIAL, MAKELPARAM(static_cast<WORD>(Settings().BalloonTime), 0));
  SendMessageW(record.tip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(kShowTime, 0));
  SetCapture(control);
}

// Compares in screen coordinates because the window rectangle is in them; under capture the point
// can be negative, and GET_X_LPARAM keeps the sign. For a control from 100 to 200, x = 199 is
// inside and x = 200 ends the hover.
void OnMouseMove(HWND control, ToolTipRecord& record, LPARAM point) {
  RECT area{};
  GetWindowRect(control, &area);
  POINT at{GET_X_LPARAM(point), GET_Y_LPARAM(point)};
  ClientToScreen(control, &at);
  const bool inside = at.x >= area.left && at.x < area.right && at.y >= area.top && at.y < area.bottom;
  if (!inside) {
    DestroyTip(record);
    if (GetCapture() == control) ReleaseCapture();
  } else if (GetCapture() != control && Settings().BalloonEnable) {
    MakeTip(control, record);
  }
}

LRESULT ToolTipProcedure(HWND control, UINT message, WPARAM wParam, LPARAM lParam) {
  const std::shared_ptr<ToolTipRecord> record = RecordOf(control);
  if (!record) return DefWindowProcW(control, message, wParam, lParam);
  switch (message) {
    case WM_MOUSEMOVE:
      if (!(wParam & MK_LBUTTON)) OnMouseMove(control, *record, lParam);
      break;
    case WM_LBUTTONDOWN:
      // The capture is given up before the control's own procedure sees the click, since a button
      // takes the capture itself. The tip window stays until the next DestroyTip.
      if (GetCapture() == control) ReleaseCapture();
      break;
    case WM_DESTROY: {
      DestroyTip(*record);
      SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record->previous));
      // The lock comes last because DestroyWindow can send messages that enter this procedure
      // again, and RecordOf would then wait on the same non-recursive mutex. The local reference
      // keeps previous usable for the call below after the erase.
      std::lock_guard hold(records_lock);
      records().erase(control);
      break;
    }
    default: break;
  }
  return CallWindowProcW(record->previous, control, message, wParam, lParam);
}
}  // namespace

void AttachToolTip(HWND control, const std::u16string& text) {
  if (!IsWindow(control)) return;
  if (reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC)) == &ToolTipProcedure) return;
  auto record = std::make_shared<ToolTipRecord>();
  record->text = text;
  {
    // The record is in the map before the procedure is installed; otherwise a first message would
    // find none and go to DefWindowProcW instead of the control's own procedure.
    std::lock_guard hold(records_lock);
    records()[control] = record;
  }
  record->previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ToolTipProcedure)));
}

}  // namespace tovrane::shell
