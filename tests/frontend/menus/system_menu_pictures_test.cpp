// The system menu and a yes/no box as the player sees them: over the blurred, darkened picture
// of the frame below, at display scale 1.
#include <memory>

#include "frontend/menus/message_box.h"
#include "frontend/menus/system_menu.h"
#include "frontend/menus/system_menu_fixture.h"
#include "gui/widget_registry_frame.h"
#include "platform/d3d9/d3d9.h"
#include "script/scene/scene_state.h"
#include "support/golden_picture.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;

class SystemMenuPictureTest : public SystemMenuTest {
 protected:
  // Diagonal bands of three colours: something to blur.
  static void DrawBands() {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    const D3DCOLOR colours[] = {0xFFF0E0C0, 0xFF203050, 0xFF60A040};
    for (LONG y = 0; y < 720; y += 40)
      for (LONG x = 0; x < 1280; x += 80) {
        const D3DRECT cell{x, y, x + 80, y + 40};
        device->Clear(1, &cell, D3DCLEAR_TARGET, colours[(x / 80 + y / 40) % 3], 1.0f, 0);
      }
  }
  // Two frames of the menus over the backdrop (the first settles the layout).
  test_support::Picture DrawMenus() {
    IDirect3DDevice9Ex* const device = tovrane::GetD3DDevice();
    for (int frame = 0; frame < 2; ++frame) {
      tovrane::gui::AdvanceWidgetRegistry(1.0 / 60.0);
      device->BeginScene();
      Process()->draw();
      tovrane::gui::DrawWidgetRegistry();
      device->EndScene();
    }
    return ToplevelTest::Frame();
  }
};

TEST_F(SystemMenuPictureTest, TheSystemMenuAtScaleOne) {
  StartDevice();
  DrawBands();
  tovrane::script::scene_state().flags.SaveEnable = 0;  // one grey entry
  ASSERT_TRUE(open_system_menu());
  EXPECT_TRUE(test_support::MatchesGolden(DrawMenus(), "system_menu_scale1.png", 8, 1.0 / 500));
}

TEST_F(SystemMenuPictureTest, AYesNoBox) {
  StartDevice();
  DrawBands();
  open_toplevel_menu(std::make_shared<messagebox_t>(false, u"+Overwrite slot 3?\nThe old save is lost.", nullptr,
                                                    4 | 0x100, nullptr));
  EXPECT_TRUE(test_support::MatchesGolden(DrawMenus(), "message_box_yes_no.png", 8, 1.0 / 500));
}

}  // namespace
}  // namespace toplevel_test
