// The top-level menu stack: one caller and one process for a run of menus, the order of the
// notices, the closings and queries, the decide callback and the message flushes.
#include "frontend/menus/toplevel_menu.h"

#include <algorithm>

#include "frontend/menus/message_flush.h"
#include "frontend/menus/slot_menu_fixture.h"
#include "frontend/menus/toplevel_calls.h"
#include "frontend/menus/toplevel_fixture.h"
#include "gui/menu2/widgets/widgets.h"
#include "platform/windows/messages.h"
#include "script/system_menus/system_menu_calls.h"

namespace toplevel_test {
namespace {

using namespace tovrane::frontend;
using Strings = std::vector<std::string>;

// Records its release among the events: deferred work of the caller object.
struct deferred_t {
  // The entry appears when the last owner lets go, so its place in the log shows when the caller
  // gave up its deferred work.
  ~deferred_t() { Events().push_back("deferred"); }
};

using slot_menu_t = recording_slot_menu_t;

// The slot menu counterpart of OpenTestMenu, with the same shared ownership between the stack and
// the result.
std::shared_ptr<slot_menu_t> OpenSlotMenu(const int kind, const bool family) {
  auto menu = std::make_shared<slot_menu_t>(kind, family);
  open_toplevel_menu(menu);
  return menu;
}

// PM_NOREMOVE leaves the message in the queue, so asking does not change what a later check finds.
bool QueuedMessage(const HWND window, const UINT message) {
  MSG msg{};
  return PeekMessageW(&msg, window, message, message, PM_NOREMOVE) != 0;
}

using ToplevelMenuTest = ToplevelTest;

TEST_F(ToplevelMenuTest, TwoNestedMenusShareOneNoticeOneProcessAndOneCaller) {
  auto first = OpenTestMenu(false, "first");
  auto second = OpenTestMenu(false, "second");
  EXPECT_EQ(first->caller, second->caller);
  EXPECT_EQ(first->host, second->host);
  // One opening notice for two menus, and its minus sign shows that it came before the process was
  // made.
  EXPECT_EQ(Events(), (Strings{"opened:0:-", "made first", "made second"}));
  // The front of the menu stack is the newest menu.
  EXPECT_EQ(toplevel_menu_stack().front(), second);
  EXPECT_EQ(tovrane::GetTopProcess(), first->host.get());
  EXPECT_EQ(std::count(tovrane::ProcessStack().begin(), tovrane::ProcessStack().end(), first->host.get()), 1);
}

TEST_F(ToplevelMenuTest, TheLastMenuEndsTheProcessThenTheListenersHearThenDeferredWorkRuns) {
  auto first = OpenTestMenu(false, "first");
  auto second = OpenTestMenu(false, "second");
  first->caller->deferred.push_back(std::make_shared<deferred_t>());
  // Closing only takes the menu off the stack. The local pointer still keeps it alive, so "gone
  // first" appears only after the reset that follows.
  first->close(false);
  first.reset();
  EXPECT_EQ(Events().back(), "gone first");
  // The second menu still holds the shared process.
  EXPECT_NE(Process(), nullptr);
  second->close(false);
  second.reset();
  EXPECT_EQ(Events(), (Strings{"opened:0:-", "made first", "made second", "gone first", "gone second", "closed:0:-",
                               "deferred"}));
  EXPECT_FALSE(toplevel_menu_open());
}

// Neither result is kept, so the stack owns both menus and each one is destroyed as it is closed.
// That makes the order of closing visible in the log.
TEST_F(ToplevelMenuTest, CloseAllClosesTheNewestFirstAndTheNoticeSaysFinal) {
  OpenTestMenu(false, "first");
  OpenTestMenu(true, "second");
  close_all_toplevel_menus();
  EXPECT_EQ(Events(), (Strings{"opened:0:-", "made first", "made second", "gone second", "gone first", "closed:1:-"}));
  close_all_toplevel_menus();  // an empty stack: nothing
  EXPECT_EQ(Events().size(), 6u);
}

TEST_F(ToplevelMenuTest, CloseOnAMenuOffTheStackOnlyStoresFinal) {
  auto menu = OpenTestMenu();
  menu->close(false);
  EXPECT_FALSE(toplevel_menu_open());
  // The menu is off the stack but still held here, so no closing notice has gone out yet. This
  // second call changes the value that the notice reports when the pointer is reset: 1 instead of
  // 0.
  menu->close(true);
  EXPECT_TRUE(menu->final_close);
  EXPECT_EQ(Events().back(), "made menu");
  menu.reset();
  EXPECT_EQ(Events().back(), "closed:1:-");
}

TEST_F(ToplevelMenuTest, TheSystemFamilyClosesTogetherAndLeavesTheOthers) {
  OpenTestMenu(false, "outside");
  OpenTestMenu(true, "system");
  OpenTestMenu(true, "box");
  EXPECT_TRUE(system_family_open());
  EXPECT_TRUE(close_system_family(false));
  EXPECT_FALSE(system_family_open());
  // False here means there was nothing of the family left to close.
  EXPECT_FALSE(close_system_family(false));
  ASSERT_EQ(toplevel_menu_stack().size(), 1u);
  // The cast holds because every menu on this stack was made by OpenTestMenu.
  EXPECT_EQ(static_cast<test_menu_t&>(*toplevel_menu_stack().front()).name, "outside");
}

TEST_F(ToplevelMenuTest, SlotMenuQueriesFindTheirKindOutsideTheSystemFamily) {
  EXPECT_FALSE(save_load_menu_open());
  // A save menu of the system family counts as an open slot menu but not as a standalone one, so
  // the queries must look at both the kind and the family.
  const auto family_save = OpenSlotMenu(save_load_menu_t::kSave, true);
  EXPECT_TRUE(save_load_menu_open());
  EXPECT_FALSE(standalone_save_load_menu_open());
  EXPECT_EQ(standalone_save_menu(), nullptr);
  const auto load = OpenSlotMenu(save_load_menu_t::kLoad, false);
  const auto save = OpenSlotMenu(save_load_menu_t::kSave, false);
  EXPECT_TRUE(standalone_save_load_menu_open());
  EXPECT_EQ(standalone_save_menu(), save);
  EXPECT_EQ(standalone_load_menu(), load);
}

TEST_F(ToplevelMenuTest, TheStoryResetClosesTheStandaloneSlotMenusWithFinalThenEveryMenu) {
  // Connects the script side's calls to the menu stack. The table is global, so it is emptied at
  // the end of the test.
  install_toplevel_menu_calls();
  const auto family_menu = OpenTestMenu(true, "system");
  const auto load = OpenSlotMenu(save_load_menu_t::kLoad, false);
  EXPECT_TRUE(tovrane::script::top_menu_open());
  // The system menu stays, which is why one menu remains on the stack. The load menu is held by
  // the test so that its final flag can still be read after it is closed.
  tovrane::script::close_standalone_save_load_menus();
  EXPECT_TRUE(load->final_close);
  EXPECT_EQ(toplevel_menu_stack().size(), 1u);
  tovrane::script::close_all_top_menus();
  EXPECT_FALSE(tovrane::script::top_menu_open());
  tovrane::script::system_menu_calls() = {};
}

TEST_F(ToplevelMenuTest, TheWidgetComesToTheFrontWithTheScaledInterfaceFont) {
  StartDevice(1920, 1080);
  const auto menu = OpenTestMenu();
  EXPECT_EQ(menu->font_height, 38u);  // 1.5 x 1.25 x 20 + 0.5
  EXPECT_EQ(menu2::CWidgets::instance().GetTop(), menu->menu.get());
  ASSERT_TRUE(menu->menu->font);
  // To Windows a positive lfHeight is the height of the character cell; a negative one would mean
  // the character height.
  EXPECT_EQ(menu->menu->font->Shared()->description.logfont.lfHeight, 38);
}

TEST_F(ToplevelMenuTest, ADecisionReadsTheInputAgainAndDropsPendingKeysAndClicks) {
  const auto menu = OpenTestMenu();
  // Nothing in this test pumps messages, so the key and the click can leave the queue only through
  // the decision below.
  PostMessageW(window_, WM_KEYDOWN, 0x0D, 0);
  PostMessageW(window_, WM_LBUTTONDOWN, 0, 0);
  const menu2::GridT<int, int> cell{0, 0};
  menu->menu->OnSelect(true, &cell, false);
  EXPECT_EQ(menu->decisions, std::vector<bool>{true});
  EXPECT_FALSE(QueuedMessage(window_, WM_KEYDOWN));
  EXPECT_FALSE(QueuedMessage(window_, WM_LBUTTONDOWN));
}

TEST_F(ToplevelMenuTest, AMenuClosingInItsDecisionEndsAfterIt) {
  struct closing_t : test_menu_t {
    void decide(menu2::CMenu2& widget, bool confirmed, const menu2::GridT<int, int>* at, bool alternate) override {
      // After this call the stack no longer owns the menu and the test has dropped its pointer.
      // The base call still writes to a member, so something must hold the menu until the callback
      // returns.
      close(false);
      test_menu_t::decide(widget, confirmed, at, alternate);  // still alive
    }
  };
  auto menu = std::make_shared<closing_t>();
  open_toplevel_menu(menu);
  // The widget is held separately, so it can be asked to select again after its menu has ended.
  const menu2::menu2_ptr widget = menu->menu;
  menu.reset();
  widget->OnSelect(false, nullptr, false);
  EXPECT_EQ(Events().back(), "closed:0:-");
  widget->OnSelect(false, nullptr, false);  // the widget outlived its menu: nothing happens
}

TEST_F(ToplevelMenuTest, TheFlushesKeepAQuitMessage) {
  PostMessageW(window_, WM_CHAR, 'a', 0);
  PostMessageW(window_, WM_MOUSEWHEEL, 0, 0);
  PostQuitMessage(3);
  flush_key_messages();
  flush_mouse_messages();
  EXPECT_FALSE(QueuedMessage(window_, WM_CHAR));
  EXPECT_FALSE(QueuedMessage(window_, WM_MOUSEWHEEL));
  MSG msg{};
  // The quit message belongs to the thread and not to a window, so the look uses a null window.
  // The exit code 3 must still be in wParam.
  ASSERT_TRUE(PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
  EXPECT_EQ(msg.wParam, 3u);
}

}  // namespace
}  // namespace toplevel_test
