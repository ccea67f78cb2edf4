// The settings dialog: the tab each command opens on, the old page writing its values before
// the new one reads them, Escape keeping every change, and the running scenes told once after
// the dialog closed.
#include "shell/dialogs/settings/settings_dialog.h"

#include <gtest/gtest.h>

#include "shell/dialogs/settings/settings_fixture.h"
#include "app/dialogs/dialog_font.h"
#include "app/shell_state.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/window/screen_mode.h"
#include "support/test_names.h"

namespace shell_test {
namespace {
using namespace platform::test;
using tovrane::shell::kSettingsDialogId;

// Opens the settings dialog through the main window, as a key press or a menu command would, and
// checks where it opens and when its values are stored. ScriptDialog queues the steps first;
// Accelerator or Command then runs the whole dialog before returning, and the steps leave what
// they saw in locals captured by reference. Each TabCase row feeds the parameterised test: a zero
// key selects the menu command instead, and page_control is a control id that proves the right
// page is showing, with 0 standing for a tab without a page. The other tests compare the live
// settings with the stored registry values.
struct TabCase {
  const char* name;
  UINT key;      // an accelerator, or 0 for the menu command
  UINT command;  // when there is no key
  int tab;
  int page_control;  // a control of the page
  friend void PrintTo(const TabCase& c, std::ostream* out) { *out << c.name; }
};
class SettingsTabs : public SettingsTest, public ::testing::WithParamInterface<TabCase> {};

TEST_P(SettingsTabs, OpenOnTheTabOfTheirCommandAndTellTheScenesOnceClosed) {
  // The starting values cannot pass for a real result: a dialog whose steps never ran leaves tab
  // at -1 and tabs at 0.
  int tab = -1, tabs = 0;
  bool has_control = false, has_page = false, paused = false;
  ScriptDialog(kSettingsDialogId, {Call([&](HWND dialog) {
                 const HWND control = GetDlgItem(dialog, tovrane::shell::kSettingsTabControl);
                 tab = static_cast<int>(SendMessageW(control, TCM_GETCURSEL, 0, 0));
                 tabs = static_cast<int>(SendMessageW(control, TCM_GETITEMCOUNT, 0, 0));
                 has_page = PageOf(dialog) != nullptr;
                 // The id is tested first, so a row with 0 looks up no control and expects none.
                 has_control = GetParam().page_control && Item(dialog, GetParam().page_control);
                 paused = tovrane::ShellState().pause != 0;
               })});
  if (GetParam().key) Accelerator(GetParam().key);
  else Command(GetParam().command);
  EXPECT_EQ(tabs, 5);
  EXPECT_EQ(tab, GetParam().tab);
  EXPECT_EQ(has_page, GetParam().page_control != 0);
  EXPECT_EQ(has_control, GetParam().page_control != 0);
  EXPECT_TRUE(paused) << "the game waits while the dialog is open";
  ASSERT_EQ(DialogCalls().size(), 1u);
  EXPECT_EQ(DialogCalls()[0].template_id, kSettingsDialogId);
  // Checked after the return: the nesting count must have gone back to zero, or the shell would
  // still count a dialog as open.
  EXPECT_EQ(tovrane::shell::test::DialogBoxNesting(), 0);
  // The messages are taken out of the queue and counted, so a notice posted twice would show as 2.
  EXPECT_EQ(TakeSettingsChanged(), 1);
}

// The tabs do not follow the order of the keys: F8, F9, F11, F10 and F7 open tabs 0 to 4. The
// first two rows reach tab 0 by different routes, key and menu.
INSTANTIATE_TEST_SUITE_P(
    Commands, SettingsTabs,
    ::testing::Values(TabCase{"F8", VK_F8, 0, 0, 1232}, TabCase{"MenuCommand", 0, 41050, 0, 1232},
                      TabCase{"F11", VK_F11, 0, 2, 1309}, TabCase{"F9", VK_F9, 0, 1, 1253}, TabCase{"F7", VK_F7, 0, 4, 1228},
                      TabCase{"F10", VK_F10, 0, 3, 1205}),
    test_support::ByName());

TEST_F(SettingsTest, ATabChangeWritesTheOldPageBeforeTheNewOneReads) {
  // Filled by steps between the tab changes, because closing the dialog stores the values too and
  // would hide a page that had not written on the change. An empty optional never equals 50 or 1,
  // so a missing registry value fails as well.
  std::optional<std::uint32_t> master_at_change, skip_at_change;
  bool skip_shown_again = false;
  ScriptDialog(kSettingsDialogId,
               {SelectAll(1233), Type(1233, u"50"), Select(tovrane::shell::kSettingsTabControl, 2),
                Call([&](HWND) { master_at_change = Stored(tovrane::kMainSection, u"MasterVolume"); }), Click(1309),
                Select(tovrane::shell::kSettingsTabControl, 0),
                Call([&](HWND) { skip_at_change = Stored(tovrane::kMainSection, u"VoiceSkip"); }),
                Select(tovrane::shell::kSettingsTabControl, 2),
                Call([&](HWND dialog) { skip_shown_again = IsDlgButtonChecked(PageOf(dialog), 1309) == BST_CHECKED; })});
  Accelerator(VK_F8);
  EXPECT_EQ(master_at_change, 50u);
  EXPECT_EQ(skip_at_change, 1u);
  EXPECT_TRUE(skip_shown_again);
}

TEST_F(SettingsTest, EscapeKeepsEveryChange) {
  // One typed value and one click cover both kinds of control. Escape closes the dialog, and the
  // checks then look at the live settings and the registry separately, since either could be
  // updated without the other.
  ScriptDialog(kSettingsDialogId, {SelectAll(1241), Type(1241, u"40"), Click(1235), Key(VK_ESCAPE)});
  Accelerator(VK_F8);
  ASSERT_EQ(DialogCalls().size(), 1u);
  EXPECT_EQ(tovrane::Settings().SoundVolume, 40);
  EXPECT_EQ(tovrane::Settings().MusicMute, 1);
  EXPECT_EQ(Stored(tovrane::kMainSection, u"SoundVolume"), 40u);
  EXPECT_EQ(Stored(tovrane::kMainSection, u"MusicMute"), 1u);
  EXPECT_EQ(TakeSettingsChanged(), 1);
}

TEST_F(SettingsTest, ADpiChangeRescalesTheDialogAndItsPage) {
  float dialog_scale = 0, page_scale = 0;
  ScriptDialog(kSettingsDialogId, {Call([](HWND dialog) {
                                     RECT rect{};
                                     GetWindowRect(dialog, &rect);
                                     // 144 dots per inch over the standard 96 gives the scale 1.5
                                     // expected below. The window's present rectangle is passed as
                                     // the suggested one.
                                     SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(144, 144), reinterpret_cast<LPARAM>(&rect));
                                   }),
                                   // steps wait for an idle queue: the page has heard of it
                                   Call([&](HWND) {
                                     dialog_scale = tovrane::shell::ShellDialogFont(kSettingsDialogId).scale();
                                     page_scale = tovrane::shell::ShellDialogFont(tovrane::shell::kVolumePageId).scale();
                                   })});
  Accelerator(VK_F8);
  EXPECT_EQ(dialog_scale, 1.5f);
  EXPECT_EQ(page_scale, 1.5f);
}

}  // namespace
}  // namespace shell_test
