// Dialog timers, kept in a map under the dialog-timer lock: timer procedures and dialog
// procedures of the settings, launcher and update threads may run at the same time.
#include "app/dialogs/dialog_timer.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "platform/windows/messages.h"
#include "tlib/sys/clock.h"
#include "tlib/text/work_buffers.h"

namespace tovrane::shell {
namespace {
constexpr UINT_PTR kTimerId = 0;
constexpr UINT kElapse = 100;
constexpr double kRefreshInterval = 0.1;

// 32-bit FNV-1a over the bytes of the window handle.
struct HandleHash {
  std::size_t operator()(HWND window) const {
    unsigned char bytes[sizeof window];
    std::memcpy(bytes, &window, sizeof window);
    std::uint32_t hash = 2166136261u;
    for (const unsigned char b : bytes) hash = (hash ^ b) * 16777619u;
    return hash;
  }
};

struct DialogTimers {
  std::mutex lock;
  std::unordered_map<HWND, UINT_PTR, HandleHash> timers;
  double next_run = 0.0;
};
DialogTimers& dialog_timers() {
  static DialogTimers value;
  return value;
}
}  // namespace

void StartDialogTimer(HWND dialog) {
  auto& d = dialog_timers();
  std::lock_guard hold(d.lock);
  if (d.timers.count(dialog)) return;
  SetTimer(dialog, kTimerId, kElapse, &DialogTimerProc);
  d.timers.emplace(dialog, kTimerId);
}

void DialogTimerProc(HWND, UINT, UINT_PTR, DWORD) {
  auto& d = dialog_timers();
  std::lock_guard hold(d.lock);
  const double now = GetHighResolutionTime();
  if (now < d.next_run) return;
  RefreshWorkStringBuffer();
  d.next_run = now + kRefreshInterval;
}

void StopDialogTimer(HWND dialog) {
  bool last = false;
  {
    auto& d = dialog_timers();
    std::lock_guard hold(d.lock);
    const auto found = d.timers.find(dialog);
    if (found == d.timers.end()) return;
    KillTimer(dialog, found->second);
    d.timers.erase(found);
    last = d.timers.empty();
  }
  if (last) RefreshWorkStringBuffer();
}

}  // namespace tovrane::shell
