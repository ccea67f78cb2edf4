// The main menu's support mail (41026) and about dialog (41029) commands.
#include <gtest/gtest.h>

#include <fstream>

#include "platform/dialogs/dialogs.h"
#include "platform/kernel/strings.h"
#include "platform/windows/clipboard.h"
#include "platform/windows/shell_execute.h"
#include "app/shell_state.h"
#include "shell/resources/main_menu.h"
#include "shell/window_proc/window_proc_fixture.h"
#include "tlib/files/file_context.h"
#include "tlib/files/file_names.h"
#include "tlib/sys/log.h"

namespace shell_test {
namespace {
using namespace tovrane::shell;

// Returns an empty text when the clipboard cannot be opened or holds no Unicode text, so the
// caller's expectations fail instead of reading a null pointer.
std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (const HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* data = static_cast<const char16_t*>(GlobalLock(block))) {
      // The block belongs to the clipboard, so the text is copied up to its terminating zero while
      // the lock is held, and the block is not freed.
      text = data;
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return text;
}

TEST_F(WindowProcTest, TheSupportMailCommandOpensOneMailWithTheLogAndTheNotesOnTheClipboard) {
  const std::filesystem::path shipped = std::filesystem::path(ZERIN_TEST_OUTPUT).parent_path();
  tovrane::files::test::SetProgramFolder(platform::Utf8ToUtf16(shipped.string()) + u"/");
  tovrane::files::test::SetLanguageFolder(u"lang_en-US");
  InitFileSystem(u"HalvicorWorks\\zerin_1", u"");
  const std::filesystem::path log = home_.path() / "run.log";
  // The log begins with the three bytes of a UTF-8 byte order mark. The clipboard text is expected
  // to start directly with "the last lines", so the mark must not be carried over.
  std::ofstream(log, std::ios::binary) << "\xEF\xBB\xBFthe last lines\r\n";
  SetLogPath(platform::Utf8ToUtf16(log.string()).c_str());

  Command(kCmdSupportMail);
  // The command was sent, not posted, and is finished here. The log path and folders are
  // program-wide and are put back before the first assertion that could leave the test early.
  SetLogPath(nullptr);
  tovrane::files::test::SetProgramFolder(u"");
  tovrane::files::test::SetLanguageFolder(u"");

  const auto calls = platform::test::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 1u);
  // A reverse search limited to position 0 finds the text only at the very start, so a result of 0
  // means "begins with".
  EXPECT_EQ(calls[0].file.rfind(u"mailto:?subject=", 0), 0u);
  const std::u16string copied = ClipboardText();
  EXPECT_EQ(copied.rfind(u"the last lines\r\n", 0), 0u);
  EXPECT_NE(copied.find(u"Notes for the support"), std::u16string::npos);
}

TEST_F(WindowProcTest, TheAboutCommandShowsTheDialogInDialogBoxMode) {
  bool dialog_box_mode = false;
  platform::test::ClearDialogs();
  // The first step reads the mode while the dialog is still open, the only time it should be set;
  // the second closes it.
  platform::test::ScriptDialog(128, {platform::test::Call([&](HWND) { dialog_box_mode = tovrane::ShellState().dialog_box_mode != 0; }),
                                     platform::test::Click(IDOK)});
  Command(kCmdVersion);
  const auto ended = platform::test::DialogCalls();
  ASSERT_EQ(ended.size(), 1u);
  EXPECT_EQ(ended[0].template_id, 128);
  // The dialog ends with 0 although the click was IDOK, which is 1, so the result does not repeat
  // the button's id.
  EXPECT_EQ(ended[0].result, 0);
  EXPECT_EQ(tovrane::ShellState().dialog_box_mode, 0);
  EXPECT_TRUE(dialog_box_mode);
}

}  // namespace
}  // namespace shell_test
