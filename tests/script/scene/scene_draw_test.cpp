// The scene draw on the software device: a process beneath the script as the background, the
// visual area cleared to the background colour, invisible sprites passed over, the curtain bars
// over the margins, and the operation-guide step once per draw.
#include "script/scene/scene_draw.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/process/process.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/image_bytes.h"
#include "device/d3d/shell_globals.h"
#include "device/d3d/texture.h"
#include "script/scene/curtain_state.h"
#include "script/scene/object_list.h"
#include "script/scene/scene_state.h"
#include "script/script_test_fixture.h"

namespace {

using namespace tovrane::script;

// Each test arranges global scene state by hand, draws through scene_capture and judges the result
// by one pixel or by draw counters. The colour a FillProcess paints tells which process reached
// the target, and its counter tells how often. The scene, the curtain and the device controls are
// globals, so the fixture puts them back both before and after each test. DrawAndRead makes a
// whole new draw on each call, so reading two pixels means two draws.
constexpr UINT kWidth = 64, kHeight = 32;

// A process that fills the whole target with one colour when drawn.
class FillProcess : public tovrane::CProcess {
 public:
  // Constructing the process is all a test does to make it known to the scene; it is never passed
  // to scene_capture.
  FillProcess(const char* name, D3DCOLOR colour) : CProcess(name), colour_(colour) {}
  int draw() override {
    ++draws;
    tovrane::GetD3DDevice()->Clear(0, nullptr, D3DCLEAR_TARGET, colour_, 1.0f, 0);
    return 1;
  }
  int draws = 0;

 private:
  D3DCOLOR colour_;
};

class SceneDrawTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    test::ResetSceneObjects();
    test::ResetSceneState();
    curtain_state() = {};
    platform::test::ResetDirect3DControls();
    tovrane::ClearImageBytesCache();
    // The handle is only a non-null number with no window created for it, and TearDown sets it
    // back to null.
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    ASSERT_TRUE(tovrane::D3DApplication::CreateDirect3D(false));
    D3DPRESENT_PARAMETERS p{};
    p.BackBufferWidth = kWidth;
    p.BackBufferHeight = kHeight;
    p.BackBufferFormat = D3DFMT_X8R8G8B8;
    p.SwapEffect = D3DSWAPEFFECT_DISCARD;
    p.Windowed = TRUE;
    // DrawAndRead locks the render target itself, which Direct3D 9 allows for a back buffer only
    // with this flag.
    p.Flags = D3DPRESENTFLAG_LOCKABLE_BACKBUFFER;
    ASSERT_EQ(tovrane::D3DApp::SetDevice(&p, D3DDEVTYPE_HAL), D3D_OK);
    // The visual area starts as the whole target, so there are no margins until a test narrows it.
    VisualArea({0, 0, static_cast<LONG>(kWidth), static_cast<LONG>(kHeight)});
  }

  void TearDown() override {
    test::ResetSceneObjects();
    test::ResetSceneState();
    curtain_state() = {};
    // The step is a global callback, so one left set would still run in the draws of later tests.
    set_operation_guide_step(nullptr);
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    tovrane::ShellGlobals().MainWindow = nullptr;
    ScriptTest::TearDown();
  }

  static void VisualArea(const RECT& area) { tovrane::GetD3DApplication()->view_rect = area; }

  // Draws one frame and returns the pixel at (x, y). There is no Present before the lock, since
  // the discard swap effect would leave the back buffer's contents undefined. If the lock fails,
  // the result is opaque black beside the failed expectation.
  static std::uint32_t DrawAndRead(int x, int y) {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    device->BeginScene();
    scene_capture(1.0);
    device->EndScene();
    IDirect3DSurface9* target = nullptr;
    device->GetRenderTarget(0, &target);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::uint32_t pixel = 0;
    if (locked.pBits)
      pixel = static_cast<const std::uint32_t*>(
                  static_cast<const void*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch))[x];
    target->UnlockRect();
    target->Release();
    // The top byte of an X8R8G8B8 pixel carries no meaning, so it is set to 255 to allow
    // comparison with full colour constants.
    return pixel | 0xFF000000u;
  }

  // The entry is appended whatever its priority, so callers add sprites in ascending priority. The
  // returned pointer is for reading the sprite's counter; the tests do not delete it.
  static CSprite* AddSprite(std::uint32_t flags, std::int32_t priority) {
    SceneObject entry;
    entry.kind = OBJECT_KIND_SPRITE;
    entry.priority = priority;
    entry.sprite = new CSprite();
    entry.sprite->flags = flags;
    scene_object_list().push_back(entry);
    return entry.sprite;
  }
};

