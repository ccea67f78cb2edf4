// The scripts' web functions in a script step of the story engine, with the shell's calls
// installed: the information server's reply reaches the script, and without the player's
// network permission the server hears nothing.
#include <gtest/gtest.h>

#include <string>

#include "app/shell_calls.h"
#include "script/protocol/script_stack.h"
#include "script/script_test_fixture.h"
#include "shell/web/update_fixture.h"
#include "shell/window/screen_mode.h"
#include "web_fixture.h"

namespace {

// Runs a small script step in the story engine, or evaluates single expressions there, and
// compares what the web functions answer with what a local HTTP server recorded. The fixture
// installs the shell's calls before it writes the script and starts the engine. The step's
// variables are globals, so a test can read them with Evaluate after the step has run. The
// server's request list is the other half of the checks, as it shows whether anything was sent at
// all.
constexpr const char* kScript =
    "function _webcheck_jump_(label) end\n"
    "function _webcheck_loop_(label)\n"
    "  reply = _RequestGameServer('news.php', 'page=2')\n"
    "  base = _EncodeBase64('ab', false)\n"
    "  escaped = _UrlEncode('a b&c')\n"
    "end\n";

// Derives from the script fixture, not from the web one, so it repeats the web set-up it needs:
// settings, account, server root and recorded sleeps.
class WebCommandsInAScriptStep : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    tovrane::Settings() = tovrane::SettingsRecord{};
    tovrane::shell::AccountBytes() = web_test::kAccount;
    web_test::StoreRoot(server_.BaseUrl());
    platform::test::RecordSleeps(true);
    tovrane::shell::InstallShellCalls();
    server_.SetReply("/zerin_1/news.php", test_support::TextReply("news of the day"));
    WriteScript("webcheck", kScript);
    StartEngine();
  }
  void TearDown() override {
    // The calls, settings and account bytes outlive the fixture object, so they are put back here
    // before the next test.
    tovrane::SetShellCalls({});
    platform::test::RecordSleeps(false);
    tovrane::shell::AccountBytes().clear();
    tovrane::Settings() = tovrane::SettingsRecord{};
    ScriptTest::TearDown();
  }

  void RunStep() {
    ASSERT_TRUE(tovrane::script::CallScript(tovrane::script::ScriptPath(u"webcheck"), "start", u": CallScript:"));
    ASSERT_TRUE(tovrane::script::RunScript());
  }

  test_support::LocalHttpServer server_;
};

TEST_F(WebCommandsInAScriptStep, AScriptStepGetsTheServersReplyAndTheEncodedTexts) {
  ASSERT_NE(tovrane::GetShellCalls().request_info_server, nullptr);
  RunStep();
  EXPECT_EQ(Evaluate("reply"), "news of the day");
  EXPECT_EQ(Evaluate("base"), "YWI=");
  // The space becomes "%20", not "+", and "&" becomes "%26", so an escaped value cannot split a
  // query into two parameters.
  EXPECT_EQ(Evaluate("escaped"), "a%20b%26c");
  ASSERT_EQ(server_.Requests().size(), 1u);
  const std::string target = server_.Requests()[0].target;
  EXPECT_EQ(target.rfind("/zerin_1/news.php?product=zerin_1&", 0), 0u) << target;
  // "&page=2" is seven characters: the script's own query comes last, after the parameters the
  // program adds.
  EXPECT_EQ(target.substr(target.size() - 7), "&page=2");
}

TEST_F(WebCommandsInAScriptStep, APathOrQueryTooLongForTheUrlIsNotSent) {
  EXPECT_EQ(Evaluate("_RequestGameServer(string.rep('p', 1000000), '')"), "");
  EXPECT_EQ(Evaluate("_RequestGameServer('news.php', string.rep('q', 2100))"), "");
  // The doubled backslashes leave the escapes to Lua, so the path holds a real line break.
  EXPECT_EQ(Evaluate("_RequestGameServer('news.php\\r\\nX: 1', '')"), "");  // no header can be smuggled in
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(WebCommandsInAScriptStep, AReplyOf4096BytesComesBackWholeAndALongerOneIsCut) {
  server_.SetReply("/zerin_1/exact.txt", test_support::TextReply(std::string(4096, 'e')));
  server_.SetReply("/zerin_1/long.txt", test_support::TextReply(std::string(5000, 'l')));
  // Compared inside the script, so only "true" has to come back; all 4096 bytes must be there, and
  // of the 5000 just the first 4096.
  EXPECT_EQ(Evaluate("_RequestGameServer('exact.txt', '') == string.rep('e', 4096)"), "true");
  EXPECT_EQ(Evaluate("_RequestGameServer('long.txt', '') == string.rep('l', 4096)"), "true");
  EXPECT_EQ(server_.Requests().size(), 2u);
}

TEST_F(WebCommandsInAScriptStep, WithoutTheNetworkPermissionTheRequestAnswersEmptyAndAsksNobody) {
  tovrane::Settings().ConnectNetwork = 0;
  RunStep();
  EXPECT_EQ(Evaluate("reply"), "");
  // Encoding needs no server, so it still works in the same step.
  EXPECT_EQ(Evaluate("base"), "YWI=");
  EXPECT_EQ(Evaluate("IsLogin()"), "false");
  EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace

namespace {
TEST_F(WebCommandsInAScriptStep, CheckUpdateAnswersWhetherTheUpdateServerHasANewerRelease) {
  EXPECT_EQ(Evaluate("CheckUpdate()"), "false") << "no update server is configured";
  EXPECT_TRUE(server_.Requests().empty());
  web_test::StoreRoot(server_.BaseUrl() + "update/", u"UpdateServerRoot");
  ASSERT_GE(sodium_init(), 0);
  const update_test::SecretKey key = update_test::StoreNewUpdateKey();
  server_.SetReply("/update/", test_support::TextReply(update_test::SignedReply("name=Zerin\nmajor=9\n", key)));
  EXPECT_EQ(Evaluate("CheckUpdate()"), "true");
  // An unsigned reply with status 100 counts as no newer release.
  server_.SetReply("/update/", test_support::TextReply("100\n"));
  EXPECT_EQ(Evaluate("CheckUpdate()"), "false");
  // Two, not three: the first CheckUpdate had no server root and sent nothing.
  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(server_.Requests()[0].target.find("account="), std::string::npos) << "the update server hears no account";
}
}  // namespace
