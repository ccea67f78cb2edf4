// The settings page's network group and the launcher's checks before the game starts: the
// switches, the account as it is stored and shown again, the clear button, the connection test
// against the tests' server, the login reply's lines, and the start's questions.
#include <chrono>
#include <cstring>

#include "app/dialogs/login_params.h"
#include "launcher_fixture.h"
#include "platform/kernel/clock.h"
#include "platform/kernel/local_memory.h"
#include "shell/dialogs/launcher/network_group.h"
#include "shell/settings/account_store.h"
#include "shell/web/update_check.h"
#include "shell/web/web_fixture.h"
#include "tlib/files/zip.h"

namespace shell_test {
namespace {
using tovrane::shell::LoginReply;
using tovrane::shell::ParseLoginReply;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Points the launcher at a local HTTP server. Login state and account bytes are reached through
// free functions and outlive a fixture, so they are cleared around the tests.
class NetworkGroup : public LauncherPage {
 protected:
  void SetUp() override {
    LauncherPage::SetUp();
    platform::test::RecordSleeps(true);
    web_test::StoreRoot(server_.BaseUrl());
    tovrane::shell::ClearLoginParams();
    tovrane::shell::SetLoggedIn(false);
  }
  void TearDown() override {
    // The connection test is stopped before the login state is cleared, so that a result arriving
    // late does not fill it again.
    tovrane::shell::StopConnectionTest();
    tovrane::shell::ClearLoginParams();
    tovrane::shell::SetLoggedIn(false);
    tovrane::shell::AccountBytes().clear();
    platform::test::RecordSleeps(false);
    LauncherPage::TearDown();
  }
  // The login page's reply, wherever the client resolves its path.
  void ReplyToLogin(const std::string& body, int status = 200) {
    // The status argument is the HTTP status and is separate from the number that opens the body.
    // A refused login is the body "200 Invalid user" sent with HTTP status 200.
    server_.SetReply("/zerin_1/../login_u.html", test_support::TextReply(body, status));
    server_.SetReply("/login_u.html", test_support::TextReply(body, status));
  }
  static void StoreAccount(const std::string& text) {
    DWORD total = 0;
    // The terminating zero is packed too, since AccountText reads the unpacked bytes as a C
    // string.
    BYTE* packed = ByteToZip(6, text.c_str(), static_cast<DWORD>(text.size() + 1), &total);
    ASSERT_NE(packed, nullptr);
    // WriteUserAccount is given its own copy of the bytes, so the packed block can be released
    // right after.
    ASSERT_TRUE(tovrane::shell::WriteUserAccount(std::vector<std::uint8_t>(packed, packed + total)));
    LocalFree(packed);
  }
  // The stored account's text, or "(none)".
  static std::string AccountText() {
    const auto& bytes = tovrane::shell::AccountBytes();
    // No bytes at all means that no account is stored. Bytes that do not unpack give "(broken)",
    // so a comparison tells the two apart.
    if (bytes.empty()) return "(none)";
    DWORD size = 0;
    auto* text = reinterpret_cast<char*>(ZipToByte(bytes.data(), static_cast<DWORD>(bytes.size()), &size));
    if (!text) return "(broken)";
    std::string result(text);
    LocalFree(text);
    return result;
  }
  // Waits (against a deadline) until a message box has been shown.
  static DialogStep UntilABoxWasShown() {
    // The deadline is fixed when the step is built, before the launcher opens, so the twenty
    // seconds also cover the steps that come earlier.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    return DialogStep{[deadline](HWND) {
      // Passing the deadline also ends the wait. A box that does not come then shows up as a wrong
      // number of boxes instead of a test that hangs.
      return !MessageBoxCalls().empty() || std::chrono::steady_clock::now() > deadline;
    }};
  }
  static DialogStep ReadText(int id, std::u16string& text) {
    return Call([id, &text](HWND dialog) {
      WCHAR buffer[256] = {};
      GetWindowTextW(Item(dialog, id), buffer, 256);
      text = buffer;
    });
  }

  // What the launcher asked the server besides the information page (the first tab reads the
  // server's page at its root, on its own thread, while the network is on).
  std::vector<test_support::RecordedRequest> LoginRequests() const {
    std::vector<test_support::RecordedRequest> asked = server_.Requests();
    // The information page is fetched on another thread and may or may not have been asked for by
    // now, so counting it would make the tests' request numbers vary. The erasing works on a copy
    // of the server's record.
    std::erase_if(asked, [](const test_support::RecordedRequest& request) { return request.Path() == "/"; });
    return asked;
  }

