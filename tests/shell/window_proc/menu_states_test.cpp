// Menu 151 before a submenu opens: the game submenu by the story engine's flags, the disguise.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/kernel/debug_output.h"
#include "platform/windows/windows.h"
#include "shell/resources/main_menu.h"
#include "shell/window/main_window.h"
#include "shell/window_proc/main_window_proc.h"
#include "shell/window_proc/window_environment.h"
#include "tlib/language/text_table.h"
#include "platform/kernel/locale.h"
#include "platform/kernel/strings.h"
#include "script/save/save_image.h"
#include "script/save/slot_files.h"
#include "script/save/slot_table.h"
#include "script/message/backlog.h"
#include "script/message/message_doubles.h"
#include "script/message/message_log.h"
#include "script/message/window_fonts.h"
#include "script/state/scene_state.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/product_info.h"
#include "shell/window_proc/window_proc_fixture.h"

namespace shell_test {
namespace {
using namespace tovrane::shell;

// Opens submenus of the main window's menu by sending WM_INITMENUPOPUP and reads back the greyed,
// checked and default states and the texts. The same handler is fed from three sources: flags
// recorded by the fixture, the story engine's real state, and save files written to the user
// folder. States are refreshed only by that message, so a test changes its source first, sends the
// message and then reads. The last test loads the menu without a window to check its fallback
// texts.
constexpr UINT kStateGrayed = MF_GRAYED | MF_DISABLED;

// One row: the engine flags to report, and the masked state expected for the load, save and return
// entries, where 0 means enabled.
struct MenuCase {
  const char* name;
  std::uint32_t flags;
  UINT load, save, title;
};

class GameMenu : public WindowProcTest, public testing::WithParamInterface<MenuCase> {
 protected:
  // The load entry is itself a submenu, and for those GetMenuState also returns the item count in
  // the high byte. The mask removes it, along with checks and defaults, so the result can be
  // compared with 0 or kStateGrayed.
  UINT State(HMENU menu, int position) { return GetMenuState(menu, position, MF_BYPOSITION) & kStateGrayed; }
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
  // Quick load stays greyed even in the row that allows loading, because it also needs a save in
  // slot 0. Quick save needs no file and follows the save flag alone.
  EXPECT_EQ(State(game, kPosQuickLoad), kStateGrayed) << "no quick save exists";
  EXPECT_EQ(State(game, kPosQuickSave), c.save);
  EXPECT_EQ(State(game, kPosReturnToTitle), c.title);
  EXPECT_EQ(State(game, kPosExit), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Flags, GameMenu,
    testing::Values(MenuCase{"Nothing", 0, kStateGrayed, kStateGrayed, kStateGrayed},
                    MenuCase{"LoadOnly", kFlagLoadAllowed, 0, kStateGrayed, kStateGrayed},
                    MenuCase{"SaveAndTitle", kFlagSaveAllowed | kFlagReturnToTitle, kStateGrayed, 0, 0}),
    [](const testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

// Save, load, the quick slots and the return to the title have nothing to open while their
// services are empty: greyed whatever the flags allow, and their commands do nothing.
TEST_F(WindowProcTest, EntriesWithNothingToOpenStayGreyed) {
  WindowEnvironment& e = GetWindowEnvironment();
  e.slot_command = nullptr;
  e.restart_confirmation = nullptr;
  // All three flags are granted, so the flags cannot be the reason for the greyed entries.
  Recorded().flags = kFlagLoadAllowed | kFlagSaveAllowed | kFlagReturnToTitle;
  const HMENU game = GetSubMenu(GetMenu(window_), 0);
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(game), 0);
  for (const int position : {kPosLoad, kPosSave, kPosQuickLoad, kPosQuickSave, kPosReturnToTitle})
    EXPECT_EQ(GetMenuState(game, position, MF_BYPOSITION) & kStateGrayed, kStateGrayed) << position;
  EXPECT_EQ(Command(kCmdQuickSave), 0);
  EXPECT_EQ(Command(kCmdReturnToTitle), 0);
}

// The story menu from the story engine's own state: the backlog with messages in the log, the
// auto mode's check while it runs, the save entry by the saving flag.
class StoryMenu : public WindowProcTest {
 protected:
  void SetUp() override {
    WindowProcTest::SetUp();
    // The base fixture's environment stays in place, and only the five members below are taken
    // from the default one. They read the story engine's real state, while everything else still
    // goes to the recorders.
    const WindowEnvironment story = DefaultWindowEnvironment();
    WindowEnvironment& e = GetWindowEnvironment();
    e.backlog_command = story.backlog_command;
    e.skip_mode_running = story.skip_mode_running;
    e.system_flags = story.system_flags;
    e.message_log_has_messages = story.message_log_has_messages;
    e.message_system_busy = story.message_system_busy;
    tovrane::script::test::ResetSceneState();
    tovrane::script::test::ResetMessageSystem();
    // The process is created after both resets, so it starts on a clean scene and message system.
    script_ = new tovrane::CProcess("Script");
  }
  void TearDown() override {
    // The process goes before the state it belongs to is reset, and the base class ends last
    // because it takes down the window and device.
    delete script_;
    tovrane::script::test::ResetMessageSystem();
    tovrane::script::font_cache_clear();  // the backlog's fonts go before the device
    tovrane::script::test::ResetSceneState();
    WindowProcTest::TearDown();
  }
  UINT Opened(const UINT command) {
    const HMENU bar = GetMenu(window_);
    Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(bar, 2)), 0);
    // MF_BYCOMMAND also searches the submenus, so the bar is enough to find the item. The message
    // is sent on every call, so each result reflects the state at that moment.
    return GetMenuState(bar, command, MF_BYCOMMAND);
  }
  tovrane::CProcess* script_ = nullptr;
};

TEST_F(StoryMenu, TheBacklogOpensOnceTheLogHoldsAMessage) {
  EXPECT_EQ(Opened(kCmdBacklog) & kStateGrayed, kStateGrayed) << "an empty log";
  // A message is put straight into the log, so no script has to run to produce one.
  tovrane::script::message_system_instance().log.push_back({u"Mirelle", u"", {}, {}, {u"The lamps are lit."}});
  EXPECT_EQ(Opened(kCmdBacklog) & kStateGrayed, 0u);
  Command(kCmdBacklog);
  EXPECT_TRUE(tovrane::script::backlog_is_open());
  EXPECT_EQ(Opened(kCmdAutoMode) & kStateGrayed, kStateGrayed) << "the message system is busy with the backlog";
}

TEST_F(StoryMenu, AutoModeAndFastForwardShowTheirChecksWhileTheyRun) {
  EXPECT_EQ(Opened(kCmdAutoMode) & MF_CHECKED, 0u);
  tovrane::script::scene_state().flags.MsgAutoMode = 1;
  EXPECT_NE(Opened(kCmdAutoMode) & MF_CHECKED, 0u);
  // The first flag is cleared before the second is set, so each check mark can be tied to its own
  // mode; the last line confirms that the first mark also goes away.
  tovrane::script::scene_state().flags.MsgAutoMode = 0;
  tovrane::script::scene_state().flags.MsgSkipMode = 1;
  EXPECT_NE(Opened(kCmdFastForward) & MF_CHECKED, 0u);
  EXPECT_EQ(Opened(kCmdAutoMode) & MF_CHECKED, 0u);
}

TEST_F(StoryMenu, TheGameEntriesFollowTheStoryFlags) {
  // The two flags get opposite values, so a mix-up between the save and load entries would show in
  // both checks.
  tovrane::script::scene_state().flags.SaveEnable = 1;
  tovrane::script::scene_state().flags.LoadEnable = 0;
  const HMENU game = GetSubMenu(GetMenu(window_), 0);
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(game), 0);
  EXPECT_EQ(GetMenuState(game, kPosSave, MF_BYPOSITION) & kStateGrayed, 0u);
  EXPECT_EQ(GetMenuState(game, kPosLoad, MF_BYPOSITION) & kStateGrayed, kStateGrayed);
}

TEST_F(WindowProcTest, UnderADisguiseOnlyExitAndTheDisguiseStayEnabled) {
  Recorded().disguise = true;
  const HMENU bar = GetMenu(window_);
  const HMENU story = GetSubMenu(bar, 2);
  const HMENU game = GetSubMenu(bar, 0);
  // Both submenus get their own message, because items from each are read below.
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(story), 0);
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(game), 0);
  EXPECT_EQ(GetMenuState(story, kCmdFastForward, MF_BYCOMMAND) & kStateGrayed, kStateGrayed);
  EXPECT_EQ(GetMenuState(story, kCmdDisguise, MF_BYCOMMAND) & kStateGrayed, 0u);
  EXPECT_EQ(GetMenuState(game, kCmdExit, MF_BYCOMMAND) & kStateGrayed, 0u);
  EXPECT_EQ(GetMenuState(game, kCmdQuickSave, MF_BYCOMMAND) & kStateGrayed, kStateGrayed);
  EXPECT_NE(GetMenuState(bar, kCmdDisguise, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

TEST_F(WindowProcTest, TheDisguiseItemAndCommandFollowWhetherADisguiseIsAvailable) {
  // Static, so that the lambda can read it without a capture and still be stored in the
  // environment. The loop assigns it before each use.
  static bool available = false;
  GetWindowEnvironment().disguise_available = [] { return available; };
  const HMENU bar = GetMenu(window_);
  const HMENU story = GetSubMenu(bar, 2);
  for (const bool now : {false, true}) {
    available = now;
    Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(story), 0);
    EXPECT_EQ(GetMenuState(story, kCmdDisguise, MF_BYCOMMAND) & kStateGrayed, now ? 0u : kStateGrayed);
    Command(kCmdDisguise);
    // The count runs over both rounds: 0 after the command without a disguise available, then 1
    // after the one with it.
    EXPECT_EQ(Recorded().disguise_toggles, now ? 1 : 0);
  }
}

TEST_F(WindowProcTest, TheScreenModeItemNamesTheOtherMode) {
  const HMENU bar = GetMenu(window_);
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(GetSubMenu(bar, 1)), 0);
  WCHAR text[64]{};
  // The item is windowed at this point, so it carries text 123 for the other mode, followed by a
  // tab and the shortcut, which Windows draws right-aligned.
  GetMenuStringW(bar, kCmdScreenMode, text, 64, MF_BYCOMMAND);
  EXPECT_EQ(std::u16string(text), std::u16string(GetLocalizedTextAt(SystemTexts(), 123)) + u"\tAlt+Enter");
}

