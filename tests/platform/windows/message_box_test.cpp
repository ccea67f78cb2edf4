// Scripted message boxes and ShellExecuteW recorded instead of started.
#include <filesystem>
#include <fstream>

#include "platform/files/paths.h"
#include "support/temp_home.h"
#include "support/test_names.h"
#include "window_log.h"

namespace message_box_test {

using namespace window_test;

namespace {
class MessageBoxes : public WindowTest {};
class ShellExecute : public WindowTest {};

// One box type with the button that must answer it when nobody can be asked.
struct DefaultCase {
  const char* name;
  UINT type;
  int answer;
};
class DefaultAnswers : public ::testing::TestWithParam<DefaultCase> {};
}  // namespace

TEST_F(MessageBoxes, ScriptedBoxesAnswerInOrderAndAreRecorded) {
  HWND window = MakeWindow();
  // Answers are queued before the boxes open and used first in, first out; both being taken leaves
  // none pending.
  platform::test::ScriptMessageBox(IDYES);
  platform::test::ScriptMessageBox(IDNO);
  EXPECT_EQ(MessageBoxW(window, u"Connect to the network?", u"Question", MB_YESNO | MB_ICONQUESTION), IDYES);
  EXPECT_EQ(MessageBoxW(nullptr, u"Start anyway?", nullptr, MB_YESNO | MB_DEFBUTTON2), IDNO);
  EXPECT_EQ(platform::test::PendingMessageBoxAnswers(), 0);
  const auto calls = platform::test::MessageBoxCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].owner, window);
  EXPECT_EQ(calls[0].text, u"Connect to the network?");
  EXPECT_EQ(calls[0].caption, u"Question");
  // The second box was given no caption, and "Error" is recorded in its place.
  EXPECT_EQ(calls[1].caption, u"Error");
  EXPECT_EQ(calls[1].type, MB_YESNO | MB_DEFBUTTON2);
}

TEST_F(MessageBoxes, AnUnscriptedBoxStopsATestRunInsteadOfWaiting) {
  // This style runs the test binary afresh for the dying process, so threads already running in
  // this one can't upset it. The text expected below is looked for in what that process writes to
  // stderr.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(MessageBoxW(nullptr, u"Nobody answers this", u"Caption", MB_OK), "Unscripted message box");
}

// The answer follows from the type alone, so no box is opened and nothing needs to be scripted.
TEST_P(DefaultAnswers, WithoutAnyoneToAskTheDefaultButtonAnswers) {
  EXPECT_EQ(platform::test::DefaultMessageBoxAnswer(GetParam().type), GetParam().answer);
}

// The default is counted among the buttons the type has: the third of yes, no and cancel is
// cancel. A position the box lacks falls back to the first button, and the icon bits don't affect
// the choice.
INSTANTIATE_TEST_SUITE_P(Types, DefaultAnswers,
                         ::testing::Values(DefaultCase{"ok", MB_OK, IDOK},
                                           DefaultCase{"ok_cancel", MB_OKCANCEL, IDOK},
                                           DefaultCase{"yes_no", MB_YESNO, IDYES},
                                           DefaultCase{"yes_no_second_default", MB_YESNO | MB_DEFBUTTON2, IDNO},
                                           DefaultCase{"yes_no_cancel_third_default", MB_YESNOCANCEL | MB_DEFBUTTON3,
                                                       IDCANCEL},
                                           DefaultCase{"retry_cancel_with_warning_icon",
                                                       MB_RETRYCANCEL | MB_ICONWARNING, IDRETRY},
                                           DefaultCase{"ok_with_a_fourth_default_it_lacks", MB_OK | MB_DEFBUTTON4,
                                                       IDOK}),
                         test_support::ByName());

TEST_F(ShellExecute, PagesAndFoldersAreHandedToXdgOpenAndRecordedInTests) {
  test_support::TempDir dir;
  std::filesystem::create_directories(dir.path() / "ss");
  std::u16string folder;
  // Builds the path with backslashes, so /a/ss becomes \a\ss; the recorded command must have the
  // slashes back.
  for (char c : (dir.path() / "ss").string()) folder += (c == '/') ? u'\\' : static_cast<char16_t>(c);
  const auto page = ShellExecuteW(nullptr, u"open", u"https://example.org/zerin?x=1&y=2", nullptr, nullptr, SW_SHOWNORMAL);
  // Leaving out the verb has the same effect as "open".
  const auto opened = ShellExecuteW(nullptr, nullptr, folder.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  // ShellExecuteW answers a value above 32 for success, and the error codes lie at or below it.
  EXPECT_GT(reinterpret_cast<ULONG_PTR>(page), 32u);
  EXPECT_GT(reinterpret_cast<ULONG_PTR>(opened), 32u);
  const auto calls = platform::test::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"xdg-open", "https://example.org/zerin?x=1&y=2"}));
  EXPECT_EQ(calls[0].show, SW_SHOWNORMAL);
  EXPECT_EQ(calls[1].argv, (std::vector<std::string>{"xdg-open", (dir.path() / "ss").string()}));
  // The record keeps the name as the caller gave it, next to the converted one in the command.
  EXPECT_EQ(calls[1].file, folder);
}

