// The update download against the tests' server: the files in order with their names and the
// bar over all of them, the picture halfway, empty files, the refusals that end it with 3, the
// player's cancel answered both ways, and a dialog closed in the middle that takes its thread
// along.
#include "shell/dialogs/update_download_dialog.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <sstream>

#include "platform/dialogs/controls.h"
#include "platform/kernel/clock.h"
#include "platform/net/wininet.h"
#include "support/golden_picture.h"
#include "shell/web/update_fixture.h"

namespace update_download_dialog_test {

using namespace platform::test;

namespace {
using test_support::HttpReply;
using tovrane::shell::kDownloadProgressBar;
using tovrane::shell::kDownloadProgressText;
using tovrane::shell::kUpdateDownloadDialogId;

// RunDialog hands this to the dialog procedure as its LPARAM. The first test never passes it and
// still expects it from the whole check: major=1, minor=5 and revision=2 of its reply come out as
// "1.05b".
constexpr char16_t kCaption[] = u"Downloading Zerin ver.1.05b...";

// Fixture that scripts the modal dialog before it opens: a test queues steps and message box
// answers, makes one blocking call and afterwards checks what was recorded, `shown_` included.
// Tests that need a fixed point in the download let the server hold a reply back after some bytes.
class UpdateDownload : public update_test::UpdateTest {
 public:
  static constexpr DWORD kPatientMs = 10 * 60 * 1000;
  void SetUp() override {
    UpdateTest::SetUp();
    // The tests pause the server until a scripted step resumes it; a loaded machine must not
    // turn that pause into the network's idle time-out.
    platform::test::SetInternetTimeouts(0, kPatientMs);
    platform::test::SetRequestDeadline(kPatientMs);
    tovrane::shell::test::SetDownloadProgressObserver(
        [this](const std::u16string& text, int permille) { shown_.push_back({text, permille}); });
  }
  // Takes the observer off while `shown_`, which it writes to, still exists, and withdraws the
  // long network limits so that they do not reach the next test.
  void TearDown() override {
    tovrane::shell::test::SetDownloadProgressObserver(nullptr);
    platform::test::SetInternetTimeouts(0, 0);
    platform::test::SetRequestDeadline(0);
    UpdateTest::TearDown();
  }

  // The release's lines as the check leaves them for the download.
  static void Release(const std::string& lines) {
    // A test may call this twice with different lines, so the values of the earlier release are
    // dropped first.
    tovrane::shell::UpdateReplyValues().clear();
    // The parser takes a whole reply, so the line "101" goes before the release's own lines. No
    // signature is added, unlike in the replies that go through RunUpdateCheck.
    tovrane::shell::ParseUpdateReply("101\n" + lines, tovrane::shell::UpdateReplyValues());
  }
  // Opens the dialog alone, without the check and its question, so a test has to call `Release`
  // first. The call blocks until the dialog ends and returns the value given to EndDialog, in
  // these tests IDOK or 3.
  INT_PTR RunDialog() {
    return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kUpdateDownloadDialogId), nullptr,
                           tovrane::shell::UpdateDownloadDialogProc, reinterpret_cast<LPARAM>(kCaption));
  }
  static std::u16string ItemText(HWND dialog, int id) {
    WCHAR text[1024] = {};
    GetDlgItemTextW(dialog, id, text, 1024);
    return text;
  }
  // The bar runs to 1000, the same scale as the permille the observer gets: 1500 of 3000 bytes
  // reads as 500.
  static int BarPosition(HWND dialog) {
    return static_cast<int>(SendDlgItemMessageW(dialog, kDownloadProgressBar, PBM_GETPOS, 0, 0));
  }
  // A step that waits until the server holds a reply back and the dialog shows `permille`.
  DialogStep WaitForThePause(int permille) {
    // The server is asked with a wait of zero, so the step returns at once and does not hold up
    // the dialog's messages. Both conditions are needed: the server may already be holding the
    // reply back while the last bytes it sent have not yet moved the bar.
    return DialogStep{[this, permille](HWND dialog) {
      return server_.WaitUntilPaused(std::chrono::milliseconds(0)) && BarPosition(dialog) == permille;
    }};
  }
  DialogStep ResumeTheServer() {
    return Call([this](HWND) { server_.Resume(); });
  }
  // The index of the first shown text that holds `part`, searching from `from`; -1 when none does.
  int FirstShown(const std::u16string& part, int from = 0) const {
    for (int i = from; i < static_cast<int>(shown_.size()); ++i)
      if (shown_[i].first.find(part) != std::u16string::npos) return i;
    return -1;
  }
  // Binary mode keeps the bytes as they were written. A missing file reads as an empty string, so
  // a test of an empty file must also check that the file exists.
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(Folder() / name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
  }
  std::vector<std::string> FilePaths() const {
    std::vector<std::string> paths;
    // Requests outside the files folder, such as the check's own, are left out, and the seven
    // characters of "/files/" are cut off: "/files/a.bin" gives "a.bin".
    for (const auto& request : server_.Requests())
      if (request.Path().rfind("/files/", 0) == 0) paths.push_back(request.Path().substr(7));
    return paths;
  }

