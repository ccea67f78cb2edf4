// The system menu and a yes/no box as the player sees them: over the blurred, darkened picture
// of the frame below, at display scale 1.
#include <memory>

#include "frontend/menus/message_box.h"
#include "frontend/menus/system_menu.h"
#include "frontend/menus/system_menu_fixture.h"
#include "script/scene/scene_state.h"
#include "support/golden_picture.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;

using SystemMenuPictureTest = SystemMenuTest;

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