TEST_F(WindowProcTest, TheSiteMenuDropsTheAppendProductAndTheMailOrderList) {
  const HMENU bar = GetMenu(window_);
  // GetMenuState returns -1 when no item has the command, so both entries must be gone and not
  // merely greyed.
  EXPECT_EQ(GetMenuState(bar, kCmdAppendPage, MF_BYCOMMAND), static_cast<UINT>(-1));
  EXPECT_EQ(GetMenuState(bar, kCmdMailOrderList, MF_BYCOMMAND), static_cast<UINT>(-1));
  WCHAR text[64]{};
  EXPECT_GT(GetMenuStringW(bar, kCmdHomePage, text, 64, MF_BYCOMMAND), 0);
  EXPECT_NE(std::u16string(text).find(u"(&O)"), std::u16string::npos);
}

}  // namespace
}  // namespace shell_test

namespace shell_test {
namespace {

// The load submenu is filled from the save files of the user folder when it opens.
class SlotSubmenu : public WindowProcTest {
 protected:
  void SetUp() override {
    WindowProcTest::SetUp();
    InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
    // Marking the slot table invalid makes the next use read the save folder again, instead of
    // showing slots left by another test.
    tovrane::script::slot_table_valid() = false;
    // Locale 0x0411 is Japanese; its short date starts with a four-digit year, which the test of
    // the item text relies on.
    SetThreadLocale(0x0411);
  }
  void TearDown() override {
    SetThreadLocale(0);
    tovrane::script::slot_table_valid() = false;
    tovrane::script::save_slots() = tovrane::script::slot_table_t{};
    WindowProcTest::TearDown();
  }
  static void WriteSave(int slot, const std::u16string& title) {
    tovrane::script::save_image_t image;
    image.header.type = tovrane::script::kGameSaveType;
    // The copy does not check the size of the header's field, so titles passed in must fit it.
    std::copy(title.begin(), title.end(), image.header.title.begin());
    // A failing ASSERT returns from this helper only; the calling test goes on and then fails on
    // the menu contents.
    ASSERT_TRUE(tovrane::script::write_save_file(tovrane::script::slot_save_path(slot).c_str(), image));
  }
};

TEST_F(SlotSubmenu, OpeningTheLoadSubmenuFillsItsItems) {
  WriteSave(2, u"At the gate");
  const HMENU load = GetSubMenu(GetSubMenu(GetMenu(window_), 0), kPosLoad);
  // The file is written before this message, since opening the submenu is what reads the slots.
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(load), 0);
  WCHAR text[160]{};
  GetMenuStringW(load, kCmdLoadSlotFirst + 2, text, 160, MF_BYCOMMAND);
  const std::u16string used(text);
  EXPECT_TRUE(used.ends_with(u" At the gate")) << platform::Utf16ToUtf8(used);
  // A date such as 2001/02/03 has its first slash at index 4, after the four digits of the year.
  EXPECT_EQ(used.find(u"/"), 4u) << "the Japanese short date comes first";
  GetMenuStringW(load, kCmdLoadSlotFirst + 3, text, 160, MF_BYCOMMAND);
  // Slot 3 has no file, so it shows the placeholder and is greyed, while slot 2, the only one in
  // use, is the default item.
  EXPECT_EQ(std::u16string(text), u"(empty)");
  EXPECT_EQ(GetMenuState(load, kCmdLoadSlotFirst + 3, MF_BYCOMMAND) & kStateGrayed, kStateGrayed);
  EXPECT_NE(GetMenuState(load, kCmdLoadSlotFirst + 2, MF_BYCOMMAND) & MF_DEFAULT, 0u);
}

TEST_F(SlotSubmenu, QuickLoadNeedsASaveInSlotZero) {
  Recorded().flags = kFlagLoadAllowed;
  const HMENU game = GetSubMenu(GetMenu(window_), 0);
  // Slot 0 is the quick-save slot. Together with the load flag it is all the entry needs, whereas
  // the flag alone left it greyed in the table test above.
  WriteSave(0, u"quick");
  Send(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(game), 0);
  EXPECT_EQ(GetMenuState(game, kPosQuickLoad, MF_BYPOSITION) & kStateGrayed, 0u);
}

// A language document whose site texts read more than the brand or title and the access key
// would make the menu read past its arguments: the built-in texts stand in, logged once each.
TEST(SiteMenu, DocumentPatternsThatReadMoreThanTheirArgumentsGiveWayToTheBuiltInTexts) {
  platform::test::DebugOutputCapture log;
  nlohmann::json document = {{"system", nlohmann::json::array()}};
  // 232 entries give the indices 0 to 231, just enough for the two patterns replaced below.
  for (int i = 0; i < 232; ++i) document["system"].push_back("");
  // Twelve %s ask for far more than the two arguments, the brand and the access key.
  document["system"][230] = "%s%s%s%s%s%s%s%s%s%s%s%s home page";
  // This one asks for three arguments and also starts with %d, where a text is passed.
  document["system"][231] = "%d%s page%s";
  INTERNATIONAL::test::OverrideUIDocument(&document);
  INTERNATIONAL::test::ResetTextTables();
  // The menu is built twice from the same tables, so the second round would reveal a message that
  // is logged on every load.
  for (int round = 0; round < 2; ++round) {
    const HMENU menu = LoadLocalizedMainMenu();
    WCHAR text[256] = {};
    GetMenuStringW(menu, kCmdHomePage, text, 256, MF_BYCOMMAND);
    EXPECT_EQ(std::u16string(text), GetProductBrand() + u" home page(&O)");
    GetMenuStringW(menu, kCmdProductPage, text, 256, MF_BYCOMMAND);
    EXPECT_EQ(std::u16string(text), GetProductTitle() + u" page(&P)");
    // The menu belongs to no window, so nothing else would free it.
    DestroyMenu(menu);
  }
  // The override points at the local document, so it has to be undone before the test returns.
  INTERNATIONAL::test::RestoreUIDocument();
  INTERNATIONAL::test::ResetTextTables();
  const std::u16string logged = log.Text();
  for (const char16_t* line : {u"Text 230 of \"system\" does not fit", u"Text 231 of \"system\" does not fit"}) {
    const std::size_t first = logged.find(line);
    EXPECT_NE(first, std::u16string::npos);
    // Searching again from one character past the first hit finds a second copy of the line if
    // there is one.
    EXPECT_EQ(logged.find(line, first + 1), std::u16string::npos) << "logged once";
  }
}

}  // namespace
}  // namespace shell_test
