// Menu 151 before a submenu opens: the game submenu by the story engine's flags, the disguise.
#include <gtest/gtest.h>

#include "platform/windows/windows.h"
#include "shell/resources/main_menu.h"
#include "shell/window/main_window.h"
#include "shell/window_proc/main_window_proc.h"
#include "shell/window_proc/window_environment.h"
#include "tlib/language/text_table.h"
#include "shell/window_proc/window_proc_fixture.h"

namespace shell_test {
namespace {
using namespace tovrane::shell;

constexpr UINT kGrayed = MF_GRAYED | MF_DISABLED;

struct MenuCase {
  const char* name;
  std::uint32_t flags;
  UINT load, save, title;
};

class GameMenu : public WindowProcTest, public testing::WithParamInterface<MenuCase> {
 protected:
  UINT State(HMENU menu, int position) { return GetMenuState(menu, position, MF_BYPOSITION) & kGrayed; }
};

TEST_P(GameMenu, FollowsTheStoryEnginesFlags) {
  const MenuCase& c = GetParam();
  Recorded().flags = c.flags;
  const HMENU bar = GetMenu(window_);
  ASSERT_NE(bar, nullptr) << "the windowed main window has menu 151";
  const HMENU game = GetSubMenu(bar, 0);
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(game), 0);
  EXPECT_EQ(State(game, kPosLoad), c.load);
  EXPECT_EQ(State(game, kPosSave), c.save);
  EXPECT_EQ(State(game, kPosQuickLoad), kGrayed) << "no quick save exists";
  EXPECT_EQ(State(game, kPosQuickSave), c.save);
  EXPECT_EQ(State(game, kPosReturnToTitle), c.title);
  EXPECT_EQ(State(game, kPosExit), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, GameMenu,
    testing::Values(MenuCase{"Nothing", 0, kGrayed, kGrayed, kGrayed},
                    MenuCase{"LoadOnly", kFlagLoadAllowed, 0, kGrayed, kGrayed},
                    MenuCase{"SaveAndTitle", kFlagSaveAllowed | kFlagReturnToTitle, kGrayed, 0, 0}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(WindowProcTest, UnderADisguiseOnlyExitAndTheDisguiseStayEnabled) {
  Recorded().disguise = true;
  const HMENU bar = GetMenu(window_);
  const HMENU story = GetSubMenu(bar, 2);
  const HMENU game = GetSubMenu(bar, 0);
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(story), 0);
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(game), 0);
  EXPECT_EQ(GetMenuState(story, kCmdFastForward, MF_BYCOMMAND) & kGrayed, kGrayed);
  EXPECT_EQ(GetMenuState(story, kCmdDisguise, MF_BYCOMMAND) & kGrayed, 0u);
  EXPECT_EQ(GetMenuState(game, kCmdExit, MF_BYCOMMAND) & kGrayed, 0u);
  EXPECT_EQ(GetMenuState(game, kCmdQuickSave, MF_BYCOMMAND) & kGrayed, kGrayed);
  EXPECT_NE(GetMenuState(bar, kCmdDisguise, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(WindowProcTest, TheScreenModeItemNamesTheOtherMode) {
  const HMENU bar = GetMenu(window_);
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(bar, 1)), 0);
  WCHAR text[64]{};
  GetMenuStringW(bar, kCmdScreenMode, text, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::u16string(text), std::u16string(GetLocalizedTextAt(SystemTexts(), 123)) + u"\tAlt+Enter");
}

TEST_F(WindowProcTest, TheSiteMenuDropsTheAppendProductAndTheMailOrderList) {
  const HMENU bar = GetMenu(window_);
  EXPECT_EQ(GetMenuState(bar, kCmdAppendPage, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(bar, kCmdMailOrderList, MF_BYCOMMAND), static_cast<UINT>(-1));
  WCHAR text[64]{};
  EXPECT_GT(GetMenuStringW(bar, kCmdHomePage, text, 64, MF_BYCOMMAND), 0);
  EXPECT_NE(std::u16string(text).find(u"(&O)"), std::u16string::npos);
}

}  // namespace
}  // namespace shell_test
