// The system menu and a yes/no box as the player sees them: over the blurred, darkened picture
// of the frame below, at display scale 1.
#include <memory>

#include "frontend/menus/message_box.h"
#include "frontend/menus/system_menu.h"
#include "frontend/menus/system_menu_fixture.h"
#include "platform/windows/message_box.h"
#include "gui/widget_registry_frame.h"
#include "platform/d3d9/d3d9.h"
#include "script/state/scene_state.h"
#include "support/golden_picture.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;

using SystemMenuPictureTest = SystemMenuTest;

TEST_F(SystemMenuPictureTest, TheSystemMenuAtScaleOne) {
  StartDevice();
  DrawBands();
  tovrane::script::scene_state().flags.SaveEnable = 0;  // one grey entry
  ASSERT_TRUE(tovrane::frontend::open_system_menu());
  EXPECT_TRUE(test_support::MatchesGolden(DrawMenus(), "system_menu_scale1.png", 8, 1.0 / 500));
}

TEST_F(SystemMenuPictureTest, AYesNoBox) {
  StartDevice();
  DrawBands();
  open_toplevel_menu(std::make_shared<messagebox_t>(false, u"+Overwrite slot 3?\nThe old save is lost.", nullptr,
                                                    4 | 0x100, nullptr));
  EXPECT_TRUE(test_support::MatchesGolden(DrawMenus(), "message_box_yes_no.png", 8, 1.0 / 500));
}

// A box of more lines than the screen holds stays wholly on the screen with its buttons: the text
// is cut to the rows that fit beside them.
TEST_F(SystemMenuPictureTest, ABoxOfManyLinesKeepsItsButtonsOnTheScreen) {
  StartDevice();
  DrawBands();
  std::u16string text;
  for (int line = 1; line <= 60; ++line) text += u"Line " + std::u16string(1, static_cast<char16_t>(u'0' + line % 10)) + u"\n";
  const auto box = std::make_shared<messagebox_t>(false, text.c_str(), nullptr, 4, nullptr);
  open_toplevel_menu(box);
  EXPECT_TRUE(test_support::MatchesGolden(DrawMenus(), "message_box_many_lines.png", 8, 1.0 / 500));
  menu2::CMenu2& widget = *box->menu;
  const menu2::frame_insets_t in = widget.FrameInsets();
  EXPECT_GE(widget.position[0] - in.left, 0.0f);
  EXPECT_GE(widget.position[1] - in.top, 0.0f);
  EXPECT_LE(widget.position[1] + widget.size[1] + in.bottom, 720.0f);
  const auto& rows = widget.GetCurrentItems();
  ASSERT_GE(rows.size(), 3u);
  EXPECT_LE(static_cast<int>(rows.size()), widget.RowsOnScreen());
  EXPECT_EQ(rows.back().data.integer(), IDNO) << "the last row is the No button";
  EXPECT_EQ(widget.vertical_scroll_needed, 0) << "every row shows";
}

}  // namespace
}  // namespace toplevel_test
