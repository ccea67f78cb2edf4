// The shell test fixture.
#include "shell_fixture.h"

#include <algorithm>

#include "app/cursor_glide.h"
#include "app/main_window_messages.h"
#include "app/settings/settings_values.h"
#include "app/shell_calls.h"
#include "app/shell_state.h"
#include "device/d3d/d3d_application.h"
#include "platform/d3d9/d3d9.h"
#include "platform/kernel/registry.h"
#include "platform/kernel/strings.h"
#include "platform/windows/windows.h"
#include "shell/cursor/cursor_table.h"
#include "shell/cursor/fps_overlay.h"
#include "shell/cursor/mouse_cursor.h"
#include "shell/display/display_settings.h"
#include "shell/frame/frame_environment.h"
#include "shell/win_main.h"
#include "shell/window/main_window.h"
#include "shell/window/screen_mode.h"
#include "shell/window/window_size.h"
#include "tlib/sys/registry_settings.h"

namespace shell_test {
// Brings the process-wide shell, Direct3D and headless screen state to known values around each
// test, and gives tests helpers to make the window and device, store settings, search the captured
// log and run WinMain. StartWindowAndDevice relies on the Direct3D object made at the end of
// SetUp. The log helpers work on a copy of the text captured so far. RunWinMainUntilFirstFrame
// needs no fixture object: it hooks the frame environment, which WinMain's frames then call.
void ShellTest::SetUp() {
  // The copy is taken before MainWindow and AdapterOrdinal are overwritten below; TearDown puts it
  // back as its last step.
  saved_globals_ = tovrane::ShellGlobals();
  platform::test::DestroyAllWindows();
  platform::test::ResetThreadQueue();
  platform::test::ResetDirect3DControls();
  platform::test::SetHeadlessScreen({});
  platform::test::ResetHeadlessDisplayModes();
  platform::test::SetHeadlessMonitors(nullptr, 0);
  tovrane::ShellState() = tovrane::ShellStateRecord{};
  tovrane::Settings() = tovrane::SettingsRecord{};
  tovrane::CursorGlide() = tovrane::CursorGlideState{};
  tovrane::shell::CursorTable().clear();
  tovrane::shell::MouseCursor() = tovrane::shell::MouseCursorState{};
  tovrane::shell::MainWindow() = tovrane::shell::MainWindowState{};
  tovrane::shell::test::ForgetChosenWindowSize();
  tovrane::shell::test::ResetDialogBoxNesting();
  tovrane::ShellGlobals().MainWindow = nullptr;
  tovrane::ShellGlobals().AdapterOrdinal = 0;
  tovrane::SetClientSize(1280, 720);
  tovrane::shell::InstallShellCalls();
  ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(false));
}

// Cursor and overlay resources are released first, while the Direct3D application and the windows
// still exist. GoogleTest runs this even when an assertion in SetUp failed.
void ShellTest::TearDown() {
  tovrane::shell::ReleaseCursorResources();
  tovrane::shell::ReleaseFpsOverlay();
  tovrane::shell::FpsOverlayEnabled() = false;
  tovrane::D3DApplication::Destroy();
  tovrane::SetShellCalls({});
  platform::test::DestroyAllWindows();
  platform::test::ResetThreadQueue();
  platform::test::ResetDirect3DControls();
  platform::test::SetHeadlessScreen({});
  platform::test::ResetHeadlessDisplayModes();
  platform::test::SetHeadlessMonitors(nullptr, 0);
  tovrane::shell::test::ForgetChosenWindowSize();
  tovrane::shell::test::ResetDialogBoxNesting();
  tovrane::ShellState() = tovrane::ShellStateRecord{};
  tovrane::Settings() = tovrane::SettingsRecord{};
  tovrane::ShellGlobals() = saved_globals_;
}