  // As a member it exists before SetUp asks for its address and is still there while TearDown
  // stops the connection test.
  test_support::LocalHttpServer server_;
};

TEST(LoginReplyLines, KeysAndValuesFollowTheStatusLine) {
  struct Case {
    const char* reply;
    int status;
    const char* message;
    Pairs pairs;
  } cases[] = {
      {"100 OK\nnick=abc\nrank=", 100, "OK", {{"nick", "abc"}, {"rank", ""}}},
      {"100 OK\nrank=\nnick=abc\n", 100, "OK", {{"rank", ""}, {"nick", "abc"}}},
      {"100 OK\r\nnick=a=b\r\nrank=2\r\n", 100, "OK", {{"nick", "a=b"}, {"rank", "2"}}},
      {"200 Invalid user", 200, "Invalid user", {}},
      {"100 OK\nno pairs here", 100, "OK", {}},
      {"", -1, "Error", {}},
      {"   ", -1, "Error", {}},
      {"100", 100, "", {}},
  };
  // The first equals sign splits a line, so "nick=a=b" gives the value "a=b". Lines without one
  // are dropped, carriage returns are stripped, and pairs keep the order of the reply. An empty or
  // blank reply becomes status -1 with "Error", while a bare "100" has an empty message.
  for (const Case& c : cases) {
    const LoginReply reply = ParseLoginReply(c.reply);
    EXPECT_EQ(reply.status, c.status) << c.reply;
    EXPECT_EQ(reply.message, c.message) << c.reply;
    EXPECT_EQ(reply.pairs, c.pairs) << c.reply;
  }
}

TEST(LoginReplyLines, AtMostOneHundredAndTwentyEightPairsAreTaken) {
  std::string reply = "100 OK\n";
  // The keys run from k0 to k299. The first 128 are kept, which makes k127 the last, and the
  // surplus is dropped without failing the reply.
  for (int i = 0; i < 300; ++i) reply += "k" + std::to_string(i) + "=v\n";
  const LoginReply parsed = ParseLoginReply(reply.c_str());
  ASSERT_EQ(parsed.pairs.size(), 128u);
  EXPECT_EQ(parsed.pairs.back().first, "k127");
}

// The text in the box is the message from the server's status line, and the caption is the
// launcher's own. Looking up "NICK" finds the key "nick", so case does not matter. A key sent
// without a value gives an empty string, not null.
TEST_F(NetworkGroup, ASuccessfulTestLogsInAndKeepsTheReplyLines) {
  ScriptMessageBox(IDOK);
  StoreAccount("username=abc&password=secret");
  ReplyToLogin("100 OK\nnick=abc\nrank=");
  OnSettingsTab({Click(tovrane::shell::kConnectionTestButton), UntilABoxWasShown()});
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"OK");
  EXPECT_EQ(boxes[0].caption, u"Logged in successfully");
  EXPECT_TRUE(tovrane::shell::LoggedIn());
  EXPECT_STREQ(tovrane::shell::GetLoginParam("NICK"), "abc");
  EXPECT_STREQ(tovrane::shell::GetLoginParam("rank"), "");
  const auto requests = LoginRequests();
  // One click must lead to one login request, with the account and the encoding carried in its
  // address.
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].target.find("&encoding=utf-8"), std::string::npos);
  EXPECT_NE(requests[0].target.find("&account="), std::string::npos);
}

// The reply arrives as a normal page, so the refusal is recognised by the 200 in the body, where a
// successful login has 100.
TEST_F(NetworkGroup, ARefusedLoginShowsTheServersMessageAsAnError) {
  ScriptMessageBox(IDOK);
  StoreAccount("username=abc&password=wrong");
  ReplyToLogin("200 Invalid user");
  OnSettingsTab({Click(tovrane::shell::kConnectionTestButton), UntilABoxWasShown()});
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, u"Invalid user");
  EXPECT_EQ(boxes[0].caption, u"Error");
  EXPECT_FALSE(tovrane::shell::LoggedIn());
}