  std::vector<std::pair<std::u16string, int>> shown_;
};

TEST_F(UpdateDownload, ThreeFilesComeInTheirOrderEachNamedInTheProgressAndTheBarRunsOverAll) {
  ServeReply(Signed("name=Zerin\nmajor=1\nminor=5\nrevision=2\n" + ServeFile("a.bin", std::string(1000, 'a')) +
                    ServeFile("b.bin", std::string(1000, 'b')) + ServeFile("setup.exe", std::string(1000, 's')) +
                    "exec=setup.exe\n"));
  std::u16string caption;
  // The box that offers the update comes before the dialog. Its answer has to be queued here
  // because RunUpdateCheck returns only when everything is over.
  ScriptMessageBox(IDYES);
  ScriptDialog(kUpdateDownloadDialogId, {Call([&](HWND dialog) {
                                           WCHAR text[256] = {};
                                           GetWindowTextW(dialog, text, 256);
                                           caption = text;
                                         }),
                                         WaitForTheEnd()});
  EXPECT_EQ(tovrane::shell::RunUpdateCheck(nullptr), 1);
  EXPECT_EQ(caption, kCaption);
  EXPECT_EQ(FilePaths(), (std::vector<std::string>{"a.bin", "b.bin", "setup.exe", "a.bin", "b.bin", "setup.exe"}))
      << "the sizes first, then the files";
  EXPECT_EQ(ReadFile("a.bin"), std::string(1000, 'a'));
  EXPECT_EQ(ReadFile("b.bin"), std::string(1000, 'b'));
  EXPECT_EQ(ReadFile("setup.exe"), std::string(1000, 's'));
  // The share is cut off, not rounded: 1000 of 3000 bytes shows 33.3, and 2000 of 3000 shows 66.6
  // rather than 66.7.
  const int a = FirstShown(u"Downloading a.bin (1000byte/1000byte)\n33.3% complete.");
  const int b = FirstShown(u"Downloading b.bin (1000byte/1000byte)\n66.6% complete.", a);
  const int setup = FirstShown(u"Downloading setup.exe (1000byte/1000byte)\n100.0% complete.", b);
  EXPECT_GE(a, 0);
  EXPECT_GT(b, a);
  EXPECT_GT(setup, b);
  ASSERT_FALSE(shown_.empty());
  EXPECT_EQ(shown_.back().second, 1000);
  // Neighbours may be equal, since a text can change without moving the bar by a whole thousandth,
  // but the bar must not fall back when the next file starts.
  for (std::size_t i = 1; i < shown_.size(); ++i) EXPECT_LE(shown_[i - 1].second, shown_[i].second);
  const std::vector<DWORD> sleeps = RecordedSleeps();
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 100u), 3) << "a pause after each file opened";
  EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1000u), 1) << "and one before the end";
  ASSERT_EQ(ShellExecuteCalls().size(), 1u);
  EXPECT_TRUE(tovrane::shell::UpdateReplyValues().empty());
}

