// The message loop: a frame whenever no message waits (unless paused), and after a message
// only when the input asked for one.
#include "app/shell_state.h"
#include "device/d3d/shell_globals.h"
#include "device/input/input_state.h"
#include "platform/windows/windows.h"
#include "shell/frame/run_frame.h"
#include "shell/resources/main_menu.h"
#include "shell/start_up/game_start.h"
#include "tlib/text/work_buffers.h"

namespace tovrane::shell {

void RunLoopFrame() {
  SetWorkBufferPoolIndex(1);
  RefreshWorkStringBuffer();
  RunFrameWithPrecision(true);
}

namespace {
bool FrameRequested() {
  DIApplication* input = DIApplication::Instance();
  return input && input->TakeFrameRequest();
}
}  // namespace

void RunMessageLoop() {
  const HACCEL accelerators = LoadMainAccelerators();
  MSG msg{};
  for (;;) {
    if (!ShellState().pause && !PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
      RunLoopFrame();
      continue;
    }
    SetWorkBufferPoolIndex(0);
    const BOOL got = GetMessageW(&msg, nullptr, 0, 0);
    if (got == 0 || got == -1) break;
    if (!TranslateAcceleratorW(ShellGlobals().MainWindow, accelerators, &msg)) {
      TranslateMessage(&msg);
      DispatchMessageW(&msg);
    }
    if (FrameRequested()) RunLoopFrame();
  }
  DestroyAcceleratorTable(accelerators);
}

}  // namespace tovrane::shell