TEST_F(NetworkGroup, WithoutAnAccountTheTestCannotConnect) {
  ScriptMessageBox(IDOK);
  std::u16string button;
  // The button's text is read after the box was shown, to see that it carries its usual label once
  // the test is over.
  OnSettingsTab({Click(tovrane::shell::kConnectionTestButton), UntilABoxWasShown(),
                 ReadText(tovrane::shell::kConnectionTestButton, button)});
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  // rfind with position 0 tests how the text starts, which leaves the rest of the message free.
  EXPECT_EQ(boxes[0].text.rfind(u"Could not connect to the server.", 0), 0u);
  EXPECT_EQ(boxes[0].caption, u"Error");
  EXPECT_EQ(button, u"Connection test");
  // The error must come without a request, so the missing account is noticed before the server is
  // asked to log in.
  EXPECT_TRUE(LoginRequests().empty());
}

TEST_F(NetworkGroup, AnAmpersandInTheUserNameIsStoredEscapedAndShownAgain) {
  // Logged in beforehand so that the test can see a changed account end the login. Moving the
  // focus to the tabs makes the password field lose it before the dialog closes.
  tovrane::shell::SetLoggedIn(true);
  OnSettingsTab({Type(tovrane::shell::kUserNameField, u"a&b"), Type(tovrane::shell::kPasswordField, u"p w"),
                 Call([](HWND dialog) { SetFocus(GetDlgItem(dialog, kTabs)); })});
  // A raw ampersand would end the username field, so it is stored as %26, and the space as %20.
  // Opening the launcher again must turn both back.
  EXPECT_EQ(AccountText(), "username=a%26b&password=p%20w");
  EXPECT_FALSE(tovrane::shell::LoggedIn());
  std::u16string user, password;
  OnSettingsTab({ReadText(tovrane::shell::kUserNameField, user), ReadText(tovrane::shell::kPasswordField, password)});
  EXPECT_EQ(user, u"a&b");
  EXPECT_EQ(password, u"p w");
}

TEST_F(NetworkGroup, UntickingTheNetworkDisablesTheSevenControls) {
  std::vector<bool> enabled;
  OnSettingsTab({SetCheck(tovrane::shell::kNetworkSwitch, false), Call([&enabled](HWND dialog) {
                   // The seven dependent controls are read in order and 1287 last, so the final
                   // true in the expected list belongs to 1287, which must stay usable.
                   for (const int id : {1288, 1289, 1290, 1291, 1292, 1293, 1294})
                     enabled.push_back(IsWindowEnabled(Item(dialog, id)) != FALSE);
                   enabled.push_back(IsWindowEnabled(Item(dialog, 1287)) != FALSE);
                 })});
  EXPECT_EQ(enabled, (std::vector<bool>{false, false, false, false, false, false, false, true}));
  EXPECT_EQ(Stored(u"ConnectNetwork"), 0u);
  EXPECT_EQ(tovrane::Settings().ConnectNetwork, 0);
}

TEST_F(NetworkGroup, TickingTheUpdateSwitchChecksForAnUpdateAtOnce) {
  StoreDword(u"AutoUpdate", 0);
  // The registry and the running settings are both set to off, so that ticking the box is a real
  // change.
  tovrane::Settings().AutoUpdate = 0;
  // The counter belongs to the whole program and may already have counted other tests' checks, so
  // the difference is compared.
  const int before = tovrane::shell::test::UpdateChecksRun();
  OnSettingsTab({SetCheck(tovrane::shell::kAutoUpdateSwitch, true)});
  EXPECT_EQ(tovrane::shell::test::UpdateChecksRun(), before + 1);
  EXPECT_EQ(Stored(u"AutoUpdate"), 1u);
}

// The second half builds on the first: after No, the account and the login are still there for Yes
// to remove. The launcher is opened once for each answer.
TEST_F(NetworkGroup, ClearingAnsweredNoChangesNothingAndYesForgetsTheAccount) {
  StoreAccount("username=abc&password=secret");
  tovrane::shell::SetLoginParams({{"nick", "abc"}});
  tovrane::shell::SetLoggedIn(true);
  ScriptMessageBox(IDNO);
  std::u16string user;
  OnSettingsTab({Click(tovrane::shell::kClearAccountButton), ReadText(tovrane::shell::kUserNameField, user)});
  EXPECT_EQ(AccountText(), "username=abc&password=secret");
  EXPECT_EQ(user, u"abc");
  EXPECT_TRUE(tovrane::shell::LoggedIn());
  ASSERT_EQ(MessageBoxCalls().size(), 1u);
  // The second button is the default, so pressing Enter without thinking answers No and keeps the
  // account.
  EXPECT_EQ(MessageBoxCalls()[0].type, static_cast<UINT>(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));

  ScriptMessageBox(IDYES);
  OnSettingsTab({Click(tovrane::shell::kClearAccountButton), ReadText(tovrane::shell::kUserNameField, user)});
  EXPECT_EQ(AccountText(), "(none)");
  EXPECT_EQ(user, u"");
  EXPECT_FALSE(tovrane::shell::LoggedIn());
  // Null means that the key is gone, which differs from the empty string of a key without a value.
  EXPECT_EQ(tovrane::shell::GetLoginParam("nick"), nullptr);
}