TEST_F(ShellExecute, MissingFilesAndUnknownVerbsFail) {
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, nullptr, u"/no/such/manual.pdf", nullptr, nullptr, 1)),
            static_cast<ULONG_PTR>(SE_ERR_FNF));
  // An unknown verb fails even though the same kind of address opens with a known one.
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, u"runas", u"https://example.org", nullptr, nullptr, 1)),
            static_cast<ULONG_PTR>(SE_ERR_NOASSOC));
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, nullptr, u"", nullptr, nullptr, 1)),
            static_cast<ULONG_PTR>(SE_ERR_FNF));
  // None of these failures got as far as a start, so none is recorded and the mail address below
  // is the first.
  EXPECT_TRUE(platform::test::ShellExecuteCalls().empty());
  ShellExecuteW(nullptr, nullptr, u"mailto:support@example.org?subject=a%20b", nullptr, nullptr, SW_SHOWDEFAULT);
  EXPECT_EQ(platform::test::ShellExecuteCalls().size(), 1u);
}

TEST_F(ShellExecute, AProgramItsOwnerMayExecuteStartsItselfWithItsArgumentsInItsFolder) {
  test_support::TempDir dir;
  const std::filesystem::path program = dir.path() / "setup.exe";
  // The temporary stream is closed at the end of this statement, so the contents are written
  // before the file is used. A file made this way has no execute permission.
  std::ofstream(program) << "program";
  const std::u16string path = platform::FromHostPath(program.string());
  const std::u16string folder = platform::FromHostPath(dir.path().string());
  // The same call is made before and after the permission is given: first the file goes to
  // xdg-open without its arguments, then it runs itself.
  ShellExecuteW(nullptr, u"open", path.c_str(), u"--quiet \"a b\"", folder.c_str(), SW_SHOWNORMAL);
  ASSERT_TRUE(platform::MakeExecutableForOwner(path.c_str()));
  EXPECT_NE(std::filesystem::status(program).permissions() & std::filesystem::perms::owner_exec,
            std::filesystem::perms::none);
  EXPECT_EQ(std::filesystem::status(program).permissions() & std::filesystem::perms::others_exec,
            std::filesystem::perms::none)
      << "only its owner";
  ShellExecuteW(nullptr, u"open", path.c_str(), u"--quiet \"a b\"", folder.c_str(), SW_SHOWNORMAL);
  ShellExecuteW(nullptr, nullptr, path.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  const auto calls = platform::test::ShellExecuteCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].argv, (std::vector<std::string>{"xdg-open", program.string()})) << "not executable yet";
  // The command line is split at spaces outside quotes, so "a b" stays one argument and loses its
  // quotes.
  EXPECT_EQ(calls[1].argv, (std::vector<std::string>{program.string(), "--quiet", "a b"}));
  EXPECT_EQ(calls[1].folder, folder);
  EXPECT_EQ(calls[2].argv, (std::vector<std::string>{program.string()}));
  EXPECT_FALSE(platform::MakeExecutableForOwner(folder.c_str())) << "a folder is no program";
}

TEST_F(ShellExecute, ATestMayMakeTheStartFail) {
  // The given code becomes the answer of the next start, which is still recorded, unlike a file
  // that isn't found.
  platform::test::FailShellExecute(SE_ERR_ACCESSDENIED);
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, nullptr, u"https://example.org", nullptr, nullptr, 1)),
            static_cast<ULONG_PTR>(SE_ERR_ACCESSDENIED));
  EXPECT_EQ(platform::test::ShellExecuteCalls().size(), 1u);
  // Clearing drops the forced failure together with the records. The start after it answers 42,
  // which is above 32 and so means success.
  platform::test::ClearShellExecuteCalls();
  EXPECT_EQ(reinterpret_cast<ULONG_PTR>(ShellExecuteW(nullptr, nullptr, u"https://example.org", nullptr, nullptr, 1)),
            42u);
}

}  // namespace message_box_test
