// The options menu: its rows in the camp and the dungeon, where the keys entry leads with and
// without a pad, the system menu command, the operation guide entry, and the cursor kept over a
// child.
#include "camp/options/config_menu.h"

#include <gtest/gtest.h>

#include "camp/facilities/opening.h"
#include "camp/options/options_fixture.h"
#include "device/d3d/shell_globals.h"
#include "platform/windows/messages.h"

namespace options_test {
namespace {

// Checks where each entry of the options menu leads and what stays open afterwards. Tests open the
// menu with OpenOptions, pick a row by its payload with Choose, then look at the newest menu, the
// sounds or the posted commands. The bridge in io_ decides between camp and dungeon, so it is set
// before the menu opens. Strong references in the test and the fixture keep closed menus alive and
// are dropped before live nodes are counted.
class ConfigMenuTest : public OptionsTest {
 protected:
  // The WM_COMMAND messages posted to this thread since the last call: {command, lParam}.
  static std::vector<std::pair<UINT, LPARAM>> TakePostedCommands() {
    std::vector<std::pair<UINT, LPARAM>> commands;
    MSG msg{};
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // Windows hands out these two only after the posted messages, so the commands have been
      // taken by then. PeekMessageW does not remove a pending WM_PAINT, and timers keep firing, so
      // going on might never end.
      if (msg.message == WM_PAINT || msg.message == WM_TIMER) break;
      // The low word of wParam is the command's identifier; the high word is left out of the
      // comparison.
      if (msg.message == WM_COMMAND) commands.emplace_back(LOWORD(msg.wParam), msg.lParam);
    }
    return commands;
  }
};

// A dungeon bridge whose operation guide answers as told.
class guide_io_t : public command_test::command_io_t {
 public:
  // Ignores its arguments and only counts the call, so a test can tell a refusal by the bridge
  // from a bridge that was never asked.
  result_id open_operation_guide(tovrane::camp::completion_ptr, std::int32_t) override {
    ++guides;
    return guide_answer;
  }
  result_id guide_answer = refused;  // 6 closes the chain of menus
  int guides = 0;
};

TEST_F(ConfigMenuTest, TheCampHasFiveRowsAndTheDungeonFourAndACloseButton) {
  for (const bool dungeon : {false, true}) {
    SCOPED_TRACE(dungeon ? "dungeon" : "camp");
    io_->dungeon = dungeon;
    const std::shared_ptr<config_menu_t> options = OpenOptions();
    ASSERT_NE(options, nullptr);
    // The dungeon's list is the camp's without the closing row 43, which the close button
    // replaces.
    EXPECT_EQ(Payloads(*options), dungeon ? (std::vector<std::int64_t>{63, 68, 82, 74})
                                          : (std::vector<std::int64_t>{63, 68, 82, 74, 43}));
    EXPECT_EQ(RowTexts(*options)[0], u"T63");
    EXPECT_EQ(options->widget->close_button != nullptr, dungeon);
    EXPECT_EQ(commands_menu_->widget->control().GetItemAt(0, 0)->color_active, 0xff40ff80u) << "the open row's mark";
    CampBody()->Release();
  }
}

TEST_F(ConfigMenuTest, TheKeysEntryShowsTheDeviceListOnlyWithAPad) {
  for (const bool pad : {false, true}) {
    SCOPED_TRACE(pad ? "pad" : "keyboard only");
    tovrane::ShellState().pad_ready = pad;
    const std::shared_ptr<config_menu_t> options = OpenOptions();
    ASSERT_NE(options, nullptr);
    Choose(*options, config_menu_t::kKeys);
    EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
    // Exactly one of the two menus opens: the device list with a pad, or the key targets with the
    // keyboard already chosen as the device.
    EXPECT_EQ(Newest<key_config_menu_t>() != nullptr, pad);
    const auto targets = Newest<kc_targets_menu_t>();
    EXPECT_EQ(targets != nullptr, !pad);
    if (targets) {
      EXPECT_EQ(targets->device, tovrane::camp::kKeyboardDevice);
    }
    CampBody()->Release();
  }
}

TEST_F(ConfigMenuTest, TheSystemMenuEntryPostsOneCommandAndLeavesTheMenuOpen) {
  const std::shared_ptr<config_menu_t> options = OpenOptions();
  ASSERT_NE(options, nullptr);
  // Empties the queue first, so that the commands compared below come from this choice alone.
  TakePostedCommands();
  Choose(*options, config_menu_t::kSystemMenu);
  EXPECT_EQ(TakePostedCommands(), (std::vector<std::pair<UINT, LPARAM>>{{41020u, 0}}));
  EXPECT_TRUE(Effects().empty());
  EXPECT_NE(options->widget, nullptr);
  EXPECT_EQ(Newest<config_menu_t>(), options);
}

TEST_F(ConfigMenuTest, TheGuideEntryEndsAScriptsCampWithResultThree) {
  const std::shared_ptr<tovrane::camp::camp_t> camp = tovrane::camp::make_camp(false);
  // The pointer is not const because it has to be reset before the nodes are counted. The camp
  // itself is held separately, so its result can still be read after the menus close.
  std::shared_ptr<config_menu_t> options = OpenOptions(camp);
  ASSERT_NE(options, nullptr);
  Choose(*options, config_menu_t::kOperationGuide);
  EXPECT_EQ(camp->result, 3);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  // The menus have closed, but these two references still keep their nodes alive, so the count
  // reaches 0 only without them.
  options.reset();
  commands_menu_.reset();
  EXPECT_EQ(tovrane::camp::live_camp_nodes(), 0) << "the chain closed";
}

TEST_F(ConfigMenuTest, TheGuideEntryOutsideAScriptsCampAsksTheBridge) {
  // The derived pointer stays in the test to change the answer and read the count, while io_
  // refers to the same bridge.
  auto io = std::make_shared<guide_io_t>();
  io->dungeon = true;
  io_ = io;
  std::shared_ptr<config_menu_t> options = OpenOptions(tovrane::camp::make_camp(true));
  ASSERT_NE(options, nullptr);
  Choose(*options, config_menu_t::kOperationGuide);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"}) << "refused";
  EXPECT_NE(options->widget, nullptr);
  // The refusal left the menu open, so the same row can be chosen again. Code 6 from the bridge
  // acts like a menu's result code and closes every level.
  io->guide_answer = static_cast<tovrane::camp::io_t::result_id>(6);
  Choose(*options, config_menu_t::kOperationGuide);
  EXPECT_EQ(io->guides, 2);
  options.reset();
  commands_menu_.reset();
  EXPECT_EQ(tovrane::camp::live_camp_nodes(), 0) << "6 closes the chain";
}

TEST_F(ConfigMenuTest, ClosingAndUnknownRows) {
  const std::shared_ptr<config_menu_t> options = OpenOptions();
  ASSERT_NE(options, nullptr);
  // No row has the payload 99. It gets the refusal sound and the menu stays usable, as the next
  // choice shows.
  Choose(*options, 99);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"});
  Choose(*options, config_menu_t::kClose);
  // Closing drops the widget, although the test's reference still keeps the menu object.
  EXPECT_EQ(options->widget, nullptr);
  EXPECT_NE(commands_menu_->widget, nullptr) << "back to the command menu";
}

TEST_F(ConfigMenuTest, ReShowingAfterAChildKeepsTheCursor) {
  const std::shared_ptr<config_menu_t> options = OpenOptions();
  ASSERT_NE(options, nullptr);
  // Row 1 is still pending when the child opens, and that is the moment it is saved. The saved
  // value waits there while the child is open, and show() puts it on the new widget.
  options->widget->pending_row = 1;
  Choose(*options, config_menu_t::kBattleOptions);
  const auto battle = Newest<any_config_menu_t>();
  ASSERT_NE(battle, nullptr);
  EXPECT_EQ(options->saved_cursor, 1);
  Choose(*battle, any_config_menu_t::kClose);
  options->show();
  EXPECT_EQ(options->widget->pending_row, 1);
  EXPECT_EQ(Payloads(*options), (std::vector<std::int64_t>{63, 68, 82, 74, 43}));
}

}  // namespace
}  // namespace options_test
