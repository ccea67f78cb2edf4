// The shell's dialogs in the player's language: emergency dialog 134 with the shipped
// document and help text, and the screen-mode error dialog 130 with a document pattern that
// does not fit its argument.
#include "shell/dialogs/shell_dialogs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/dialogs/dialog_font.h"
#include "platform/windows/window.h"
#include "shell/dialogs/shell_dialogs_fixture.h"

namespace shell_test {
namespace {
using namespace tovrane::shell;
using platform::test::Call;

TEST_F(ShellDialogs, TheEmergencyDialogSpeaksTheDocumentsLanguageInAFontForTheDpi) {
  platform::test::SetHeadlessScreen({1920, 1080, 144});
  std::u16string start, leave, manual, mail, cancel, help;
  float scale = 0;
  bool font_sent = false;
  platform::test::ScriptDialog(134, {Call([&](HWND dialog) {
                                       start = ItemText(dialog, 1430);
                                       leave = ItemText(dialog, 1431);
                                       manual = ItemText(dialog, 41028);
                                       mail = ItemText(dialog, 1266);
                                       cancel = ItemText(dialog, IDCANCEL);
                                       help = ItemText(dialog, 1267);
                                       scale = ShellDialogFont(134).scale();
                                       font_sent = SendDlgItemMessageW(dialog, 1430, WM_GETFONT, 0, 0) ==
                                                   reinterpret_cast<LRESULT>(ShellDialogFont(134).font());
                                     }),
                                     platform::test::Click(1431)});
  EXPECT_EQ(ShowEmergencyDialog(), 2);
  EXPECT_EQ(start, u"Start the game");
  EXPECT_EQ(leave, u"Back to the desktop");
  EXPECT_EQ(manual, u"Show the manual");
  EXPECT_EQ(mail, u"Mail the support");
  EXPECT_EQ(cancel, u"Cancel");
  EXPECT_EQ(scale, 1.5f);
  EXPECT_TRUE(font_sent);
  // The shipped help text, whole.
  EXPECT_EQ(help.rfind(u"The game did not end normally", 0), 0u) << std::string(help.begin(), help.end());
  EXPECT_NE(help.find(u"Back to the desktop\r\n"), std::u16string::npos);
  EXPECT_EQ(ShellDialogFont(134).font(), nullptr) << "the font goes with the dialog";
}

TEST_F(ShellDialogs, AHintPatternThatReadsMoreThanItsArgumentGivesWayToTheBuiltInHint) {
  nlohmann::json document = *document_;
  document["system"][157] = "%s %s %s %s";
  UseDocument(document);
  std::u16string hint;
  platform::test::ScriptDialog(130, {Call([&](HWND dialog) { hint = ItemText(dialog, 1312); }),
                                     platform::test::Click(1434)});
  EXPECT_EQ(ShowScreenModeErrorDialog(nullptr, 0), 1);
  const BuiltinTexts builtin = BuiltinSystemTexts();
  ASSERT_GT(builtin.count, 157u);
  EXPECT_EQ(hint.find(u"%s"), std::u16string::npos);
  EXPECT_EQ(CountLogged(u"Text 157 of \"system\" does not fit its arguments"), 1);
}

}  // namespace
}  // namespace shell_test
