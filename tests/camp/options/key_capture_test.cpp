// The key capture over scripted key snapshots: keys held from the opening decision, Escape, keys
// moved within an overlap group, commands 3 and 4 on the pad, a refused key, the clear row, and
// keyboard decisions that never reach the node's own menu.
#include "camp/options/key_capture.h"

#include <gtest/gtest.h>

#include "camp/options/options_fixture.h"

namespace options_test {
namespace {

using tovrane::camp::kKeyboardDevice;
using tovrane::camp::kPadDevice;

// The tests open the capture node through the fixture's command list, write a before and a now
// snapshot of keys or pad buttons into the shared input state, and run the node's input once per
// Frame. The node's menu lives in widget, so a null widget is how a test sees that the node has
// closed. What was bound is then read from the KEYCFG singleton, which the fixture sets back to
// its defaults around each test, and from the sounds recorded since the node opened. Decide skips
// the snapshots and hands a row's payload straight to the menu.
constexpr int kSpace = 0x20, kBackspace = 0x08, kEscape = 0x1B, kF1 = 0x70;

class KeyCaptureTest : public OptionsTest {
 protected:
  static KEYCFG& Config() { return KEYCFG::instance(); }
  // front() is taken without a look at the size, so the command asked for must have at least one
  // record.
  static std::uint8_t KeyOf(const int command) { return Config().records(command).front()->binding.key; }
  static std::int8_t PadOf(const int command) { return Config().records(command).front()->binding.pad; }
};

TEST_F(KeyCaptureTest, TheMenuOffersClearAndCancelWithTheCursorOnCancel) {
  const std::shared_ptr<kc_reception_node_t> node = OpenCapture(kKeyboardDevice, 7);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(Payloads(*node), (std::vector<std::int64_t>{66, 43}));
  // Rows count from 0, so row 1 is the one with payload 43, which closes the menu without binding.
  EXPECT_EQ(node->widget->pending_row, 1);
  EXPECT_EQ(node->active, 1);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{});
}

TEST_F(KeyCaptureTest, HeldKeysBindOnlyAfterTheyWereReleased) {
  for (const int held : {kSpace, kBackspace}) {
    SCOPED_TRACE(held);
    const std::shared_ptr<kc_reception_node_t> node = OpenCapture(kKeyboardDevice, 8);
    ASSERT_NE(node, nullptr);
    Keys(/*before=*/{}, /*now=*/{held});  // a fresh press while the flag is still set
    Frame(*node);
    EXPECT_NE(node->widget, nullptr) << "not bound while held";
    // The release frame, with the key down before and up now, binds nothing itself; it only lets
    // the next press through.
    Keys({held}, {});
    Frame(*node);
    EXPECT_NE(node->widget, nullptr);
    Keys({}, {held});
    Frame(*node);
    EXPECT_EQ(node->widget, nullptr) << "bound on the next press";
    EXPECT_EQ(KeyOf(8), held);
    EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
    // The camp of this pass has to end here, because the second key opens a whole new one.
    CampBody()->Release();
  }
}

TEST_F(KeyCaptureTest, EscapeBindsNothingAndClosesOnItsRelease) {
  const std::uint8_t before = KeyOf(7);
  const std::shared_ptr<kc_reception_node_t> node = OpenCapture(kKeyboardDevice, 7);
  ASSERT_NE(node, nullptr);
  Keys({}, {kEscape});
  Frame(*node);
  EXPECT_NE(node->widget, nullptr);
  // Escape acts when it is down before and up now, so the press frame above must leave the menu
  // standing.
  Keys({kEscape}, {});
  Frame(*node);
  EXPECT_EQ(node->widget, nullptr);
  EXPECT_EQ(KeyOf(7), before);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se002"});
}

TEST_F(KeyCaptureTest, AKeyOfTheSameGroupMovesToThisCommand) {
  const std::uint8_t home = KeyOf(8);  // Home by default
  const std::shared_ptr<kc_reception_node_t> node = OpenCapture(kKeyboardDevice, 7);
  ASSERT_NE(node, nullptr);
  // Home is taken on its first press, with no release frame before it, unlike space and backspace
  // in the test above.
  Keys({}, {home});
  Frame(*node);
  EXPECT_EQ(node->widget, nullptr);
  EXPECT_EQ(KeyOf(7), home);
  EXPECT_EQ(KeyOf(8), 0) << "the other command lost it";
  // A second KEYCFG filled from the file shows that the change was written, not merely made in the
  // singleton; group_b[1] is command 7's record.
  KEYCFG read;
  ASSERT_TRUE(read.load());
  EXPECT_EQ(read.group_b[1].binding.key, home) << "saved";
}

TEST_F(KeyCaptureTest, CommandThreeOnThePadClearsCommandFoursButtonAndKeepsItsKey) {
  // Command 4 gets a key as well as a button, so that losing only the button can be told from
  // losing the whole binding.
  Config().set_command_key(4, 'R');
  Config().set_command_button(4, 7);
  const std::shared_ptr<kc_reception_node_t> node = OpenCapture(kPadDevice, 3);
  ASSERT_NE(node, nullptr);
  Buttons({}, {1});
  Frame(*node);
  EXPECT_NE(node->widget, nullptr) << "button 1 is held from the opening";
  Buttons({}, {9});
  Frame(*node);
  EXPECT_EQ(node->widget, nullptr);
  // A button is stored one above its index, so index 9 becomes 10 and 0 is left to mean no button.
  EXPECT_EQ(PadOf(3), 10);
  // Command 4 had index 7, stored as 8, which is not the button just captured; binding command 3
  // takes it away all the same.
  EXPECT_EQ(PadOf(4), 0);
  EXPECT_EQ(KeyOf(4), 'R');
}

TEST_F(KeyCaptureTest, ARefusedKeyShowsItsNameAndKeepsWaiting) {
  const std::shared_ptr<kc_reception_node_t> node = OpenCapture(kKeyboardDevice, 7);
  ASSERT_NE(node, nullptr);
  Keys({}, {kF1});
  Frame(*node);
  EXPECT_NE(node->widget, nullptr);
  // The notice is text 308 of the fixture, "No %s", filled with the key's name.
  EXPECT_EQ(Notices(), std::vector<std::u16string>{u"No F1"});
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"});
  Keys({}, {'Z'});
  Frame(*node);
  EXPECT_NE(node->widget, nullptr) << "nothing is captured while the notice stands in front";
}

TEST_F(KeyCaptureTest, TheClearRowIsGreyAndRefusesWithoutABinding) {
  Config().set_command_key(7, 0);
  const std::shared_ptr<kc_reception_node_t> node = OpenCapture(kKeyboardDevice, 7);
  ASSERT_NE(node, nullptr);
  // The sign marks the row as unavailable: 66 turns into -66 while the cancel row keeps its plain
  // 43.
  EXPECT_EQ(Payloads(*node), (std::vector<std::int64_t>{-66, 43}));
  EXPECT_EQ(node->widget->control().GetItemAt(0, 0)->color_active, 0xff808080u);
  // The decision is made with the pointer because this menu drops keyboard decisions before they
  // reach a row, and the refusal would not be seen.
  Decide(*node, -66, true);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se003"});
  EXPECT_NE(node->widget, nullptr);
}

TEST_F(KeyCaptureTest, ClearingABindingSavesAndCloses) {
  const std::shared_ptr<kc_reception_node_t> node = OpenCapture(kPadDevice, 7);
  ASSERT_NE(node, nullptr);
  Decide(*node, 66, false);  // the pad's menu takes any decision
  EXPECT_EQ(node->widget, nullptr);
  EXPECT_EQ(PadOf(7), 0);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se001"});
}

TEST_F(KeyCaptureTest, KeyboardDecisionsNeverOperateTheNodesMenu) {
  const std::shared_ptr<kc_reception_node_t> node = OpenCapture(kKeyboardDevice, 7);
  ASSERT_NE(node, nullptr);
  Decide(*node, 43, false);
  EXPECT_NE(node->widget, nullptr);
  EXPECT_TRUE(Effects().empty());
  menu2::Input_ID id = menu2::Decide;
  bool repeat = false, by_pointer = false;
  // The filter changes the id through its reference: true comes with an id of -1, false lets the
  // input pass on to the menu.
  EXPECT_TRUE(node->widget->input_filter(state_, node->widget->control(), id, repeat, by_pointer));
  EXPECT_EQ(id, static_cast<menu2::Input_ID>(-1)) << "swallowed";
  // The id is set again before each call, since the filter has just overwritten it.
  id = menu2::Cancel;
  Keys({}, {kEscape});
  EXPECT_FALSE(node->widget->input_filter(state_, node->widget->control(), id, repeat, by_pointer))
      << "Escape may cancel";
  by_pointer = true;
  id = menu2::Decide;
  EXPECT_FALSE(node->widget->input_filter(state_, node->widget->control(), id, repeat, by_pointer));
  // The same row as in the first decision, now made with the pointer, closes the menu and plays
  // the cancel sound.
  Decide(*node, 43, true);
  EXPECT_EQ(node->widget, nullptr);
  EXPECT_EQ(Effects(), std::vector<std::u16string>{u"se002"});
}

}  // namespace
}  // namespace options_test