// The window comes first because the globals and the present parameters both take its handle, and
// the mode is applied before the device is made from those parameters. A failed assertion here
// leaves only this helper, not the calling test.
void ShellTest::StartWindowAndDevice() {
  tovrane::shell::RefreshDisplayPage(nullptr);
  window_ = tovrane::shell::CreateMainWindow();
  ASSERT_NE(window_, nullptr);
  tovrane::ShellGlobals().MainWindow = window_;
  tovrane::D3DApplication& app = *tovrane::GetD3DApplication();
  app.present_parameters.hDeviceWindow = window_;
  tovrane::shell::ApplyWindowMode(app.present_parameters.Windowed ? tovrane::shell::kModeWindowed
                                                                   : tovrane::shell::kModeExclusiveFullScreen);
  ASSERT_EQ(tovrane::D3DApp::SetDevice(&app.present_parameters, D3DDEVTYPE_HAL), D3D_OK);
}

void ShellTest::StoreDword(const WCHAR* name, const std::int32_t value) {
  ASSERT_TRUE(RegWriteValue(tovrane::kMainSection, name, REG_DWORD, &value, sizeof value));
}

int ShellTest::CountLogged(const std::u16string& text) const {
  const std::u16string all = log_.Text();
  int count = 0;
  // Each search resumes after the whole match, so matches do not overlap: "aa" in "aaaa" counts 2.
  // The text must not be empty, or the search would never advance.
  for (std::size_t at = all.find(text); at != std::u16string::npos; at = all.find(text, at + text.size())) ++count;
  return count;
}

std::vector<std::string> ShellTest::ShippedFileFaults() const {
  static constexpr std::u16string_view kMarks[] = {
      u"File not found", u" load error.", u"E_FAIL", u"deserialize.", u"mismatch config id", u"unknown config type",
      u"unknown file format", u"unknown file version", u"file size.", u"element size.", u"header size.",
      u"run ahead: no page"};
  std::vector<std::string> faults;
  const std::u16string all = log_.Text();
  std::size_t start = 0;
  while (start < all.size()) {
    // Without a further newline find gives npos, and the minimum turns that into the end of the
    // text, so an unterminated last line is examined too.
    const std::size_t end = std::min(all.find(u'\n', start), all.size());
    const std::u16string_view line(all.data() + start, end - start);
    for (const std::u16string_view mark : kMarks) {
      if (line.find(mark) == std::u16string_view::npos) continue;
      faults.push_back(platform::Utf16ToUtf8(std::u16string(line)));
      // A line holding several marks is reported once.
      break;
    }
    // For "a\nb" the starts are 0 and 2, then 4, which is past the size 3 and ends the loop.
    start = end + 1;
  }
  return faults;
}

namespace {
// Kept outside the function because the frame hook below captures nothing. Each run overwrites it,
// also with null.
void (*first_frame_call)() = nullptr;
}  // namespace

int RunWinMainUntilFirstFrame(void (*const at_first_frame)()) {
  const std::int32_t no = 0;
  RegWriteValue(u"main", u"ConnectNetwork", REG_DWORD, &no, sizeof no);
  first_frame_call = at_first_frame;
  tovrane::shell::FrameEnvironment& frames = tovrane::shell::GetFrameEnvironment();
  frames.update_all_sprites = [](double) {
    // Remembers the window already asked to close, so later frames of that window neither call
    // back nor post again. While no main window exists both handles are null and the hook does
    // nothing.
    static HWND asked = nullptr;
    const HWND window = tovrane::ShellGlobals().MainWindow;
    if (window == asked) return;
    if (first_frame_call) first_frame_call();
    PostMessageW(asked = window, tovrane::kQuitMessage, 0, 0);
  };
  // WinMain takes a writable command line, so a string literal cannot be passed directly.
  char command_line[] = "";
  const int result = WinMain(reinterpret_cast<HINSTANCE>(1), nullptr, command_line, 1);
  // Assigning through the reference removes the hook, so later users of the frame environment get
  // the default one.
  frames = tovrane::shell::DefaultFrameEnvironment();
  return result;
}

}  // namespace shell_test
