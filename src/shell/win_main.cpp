// Start-up and shutdown in their fixed order. Steps whose services do not exist yet are not
// taken; each one joins the sequence in its place when its service lands.
#include "shell/win_main.h"

#include "app/settings/settings_values.h"
#include "device/d3d/shell_globals.h"
#include "platform/kernel/format.h"
#include "platform/kernel/library.h"
#include "platform/kernel/sync.h"
#include "shell/start_up/game_start.h"
#include "shell/start_up/log_header.h"
#include "shell/window/screen_mode.h"
#include "tlib/files/archive.h"
#include "tlib/files/file_names.h"
#include "tlib/files/save_file.h"
#include "tlib/sys/environment_report.h"
#include "tlib/sys/locks.h"
#include "tlib/sys/product.h"
#include "tlib/sys/system_helpers.h"
#include "tlib/text/work_buffers.h"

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
  tovrane::SetMachineDefaults();
  tovrane::shell::InstallShellCalls();

  // Step 2: whether Direct3D 9 on 12 may be used (read with "D3D9On12" at step 10).
  const bool d3d9_on_12 = tovrane::shell::ProbeDirect3D9On12();

  // Step 3: the file system, with the per-user folder below Documents.
  const std::u16string user_folder = platform::Format(u"%s\\%s", MakerFolder, ProductIdentifier);
  InitFileSystem(user_folder.c_str(), u"");

  // Step 5: the log gets its path and starts empty.
  SaveFile(GetLogFilePath(), StandardWriter{nullptr, 0}, false);

  // Step 6: every archive of the program folder; their index threads start here.
  OpenArchives(CreateFileName(ResourceFileNames, 0, u"*.pak"));

  // Steps 8 and 9: the environment report, then the log header.
  tovrane::GetEnvironmentReport();
  tovrane::shell::WriteLogHeader();
  tovrane::ShellGlobals().ModuleInstance = instance;

  // Steps 7, 10, 11 and 13.
  bool started = tovrane::shell::StartSettingsAndDirect3D(d3d9_on_12);

  // Step 17: the launcher lets the game start once every archive index is merged; until the
  // launcher exists, start-up waits for them here.
  for (const HANDLE event : GetArchiveEvents()) WaitForSingleObject(event, INFINITE);

  // Steps 19 to 31 (those whose services exist).
  started = started && tovrane::shell::StartWindowAndDevice();

  // The message loop comes with the main window procedure; a start that got this far ends
  // cleanly.
  tovrane::shell::ShutDown(started);
  return 0;
}
