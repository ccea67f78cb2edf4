// The system menu: its entries by the story's flags and open slot menus, what each choice does,
// the commands it answers, and when it may be opened and closed.
#include "frontend/menus/system_menu.h"

#include <memory>
#include <string>
#include <vector>

#include "app/shell_state.h"
#include "frontend/menus/message_box.h"
#include "frontend/menus/slot_menu_fixture.h"
#include "frontend/menus/system_menu_fixture.h"
#include "script/state/scene_state.h"
#include "script/system_menus/system_menu_calls.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;
using Posted = std::vector<std::pair<UINT, WPARAM>>;

// A slot menu stand-in: its class is all the system menu asks about.
using slot_menu_stand_in_t = recording_slot_menu_t;

class SystemMenuEntriesTest : public SystemMenuTest {
 protected:
  // The makers are shared by the whole program, so a maker set by one test must not reach the
  // next.
  void TearDown() override {
    slot_menu_makers() = {};
    SystemMenuTest::TearDown();
  }
  // The newest menu stands at the front of the stack, so this is the one just opened. The returned
  // pointer shares ownership: the menu object outlives its closing until the test lets go of it.
  std::shared_ptr<system_menu_t> Open() {
    EXPECT_TRUE(tovrane::frontend::open_system_menu());
    return std::dynamic_pointer_cast<system_menu_t>(toplevel_menu_stack().front());
  }
  // Calls the widget's selection handler directly, as a confirmed choice in column 0. Rows count
  // grey entries too: 0 save, 1 load, 2 screen mode, 3 settings, 4 title, 5 quit, 6 back.
  static void Choose(system_menu_t& menu, const int row, const bool alternate = false) {
    const menu2::GridT<int, int> position{0, row};
    menu.menu->on_select(*menu.menu, true, &position, alternate);
  }
  // The ids in row order. A grey entry carries 0 instead of its own id, so this shows both the
  // order and what is enabled.
  static std::vector<int> Ids(system_menu_t& menu) {
    std::vector<int> ids;
    for (const menu2::CMenu2Item& item : menu.menu->GetCurrentItems()) ids.push_back(static_cast<int>(item.data.integer()));
    return ids;
  }
};

// ---- Entries -----------------------------------------------------------------------------------

struct EntriesCase {
  const char* name;
  // The flags stand in the order load, save, restart, while the rows begin with save: in
  // "NoSaving" the values 1, 0, 1 turn row 0 grey, not row 1.
  int load, save, restart;
  bool slot_menu_open;
  std::vector<int> ids;
};

class SystemMenuEnablingTest : public SystemMenuEntriesTest, public ::testing::WithParamInterface<EntriesCase> {};

TEST_P(SystemMenuEnablingTest, EntriesFollowTheFlagsAndOpenSlotMenus) {
  const EntriesCase& c = GetParam();
  tovrane::script::SceneSystemFlags& flags = tovrane::script::scene_state().flags;
  flags.LoadEnable = c.load;
  flags.SaveEnable = c.save;
  flags.RestartEnable = c.restart;
  // Opened before the system menu, so that Open() still finds the system menu at the front of the
  // stack.
  if (c.slot_menu_open) open_toplevel_menu(std::make_shared<slot_menu_stand_in_t>(save_load_menu_t::kSave, false));
  auto menu = Open();
  EXPECT_EQ(Ids(*menu), c.ids);
  const auto& items = menu->menu->GetCurrentItems();
  for (std::size_t i = 0; i < items.size(); ++i) {
    EXPECT_EQ(items[i].color_active, c.ids[i] ? kEntryColour : kDisabledEntryColour) << i;
    // A grey entry differs in id and colour but not in its flags.
    EXPECT_EQ(items[i].flags, kEntryFlags);
  }
}