TEST_F(UpdateDownload, HalfwayThroughTheReleaseTheDialogShowsTheSecondFileAtHalf) {
  // Every reading of the clock is 100 ms after the one before, so every pass shows its text.
  std::atomic<std::int64_t> now{0};
  // fetch_add returns the value before the addition, so the readings are 0, 100, 200 ms and so on.
  // The counter is atomic because the download runs on a thread of its own.
  SetClockSource([&now] { return now.fetch_add(100'000'000); });
  HttpReply paused;
  paused.pause_after = 500;
  Release(ServeFile("a.bin", std::string(1000, 'a')) + ServeFile("b.bin", std::string(1000, 'b'), paused) +
          ServeFile("setup.exe", std::string(1000, 's')) + "exec=setup.exe\n");
  test_support::Picture picture;
  std::u16string text;
  // The 1000 bytes of a.bin and 500 of b.bin are half of the 3000, hence 500 on the bar. Text and
  // picture are taken before the server resumes, so no further bytes can change them in between.
  ScriptDialog(kUpdateDownloadDialogId, {WaitForThePause(500), Call([&](HWND dialog) {
                                           text = ItemText(dialog, kDownloadProgressText);
                                           PaintWindowPicture(dialog, picture.pixels, picture.width, picture.height);
                                         }),
                                         ResumeTheServer(), WaitForTheEnd()});
  const INT_PTR result = RunDialog();
  // The source refers to the local counter, so it has to be removed before this function returns.
  SetClockSource({});
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(text, u"Downloading b.bin (500byte/1000byte)\n50.0% complete.");
  EXPECT_TRUE(test_support::MatchesGolden(picture, "update_download_dialog.png", 24, 0.01));
}

TEST_F(UpdateDownload, FilesAnnouncedEmptyShowNoProgressAndStillComplete) {
  // The total is 0 bytes, so no share can be had by dividing by it. The bar has to stay at 0 until
  // the end, and the dialog must still finish with IDOK.
  Release(ServeFile("a.bin", "") + ServeFile("setup.exe", "") + "exec=setup.exe\n");
  ScriptDialog(kUpdateDownloadDialogId, {WaitForTheEnd()});
  EXPECT_EQ(RunDialog(), IDOK);
  ASSERT_FALSE(shown_.empty());
  for (const auto& [text, permille] : shown_) EXPECT_EQ(permille, 0) << platform::Utf16ToUtf8(text);
  EXPECT_GE(FirstShown(u"Downloading setup.exe (0byte/0byte)\n0.0% complete."), 0);
  EXPECT_TRUE(std::filesystem::exists(Folder() / "setup.exe"));
}

TEST_F(UpdateDownload, AFileWithoutALengthOrNoFileAtAllEndsTheDialogWithThree) {
  HttpReply unmeasured;
  // Without a length in the reply the total cannot be added up, so the dialog ends in the size
  // pass and a.bin is not requested a second time.
  unmeasured.content_length = false;
  Release(ServeFile("a.bin", "bytes", unmeasured) + "exec=a.bin\n");
  ScriptDialog(kUpdateDownloadDialogId, {WaitForTheEnd()});
  EXPECT_EQ(RunDialog(), 3);
  EXPECT_TRUE(Logged(platform::Utf8ToUtf16("Connect failed(12150) : " + FilesUrl() + "a.bin")));
  // A release that names no file ends the same way without a request, so the list checked below
  // still holds just the a.bin of the first dialog.
  Release("name=Zerin\n");
  ScriptDialog(kUpdateDownloadDialogId, {WaitForTheEnd()});
  EXPECT_EQ(RunDialog(), 3);
  EXPECT_TRUE(MessageBoxCalls().empty());
  EXPECT_EQ(FilePaths(), std::vector<std::string>{"a.bin"}) << "nothing is fetched after a failed size pass";
}

TEST_F(UpdateDownload, AFileThatDoesNotMatchItsDigestEndsWithAnErrorAndStartsNothing) {
  std::string lines = ServeFile("setup.exe", "the installer") + "exec=setup.exe\n";
  // ServeFile has to run first: the lines it returned describe "the installer", and only
  // afterwards is the reply under the same path replaced by other bytes.
  server_.SetReply("/files/setup.exe", test_support::TextReply("a tampered installer"));
  ServeReply(Signed("name=Zerin\nmajor=9\n" + lines));
  ScriptMessageBox(IDYES);
  ScriptMessageBox(IDOK);
  ScriptDialog(kUpdateDownloadDialogId, {WaitForTheEnd()});
  // The failed download makes the check return 0, against 1 in the test where the installer is
  // started.
  EXPECT_EQ(tovrane::shell::RunUpdateCheck(nullptr), 0);
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[1].text, u"An error occurred while downloading " + platform::Utf8ToUtf16(FilesUrl()) +
                               u"setup.exe.\nThe update will be cancelled.");
  EXPECT_EQ(boxes[1].caption, u"Error");
  EXPECT_EQ(boxes[1].type, MB_OK | MB_ICONERROR);
  EXPECT_TRUE(ShellExecuteCalls().empty());
  EXPECT_EQ(DialogCalls().back().result, 3);
}

