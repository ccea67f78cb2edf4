// The command menu on fake facilities and the camp: its rows and close button, the dispatch of
// refused and disabled commands with their refusal, the feet list taken once, save and load in
// a script's camp and from the dungeon, and the suspend's way back to the title.
#include "camp/commands/command_menu.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "camp/commands/command_fixture.h"
#include "camp/facilities/opening.h"
#include "camp/items/belongings.h"
#include "device/d3d/shell_globals.h"
#include "platform/windows/messages.h"

namespace command_test {
namespace {

using tovrane::camp::command_grey;

// Adds a look into the thread's message queue, because the suspend's return to the title shows up
// as a posted WM_COMMAND.
class CommandMenuTest : public CommandTest {
 protected:
  // The commands posted to this thread's queue since the last call.
  static std::vector<UINT> TakePostedCommands() {
    std::vector<UINT> commands;
    MSG msg{};
    // Paint and timer messages come only once nothing is posted: the end of the posted ones.
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
      // PeekMessageW does not take a WM_PAINT out of the queue even with PM_REMOVE, so going on
      // after one could loop for ever.
      if (msg.message == WM_PAINT || msg.message == WM_TIMER) break;
      // The low word of wParam is the command's id. Other messages are taken out and dropped.
      if (msg.message == WM_COMMAND) commands.push_back(LOWORD(msg.wParam));
    }
    return commands;
  }
};

TEST_F(CommandMenuTest, InTheDungeonTheCloseCommandIsTheMenusButtonNotARow) {
  for (const bool dungeon : {false, true}) {
    SCOPED_TRACE(dungeon ? "dungeon" : "camp");
    io_->dungeon = dungeon;
    auto facility = std::make_shared<fake_commands_t>();
    facility->commands = {{34, true}, {41, false}, {43, true}};
    const std::shared_ptr<command_menu_t> menu = StartCommands(facility);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->widget->position().x, 70.0f);
    EXPECT_EQ(menu->widget->position().y, 133.0f);
    // A disabled command carries its id negated, so 41 becomes -41. In the dungeon 43 is missing
    // from the rows and the close button stands for it; in the camp it is an ordinary row and
    // there is no button.
    EXPECT_EQ(Payloads(*menu), dungeon ? (std::vector<std::int64_t>{34, -41}) : (std::vector<std::int64_t>{34, -41, 43}));
    EXPECT_EQ(RowTexts(*menu)[0], u"L34");
    EXPECT_EQ(menu->widget->control().GetItemAt(0, 1)->color_active, static_cast<std::uint32_t>(command_grey));
    EXPECT_EQ(menu->widget->close_button != nullptr, dungeon);
    // The second pass starts a new camp, so this one has to be ended first.
    CampBody()->Release();
  }
}

TEST_F(CommandMenuTest, RefusedAndUnknownIdsOnlyPlayTheRefusal) {
  auto facility = std::make_shared<fake_commands_t>();
  facility->commands = {{34, true}, {43, true}};
  const std::shared_ptr<command_menu_t> menu = StartCommands(facility);
  ASSERT_NE(menu, nullptr);
  const std::int32_t nodes = tovrane::camp::live_camp_nodes();
  // None of these ids is in the facility's list; Choose hands them over without a row. They are
  // positive, so unlike a negated id they bring only the sound and no notice.
  for (const std::int64_t id : {39, 51, 52, 55, 95, 33, 120}) {
    SCOPED_TRACE(id);
    sounds_.effects.clear();
    Choose(*menu, id);
    EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
    EXPECT_EQ(tovrane::camp::live_camp_nodes(), nodes);
    EXPECT_TRUE(Notices().empty());
  }
}

TEST_F(CommandMenuTest, ADisabledSaveShowsItsRefusalAndSavesNothing) {
  auto facility = std::make_shared<fake_commands_t>();
  facility->commands = {{41, false}, {43, true}};
  const std::shared_ptr<command_menu_t> menu = StartCommands(facility);
  ASSERT_NE(menu, nullptr);
  // The negated id is what the disabled row carries. The refusal is looked up under 41, whose
  // fourth text is R41.
  Choose(*menu, -41);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(Notices(), (std::vector<std::u16string>{u"R41"}));
  EXPECT_EQ(save_menus, 0);
  // The script's variable is untouched too: a save that went through in the script's camp would
  // have left 1.
  EXPECT_EQ(tovrane::script::get_script_var("Result"), 0);
}

TEST_F(CommandMenuTest, ARefusalTextIsShownAsItStands) {
  // The fourth text is the refusal. It is full of format marks, so passing it through a formatter
  // would change it or read arguments that are not there. Id 77 is new to the table, hence the
  // second write.
  general_texts_.push_back({77, {"L77", "H77", "", "%s%n%d 100%"}});
  WriteCommandTexts();
  auto facility = std::make_shared<fake_commands_t>();
  facility->commands = {{43, true}};
  const std::shared_ptr<command_menu_t> menu = StartCommands(facility);
  ASSERT_NE(menu, nullptr);
  Choose(*menu, -77);
  EXPECT_EQ(Notices(), (std::vector<std::u16string>{u"%s%n%d 100%"}));
}