// "ASlotMenuOpen" has all three flags at 1 and still expects 0 in rows 0 and 1: an open slot menu
// greys both saving and loading, whatever the flags say. The case names become parts of test
// names, so they hold letters only.
INSTANTIATE_TEST_SUITE_P(
    SystemMenu, SystemMenuEnablingTest,
    ::testing::Values(EntriesCase{"AllAllowed", 1, 1, 1, false, {1, 2, 4, 5, 7, 8, 3}},
                      EntriesCase{"NoSaving", 1, 0, 1, false, {0, 2, 4, 5, 7, 8, 3}},
                      EntriesCase{"NoLoading", 0, 1, 1, false, {1, 0, 4, 5, 7, 8, 3}},
                      EntriesCase{"NoReturnToTitle", 1, 1, 0, false, {1, 2, 4, 5, 0, 8, 3}},
                      EntriesCase{"ASlotMenuOpen", 1, 1, 1, true, {0, 0, 4, 5, 7, 8, 3}}),
    [](const ::testing::TestParamInfo<EntriesCase>& info) { return std::string(info.param.name); });

TEST_F(SystemMenuEntriesTest, LabelsComeFromTheTextsAndTheScreenMode) {
  tovrane::ShellState().windowed = 1;
  auto menu = Open();
  const auto& items = menu->menu->GetCurrentItems();
  const std::vector<std::u16string> labels{u"Save",     u"Load",      u"Switch to full screen", u"Settings",
                                           u"Back to title", u"Quit game", u"Back"};
  for (std::size_t i = 0; i < labels.size(); ++i) EXPECT_EQ(items[i].text, labels[i]);
  EXPECT_EQ(menu->menu->wrap_vertical, 1);
}

// ---- Choices -----------------------------------------------------------------------------------

TEST_F(SystemMenuEntriesTest, AGreyEntryPlaysOnlyTheBuzzer) {
  auto menu = Open();  // saving is forbidden by default
  TakeSounds();
  Choose(*menu, 0);
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"se003"});
  EXPECT_TRUE(tovrane::frontend::system_menu_open());
  EXPECT_EQ(toplevel_menu_stack().size(), 1u);
}

TEST_F(SystemMenuEntriesTest, TheScreenModeEntryPostsItsCommandStaysOpenAndIsRelabelledAfterTheSwitch) {
  tovrane::ShellState().windowed = 1;
  auto menu = Open();
  TakeSounds();
  Choose(*menu, 2);
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"se001"});
  EXPECT_TRUE(tovrane::frontend::system_menu_open());
  const Posted posted = TakePosted();
  // TakePosted() has removed the command, so nothing acts on it by itself; the test plays the rest
  // of the switch by hand.
  ASSERT_EQ(posted, (Posted{{WM_COMMAND, kCommandScreenMode}}));
  // The command passes through the menu on its way to the main window.
  EXPECT_TRUE(Process()->dispatch_message(window_, WM_COMMAND, kCommandScreenMode, 0));
  // The label follows the screen mode at the moment the relabel message arrives, so the mode
  // changes first. Choosing the entry does not change the text.
  tovrane::ShellState().windowed = 0;
  const std::uint32_t revision = menu->menu->GetCurrentItems()[2].revision;
  EXPECT_EQ(DeliverPosted(kRelabelScreenModeMessage), 1);
  EXPECT_EQ(menu->menu->GetCurrentItems()[2].text, u"Switch to window");
  EXPECT_EQ(menu->menu->GetCurrentItems()[2].revision, revision + 1);
  // The new text can have another width, so the widget must be told to measure itself again. The
  // mask lets other flags be set as well.
  EXPECT_EQ(menu->menu->flags & menu2::kSizeChanged, menu2::kSizeChanged);
}

