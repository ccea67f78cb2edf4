// The story scene's drawing steps the scripts' guide list: a guide shown by the battle scripts
// is drawn over the scene until it is cleared.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "app/shell_state.h"
#include "battle/hud/operation_guide.h"
#include "device/d3d/d3d_application.h"
#include "device/d3d/shell_globals.h"
#include "script/scene/draw/scene_draw.h"
#include "script/scene/objects/object_list.h"
#include "script/script_test_fixture.h"
#include "script/state/scene_state.h"
#include "support/app_device.h"

namespace guide_scene_test {

namespace ui = tovrane::Interface;
// A small picture is enough, since the test reads a single pixel at (20, 60).
constexpr UINT kGuideSceneWidth = 256, kGuideSceneHeight = 128;

// Draws the real story scene into a small device and compares one pixel with and without a guide.
// The guide reaches the scene only through the step function registered in SetUp, so scene and
// guide list must both start empty.
class GuideOverScene : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    platform::test::ResetDirect3DControls();
    // The shell's scale and rectangle are shared by the whole program, so they are saved before
    // the lines below replace them and put back in TearDown.
    saved_scale_ = tovrane::ShellState().screen_scale;
    saved_rect_ = tovrane::ShellGlobals().ScreenRect;
    // A made-up handle that stands for no real window; it is set before the device is opened and
    // cleared again after the device is destroyed.
    tovrane::ShellGlobals().MainWindow = reinterpret_cast<HWND>(static_cast<UINT_PTR>(0x1234));
    // The target must be lockable because DrawAndRead() locks it to read the pixel.
    ASSERT_NE(test_support::OpenAppDevice(
                  {.width = kGuideSceneWidth, .height = kGuideSceneHeight, .depth = D3DFMT_UNKNOWN, .lockable = true}),
              nullptr);
    tovrane::GetD3DApplication()->view_rect = {0, 0, static_cast<LONG>(kGuideSceneWidth),
                                               static_cast<LONG>(kGuideSceneHeight)};
    tovrane::ShellState().screen_scale = 0.2;
    tovrane::ShellGlobals().ScreenRect = {0, 0, static_cast<LONG>(kGuideSceneWidth),
                                          static_cast<LONG>(kGuideSceneHeight)};
    ui::operation_guides().clear();
    tovrane::script::set_operation_guide_step(&ui::step_operation_guides);
  }
  void TearDown() override {
    // The step is taken out first, so nothing can call into the guide list while the rest is being
    // reset.
    tovrane::script::set_operation_guide_step(nullptr);
    ui::operation_guides().clear();
    tovrane::script::test::ResetSceneObjects();
    tovrane::script::test::ResetSceneState();
    tovrane::D3DApplication::Destroy();
    platform::test::ResetDirect3DControls();
    tovrane::ShellGlobals().MainWindow = nullptr;
    tovrane::ShellState().screen_scale = saved_scale_;
    tovrane::ShellGlobals().ScreenRect = saved_rect_;
    ScriptTest::TearDown();
  }
  // The scene drawn, and the pixel at (x, y) read back.
  static std::uint32_t DrawAndRead(const int x, const int y) {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    device->BeginScene();
    tovrane::script::scene_capture(1.0);
    device->EndScene();
    IDirect3DSurface9* target = nullptr;
    // GetRenderTarget adds a reference to the surface, which the Release() below gives back.
    device->GetRenderTarget(0, &target);
    D3DLOCKED_RECT locked{};
    EXPECT_EQ(target->LockRect(&locked, nullptr, D3DLOCK_READONLY), D3D_OK);
    std::uint32_t pixel = 0;
    // Rows are Pitch bytes apart, which can be more than 256 x 4, so y moves in bytes and only
    // then x in whole pixels.
    if (locked.pBits)
      pixel = static_cast<const std::uint32_t*>(
                  static_cast<const void*>(static_cast<const BYTE*>(locked.pBits) + y * locked.Pitch))[x];
    target->UnlockRect();
    target->Release();
    // The top byte is masked off because it holds no colour and would upset the comparisons.
    return pixel & 0xFFFFFFu;
  }

 private:
  double saved_scale_ = 1.0;
  RECT saved_rect_{};
};

TEST_F(GuideOverScene, AShownGuideIsDrawnOverTheSceneUntilCleared) {
  // The same pixel without a guide is the reference for both later reads.
  const std::uint32_t scene = DrawAndRead(20, 60);
  ui::set_operation_guide(true, std::numeric_limits<float>::quiet_NaN(), 0.0);
  ASSERT_EQ(ui::operation_guides().size(), 1u);
  const ui::manual_draw_t& guide = *ui::operation_guides().front();
  // The two pixels of margin keep the point away from the column's edges.
  ASSERT_LT(guide.left + 2.0f, 20.0f);
  ASSERT_GT(guide.left + guide.label_width - 2.0f, 20.0f) << "the point lies in the label column";
  const std::uint32_t shown = DrawAndRead(20, 60);
  EXPECT_NE(shown, scene);
  const std::uint32_t blue = shown & 0xFF;
  // Blue is the lowest byte and red the third, so the shift by 16 brings red down for the
  // comparison.
  EXPECT_GT(blue, (shown >> 16 & 0xFF)) << "the label column's blue";
  ui::clear_operation_guide();
  // The scene is drawn afresh and must match the first read, so the guide has left nothing behind.
  EXPECT_EQ(DrawAndRead(20, 60), scene);
  EXPECT_TRUE(ui::operation_guides().empty());
}

}  // namespace guide_scene_test
