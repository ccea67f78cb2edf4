// The disguises' question as a player sees it with the shipped English texts, painted headless:
// the question on its white panel, Yes and No below it with No as the default.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/settings/settings_values.h"
#include "frontend/disguise/disguise.h"
#include "frontend/disguise/disguise_resources.h"
#include "platform/dialogs/dialogs.h"
#include "platform/kernel/strings.h"
#include "platform/windows/windows.h"
#include "shell/shell_fixture.h"
#include "shell/window_proc/window_environment.h"
#include "support/golden_picture.h"
#include "tlib/language/text_table.h"

namespace shell_test {
namespace {

using namespace tovrane::frontend;

// Paints the question that ends a disguise and compares it with a stored picture, using the
// shipped English texts instead of test doubles. The fixture loads the language document, installs
// it and starts the real window; the test then sends the disguise command twice, once to enter the
// disguise and once to be asked. The picture and button texts are taken by a scripted callback
// while the dialog is open.
class DisguiseQuestionPicture : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    platform::SetDialogFontFace(u"DejaVu Sans");
    const std::filesystem::path shipped = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    document_ = LoadUIDocumentFile(platform::Utf8ToUtf16((shipped / "lang_en-US.bin").string()), u"lang_en-US");
    ASSERT_TRUE(document_.has_value());
    // The override receives a pointer to document_, so the member must stay filled until TearDown
    // has restored the original. The text tables are reset after both the override and the
    // restore, so that no text from the previous document lingers.
    INTERNATIONAL::test::OverrideUIDocument(&*document_);
    INTERNATIONAL::test::ResetTextTables();
    tovrane::shell::GetWindowEnvironment() = tovrane::shell::DefaultWindowEnvironment();
    StartWindowAndDevice();
    platform::test::ClearDialogs();
  }
  void TearDown() override {
    take_active_disguise().reset();
    platform::test::ClearDialogs();
    INTERNATIONAL::test::RestoreUIDocument();
    INTERNATIONAL::test::ResetTextTables();
    platform::SetDialogFontFace(u"");
    ShellTest::TearDown();
  }
  std::optional<nlohmann::json> document_;
};

TEST_F(DisguiseQuestionPicture, TheRestoreQuestionShowsItsTextOnAWhitePanelAboveYesAndNo) {
  tovrane::Settings().WindowDisguiseType = kDisguiseBlack;
  SendMessageW(window_, WM_COMMAND, kDisguiseToggleCommand, 0);
  ASSERT_NE(active_disguise(), nullptr);
  test_support::Picture picture;
  std::u16string yes, no;
  // The script has to be queued before the second command, because SendMessageW returns only after
  // the dialog has closed. The callback runs first, while the controls still exist, and the click
  // on No then ends the dialog.
  platform::test::ScriptDialog(kQuestionDialogId,
               {platform::test::Call([&](HWND dialog) {
                  platform::test::PaintWindowPicture(dialog, picture.pixels, picture.width, picture.height);
                  char16_t text[32]{};
                  // GetDlgItemTextW returns the number of characters copied, which becomes the
                  // length of the string: 4 for "&Yes".
                  yes.assign(text, static_cast<std::size_t>(GetDlgItemTextW(dialog, kQuestionYes, text, 32)));
                  no.assign(text, static_cast<std::size_t>(GetDlgItemTextW(dialog, kQuestionNo, text, 32)));
                }),
                platform::test::Click(kQuestionNo)});
  SendMessageW(window_, WM_COMMAND, kDisguiseToggleCommand, 0);
  EXPECT_EQ(yes, u"&Yes");
  EXPECT_EQ(no, u"&No");
  // A width of 0 means that the callback never painted, so the comparison is not attempted.
  ASSERT_GT(picture.width, 0);
  EXPECT_TRUE(test_support::MatchesGolden(picture, "disguise_question.png", 24, 0.01));
}

}  // namespace
}  // namespace shell_test