TEST_F(UpdateDownload, CancelAnsweredNoChangesNothing) {
  HttpReply paused;
  paused.pause_after = 500;
  Release(ServeFile("setup.exe", std::string(1000, 's'), paused) + "exec=setup.exe\n");
  ScriptMessageBox(IDNO);
  // The click comes with 500 of 1000 bytes in, so there is a download left to go on with. The
  // server resumes only after the No, and the same file must then be completed.
  ScriptDialog(kUpdateDownloadDialogId, {WaitForThePause(500), Click(IDCANCEL), ResumeTheServer(), WaitForTheEnd()});
  EXPECT_EQ(RunDialog(), IDOK);
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, tovrane::shell::SystemText(153));
  EXPECT_EQ(boxes[0].caption, u"Question");
  // The second button, No, is the default, so pressing Enter by accident does not stop the
  // download.
  EXPECT_EQ(boxes[0].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_EQ(ReadFile("setup.exe"), std::string(1000, 's'));
}

TEST_F(UpdateDownload, CancelAnsweredYesEndsWithThreeAndAnEmptyFolderWhileTheServerStillWaits) {
  HttpReply paused;
  paused.pause_after = 500;
  ServeReply(Signed("name=Zerin\nmajor=9\n" + ServeFile("a.bin", std::string(1000, 'a')) +
                    ServeFile("setup.exe", std::string(1000, 's'), paused) + "exec=setup.exe\n"));
  ScriptMessageBox(IDYES);  // the update
  ScriptMessageBox(IDYES);  // stop it
  ScriptMessageBox(IDOK);   // where the check is switched off
  // With a.bin and half of setup.exe in, 1500 of 2000 bytes, the bar stands at 750. No step
  // resumes the server, so the dialog has to end while the rest of the reply is still held back.
  ScriptDialog(kUpdateDownloadDialogId, {WaitForThePause(750), Click(IDCANCEL), WaitForTheEnd()});
  EXPECT_EQ(tovrane::shell::RunUpdateCheck(nullptr), 0);
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[1].text, tovrane::shell::SystemText(153));
  EXPECT_EQ(boxes[2].text, tovrane::shell::SystemText(151));
  EXPECT_EQ(boxes[2].caption, u"Information");
  EXPECT_EQ(DialogCalls().back().result, 3);
  // By then a.bin was complete, and it must be gone too, not just the half-written setup.exe.
  EXPECT_TRUE(std::filesystem::is_empty(Folder()));
  EXPECT_TRUE(ShellExecuteCalls().empty());
}

// EndDialog is called directly instead of clicking Cancel, so no question is asked. The server is
// not resumed here either: the thread must be brought out of its unfinished download before it can
// be joined.
TEST_F(UpdateDownload, ADialogClosedInTheMiddleJoinsItsThread) {
  HttpReply paused;
  paused.pause_after = 500;
  Release(ServeFile("setup.exe", std::string(1000, 's'), paused) + "exec=setup.exe\n");
  ScriptDialog(kUpdateDownloadDialogId,
               {WaitForThePause(500), Call([](HWND dialog) { EndDialog(dialog, 3); })});
  EXPECT_EQ(RunDialog(), 3);
  EXPECT_EQ(OpenInternetHandleCount(), 0) << "the thread closed its client before the dialog was gone";
  EXPECT_TRUE(tovrane::shell::UpdateReplyValues().empty());
  EXPECT_TRUE(std::filesystem::is_empty(Folder())) << "a stopped download leaves nothing";
  EXPECT_TRUE(MessageBoxCalls().empty());
}

}  // namespace

}  // namespace update_download_dialog_test