// ---- The launcher's start ----

class LauncherStart : public NetworkGroup {
 protected:
  // Returns 1 when the launcher ends by starting the game and 2 when it is closed. The caller's
  // steps run after the click on the start button. The closing step matters when a question was
  // answered No and the dialog is still open.
  static INT_PTR PressStart(std::vector<DialogStep> steps = {}) {
    // The start button may not be enabled at first, so the script waits for that before clicking.
    steps.insert(steps.begin(), {WaitUntilEnabled(IDOK), Click(IDOK)});
    steps.push_back(Close());
    ScriptDialog(144, std::move(steps));
    return tovrane::shell::ShowLauncher();
  }
};

// A missing account is an error for the connection test, but here the start simply goes on without
// logging in.
TEST_F(LauncherStart, WithoutAnAccountTheStartDoesNotAskTheServer) {
  EXPECT_EQ(PressStart(), 1);
  EXPECT_TRUE(MessageBoxCalls().empty());
  EXPECT_TRUE(LoginRequests().empty());
}

TEST_F(LauncherStart, TheCloseBoxEndsWithTwo) {
  ScriptDialog(144, {Close()});
  EXPECT_EQ(tovrane::shell::ShowLauncher(), 2);
}

TEST_F(LauncherStart, WithoutADisplayModeTheSettingsTabShowsWhyAndNoStays) {
  SetHeadlessDisplayModes(nullptr, 0);
  StoreDword(u"Fullscreen", 1);
  ScriptMessageBox(IDNO);
  // Starts at -1, which is no tab, so the check for 1 fails if the reading step does not run.
  LRESULT tab = -1;
  // The step runs after the warning was answered No and finds the launcher open on its settings
  // tab. The closing step then gives the result 2.
  EXPECT_EQ(PressStart({Call([&tab](HWND dialog) { tab = SendDlgItemMessageW(dialog, kTabs, TCM_GETCURSEL, 0, 0); })}), 2);
  EXPECT_EQ(tab, 1);
  const auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(u"No supported resolution was found.", 0), 0u);
  EXPECT_EQ(boxes[0].caption, u"Warning");
  EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2));
}

// No leaves the launcher open until the script closes it, hence 2, and Yes starts the game, hence
// 1. The single request shows that the failed login is not tried again before asking.
TEST_F(LauncherStart, AFailedSilentLoginAsksWhetherToStartWithoutIt) {
  StoreAccount("username=abc&password=wrong");
  ReplyToLogin("200 Invalid user");
  ScriptMessageBox(IDNO);
  EXPECT_EQ(PressStart(), 2);
  auto boxes = MessageBoxCalls();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind(u"Logging in failed.", 0), 0u);
  EXPECT_EQ(boxes[0].caption, u"Error");
  EXPECT_EQ(LoginRequests().size(), 1u);

  // Clears the first run's box from the record, so the count of one below belongs to the second
  // run.
  ClearMessageBoxes();
  ScriptMessageBox(IDYES);
  EXPECT_EQ(PressStart(), 1);
  EXPECT_EQ(MessageBoxCalls().size(), 1u);
}

// Unlike the connection test, which reports success in a box, the login at the start stays silent
// but must still leave the login state and the reply's values behind.
TEST_F(LauncherStart, ASuccessfulSilentLoginStartsWithoutAQuestion) {
  StoreAccount("username=abc&password=secret");
  ReplyToLogin("100 OK\nnick=abc");
  EXPECT_EQ(PressStart(), 1);
  EXPECT_TRUE(MessageBoxCalls().empty());
  EXPECT_TRUE(tovrane::shell::LoggedIn());
  EXPECT_STREQ(tovrane::shell::GetLoginParam("nick"), "abc");
}

}  // namespace
}  // namespace shell_test
