// The top-level menus' test environment.
#include "frontend/menus/toplevel_fixture.h"

#include <filesystem>

#include "app/settings/settings_values.h"
#include "app/shell_state.h"
#include "core/scene/system_menu_listeners.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "device/fonts/d3d_font.h"
#include "device/fonts/gdiplus_shared.h"
#include "device/input/input_state.h"
#include "device/ui/balloon.h"
#include "gui/framed/framed_menu.h"
#include "gui/menu2/test_controls.h"
#include "gui/widget_registry_frame.h"
#include "platform/d3d9/d3d9.h"
#include "support/surface_picture.h"
#include "support/test_window.h"

namespace toplevel_test {
namespace {

// The pictures and metrics are found from ZERIN_TEST_DATA, two folders up and then into data, so a
// test copies the project's own files instead of keeping a second set.
std::filesystem::path ProjectData() { return std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data"; }

// The last character tells whether the process could be found at the moment of the notice.
// "opened:0:-" therefore shows that the opening notice comes before the process exists, and
// "closed:1:-" that the closing one comes after it has gone.
void LogNotice(const bool opened, const bool final, void*) {
  const bool process = tovrane::FindProcess(tovrane::frontend::kToplevelProcessName) != nullptr;
  Events().push_back(std::string(opened ? "opened:" : "closed:") + (final ? "1" : "0") + (process ? ":+" : ":-"));
}

}  // namespace

// One log for the fixture, the test menus and the tests, so entries from different sources keep
// their true order. SetUp and TearDown empty it.
std::vector<std::string>& Events() {
  static std::vector<std::string> events;
  return events;
}

// The base class is constructed before this body runs, so an opening notice is logged ahead of
// "made". The text is built from the member, since the parameter has been moved from.
test_menu_t::test_menu_t(const bool family_, std::string name_) : toplevel_menu_ex(family_), name(std::move(name_)) {
  Events().push_back("made " + name);
}

// Runs before the base destructor, which is why "gone" stands before "closed" when the last menu
// ends.
test_menu_t::~test_menu_t() { Events().push_back("gone " + name); }

void test_menu_t::decide(menu2::CMenu2&, const bool confirmed, const menu2::GridT<int, int>*, bool) {
  decisions.push_back(confirmed);
}

bool test_menu_t::on_message(HWND, const UINT message, WPARAM, LPARAM) {
  // Recorded before the answer is asked for, so a message is logged even when the answer closes
  // the menu. Without an answer function the menu passes everything on.
  messages.push_back(message);
  return answer ? answer(*this, message) : true;
}

// The stack holds the menu as well as the returned pointer. A test that ignores the result leaves
// the stack as its sole owner; one that keeps it must also reset it before the menu can end.
std::shared_ptr<test_menu_t> OpenTestMenu(const bool family, const std::string& name) {
  auto menu = std::make_shared<test_menu_t>(family, name);
  tovrane::frontend::open_toplevel_menu(menu);
  return menu;
}

// A failed ASSERT leaves this function early, but gtest still runs TearDown, so that has to cope
// with a half-made environment.
void ToplevelTest::SetUp() {
  ProgramFolderTest::SetUp();
  std::filesystem::create_directories(program() / "bmp");
  std::filesystem::create_directories(program() / "data");
  for (int i = 0; i < 6; ++i) {
    const std::string name = "frame" + std::to_string(i) + ".png";
    std::filesystem::copy_file(ProjectData() / "bmp" / name, program() / "bmp" / name);
  }
  std::filesystem::copy_file(ProjectData() / "mainFrame.dat", program() / "data" / "mainFrame.dat");
  tovrane::Settings() = {};
  Events().clear();
  window_ = test_support::CreateShownTestWindow(u"ToplevelTest", 1280, 720);
  tovrane::ShellGlobals().MainWindow = window_;
  tovrane::ShellGlobals().ScreenRect = {0, 0, 1280, 720};
  ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
  menu2::test::ResetStandardMetrics();
  menu2::test::ResetWidgetRegistry();
  menu2::test::ResetFramedMenus();
  ASSERT_TRUE(GdiplusStartupShared());
  // Registered last, when the log is already empty, so a test's first entry comes from its own
  // menus.
  tovrane::add_toplevel_listener(LogNotice, nullptr);
}

// Menus go first, while the window, fonts and device they may use still exist. The two delete
// loops end only because a deleted framed menu or balloon leaves its list.
void ToplevelTest::TearDown() {
  tovrane::frontend::close_all_toplevel_menus();
  tovrane::remove_toplevel_listener(LogNotice, nullptr);
  while (!CMenu::OpenMenus().empty()) delete CMenu::OpenMenus().back();
  while (!CBalloon::List().empty()) delete CBalloon::List().front();
  menu2::test::ResetFramedMenus();
  menu2::test::ResetWidgetRegistry();
  menu2::test::ResetStandardMetrics();
  // Fonts are released while the device is still there.
  D3DFont::ReleaseAll();
  GdiplusShutdownShared();
  tovrane::D3DApplication::Destroy();
  platform::test::ResetDirect3DControls();
  tovrane::DIApplication::Release();
  if (window_) DestroyWindow(window_);
  // The globals still hold the handle of the window just destroyed; emptying them keeps it from
  // the next test.
  tovrane::ShellGlobals() = {};
  tovrane::ShellState() = {};
  tovrane::Settings() = {};
  Events().clear();
  ProgramFolderTest::TearDown();
}

// Only tests that draw or depend on the screen size need this. A failed ASSERT here returns from
// this helper alone; the calling test goes on.
void ToplevelTest::StartDevice(const UINT width, const UINT height) {
  platform::test::ResetDirect3DControls();
  ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(false));
  D3DPRESENT_PARAMETERS p{};
  p.BackBufferWidth = width;
  p.BackBufferHeight = height;
  p.BackBufferFormat = D3DFMT_X8R8G8B8;
  p.SwapEffect = D3DSWAPEFFECT_DISCARD;
  p.hDeviceWindow = window_;
  p.Windowed = TRUE;
  p.EnableAutoDepthStencil = TRUE;
  p.AutoDepthStencilFormat = D3DFMT_D24S8;
  p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
  ASSERT_EQ(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL), D3D_OK);
  tovrane::SetClientSize(static_cast<int>(width), static_cast<int>(height));
}