TEST_F(SystemMenuEntriesTest, SettingsClosesEveryMenuMovesThePointerAndPostsTheCommandAgain) {
  auto menu = Open();
  // The alternate choice posts a command of its own, and the menus are closed by the time it waits
  // in the queue.
  Choose(*menu, 3, true);
  EXPECT_FALSE(toplevel_menu_open());
  EXPECT_EQ(TakePosted(), (Posted{{WM_COMMAND, kCommandSettingsAlternate}}));

  auto second = Open();
  open_toplevel_menu(std::make_shared<messagebox_t>(false, u"other", nullptr, 0, nullptr));
  // The plain command reaches the process while menus are open. False means it was consumed here:
  // every menu closes, the box outside the family included, and the command is posted anew to
  // arrive with no menu in the way.
  EXPECT_FALSE(Process()->dispatch_message(window_, WM_COMMAND, kCommandSettings, 0));
  EXPECT_FALSE(toplevel_menu_open());
  const Posted posted = TakePosted();
  ASSERT_EQ(posted.size(), 2u);
  // Only the message number is compared for the pointer move; it has to come before the command.
  EXPECT_EQ(posted[0].first, static_cast<UINT>(WM_MOUSEMOVE));
  EXPECT_EQ(posted[1], (std::pair<UINT, WPARAM>{WM_COMMAND, kCommandSettings}));
}

TEST_F(SystemMenuEntriesTest, BackAndCancelCloseTheFamilyWithFinalFalse) {
  auto menu = Open();
  Choose(*menu, 6);
  // The test's own reference goes before the next menu opens, so that it does not keep the closed
  // one alive.
  menu.reset();
  EXPECT_FALSE(toplevel_menu_open());
  menu = Open();
  // Cancelling passes false and no position, and closes the family just as the last row does.
  menu->menu->on_select(*menu->menu, false, nullptr, false);
  menu.reset();
  EXPECT_FALSE(toplevel_menu_open());
  // The sounds were not cleared after either opening, so two closing sounds and nothing else also
  // show that opening is silent.
  EXPECT_EQ(TakeSounds(), (std::vector<std::string>{"se002", "se002"}));
  EXPECT_EQ(Events(), (std::vector<std::string>{"opened:0:-", "closed:0:-", "opened:0:-", "closed:0:-"}));
}

TEST_F(SystemMenuEntriesTest, TitleAndQuitPostTheirCommandsSilentlyAndStayOpen) {
  // With this flag at 0 row 4 would be grey and play the buzzer instead of posting.
  tovrane::script::scene_state().flags.RestartEnable = 1;
  auto menu = Open();
  TakeSounds();
  Choose(*menu, 4);
  Choose(*menu, 5);
  EXPECT_TRUE(TakeSounds().empty());
  EXPECT_TRUE(tovrane::frontend::system_menu_open());
  // Quitting goes through WM_CLOSE, the message a window gets when its user closes it, rather than
  // through a menu command.
  EXPECT_EQ(TakePosted(), (Posted{{WM_COMMAND, kCommandTitle}, {WM_CLOSE, 0}}));
}

TEST_F(SystemMenuEntriesTest, SaveAndLoadOpenTheirSlotMenusInTheFamily) {
  tovrane::script::SceneSystemFlags& flags = tovrane::script::scene_state().flags;
  flags.SaveEnable = 1;
  auto menu = Open();
  TakeSounds();
  Choose(*menu, 0);  // no slot menu to open: the choice is refused
  EXPECT_EQ(toplevel_menu_stack().size(), 1u);
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"se003"});
  slot_menu_makers().save_menu = [](const bool family, int, int) -> toplevel_menu_ptr {
    return std::make_shared<slot_menu_stand_in_t>(save_load_menu_t::kSave, family);
  };
  Choose(*menu, 0);
  EXPECT_TRUE(save_load_menu_open());
  EXPECT_TRUE(toplevel_menu_stack().front()->family);
  EXPECT_EQ(TakeSounds(), std::vector<std::string>{"se001"});
  EXPECT_FALSE(may_toggle_system_menu());
  // One call takes down both the slot menu and the system menu under it, because both belong to
  // the family.
  EXPECT_TRUE(close_system_family(false));
  EXPECT_FALSE(toplevel_menu_open());
}

