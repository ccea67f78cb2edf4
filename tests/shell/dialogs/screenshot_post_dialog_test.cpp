// Posting a screenshot against the tests' server: the rules shown whole, the refusals that end
// the dialog, the title that must not be empty, the question, the form the server receives and
// the message of every kind of answer; the picture of the dialog with its rules; and the story
// engine's flag that allows posting.
#include "shell/dialogs/screenshot_post_dialog.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/dialogs/controls.h"
#include "platform/files/paths.h"
#include "script/state/scene_state.h"
#include "script/scene/frame/system_flags.h"
#include "shell/window_proc/window_environment.h"
#include "support/golden_picture.h"
#include "support/test_names.h"
#include "shell/web/web_dialog_fixture.h"

namespace screenshot_post_dialog_test {

using namespace platform::test;

namespace {
using test_support::HttpReply;
using test_support::TextReply;
using tovrane::shell::kScreenshotPostDialogId;

// The rules as the server sends them by default. The text begins with a star and opens the dialog;
// the reply in these tests that lacks the star ends it in a message box instead.
constexpr char kRules[] = "*Posting rules\r\nBe kind to other players.\r\nNo pictures of the last chapter.";

// Every test starts with a picture on disk and a server that already serves the rules, so a test
// sets only the replies that matter to it.
class ScreenshotPosting : public web_test::WebDialogTest {
 protected:
  // The base goes first, because the home folder and the server it provides are used straight
  // after.
  void SetUp() override {
    WebDialogTest::SetUp();
    picture_ = (home_.path() / "250314_150926.png").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before any dialog reads it. The content is no real picture; the form test looks for these
    // very bytes in the upload.
    std::ofstream(picture_, std::ios::binary) << "PNG bytes";
    server_.SetReply("/ss_regulation.php", TextReply(kRules));
  }
  // Runs the dialog as the window procedure's posting does.
  INT_PTR Post() {
    // The call is modal and returns only when the dialog has ended, so the steps and message box
    // answers must be scripted before it. The dialog gets the address of the fixture's string,
    // which outlives the call. The result is -1 after Cancel or without rules, and 0 once an
    // upload was answered.
    return DialogBoxParamW(nullptr, MAKEINTRESOURCEW(kScreenshotPostDialogId), nullptr,
                           tovrane::shell::ScreenshotPostDialogProc, reinterpret_cast<LPARAM>(&picture_));
  }
  static std::u16string ItemText(HWND dialog, int id) {
    // Zeroed, so a control without text gives an empty string. Longer texts are cut at 4095
    // characters and the closing null.
    WCHAR text[4096] = {};
    GetDlgItemTextW(dialog, id, text, 4096);
    return text;
  }
  // Keeps the POST requests in the order they arrived. Fetching the rules also reaches the server,
  // but not as a POST, so an empty result means that no picture was sent.
  std::vector<test_support::RecordedRequest> Uploads() const {
    std::vector<test_support::RecordedRequest> posts;
    for (const auto& request : server_.Requests())
      if (request.method == "POST") posts.push_back(request);
    return posts;
  }
  // The full path of the picture. The dialog takes it whole, but the form carries only the file
  // name.
  std::string picture_;
};

TEST_F(ScreenshotPosting, TheRulesAreShownWholeStarIncludedAndTheTitleHasTheFocus) {
  test_support::Picture picture;
  std::u16string rules;
  bool title_focused = false;
  // The steps run inside Post while the window exists. Text, focus and picture must be taken
  // there, since the window is gone when Post returns.
  ScriptDialog(kScreenshotPostDialogId, {Call([&](HWND dialog) {
                                           rules = ItemText(dialog, tovrane::shell::kPostRulesText);
                                           title_focused = GetFocus() == GetDlgItem(dialog, tovrane::shell::kPostTitleEdit);
                                           PaintWindowPicture(dialog, picture.pixels, picture.width, picture.height);
                                         }),
                                         Click(IDCANCEL)});
  EXPECT_EQ(Post(), -1);
  EXPECT_EQ(rules, u"*Posting rules\r\nBe kind to other players.\r\nNo pictures of the last chapter.");
  EXPECT_TRUE(title_focused);
  EXPECT_TRUE(Uploads().empty());
  EXPECT_TRUE(MessageBoxCalls().empty());
  EXPECT_TRUE(test_support::MatchesGolden(picture, "screenshot_post_dialog.png", 24, 0.01));
}

TEST_F(ScreenshotPosting, WithoutRulesTheDialogEndsWithTheServersWordsOrTheConnectionText) {
  // Bytes in code page 932 with no leading star. No dialog steps are scripted in this test,
  // because the dialog ends before it could take any.
  server_.SetReply("/ss_regulation.php", TextReply("\x8d\xa1\x82\xcd\x93\x8a\x8d\x65\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1"));
  ScriptMessageBox(IDOK);
  EXPECT_EQ(Post(), -1);
  HttpReply dropped;
  // The connection closes without an answer, so there are no words of the server to show and text
  // 167 takes their place.
  dropped.no_reply = true;
  server_.SetReply("/ss_regulation.php", dropped);
  ScriptMessageBox(IDOK);
  EXPECT_EQ(Post(), -1);
  // The list runs on across both calls of Post: entry 0 belongs to the refusal and entry 1 to the
  // dropped connection.
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"今は投稿できません") << "the server's text, in code page 932";
  EXPECT_EQ(boxes[0].caption, u"Error");
  EXPECT_EQ(boxes[1].text, tovrane::shell::SystemText(167));
  EXPECT_EQ(boxes[1].caption, u"Error");
}

TEST_F(ScreenshotPosting, AnEmptyTitleOrANoKeepsTheDialogOpenAndSendsNothing) {
  ScriptMessageBox(IDOK);  // the title is empty
  ScriptMessageBox(IDNO);  // the question
  // The first Send finds no title and shows text 176 without asking the question. The second has a
  // title and asks, and the answer is No. The dialog is still open after both, so it takes the
  // final Cancel to end it with -1.
  ScriptDialog(kScreenshotPostDialogId, {Click(tovrane::shell::kPostSendButton),
                                         Type(tovrane::shell::kPostTitleEdit, u"Harbour at dusk"),
                                         Click(tovrane::shell::kPostSendButton), Click(IDCANCEL)});
  EXPECT_EQ(Post(), -1);
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, tovrane::shell::SystemText(176));
  EXPECT_EQ(boxes[0].caption, u"Information");
  EXPECT_EQ(boxes[1].text, u"Harbour at dusk\r\nNot marked as containing spoilers.\r\nPost this screenshot?");
  EXPECT_EQ(boxes[1].caption, u"Question");
  // The second button is the default, so pressing Enter at the question answers No.
  EXPECT_EQ(boxes[1].type, MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2);
  EXPECT_TRUE(Uploads().empty());
}

