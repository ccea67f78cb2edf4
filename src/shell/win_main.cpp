// Start-up and shutdown in their fixed order. Steps whose services do not exist yet are not
// taken; each one joins the sequence in its place when its service lands.
#include "shell/win_main.h"

#include "platform/library.h"
#include "shell/start_up/log_header.h"
#include "tlib/environment_report.h"
#include "tlib/sys/locks.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/work_buffers.h"

HINSTANCE ModuleInstance = nullptr;

namespace tovrane::shell {
bool ProbeDirect3D9On12() {
  const HMODULE d3d9 = load_system_library(u"d3d9.dll");
  if (!d3d9) return false;
  const bool available = GetProcAddress(d3d9, "Direct3DCreate9On12Ex") != nullptr;
  FreeLibrary(d3d9);
  return available;
}
}  // namespace tovrane::shell

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  GetGlobalLock();  // exists before any worker thread runs

  // Step 2: whether Direct3D 9 on 12 may be used (read with "D3D9On12" at step 10).
  [[maybe_unused]] const bool d3d9_on_12 = tovrane::shell::ProbeDirect3D9On12();

  // Step 9: the log header.
  tovrane::shell::WriteLogHeader();
  tovrane::GetEnvironmentReport();
  ModuleInstance = instance;

  // Shutdown, step 1: the last refresh of the work buffers.
  SetWorkBufferPoolIndex(1);
  RefreshWorkStringBuffer();
  return 0;
}