test_support::Picture ToplevelTest::Frame() {
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  IDirect3DSurface9* target = nullptr;
  EXPECT_EQ(device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &target), D3D_OK);
  test_support::Picture frame = test_support::RenderTargetPicture(device, target);
  // GetBackBuffer added a reference to the surface, which is given back once the pixels are
  // copied.
  target->Release();
  return frame;
}

void ToplevelTest::DrawBands(const UINT width, const UINT height) {
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  const D3DCOLOR colours[] = {0xFFF0E0C0, 0xFF203050, 0xFF60A040};
  for (LONG y = 0; y < static_cast<LONG>(height); y += 40)
    for (LONG x = 0; x < static_cast<LONG>(width); x += 80) {
      const D3DRECT cell{x, y, x + 80, y + 40};
      // The index grows by one per cell both across and down, which makes the bands diagonal: the
      // cell at x = 160, y = 40 has 2 + 1 = 3, and 3 % 3 is colour 0 again.
      device->Clear(1, &cell, D3DCLEAR_TARGET, colours[(x / 80 + y / 40) % 3], 1.0f, 0);
    }
}

test_support::Picture ToplevelTest::DrawMenus() {
  IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
  for (int frame = 0; frame < 2; ++frame) {
    tovrane::gui::AdvanceWidgetRegistry(1.0 / 60.0);
    device->BeginScene();
    // The process draws its backdrop before the widgets, so the menus lie on top. With no process
    // on the stack only the widgets are drawn.
    if (tovrane::frontend::toplevel_t* const process = Process()) process->draw();
    tovrane::gui::DrawWidgetRegistry();
    device->EndScene();
  }
  return Frame();
}

tovrane::frontend::toplevel_t* ToplevelTest::Process() {
  // Null both when no process has the name and when one has it but is of another type, since
  // dynamic_cast passes null through.
  return dynamic_cast<tovrane::frontend::toplevel_t*>(tovrane::FindProcess(tovrane::frontend::kToplevelProcessName));
}

}  // namespace toplevel_test
