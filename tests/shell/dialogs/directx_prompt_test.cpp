// The start-up check for the shader compiler library and the prompt shown without it: nothing
// shown while the library is there, the prompt for a missing one or a folder of its name, its
// answers (Enter plays on; Escape, the close box and the download button open the download
// page and end the start), its fonts and its picture.
#include <gtest/gtest.h>

#include <cmath>

#include "app/dialogs/dialog_font.h"
#include "platform/files/files.h"
#include "platform/files/paths.h"
#include "platform/input/keyboard.h"
#include "platform/kernel/library.h"
#include "platform/windows/message_box.h"
#include "platform/windows/shell_execute.h"
#include "shell/dialogs/shell_dialogs_fixture.h"
#include "support/golden_picture.h"
#include "tlib/sys/product_info.h"

namespace shell_test {
namespace {
using namespace tovrane::shell;
using platform::test::Call;

constexpr WORD kPrompt = 132;

// Lets a test decide what the system folder reports for the library and records the pages that
// would be opened. Both are shared state, so they are cleared around each test.
class DirectXPrompt : public ShellDialogs {
 protected:
  void SetUp() override {
    ShellDialogs::SetUp();
    platform::test::ClearShellExecuteCalls();
  }
  void TearDown() override {
    platform::test::ResetSystemLibraryStandIns();
    platform::test::ClearShellExecuteCalls();
    ShellDialogs::TearDown();
  }
  // Sets the attributes reported for the library: INVALID_FILE_ATTRIBUTES stands for a missing
  // file, FILE_ATTRIBUTE_DIRECTORY for a folder that has its name.
  static void LibraryIs(const DWORD attributes) {
    platform::test::SetSystemLibraryStandIn(u"D3DCompiler_43.dll", attributes);
  }
  static int PagesOpened() {
    int pages = 0;
    // The comparison adds 1 for a match and 0 otherwise, so calls that open something else are not
    // counted.
    for (const auto& call : platform::test::ShellExecuteCalls()) pages += call.file == kDirectXDownloadPage;
    return pages;
  }
};

TEST_F(DirectXPrompt, ThePresentLibraryShowsNothingEvenWhenReadOnly) {
  // Read-only is tried as well because the check must reject only a folder or a missing file, not
  // demand one particular attribute.
  for (const DWORD attributes : {FILE_ATTRIBUTE_ARCHIVE, FILE_ATTRIBUTE_READONLY}) {
    LibraryIs(attributes);
    EXPECT_TRUE(CheckDirectXFiles());
  }
  EXPECT_TRUE(platform::test::DialogCalls().empty());
  EXPECT_TRUE(platform::test::ShellExecuteCalls().empty());
}

TEST_F(DirectXPrompt, TheLibraryIsLookedForInTheSystemFolder) {
  WCHAR wow64[MAX_PATH] = {};
  // The call fails as it does on a 32-bit Windows, which has no separate folder for 32-bit
  // libraries, so the ordinary system folder is the one to search. The error is read straight
  // away, before another call can replace it.
  EXPECT_EQ(GetSystemWow64DirectoryW(wow64, MAX_PATH), 0u);
  EXPECT_EQ(GetLastError(), ERROR_CALL_NOT_IMPLEMENTED);
  WCHAR folder[MAX_PATH] = {};
  ASSERT_GT(GetSystemDirectoryW(folder, MAX_PATH), 0u);
  WCHAR path[MAX_PATH * 2] = {};
  PathCombineW(path, folder, u"d3dcompiler_43.DLL");
  // No attributes have been set in this test yet, so this is the default: the library is there as
  // a plain file.
  EXPECT_EQ(GetFileAttributesW(path), FILE_ATTRIBUTE_ARCHIVE) << "the name is found whatever its case";
  EXPECT_EQ(GetFileAttributesW(u"D3DCompiler_43.dll"), INVALID_FILE_ATTRIBUTES) << "only in the system folder";
  // From here the library is missing, and the same path must fail with the error a real lookup
  // would leave.
  LibraryIs(INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesW(path), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

// One way of answering the prompt, with what makes the prompt appear and whether the start should
// go on afterwards.
struct AnswerCase {
  const char* name;
  DWORD library;  // what the system folder holds under the library's name
  platform::test::DialogStep answer;
  bool start_goes_on;
};

// The fixture is already a test class, so only the parameter interface is added; TestWithParam
// would bring in a second test base.
class DirectXPromptAnswers : public DirectXPrompt, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(DirectXPromptAnswers, OnlyPlayingOnKeepsTheStartAndLeavingOpensTheDownloadPage) {
  LibraryIs(GetParam().library);
  // Scripted before the check, because CheckDirectXFiles shows the prompt and waits for its
  // answer.
  platform::test::ScriptDialog(kPrompt, {GetParam().answer});
  EXPECT_EQ(CheckDirectXFiles(), GetParam().start_goes_on);
  const auto calls = platform::test::DialogCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].template_id, kPrompt);
  // The different ways out reduce to two results: IDOK plays on, and IDCANCEL covers Escape, the
  // close box and the download button.
  EXPECT_EQ(calls[0].result, GetParam().start_goes_on ? IDOK : IDCANCEL);
  EXPECT_EQ(PagesOpened(), GetParam().start_goes_on ? 0 : 1);
  // The line above counts only the download page; this one counts every call, so nothing else may
  // be opened along with it.
  EXPECT_EQ(platform::test::ShellExecuteCalls().size(), GetParam().start_goes_on ? 0u : 1u);
  if (!GetParam().start_goes_on) { EXPECT_EQ(platform::test::ShellExecuteCalls()[0].show, SW_SHOWNORMAL); }
}

// Button 1436 plays on and 1437 goes to the download. The two reasons for the prompt, a folder and
// a missing file, are mixed among the answers. Each name becomes part of a test name, so it must
// be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, DirectXPromptAnswers,
    ::testing::Values(AnswerCase{"EnterWithAFolderOfItsName", FILE_ATTRIBUTE_DIRECTORY, platform::test::Key(VK_RETURN), true},
                      AnswerCase{"PlayOnWhenMissing", INVALID_FILE_ATTRIBUTES, platform::test::Click(1436), true},
                      AnswerCase{"Escape", FILE_ATTRIBUTE_DIRECTORY, platform::test::Key(VK_ESCAPE), false},
                      AnswerCase{"CloseBox", INVALID_FILE_ATTRIBUTES, platform::test::Close(), false},
                      AnswerCase{"Download", FILE_ATTRIBUTE_DIRECTORY, platform::test::Click(1437), false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectXPrompt, ThePageThatCannotOpenStillEndsTheStart) {
  LibraryIs(FILE_ATTRIBUTE_DIRECTORY);
  // Opening the page fails as if no program were registered for it. The answer was still to leave,
  // so the start must not go on.
  platform::test::FailShellExecute(SE_ERR_NOASSOC);
  platform::test::ScriptDialog(kPrompt, {platform::test::Click(1437)});
  EXPECT_FALSE(CheckDirectXFiles());
}

TEST_F(DirectXPrompt, TheWarningIsLargerFollowsTheDpiAndThePromptBeepsOnce) {
  LibraryIs(FILE_ATTRIBUTE_DIRECTORY);
  platform::test::ClearMessageBoxes();
  LONG dialog_height = 0, text_height = 0, text_height_at_144 = 0, dialog_height_at_144 = 0;
  std::u16string caption, text;
  platform::test::ScriptDialog(
      kPrompt, {Call([&](HWND dialog) {
                  // The heights are read while the prompt is open, because its font is released
                  // when it closes, as the last check shows.
                  dialog_height = ShellDialogFont(kPrompt).logfont()->lfHeight;
                  LOGFONTW font{};
                  GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, 1362, WM_GETFONT, 0, 0)), sizeof font, &font);
                  text_height = font.lfHeight;
                  WCHAR title[256] = {};
                  GetWindowTextW(dialog, title, 256);
                  caption = title;
                  text = ItemText(dialog, 1362);
                  // Both halves of the first argument carry the new DPI, 144 or 150 %. No
                  // suggested rectangle is passed, so the second argument is zero.
                  SendMessageW(dialog, WM_DPICHANGED, MAKEWPARAM(144, 144), 0);
                  dialog_height_at_144 = ShellDialogFont(kPrompt).logfont()->lfHeight;
                  GetObjectW(reinterpret_cast<HFONT>(SendDlgItemMessageW(dialog, 1362, WM_GETFONT, 0, 0)), sizeof font, &font);
                  text_height_at_144 = font.lfHeight;
                }),
                platform::test::Click(1436)});
  EXPECT_TRUE(CheckDirectXFiles());
  // With a height of zero the scaled comparisons below would hold for any factor.
  ASSERT_NE(dialog_height, 0);
  // Truncation goes towards zero: a dialog height of -12 gives -16.8 and so -16.
  const LONG larger = static_cast<LONG>(std::trunc(dialog_height * 1.4f));
  EXPECT_EQ(text_height, larger);
  EXPECT_EQ(dialog_height_at_144, static_cast<LONG>(std::trunc(dialog_height * 1.5f)));
  // The scaling starts from the warning's truncated height: -16 * 1.5 = -24, whereas -12 * 2.1
  // would end at -25.
  EXPECT_EQ(text_height_at_144, static_cast<LONG>(std::trunc(larger * 1.5f))) << "the warning keeps its own font";
  EXPECT_EQ(caption, GetProductInfoString());
  // Searching backwards from position 0 can match only at the start, so this tests the beginning
  // of the text.
  EXPECT_EQ(text.rfind(u"Some files are missing", 0), 0u);
  // Comparing the whole list checks both the kind of beep and that there was just one.
  EXPECT_EQ(platform::test::MessageBeeps(), std::vector<UINT>{MB_ICONWARNING});
  EXPECT_EQ(ShellDialogFont(kPrompt).font(), nullptr);
}

TEST_F(DirectXPrompt, ThePromptAsThePlayerSeesIt) {
  LibraryIs(FILE_ATTRIBUTE_DIRECTORY);
  test_support::Picture picture;
  // The prompt is painted before the click that closes it, while its window still exists.
  platform::test::ScriptDialog(kPrompt, {Call([&](HWND dialog) {
                                           platform::test::PaintWindowPicture(dialog, picture.pixels, picture.width,
                                                                              picture.height);
                                         }),
                                         platform::test::Click(1436)});
  EXPECT_TRUE(CheckDirectXFiles());
  EXPECT_TRUE(test_support::MatchesGolden(picture, "directx_prompt.png", 24, 0.01));
}

}  // namespace
}  // namespace shell_test