// One reply of the server and the message box it must lead to.
struct AnswerCase {
  const char* name;
  const char* reply;
  const char16_t* shown;  // null: text 167
  const char16_t* caption;
};

class UploadAnswers : public ScreenshotPosting, public ::testing::WithParamInterface<AnswerCase> {};

// Whatever the answer says, the dialog ends with 0 and the picture was sent once. "503 The server
// is busy" shows the words after the number as an error, while "42 unexpected" has a number that
// is neither negative nor at least 100, so its words give way to text 167.
TEST_P(UploadAnswers, TheFirstTokenOfTheAnswerChoosesTheMessage) {
  server_.SetReply("/ss_upload.php", TextReply(GetParam().reply));
  ScriptMessageBox(IDYES);  // the question
  ScriptMessageBox(IDOK);   // the answer
  ScriptDialog(kScreenshotPostDialogId, {Type(tovrane::shell::kPostTitleEdit, u"Harbour at dusk"),
                                         SetCheck(tovrane::shell::kPostSpoilerCheck, true),
                                         Click(tovrane::shell::kPostSendButton)});
  EXPECT_EQ(Post(), 0);
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, u"Harbour at dusk\r\nMarked as containing spoilers.\r\nPost this screenshot?");
  // The null check comes before the string is built, as a string must not be constructed from a
  // null pointer.
  EXPECT_EQ(boxes[1].text, GetParam().shown ? std::u16string(GetParam().shown) : tovrane::shell::SystemText(167));
  EXPECT_EQ(boxes[1].caption, GetParam().caption);
  ASSERT_EQ(Uploads().size(), 1u);
}

