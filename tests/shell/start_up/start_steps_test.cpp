// The start-up steps that ask the player: crash marker, language, consent and launcher.
#include "shell/start_up/game_start.h"

#include <gtest/gtest.h>

#include "app/settings/settings_values.h"
#include "platform/dialogs/dialogs.h"
#include "platform/files/files.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/library.h"
#include "platform/windows/message_box.h"
#include "shell/dialogs/shell_dialogs.h"
#include "shell/shell_fixture.h"
#include "shell/web/update_check.h"
#include "tlib/language/localize.h"
#include "tlib/sys/registry_settings.h"

namespace shell_test {
namespace {
using namespace tovrane::shell;

// Runs the start-up steps against recorded dialogs and stored settings. The record is cleared
// before and after each test, so DialogShown sees only the test's own dialogs.
class StartSteps : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    RegisterShellDialogs();
    platform::test::ClearDialogs();
  }
  void TearDown() override {
    INTERNATIONAL::test::OverrideLocalizeInfo(nullptr);
    platform::test::ClearDialogs();
    ShellTest::TearDown();
  }
  // Only the language list is replaced; the rest is the current information. The override receives
  // a pointer to info_, so that is a member, and TearDown removes the override before the fixture
  // goes.
  void UseLanguages(std::vector<INTERNATIONAL::LanguageChoice> languages) {
    info_ = get_localize_info();
    info_.languages = std::move(languages);
    INTERNATIONAL::test::OverrideLocalizeInfo(&info_);
  }
  static bool DialogShown(WORD id) {
    for (const auto& call : platform::test::DialogCalls())
      if (call.template_id == id) return true;
    return false;
  }
  // The tests read -1 as "nothing stored", the value kept when the read finds no entry.
  static std::int32_t Stored(const WCHAR* name) {
    std::int32_t value = -1;
    RegReadValue(u"main", name, value);
    return value;
  }
  INTERNATIONAL::LocalizeInfoEx info_;
};

TEST_F(StartSteps, OneLanguageIsStoredWithoutADialog) {
  UseLanguages({{u"English", 1033}});
  EXPECT_TRUE(ChooseLanguage());
  EXPECT_EQ(Stored(u"Language"), 1033);
  EXPECT_FALSE(DialogShown(235));
}

// 0x10000 is one above the 16-bit range, so it doesn't count as a choice already made. The stored
// 1031 is in the list and is accepted without asking.
TEST_F(StartSteps, SeveralLanguagesAndAStoredValueAbove0xFFFFAsk) {
  UseLanguages({{u"English", 1033}, {u"Deutsch", 1031}});
  StoreDword(u"Language", 0x10000);
  platform::test::ScriptDialog(235, {platform::test::Click(IDCANCEL)});
  EXPECT_FALSE(ChooseLanguage()) << "cancelling the language ends the start";
  EXPECT_TRUE(DialogShown(235));
  StoreDword(u"Language", 1031);
  // Without this the dialog from the first call would still be found below.
  platform::test::ClearDialogs();
  EXPECT_TRUE(ChooseLanguage());
  EXPECT_FALSE(DialogShown(235));
}

TEST_F(StartSteps, WithoutConsentNeitherTheQuestionNorTheUpdateCheckHappen) {
  StoreDword(u"ConnectNetwork", 0);
  StoreDword(u"AutoUpdate", 1);
  tovrane::ReadMainSettings();
  // The count is compared with its value before the call, so checks run by earlier tests don't
  // matter.
  const int checks = tovrane::shell::test::UpdateChecksRun();
  // An unscripted message box would stop the test program.
  EXPECT_TRUE(PassStartChecks()) << "the launcher starts the game";
  EXPECT_EQ(tovrane::shell::test::UpdateChecksRun(), checks);
  EXPECT_TRUE(DialogShown(144));
}

TEST_F(StartSteps, LeavingForTheMissingFilesEndsTheStartBeforeTheLauncher) {
  StoreDword(u"ConnectNetwork", 0);
  tovrane::ReadMainSettings();
  // A directory under the library's name makes it count as missing.
  platform::test::SetSystemLibraryStandIn(u"D3DCompiler_43.dll", FILE_ATTRIBUTE_DIRECTORY);
  platform::test::ScriptDialog(132, {platform::test::Key(VK_ESCAPE)});
  const bool goes_on = PassStartChecks();
  platform::test::ResetSystemLibraryStandIns();
  EXPECT_FALSE(goes_on);
  EXPECT_TRUE(DialogShown(132));
  EXPECT_FALSE(DialogShown(144));
  platform::test::ClearDialogs();
  EXPECT_TRUE(PassStartChecks()) << "with the library there the launcher comes at once";
  EXPECT_FALSE(DialogShown(132));
  EXPECT_TRUE(DialogShown(144));
}

// Button 1431 leaves: the marker stays at 1 for the next start, and no language is stored because
// that step isn't reached.
TEST_F(StartSteps, ACrashInTheBackgroundTurnsPauseInactiveOnAndLeavingChangesNothingElse) {
  StoreDword(u"SafetyQuit", 1);
  StoreDword(u"SafetyPause", 1);
  platform::test::ScriptDialog(134, {platform::test::Click(1431)});
  EXPECT_FALSE(PassCrashMarker());
  EXPECT_EQ(Stored(u"PauseInactive"), 1);
  EXPECT_EQ(Stored(u"SafetyQuit"), 1);
  EXPECT_EQ(Stored(u"Language"), -1);
}

// Closing the dialog keeps the marker, so the second call asks again; button 1430 then sets it to
// 0. SafetyPause isn't stored here, so PauseInactive stays unset.
TEST_F(StartSteps, StartingFromTheEmergencyDialogClearsTheMarker) {
  StoreDword(u"SafetyQuit", 1);
  platform::test::ScriptDialog(134, {platform::test::Close()});
  EXPECT_FALSE(PassCrashMarker()) << "the close box leaves";
  platform::test::ScriptDialog(134, {platform::test::Click(1430)});
  EXPECT_TRUE(PassCrashMarker());
  EXPECT_EQ(Stored(u"SafetyQuit"), 0);
  EXPECT_EQ(Stored(u"PauseInactive"), -1);
}

}  // namespace
}  // namespace shell_test
