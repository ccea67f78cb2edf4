// The web fixture with the shell's dialogs: a clean window layer, the dialogs registered in the
// player's language (the shipped English document, the tests' dialog face), and no message box,
// dialog script or recorded start left over. A test scripts every box and dialog it causes.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>

#include "platform/dialogs/dialogs.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/strings.h"
#include "platform/windows/message_box.h"
#include "platform/windows/shell_execute.h"
#include "platform/windows/window.h"
#include "shell/dialogs/shell_dialogs.h"
#include "tlib/language/text_table.h"
#include "web_fixture.h"

namespace web_test {

class WebDialogTest : public WebTest {
 protected:
  void SetUp() override {
    WebTest::SetUp();
    platform::test::DestroyAllWindows();
    platform::SetDialogFontFace(u"DejaVu Sans");
    tovrane::shell::RegisterShellDialogs();
    ClearRecords();
    const std::filesystem::path shipped = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
    document_ = LoadUIDocumentFile(platform::Utf8ToUtf16((shipped / "lang_en-US.bin").string()), u"lang_en-US");
    ASSERT_TRUE(document_.has_value());
    INTERNATIONAL::test::OverrideUIDocument(&*document_);
    INTERNATIONAL::test::ResetTextTables();
  }
  void TearDown() override {
    INTERNATIONAL::test::RestoreUIDocument();
    INTERNATIONAL::test::ResetTextTables();
    EXPECT_EQ(platform::test::PendingMessageBoxAnswers(), 0) << "an answer was left over";
    EXPECT_EQ(platform::test::PendingDialogScripts(), 0) << "a dialog script was left over";
    ClearRecords();
    platform::SetDialogFontFace(u"");
    platform::test::DestroyAllWindows();
    WebTest::TearDown();
  }
  static void ClearRecords() {
    platform::test::ClearDialogs();
    platform::test::ClearMessageBoxes();
    platform::test::ClearShellExecuteCalls();
  }
  bool Logged(const std::u16string& text) const { return log_.Text().find(text) != std::u16string::npos; }

  std::optional<nlohmann::json> document_;
  platform::test::DebugOutputCapture log_;
};

}  // namespace web_test
