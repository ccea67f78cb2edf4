// The camp over the quay as a player meets it on a real screen with the default settings: its
// commands worked by the keys alone and by the mouse alone. The cutlass is put on in the
// belongings, where Up, Home, End, Page Up (by keys) and the wheel (by mouse) move the list's
// cursor and never open the story's backlog under the camp; the battle options switch
// "BtlSkipEnable" on; the keyboard's command 7 takes the Q key, and "Default keys" puts every
// key back; Close ends the camp, which the quay reads.
#include "app/settings/settings_values.h"
#include "camp/items/belongings.h"
#include "camp/options/any_config_menu.h"
#include "camp/options/config_menu.h"
#include "camp/options/key_capture.h"
#include "camp/options/key_config.h"
#include "camp_display/camp_on_screen.h"
#include "camp_display/camp_state.h"
#include "data/config/key_config.h"
#include "script/message/backlog.h"

namespace quay_camp_program_test {
namespace {

using namespace camp_display;
using tovrane::camp::any_config_menu_t;
using tovrane::camp::belongings_menu_t;
using tovrane::camp::command_menu_t;
using tovrane::camp::config_menu_t;
using tovrane::camp::itemlike_menu_t;
using tovrane::camp::kc_reception_node_t;
using tovrane::camp::kc_targets_menu_t;
using tovrane::camp::key_config_menu_t;

// The quay camp's commands: Belongings, Options, Save, Load, Close.
constexpr int kBelongingsCommand = 0, kOptionsCommand = 1, kCloseCommand = 4;
// The options' rows: the key configuration, the battle options; the battle options' first row is
// "BtlSkipEnable".
constexpr int kKeysRow = 0, kBattleOptionsRow = 1, kSkipRow = 0;
// Command 7's row in the keyboard's list, and its key in the key configuration.
constexpr int kCommandSevenRow = 14;
std::uint8_t CommandSevenKey() { return tovrane::data::KEYCFG::instance().group_b[1].binding.key; }
std::uint8_t SavedCommandSevenKey() {
  tovrane::data::KEYCFG read;
  return read.load() ? read.group_b[1].binding.key : 0;
}
std::uint8_t DefaultCommandSevenKey() { return tovrane::data::KEYCFG::defaults().group_b[1].binding.key; }

// The keyboard's key list (after the device list when a pad is in use) is the front menu.
bool KeyList() { return Front<kc_targets_menu_t>(); }

class QuayCampProgram : public CampOnScreen {
 protected:
  void TearDown() override {
    tovrane::data::KEYCFG::instance() = tovrane::data::KEYCFG::defaults();
    CampOnScreen::TearDown();
  }
};

TEST_F(QuayCampProgram, TheCampsCommandsByKeys) {
  ASSERT_NE(DefaultCommandSevenKey(), 'Q');
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged("quay: camp opened"); }, [] {
                     EXPECT_FALSE(Worn(kCutlass));
                     EXPECT_EQ(tovrane::Settings().BtlSkipEnable, 0);
                   }});
  // Belongings: the list opens on Organize; Up, Home, End and Page Up move its cursor and leave
  // the story alone.
  KeyStep(steps, XK_Return, After(20));
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  auto row = std::make_shared<int>();
  for (const KeySym key : {XK_Up, XK_Home, XK_End, XK_Prior}) {
    steps.push_back({After(8), [this, key, row] {
                       *row = CursorRow<itemlike_menu_t>();
                       Key(key);
                     }});
    steps.push_back({[row] { return CursorRow<itemlike_menu_t>() != *row; }, [key] {
                       EXPECT_FALSE(tovrane::script::backlog_window_exists()) << "after key " << key;
                     }});
  }
  // The cutlass, Equip (its first action).
  DownTo<itemlike_menu_t>(steps, [] { return ItemRow(kCutlass); });
  KeyStep(steps, XK_Return);
  steps.push_back({Front<belongings_menu_t>, [] {}});
  KeyStep(steps, XK_Return, After(10));
  steps.push_back({[] { return Worn(kCutlass); }, [] {}});
  KeyUntil(steps, XK_Escape, Front<command_menu_t>);
  // Options, the battle options: "BtlSkipEnable" on.
  DownTo<command_menu_t>(steps, kOptionsCommand);
  KeyStep(steps, XK_Return);
  steps.push_back({Front<config_menu_t>, [] {}});
  DownTo<config_menu_t>(steps, kBattleOptionsRow);
  KeyStep(steps, XK_Return);
  steps.push_back({Front<any_config_menu_t>, [] {}});
  DownTo<any_config_menu_t>(steps, kSkipRow);
  KeyStep(steps, XK_Return);
  steps.push_back({[] { return tovrane::Settings().BtlSkipEnable == 1; }, [] {}});
  KeyStep(steps, XK_Escape, After(10));
  // The key configuration: command 7 takes Q.
  steps.push_back({Front<config_menu_t>, [] {}});
  KeyUntil(steps, XK_Up, [] { return CursorRow<config_menu_t>() == kKeysRow; });
  KeyStep(steps, XK_Return);
  steps.push_back({[] { return KeyList() || Front<key_config_menu_t>(); }, [] {}});
  steps.push_back({After(10), [this] {
                     if (Front<key_config_menu_t>()) Key(XK_Return);  // the keyboard, with a pad in use
                   }});
  steps.push_back({KeyList, [] {}});
  DownTo<kc_targets_menu_t>(steps, kCommandSevenRow);
  KeyStep(steps, XK_Return);
  steps.push_back({Front<kc_reception_node_t>, [] {}});
  KeyStep(steps, XK_q, After(10));
  steps.push_back({[] { return KeyList() && CommandSevenKey() == 'Q'; }, [] {
                     EXPECT_EQ(SavedCommandSevenKey(), 'Q') << "the key file holds the new key";
                     EXPECT_EQ(CursorRow<kc_targets_menu_t>(), kCommandSevenRow) << "back on command 7";
                   }});
  // "Default keys" (the row before Close, the last), its question answered Yes, its notice closed.
  KeyStep(steps, XK_End);
  KeyStep(steps, XK_Up);
  KeyStep(steps, XK_Return);
  steps.push_back({QueryShown, [] {}});
  steps.push_back({After(10), [this] {
                     if (QueryCursor() != 0) Key(XK_Up);  // onto Yes
                   }});
  KeyStep(steps, XK_Return, After(8));
  steps.push_back({NoticeShown, [] {
                     EXPECT_EQ(CommandSevenKey(), DefaultCommandSevenKey());
                     EXPECT_EQ(SavedCommandSevenKey(), DefaultCommandSevenKey());
                   }});
  KeyStep(steps, XK_Return, After(10));
  steps.push_back({NoBox, [] {}});
  // Back to the commands and Close: the quay reads the camp's result.
  KeyUntil(steps, XK_Escape, Front<command_menu_t>);
  DownTo<command_menu_t>(steps, kCloseCommand);
  KeyStep(steps, XK_Return);
  steps.push_back({[this] { return Logged("quay: camp result 0"); }, [] {
                     EXPECT_TRUE(Worn(kCutlass));
                     EXPECT_EQ(tovrane::Settings().BtlSkipEnable, 1);
                   }});
  Play(std::move(steps));
}

