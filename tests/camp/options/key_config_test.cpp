// The key configuration's lists: the rows of each device, an unbound command, the reset
// question's two answers, the file that stays behind, and command 1's help.
#include "camp/options/key_config.h"

#include <gtest/gtest.h>

#include "camp/options/options_fixture.h"
#include "camp/panels/balloon_viewer.h"

namespace options_test {
namespace {

using tovrane::camp::kKeyboardDevice;
using tovrane::camp::kPadDevice;

// The tests open a device's command list by way of the options menu and compare its rows and
// right-hand texts with the bindings in the KEYCFG singleton, which they change before the list
// opens. For a reset they choose the reset row, answer the question through its callback, and then
// look at the singleton, the notice and the saved file. Answer expects exactly one open question,
// so the reset row has to be chosen first. The last test needs no list and asks for command 1's
// help directly.
class KeyConfigTest : public OptionsTest {
 protected:
  // The right parts of the command rows (the rows with a command id).
  static std::vector<std::u16string> KeyTexts(kc_targets_menu_t& menu) {
    std::vector<std::u16string> texts;
    menu.widget->for_each_item([&texts](const any::CAny& payload, menu2::CMenu2Item&, menu2::CMenu2Item* right) {
      // Command rows carry their id as a positive integer, which leaves out the reset and close
      // rows. A row without a right part still adds "?", so that the indices keep matching the
      // rows.
      if (payload.is_integer() && payload.integer() > 0) texts.push_back(right ? Trim(right->text) : u"?");
      return true;
    });
    return texts;
  }
  void Answer(const bool yes) {
    const auto queries = Boxes<tovrane::Interface::query_msgbox_t>();
    // Exactly one box must be open, or queries[0] could be missing or belong to another question.
    ASSERT_EQ(queries.size(), 1u);
    queries[0]->close_callback(yes);
  }
};

TEST_F(KeyConfigTest, TheKeyboardListsThirtyTwoCommandsAndThePadFourteen) {
  std::shared_ptr<kc_targets_menu_t> keyboard = OpenCommands(kKeyboardDevice);
  ASSERT_NE(keyboard, nullptr);
  std::vector<std::int64_t> rows;
  for (const auto& entry : tovrane::camp::key_config_commands()) rows.push_back(entry.command);
  rows.push_back(kc_targets_menu_t::kReset);
  rows.push_back(kc_targets_menu_t::kClose);
  EXPECT_EQ(Payloads(*keyboard), rows);
  EXPECT_EQ(RowTexts(*keyboard)[0], u"C2");
  // The widget's rows value is 15 although the menu holds 34 entries, the 32 commands and the two
  // closing rows.
  EXPECT_EQ(keyboard->widget->rows, 15);
  keyboard.reset();  // the menu ends before its camp
  CampBody()->Release();

  const std::shared_ptr<kc_targets_menu_t> pad = OpenCommands(kPadDevice);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(Payloads(*pad), (std::vector<std::int64_t>{2, 3, 4, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                                       kc_targets_menu_t::kReset, kc_targets_menu_t::kClose}));
}

TEST_F(KeyConfigTest, AnUnboundCommandShowsTextFifteen) {
  // Key 0 means that the command has no key.
  KEYCFG::instance().set_command_key(7, 0);
  const std::shared_ptr<kc_targets_menu_t> keyboard = OpenCommands(kKeyboardDevice);
  ASSERT_NE(keyboard, nullptr);
  const std::vector<std::u16string> texts = KeyTexts(*keyboard);
  ASSERT_EQ(texts.size(), 32u);
  // The index is a place in the keyboard's order; in the pad's list command 7 stands at index 6.
  EXPECT_EQ(texts[14], u"T15") << "command 7";
  EXPECT_NE(texts[0], u"T15") << "command 2 has Enter";
}

TEST_F(KeyConfigTest, NoToTheResetChangesNothing) {
  KEYCFG::instance().set_command_key(7, 'Q');
  const std::shared_ptr<kc_targets_menu_t> keyboard = OpenCommands(kKeyboardDevice);
  ASSERT_NE(keyboard, nullptr);
  Choose(*keyboard, kc_targets_menu_t::kReset);
  // This sound comes from choosing the reset row, before any answer; the sounds of opening the
  // list were cleared.
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
  Answer(false);
  EXPECT_EQ(KEYCFG::instance().group_b[1].binding.key, 'Q');
  EXPECT_TRUE(Notices().empty());
}

TEST_F(KeyConfigTest, ResettingTheKeyboardRestoresItsKeysAndKeepsThePadsButtons) {
  KEYCFG& keys = KEYCFG::instance();
  // Both halves of command 7's binding are changed, so the test can see the key go back while the
  // button stays.
  keys.set_command_key(7, 'Q');
  keys.set_command_key(50, 'W');
  keys.set_command_button(7, 9);
  const std::shared_ptr<kc_targets_menu_t> keyboard = OpenCommands(kKeyboardDevice);
  ASSERT_NE(keyboard, nullptr);
  Choose(*keyboard, kc_targets_menu_t::kReset);
  Answer(true);
  const KEYCFG defaults = KEYCFG::defaults();
  for (const auto& entry : tovrane::camp::key_config_commands()) {
    // The shown names are compared, which covers each listed command without knowing which part of
    // the configuration holds its key.
    EXPECT_EQ(std::u16string(tovrane::camp::text_view(keys.key_text(kKeyboardDevice, entry.command))),
              std::u16string(tovrane::camp::text_view(defaults.key_text(kKeyboardDevice, entry.command))))
        << entry.command;
  }
  // Index 9 is stored as 10, and the reset of the keyboard must not touch it.
  EXPECT_EQ(keys.group_b[1].binding.pad, 10) << "the pad button stays";
  // The notice is text 311, "%s reset", with text 64 put in for the device.
  EXPECT_EQ(Notices(), std::vector<std::u16string>{u"T64 reset"});
  // Loading into a separate object reads the file itself, so values held only in the singleton
  // would not pass.
  KEYCFG read;
  ASSERT_TRUE(read.load()) << "the file was saved";
  EXPECT_EQ(read.direction_keys[0], defaults.direction_keys[0]);
  EXPECT_EQ(read.group_b[1].binding.key, defaults.group_b[1].binding.key);
  EXPECT_EQ(read.group_b[1].binding.pad, 10);
}

TEST_F(KeyConfigTest, ResettingThePadKeepsTheKeyboard) {
  KEYCFG& keys = KEYCFG::instance();
  keys.set_command_key(7, 'Q');
  keys.set_command_button(7, 9);
  const std::shared_ptr<kc_targets_menu_t> pad = OpenCommands(kPadDevice);
  ASSERT_NE(pad, nullptr);
  Choose(*pad, kc_targets_menu_t::kReset);
  Answer(true);
  // The mirror of the keyboard's reset: the changed key survives and only the button returns to
  // its default.
  EXPECT_EQ(keys.group_b[1].binding.key, 'Q');
  EXPECT_EQ(keys.group_b[1].binding.pad, KEYCFG::defaults().group_b[1].binding.pad);
}

TEST_F(KeyConfigTest, CommandOnesHelpFollowsCommandFoursBinding) {
  OpenCamp();  // a camp with a balloon
  const auto body = [this](const bool bound) {
    // Only command 4 is changed, though the help asked for is command 1's; the help is made anew
    // after each change.
    KEYCFG::instance().set_command_key(4, bound ? 'R' : 0);
    const auto help = tovrane::camp::kc_command_help(*camp_, kKeyboardDevice, 1);
    EXPECT_NE(help.owner, nullptr);
    std::u16string text;
    for (const auto& placed : PlacedTexts(help)) text += placed.text + u"|";
    return text;
  };
  // C1 is the command's name from category 4, and the line after it switches from text 314 to 315
  // once command 4 has a key.
  EXPECT_EQ(body(false), u"C1|T314|");
  EXPECT_EQ(body(true), u"C1|T315|");
}

}  // namespace
}  // namespace options_test