TEST_F(CommandMenuTest, TheFeetListIsTakenOnceTheRebuildClearsIt) {
  io_->dungeon = true;
  io_->cell.items = {Item(kSword, 2)};
  const std::shared_ptr<command_menu_t> menu = StartCommands(tovrane::camp::make_camp(true));
  ASSERT_NE(menu, nullptr);
  const std::vector<std::int64_t> rows = Payloads(*menu);
  // Choose works without a row, so the feet command is first checked to be really listed.
  ASSERT_NE(std::find(rows.begin(), rows.end(), 36), rows.end());
  Choose(*menu, 36);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  std::shared_ptr<tovrane::camp::lower_menu_t> feet = Newest<tovrane::camp::lower_menu_t>();
  ASSERT_NE(feet, nullptr);
  EXPECT_EQ(feet->item->id, kSword);

  // The item is picked up; the feet menu closes and the command menu builds its rows again.
  io_->cell.items.clear();
  feet->cancel(InputState(), false);
  // The stack holds weak entries, and this pointer would keep the closed menu alive for Newest to
  // find at the end.
  feet.reset();
  // The cell is already empty when the rows are built again, so the sword taken at the first
  // opening is gone and command 36 is refused.
  menu->build();
  sounds_.effects.clear();
  Choose(*menu, 36);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se003"}));
  EXPECT_EQ(Newest<tovrane::camp::lower_menu_t>(), nullptr);
}

TEST_F(CommandMenuTest, InTheScriptsCampSaveAndLoadEndTheCampWithTheirResults) {
  // Saving ends the camp with 1 and loading with 2.
  for (const auto& [command, result] : std::vector<std::pair<std::int64_t, int>>{{41, 1}, {40, 2}}) {
    SCOPED_TRACE(command);
    // 77 is neither result, so a variable that was never written cannot pass.
    tovrane::script::set_script_var("Result", 77);
    std::shared_ptr<command_menu_t> menu = StartCommands(tovrane::camp::make_camp(false));
    ASSERT_NE(menu, nullptr);
    Choose(*menu, command);
    // The test's own pointer would keep the menu among the live nodes counted below.
    menu.reset();
    EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
    EXPECT_EQ(tovrane::camp::live_camp_nodes(), 0) << "the whole chain closed";
    // The camp opens neither system menu here; it only leaves the result for the script.
    EXPECT_EQ(save_menus + load_menus, 0);
    CampBody()->Release();
    camp_.reset();
    // Read once the process is released and the test's hold on the camp is gone, when the camp has
    // fully ended.
    EXPECT_EQ(tovrane::script::get_script_var("Result"), result);
  }
}

TEST_F(CommandMenuTest, FromTheDungeonSaveAndLoadOpenTheSystemMenus) {
  io_->dungeon = true;
  const std::shared_ptr<command_menu_t> menu = StartCommands(tovrane::camp::make_camp(true));
  ASSERT_NE(menu, nullptr);
  // Here the choices do not close the camp, so the same menu can take all three in turn.
  Choose(*menu, 41);
  Choose(*menu, 40);
  EXPECT_EQ(save_menus, 1);
  EXPECT_EQ(load_menus, 1);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001", u"se001"}));
  // A system menu that does not open turns the decide sound into the refusal. TearDown puts the
  // saved calls back.
  tovrane::script::system_menu_calls().open_load_menu = [] { return false; };
  Choose(*menu, 40);
  EXPECT_EQ(Effects().back(), u"se003");
}

TEST_F(CommandMenuTest, TheSuspendAsksThenNoticesAndWithoutAScriptGoesBackToTheTitleOnce) {
  io_->dungeon = true;
  std::shared_ptr<command_menu_t> menu = StartCommands(tovrane::camp::make_camp(true));
  ASSERT_NE(menu, nullptr);
  // Empties the queue, so that the last check sees only what the suspend posts.
  TakePostedCommands();
  // With no main window the command ends up in this thread's queue, where TakePostedCommands
  // looks.
  tovrane::ShellGlobals().MainWindow = nullptr;
  Choose(*menu, 42);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  const auto queries = Boxes<tovrane::Interface::query_msgbox_t>();
  ASSERT_EQ(queries.size(), 1u);
  // The callback is called directly, without closing the box, so the same question can be answered
  // with no and then with yes.
  queries[0]->close_callback(false);
  EXPECT_TRUE(Notices().empty()) << "no: nothing";
  queries[0]->close_callback(true);
  // The notice shows the label of text 33, not one of the suspend's own command 42.
  EXPECT_EQ(Notices(), (std::vector<std::u16string>{u"L33"}));
  const auto notices = Boxes<tovrane::Interface::notice_msgbox_t>();
  ASSERT_EQ(notices.size(), 1u);
  menu.reset();
  notices[0]->close_callback();
  EXPECT_EQ(tovrane::camp::live_camp_nodes(), 0) << "the whole chain closed";
  // Comparing the whole list also shows that the command was posted just once.
  EXPECT_EQ(TakePostedCommands(), std::vector<UINT>{41036});
}

TEST_F(CommandMenuTest, TheBelongingsOpenWithTheCommandsTitle) {
  Carry({Item(kHerb, 0, 3), Item(kSword, 2)});
  auto facility = std::make_shared<fake_commands_t>();
  facility->commands = {{34, true}, {43, true}};
  const std::shared_ptr<command_menu_t> menu = StartCommands(facility);
  ASSERT_NE(menu, nullptr);
  Choose(*menu, 34);
  EXPECT_EQ(Effects(), (std::vector<std::u16string>{u"se001"}));
  const auto list = Newest<tovrane::camp::itemlike_menu_t>();
  ASSERT_NE(list, nullptr);
  // The title joins the label of the command that opened the list, L34, with the count: two
  // entries carried out of 30.
  EXPECT_EQ(Text(list->widget->title()), u"L34 2/30");
  // Newest finds any item list here; the plugin's type is what shows that this one is the
  // belongings.
  EXPECT_NE(dynamic_cast<tovrane::camp::belongings_menu_t::plugin_t*>(list->plugin.get()), nullptr);
  // INT_MIN stands for a cursor that was never saved.
  EXPECT_NE(menu->saved_cursor, INT_MIN) << "the command menu remembers where it was";
}

}  // namespace
}  // namespace command_test