// The cases cover the edges of the parsing: only the first line of the words is shown, a bare
// "100" still brings up a box with no text, and an empty reply shows the word Error rather than
// text 167.
INSTANTIATE_TEST_SUITE_P(
    Codes, UploadAnswers,
    ::testing::Values(AnswerCase{"posted", "100 Thank you for posting!\r\nsecond line", u"Thank you for posting!",
                                 u"Information"},
                      AnswerCase{"posted_in_932", "100 \x93\x8a\x8d\x65\x82\xb5\x82\xdc\x82\xb5\x82\xbd", u"投稿しました",
                                 u"Information"},
                      AnswerCase{"posted_without_words", "100", u"", u"Information"},
                      AnswerCase{"refused", "503 The server is busy", u"The server is busy", u"Error"},
                      AnswerCase{"negative", "-1 Not allowed", u"Not allowed", u"Error"},
                      AnswerCase{"below_100", "42 unexpected", nullptr, u"Error"},
                      AnswerCase{"no_number", "OK fine", nullptr, u"Error"},
                      AnswerCase{"nothing", "", u"Error", u"Error"}),
    test_support::ByName());

TEST_F(ScreenshotPosting, TheFormCarriesTheTitleTheSpoilerMarkAndThePictureByItsName) {
  server_.SetReply("/ss_upload.php", TextReply("100 ok"));
  ScriptMessageBox(IDYES);
  ScriptMessageBox(IDOK);
  ScriptDialog(kScreenshotPostDialogId, {Type(tovrane::shell::kPostTitleEdit, u"Harbour at dusk"),
                                         Click(tovrane::shell::kPostSendButton)});
  EXPECT_EQ(Post(), 0);
  // Stops the test here when nothing was sent, since the next line takes the first element.
  ASSERT_EQ(Uploads().size(), 1u);
  const test_support::RecordedRequest upload = Uploads()[0];
  EXPECT_EQ(upload.Path(), "/ss_upload.php");
  const std::string& body = upload.body;
  // Each search includes the line ends of the multipart form. The blank line parts a field's
  // header from its value, so a match proves that the value belongs to that name. The spoiler box
  // was left alone, hence "0" for "secret".
  const std::size_t picture = body.find("name=\"ss\"; filename=\"250314_150926.png\"\r\n");
  const std::size_t comment = body.find("name=\"comment\"\r\n\r\nHarbour at dusk\r\n");
  const std::size_t secret = body.find("name=\"secret\"\r\n\r\n0\r\n");
  ASSERT_NE(picture, std::string::npos) << body;
  ASSERT_NE(comment, std::string::npos) << body;
  ASSERT_NE(secret, std::string::npos) << body;
  EXPECT_LT(comment, secret) << "the texts in the form's order, after the picture as the client sends files";
  EXPECT_NE(body.find("PNG bytes"), std::string::npos);
  EXPECT_EQ(body.find(home_.path().string()), std::string::npos) << "the folders stay at home";
  EXPECT_TRUE(std::ifstream(picture_).good()) << "the picture stays on disk";
}

}  // namespace

namespace {
// The environment is made before the flag is set, yet its answer changes with the flag, so the
// flag is read at each call. The scene state is shared by the whole program; resetting it at the
// end keeps flag 13 from reaching later tests.
TEST(PostingPermission, IsTheStoryEnginesUploadFlag) {
  tovrane::script::test::ResetSceneState();
  const tovrane::shell::WindowEnvironment environment = tovrane::shell::DefaultWindowEnvironment();
  EXPECT_FALSE(environment.allows_posting());
  tovrane::script::set_system_flag(13, true);
  EXPECT_TRUE(environment.allows_posting());
  tovrane::script::test::ResetSceneState();
  EXPECT_FALSE(environment.allows_posting());
}
}  // namespace

}  // namespace screenshot_post_dialog_test
