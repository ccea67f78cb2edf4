// The program's entry point: start-up in its fixed order, the message loop and the shutdown.
// Every failure during start-up ends the program through the same shutdown; the result is
// always 0.
#include "shell/win_main.h"

#include "app/settings/settings_values.h"
#include "data/import/import_save_folder.h"
#include "device/d3d/shell_globals.h"
#include "effect/runtime/effect_runtime_service.h"
#include "field/service/field_scene_service.h"
#include "platform/kernel/format.h"
#include "platform/kernel/library.h"
#include "platform/windows/close_requests.h"
#include "platform/windows/display_loss.h"
#include "shell/cursor/cursor_table.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/start_up/game_start.h"
#include "shell/start_up/log_header.h"
#include "shell/window/main_window.h"
#include "shell/window/screen_mode.h"
#include "tlib/files/archive.h"
#include "tlib/files/file_names.h"
#include "tlib/files/save_file.h"
#include "tlib/language/text_table.h"
#include "tlib/sys/environment_report.h"
#include "tlib/sys/locks.h"
#include "tlib/sys/product.h"
#include "tlib/sys/system_helpers.h"

namespace tovrane::shell {
bool ProbeDirect3D9On12() {
  const HMODULE d3d9 = load_system_library(u"d3d9.dll");
  if (!d3d9) return false;
  const bool available = GetProcAddress(d3d9, "Direct3DCreate9On12Ex") != nullptr;
  FreeLibrary(d3d9);
  return available;
}

std::u16string ImportSourceFolder() {
  // This program names no earlier game to import saves from.
  constexpr const char16_t* kImportSource = u"";
  return *kImportSource ? data::find_import_save_folder(kImportSource) : std::u16string{};
}
}  // namespace tovrane::shell

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
  using namespace tovrane::shell;
  GetGlobalLock();  // exists before any worker thread runs
  tovrane::ShellGlobals().ModuleInstance = instance;
  tovrane::SetMachineDefaults();
  InstallShellCalls();
  tovrane::efEffect::InstallEffectRuntime();
  tovrane::field::InstallFieldScene();
  RegisterShellDialogs();
  platform::ReceiveCloseRequests();
  platform::SetDisplayLostHandler(SaveOnDisplayLost);

  // Nothing like COM needs starting here. Whether Direct3D 9 on 12 is offered ("D3D9On12" below).
  const bool d3d9_on_12 = ProbeDirect3D9On12();
  // The file system, with the per-user folder below Documents.
  const std::u16string user_folder = platform::Format(u"%s\\%s", MakerFolder, ProductIdentifier);
  InitFileSystem(user_folder.c_str(), ImportSourceFolder().c_str());
  // A game that already runs keeps its log and its crash marker: this start ends before touching
  // either (creating the main window would refuse it only after both).
  if (AnotherInstanceRuns()) return 0;
  // The crash marker; leaving here starts and stops nothing.
  if (!PassCrashMarker()) return 0;
  // The log starts empty. Then every archive; their index threads start here.
  SaveFile(GetLogFilePath(), StandardWriter{nullptr, 0}, false);
  LogUIDocumentErrorAgain();  // read for the single-instance check, before the log was emptied
  OpenArchives(CreateFileName(ResourceFileNames, 0, u"*.pak"));
  // The client size, the environment report and the log header.
  ChooseClientSize();
  tovrane::GetEnvironmentReport();
  WriteLogHeader();

  // The Direct3D object, the settings and the language; then the cursor table.
  bool started = StartDirect3DAndSettings(d3d9_on_12) && ChooseLanguage();
  if (started) LoadCursorTable();
  started = started && PassStartChecks() && StartWindowAndDevices() && StartGame();
  if (started) RunMessageLoop();
  ShutDown(started);
  return 0;
}