TEST_F(SceneDrawTest, ABattleProcessBeneathTheScriptIsTheBackground) {
  background_color() = 0xFFFF0000;
  const auto battle = std::make_unique<FillProcess>("Battle", 0xFF00FF00);
  const auto script = std::make_unique<FillProcess>("Script", 0xFF0000FF);
  // Columns 8 to 55 are visible, as the right edge is exclusive, so the pixel at x = 20 lies
  // inside.
  VisualArea({8, 0, 56, 32});
  EXPECT_EQ(DrawAndRead(20, 10), 0xFF00FF00u);
  EXPECT_EQ(battle->draws, 1);
  EXPECT_EQ(script->draws, 0);
}

TEST_F(SceneDrawTest, WithoutABackgroundProcessTheVisualAreaTakesTheBackgroundColour) {
  background_color() = 0xFFFF0000;
  const auto hidden = std::make_unique<FillProcess>("Battle", 0xFF00FF00);
  // A process that is not to be drawn does not count as a background, so the colour clear takes
  // its place.
  hidden->draw_flag = 0;
  VisualArea({8, 0, 56, 32});
  EXPECT_EQ(DrawAndRead(20, 10), 0xFFFF0000u);
  // x = 2 is left of the visual area: the margin stays black and does not take the background
  // colour.
  EXPECT_EQ(DrawAndRead(2, 10), 0xFF000000u);
  EXPECT_EQ(hidden->draws, 0);
}

TEST_F(SceneDrawTest, AnInvisibleSpriteIsPassedOverAndItsNeighboursDraw) {
  CSprite* const first = AddSprite(1, 0);
  CSprite* const hidden = AddSprite(0, 1);
  CSprite* const last = AddSprite(1, 2);
  // The pixel is ignored here; the call only serves to make one draw, and the sprites' counters
  // hold the result.
  DrawAndRead(0, 0);
  EXPECT_EQ(first->drawn, 1);
  EXPECT_EQ(hidden->drawn, 0);
  EXPECT_EQ(last->drawn, 1);
}

TEST_F(SceneDrawTest, TheOperationGuideStepsOncePerDraw) {
  // Being static, the counter can be used by a lambda without a capture; it is zeroed separately
  // because it keeps its value when the test is repeated in one process.
  static int steps;
  steps = 0;
  set_operation_guide_step([] { ++steps; });
  DrawAndRead(0, 0);
  EXPECT_EQ(steps, 1);
  DrawAndRead(0, 0);
  EXPECT_EQ(steps, 2);
}

// One visual area and three probe pixels that sit right at its edges: the last pixel of the near
// bar, the first one inside, and the first pixel of the far bar. A bar one pixel too wide or too
// narrow at these edges therefore fails.
struct CurtainCase {
  std::string name;
  RECT visual;
  int bar_x, bar_y, inner_x, inner_y, far_bar_x, far_bar_y;
};

class CurtainTest : public SceneDrawTest, public testing::WithParamInterface<CurtainCase> {};

TEST_P(CurtainTest, AQuarterSecondGivesHalfAlphaBarsOverTheWholeMargins) {
  const CurtainCase& c = GetParam();
  const auto battle = std::make_unique<FillProcess>("Battle", 0xFFFFFFFF);
  VisualArea(c.visual);
  curtain_state().curtain_time = 0.25;  // s 0.5: alpha 127, m 1
  // Black at alpha 127 over white leaves 255 x (255 - 127) / 255 = 128, which is 0x80 in each
  // channel.
  EXPECT_EQ(DrawAndRead(c.bar_x, c.bar_y), 0xFF808080u);
  EXPECT_EQ(DrawAndRead(c.inner_x, c.inner_y), 0xFFFFFFFFu);
  EXPECT_EQ(DrawAndRead(c.far_bar_x, c.far_bar_y), 0xFF808080u);
  // With the curtain at zero the same margin pixel is white, which shows that the process fills
  // the margins too and that the grey came from the bars.
  curtain_state().curtain_time = 0.0;
  EXPECT_EQ(DrawAndRead(c.bar_x, c.bar_y), 0xFFFFFFFFu);
}

// In the pillarboxed case x = 7 is the last bar column, 8 the first visible one and 56 the first
// of the far bar. The letterboxed case does the same with rows 3, 4 and 28.
INSTANTIATE_TEST_SUITE_P(Margins, CurtainTest,
                         testing::Values(CurtainCase{"Pillarboxed", {8, 0, 56, 32}, 7, 5, 8, 5, 56, 31},
                                         CurtainCase{"Letterboxed", {0, 4, 64, 28}, 63, 3, 63, 4, 0, 28}),
                         [](const testing::TestParamInfo<CurtainCase>& info) { return info.param.name; });

}  // namespace
