// The menu toolkit's test environment.
#include "gui/menu2_fixture.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "gui/menu2/widgets/long_cancel.h"
#include "tlib/sys/clock.h"
#include "support/app_device.h"
#include "support/surface_picture.h"
#include "support/test_window.h"

namespace menu2_test {
namespace {

// Builds and takes down the surroundings of a menu test: a program folder with copied data files,
// a window, the input object and a freshly reset widget registry. SetUp leaves the device out, so
// a test calls StartDevice before it draws. RunFrame then drives the registry, which calls Draw
// and Input of the test widgets; these record what they are given, and Count, Keys and Ids sift
// the records. Cursor shapes go through RecordShape into one list that SetUp empties.
std::filesystem::path ProjectData() { return std::filesystem::path(ZERIN_TEST_DATA) / ".." / ".." / "data"; }

void RecordShape(const int shape) { RecordedShapes().push_back(shape); }

}  // namespace

namespace {
std::int64_t StartedClockNow() {
  GetHighResolutionTime();  // the program's clock counts from its first reading
  return platform::ClockNanoseconds();
}
}  // namespace

// start_ is declared before clock_, so the real time is read before the hand-driven clock is
// constructed.
test_clock_t::test_clock_t() : start_(StartedClockNow()) {
  // A second ahead of the real clock and of every earlier test clock.
  static std::int64_t latest = 0;
  // With a start of 5 s the first clock is set to 6 s; a second one started at 5.2 s gets 7 s,
  // since the larger of 6 and 5.2 counts.
  latest = std::max(latest, start_) + 1'000'000'000;
  clock_.AdvanceNanoseconds(latest);
}

// Kept outside the fixture, so the free function RecordShape can reach it without a fixture
// object.
std::vector<int>& RecordedShapes() {
  static std::vector<int> shapes;
  return shapes;
}

void Menu2Test::SetUp() {
  ProgramFolderTest::SetUp();
  std::filesystem::create_directories(program() / "bmp");
  std::filesystem::create_directories(program() / "data");
  for (int i = 0; i < 6; ++i) {
    const std::string name = "frame" + std::to_string(i) + ".png";
    std::filesystem::copy_file(ProjectData() / "bmp" / name, program() / "bmp" / name);
  }
  std::filesystem::copy_file(ProjectData() / "mainFrame.dat", program() / "data" / "mainFrame.dat");
  tovrane::Settings() = {};
  tovrane::CursorGlide() = {};
  RecordedShapes().clear();
  tovrane::ShellCallTable calls;
  calls.set_cursor_shape = RecordShape;
  tovrane::SetShellCalls(calls);
  window_ = test_support::CreateShownTestWindow(u"Menu2Test", 1280, 720);
  // Initialize takes no window, so the window must stand in the shell globals before the call.
  tovrane::ShellGlobals().MainWindow = window_;
  tovrane::ShellGlobals().ScreenRect = {0, 0, 1280, 720};
  ASSERT_EQ(tovrane::DIApplication::Initialize(), S_OK);
  // The wheel tests count on these numbers: one notch of 120 has to give one step and leave 59.
  Input().wheel_notch = 120;
  Input().wheel_threshold = 60;
  Input().wheel_offset = 59;
  menu2::test::ResetStandardMetrics();
  menu2::test::ResetStencilProbe();
  menu2::test::ResetWidgetRegistry();
  menu2::test::ResetBokeh();
}

// Undoes SetUp roughly backwards: the registry lets go while the device still exists, and the
// input object goes before its window. The program folder goes last.
void Menu2Test::TearDown() {
  menu2::test::ResetBokeh();
  menu2::test::ResetWidgetRegistry();
  menu2::test::ResetStencilProbe();
  menu2::test::ResetStandardMetrics();
  tovrane::D3DApplication::Destroy();
  platform::test::ResetDirect3DControls();
  tovrane::DIApplication::Release();
  // TearDown also runs after a SetUp that failed early, when there may be no window yet.
  if (window_) DestroyWindow(window_);
  tovrane::ShellGlobals() = {};
  tovrane::ShellState() = {};
  tovrane::SetShellCalls({});
  tovrane::Settings() = {};
  tovrane::CursorGlide() = {};
  tovrane::SetTextureSizeDivisor(1);
  ProgramFolderTest::TearDown();
}

void Menu2Test::StartDevice(const UINT width, const UINT height, const D3DFORMAT depth) {
  platform::test::ResetDirect3DControls();
  // A failed assertion leaves only this function, and the client size then stays as it was.
  ASSERT_NE(test_support::OpenAppDevice({.width = width, .height = height, .depth = depth, .lockable = true}), nullptr);
  tovrane::SetClientSize(static_cast<int>(width), static_cast<int>(height));
}

// Advance comes before Draw, so a widget made since the last frame is first drawn here and takes
// input from the next frame on. Without a device the scene calls are skipped.
void Menu2Test::RunFrame(const double seconds) {
  tovrane::gui::AdvanceWidgetRegistry(seconds);
  if (Device()) Device()->BeginScene();
  tovrane::gui::DrawWidgetRegistry();
  if (Device()) Device()->EndScene();
}

test_support::Picture Menu2Test::Frame() {
  IDirect3DSurface9* target = nullptr;
  EXPECT_EQ(Device()->GetRenderTarget(0, &target), D3D_OK);
  test_support::Picture frame = test_support::RenderTargetPicture(Device(), target);
  // GetRenderTarget added a reference, which has to be given back once the picture is copied.
  target->Release();
  return frame;
}

void Menu2Test::PointerAt(const int x, const int y) {
  POINT p{x, y};
  // SetCursorPos wants screen coordinates. This moves the real pointer, and the registry notices
  // it in the next frame.
  ClientToScreen(window_, &p);
  SetCursorPos(p.x, p.y);
}

void Menu2Test::Send(const std::int32_t id, const std::uint32_t flags, const int x, const int y) {
  Registry().event_queue.push_back({id, flags, x, y});
  // No time passes, so the event is handled without bringing a repeat or a balloon nearer.
  RunFrame(0.0);
}

test_widget_t::test_widget_t(const float x, const float y, const float width, const float height,
                             const D3DCOLOR color_)
    : CWidget(std::array<float, 2>{x, y}.data()), size{width, height}, color(color_) {}

void test_widget_t::Draw(const bool mask_only) {
  draws.push_back(mask_only);
  IDirect3DDevice9* const device = tovrane::GetD3DDevice();
  DWORD value = 0;
  // The stencil state is read before on_draw runs, so the records show what the registry had set.
  device->GetRenderState(D3DRS_STENCILREF, &value);
  stencil_refs.push_back(value);
  device->GetRenderState(D3DRS_STENCILFUNC, &value);
  stencil_funcs.push_back(value);
  if (on_draw) on_draw();
  struct vertex_t {
    float x, y, z, rhw;
    D3DCOLOR color;
  };
  // Direct3D 9 puts pixel centres on whole coordinates, so the edges move by half a pixel: x 10
  // with width 100 runs from 9.5 to 109.5 and fills pixels 10 to 109.
  const float l = position[0] - 0.5f, t = position[1] - 0.5f, r = l + size[0], b = t + size[1];
  const vertex_t quad[4] = {{l, t, 0, 1, color}, {r, t, 0, 1, color}, {r, b, 0, 1, color}, {l, b, 0, 1, color}};
  device->SetTexture(0, nullptr);
  device->SetFVF(D3DFVF_XYZRHW | D3DFVF_DIFFUSE);
  device->DrawPrimitiveUP(D3DPT_TRIANGLEFAN, 2, quad, sizeof(vertex_t));
}

std::uint32_t test_widget_t::Input(const menu2::input_event_t& event, std::uint32_t state) {
  events.push_back(event);
  // Bits are only added, so what earlier widgets answered is passed on.
  if (take_events) state |= menu2::kStateTaken;
  if (pointer_over) state |= menu2::kStatePointerOver;
  return state;
}

bool test_widget_t::WarpPointer(bool, bool) {
  ++warps;
  return warp_result;
}

std::shared_ptr<test_widget_t> MakeWidget(const float x, const float y, const float width, const float height,
                                          const D3DCOLOR color) {
  return std::make_shared<test_widget_t>(x, y, width, height, color);
}

int Count(const std::vector<menu2::input_event_t>& events, const std::int32_t id) {
  int n = 0;
  for (const menu2::input_event_t& e : events) n += e.id == id;
  return n;
}

int Count(const std::vector<menu2::input_event_t>& events, const std::int32_t id, const std::uint32_t press_bits) {
  int n = 0;
  // The repeat mask covers the press bit too, so kEventPress counts first presses only,
  // kEventRepeat repeats only and 0 releases.
  for (const menu2::input_event_t& e : events) n += e.id == id && (e.flags & menu2::kEventRepeat) == press_bits;
  return n;
}

// Pointer moves depend on where the real pointer happens to be; without them a test can compare
// the exact list of ids.
std::vector<menu2::input_event_t> Keys(const std::vector<menu2::input_event_t>& events) {
  std::vector<menu2::input_event_t> keys;
  for (const menu2::input_event_t& e : events)
    if (e.id != menu2::PointerMove) keys.push_back(e);
  return keys;
}

std::vector<std::int32_t> Ids(const std::vector<menu2::input_event_t>& events) {
  std::vector<std::int32_t> ids;
  for (const menu2::input_event_t& e : events) ids.push_back(e.id);
  return ids;
}

}  // namespace menu2_test