TEST_F(SystemMenuEntriesTest, AConfirmationWithoutAPositionDoesNothing) {
  auto menu = Open();
  TakeSounds();
  // Without a position there is no row to act on, so a confirmation is ignored, whereas a cancel
  // without one closes the menu.
  menu->menu->on_select(*menu->menu, true, nullptr, false);
  EXPECT_TRUE(TakeSounds().empty());
  EXPECT_TRUE(tovrane::frontend::system_menu_open());
  EXPECT_TRUE(TakePosted().empty());
}

// ---- Opening, closing, toggling ----------------------------------------------------------------

TEST_F(SystemMenuEntriesTest, TogglingOpensAndClosesTheFamily) {
  EXPECT_TRUE(tovrane::frontend::toggle_system_menu());
  EXPECT_TRUE(tovrane::frontend::system_menu_open());
  // Opening never closes: with the menu already open it answers false, while toggling answers true
  // for both directions.
  EXPECT_FALSE(tovrane::frontend::open_system_menu()) << "one at a time";
  EXPECT_TRUE(tovrane::frontend::toggle_system_menu());
  EXPECT_FALSE(toplevel_menu_open());
}

TEST_F(SystemMenuEntriesTest, TogglingIsRefusedWhileABoxOfTheFamilyIsOpen) {
  auto menu = Open();
  open_toplevel_menu(std::make_shared<messagebox_t>(true, u"Quit?", nullptr, 4, nullptr));
  EXPECT_FALSE(may_toggle_system_menu());
  // Closes the box together with the menu, so the next check sees only the box outside the family.
  close_system_family(false);
  menu.reset();
  open_toplevel_menu(std::make_shared<messagebox_t>(false, u"other", nullptr, 4, nullptr));
  EXPECT_TRUE(may_toggle_system_menu()) << "a box outside the family";
}

TEST_F(SystemMenuEntriesTest, TogglingIsRefusedWhileAScriptOpenedSlotMenuIsOpenOrTheMenuIsBlocked) {
  // This slot menu is outside the family and still blocks toggling, unlike a message box outside
  // it.
  open_toplevel_menu(std::make_shared<slot_menu_stand_in_t>(save_load_menu_t::kLoad, false));
  EXPECT_FALSE(may_toggle_system_menu());
  EXPECT_FALSE(tovrane::frontend::toggle_system_menu());
  // With no menu left open, the refusals below can come only from the DisableSystemMenu flag.
  close_all_toplevel_menus();
  tovrane::script::scene_state().flags.DisableSystemMenu = 1;
  EXPECT_FALSE(may_toggle_system_menu());
  EXPECT_FALSE(tovrane::frontend::toggle_system_menu());
  EXPECT_FALSE(toplevel_menu_open());
}

TEST_F(SystemMenuEntriesTest, TheStoryEngineReachesTheSystemMenuThroughItsCallRecord) {
  install_system_menu_calls();
  EXPECT_TRUE(tovrane::script::system_menu_may_open());
  EXPECT_TRUE(tovrane::script::open_system_menu());
  // Asks about opening only, so an open system menu makes it false, although toggling would still
  // be able to close that menu.
  EXPECT_FALSE(tovrane::script::system_menu_may_open()) << "a menu is open";
  tovrane::script::close_system_menu();
  EXPECT_FALSE(toplevel_menu_open());
  tovrane::script::toggle_system_menu();
  EXPECT_TRUE(tovrane::frontend::system_menu_open());
  tovrane::script::toggle_system_menu();
  EXPECT_FALSE(toplevel_menu_open());
  // TearDown does not empty this record, so the test does it itself; otherwise the installed calls
  // would stay for later tests.
  tovrane::script::system_menu_calls() = {};
}

}  // namespace
}  // namespace toplevel_test