TEST_F(QuayCampProgram, TheCampsCommandsByMouse) {
  std::vector<PlayStep> steps;
  steps.push_back({[this] { return Logged("quay: camp opened"); }, [] {}});
  // Belongings, clicked while the pointer still glides onto the new camp's cursor (the click
  // takes the pointer from the glide); a wheel step moves the list's cursor and leaves the story
  // alone.
  Click(
      steps, [] { return !GlideOver(); }, [] { return camp_menus::RowCentre<command_menu_t>(kBelongingsCommand); }, 1,
      false);
  steps.push_back({Front<itemlike_menu_t>, [] {}});
  auto row = std::make_shared<int>();
  steps.push_back({After(8), [this, row] {
                     *row = CursorRow<itemlike_menu_t>();
                     MoveTo(camp_menus::RowCentre<itemlike_menu_t>(*row));
                     Button(4, true);
                     Button(4, false);
                   }});
  steps.push_back({[row] { return CursorRow<itemlike_menu_t>() != *row; }, [] {
                     EXPECT_FALSE(tovrane::script::backlog_window_exists()) << "after the wheel";
                   }});
  // The cutlass, Equip.
  ClickRow<itemlike_menu_t>(steps, [] { return ItemRow(kCutlass); });
  steps.push_back({Front<belongings_menu_t>, [] {}});
  ClickRow<belongings_menu_t>(steps, 0);
  steps.push_back({[] { return Worn(kCutlass); }, [] {}});
  BackUntil(steps, Front<command_menu_t>);
  // Options, the battle options: "BtlSkipEnable" on.
  ClickRow<command_menu_t>(steps, kOptionsCommand);
  steps.push_back({Front<config_menu_t>, [] {}});
  ClickRow<config_menu_t>(steps, kBattleOptionsRow);
  steps.push_back({Front<any_config_menu_t>, [] {}});
  ClickRow<any_config_menu_t>(steps, kSkipRow);
  steps.push_back({[] { return tovrane::Settings().BtlSkipEnable == 1; }, [] {}});
  BackUntil(steps, Front<config_menu_t>);
  // The key configuration: command 7 takes Q.
  ClickRow<config_menu_t>(steps, kKeysRow);
  steps.push_back({[] { return KeyList() || Front<key_config_menu_t>(); }, [] {}});
  ClickRow<key_config_menu_t>(steps, [] { return Front<key_config_menu_t>() ? 0 : -1; });
  steps.push_back({KeyList, [] {}});
  WheelUntil(steps, true, [] { return RowShown<kc_targets_menu_t>(kCommandSevenRow); });
  ClickRow<kc_targets_menu_t>(steps, kCommandSevenRow);
  steps.push_back({Front<kc_reception_node_t>, [] {}});
  KeyStep(steps, XK_q, After(10));
  steps.push_back({[] { return KeyList() && CommandSevenKey() == 'Q'; }, [] {
                     EXPECT_EQ(SavedCommandSevenKey(), 'Q') << "the key file holds the new key";
                   }});
  // "Default keys" (the row before Close, the last), its question answered Yes, its notice closed.
  const auto reset_row = [] { return static_cast<int>(RowTexts<kc_targets_menu_t>().size()) - 2; };
  WheelUntil(steps, true, [reset_row] { return RowShown<kc_targets_menu_t>(reset_row()); });
  ClickRow<kc_targets_menu_t>(steps, reset_row);
  Click(steps, QueryShown, [] { return BoxRow<tovrane::Interface::query_msgbox_t>(0); });
  steps.push_back({NoticeShown, [] {
                     EXPECT_EQ(CommandSevenKey(), DefaultCommandSevenKey());
                     EXPECT_EQ(SavedCommandSevenKey(), DefaultCommandSevenKey());
                   }});
  Click(steps, After(10), [] { return BoxRow<tovrane::Interface::notice_msgbox_t>(0); });
  steps.push_back({NoBox, [] {}});
  // Back to the commands and Close: the quay reads the camp's result.
  BackUntil(steps, Front<command_menu_t>);
  ClickRow<command_menu_t>(steps, kCloseCommand);
  steps.push_back({[this] { return Logged("quay: camp result 0"); }, [] {
                     EXPECT_TRUE(Worn(kCutlass));
                     EXPECT_EQ(tovrane::Settings().BtlSkipEnable, 1);
                   }});
  Play(std::move(steps));
}

}  // namespace
}  // namespace quay_camp_program_test
