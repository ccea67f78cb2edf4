#include "shell/window_proc/window_environment.h"

#include "frontend/frame_services.h"
#include "platform/windows/window.h"
#include "script/save/slot_menu.h"
#include "shell/window_proc/main_window_proc.h"

namespace tovrane::shell {
namespace {
bool No() { return false; }
void Nothing() {}
LRESULT PassOn(HWND, UINT, WPARAM, LPARAM) { return 1; }
int NoCommand() { return 0; }
int CloseAsWithout() { return 2; }
void NoSlot(UINT, int, int) {}
void CloseAtOnce(HWND window) { PostMessageW(window, kQuitMessage, 0, 0); }
std::uint32_t NoFlags() { return 0; }
void NoPause(bool) {}
bool NoScreenshot(std::u16string*) { return false; }
void NoSettings(UINT) {}
void NoPosting(const std::string&) {}
void NoWindow(HWND) {}
bool AllIdle() { return true; }
}  // namespace

WindowEnvironment DefaultWindowEnvironment() {
  return WindowEnvironment{
      frontend::DisguiseActive, PassOn, CloseAsWithout, NoCommand, Nothing,
      NoSlot, Nothing, CloseAtOnce, No, No, No, No, frontend::TopLevelMenuOpen,
      Nothing, Nothing, Nothing, No, NoFlags, No, No, No, script::quick_save_exists, script::scan_save_slots,
      Nothing, NoPause, Nothing, AllIdle,
      NoScreenshot, NoSettings, NoPosting, NoWindow, NoWindow,
  };
}

WindowEnvironment& GetWindowEnvironment() {
  static WindowEnvironment environment = DefaultWindowEnvironment();
  return environment;
}

}  // namespace tovrane::shell
