// The scripts' web functions through the script module: the encoders with their bounds and
// argument checks, and the server request as the shell's call answers it (or without a shell).
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/dialogs/login_params.h"
#include "app/settings/settings_values.h"
#include "app/shell_calls.h"
#include "script/script_test_fixture.h"

namespace {

// Puts the login lines, the login state, the network setting and the shell's calls back after each
// test, since they all live outside the script engine.
class WebCommandsTest : public script_test::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    StartEngine();
  }
  void TearDown() override {
    tovrane::shell::ClearLoginParams();
    tovrane::shell::SetLoggedIn(false);
    tovrane::Settings().ConnectNetwork = 1;
    tovrane::SetShellCalls({});
    ScriptTest::TearDown();
  }
};

// Echoes what the binding passed, with "(null)" for a null pointer, so the test can tell a nil
// argument from an empty text.
int AnswerWithTheArguments(const char* path, const char* query, char* reply) {
  const std::string text = std::string(path ? path : "(null)") + "|" + (query ? query : "(null)");
  std::strcpy(reply, text.c_str());
  return 1;
}

// Fails after filling the reply, so a binding that read the buffer despite the 0 would show the
// x's or run past them.
int FailHalfWay(const char*, const char*, char* reply) {
  std::memset(reply, 'x', 4096);  // bytes without a terminator
  return 0;
}

TEST_F(WebCommandsTest, TheRequestAnswersWhatTheShellReads) {
  EXPECT_EQ(Evaluate("_RequestGameServer('a.php', 'k=v')"), "");  // no shell: nothing asked
  tovrane::ShellCallTable calls;
  calls.request_info_server = AnswerWithTheArguments;
  tovrane::SetShellCalls(calls);
  EXPECT_EQ(Evaluate("_RequestGameServer('a.php', 'k=v')"), "a.php|k=v");
  // nil reaches the shell as a null pointer, while the number 42 arrives as its text.
  EXPECT_EQ(Evaluate("_RequestGameServer(nil, 42)"), "(null)|42");
  calls.request_info_server = FailHalfWay;
  // The table must be set again, because changing the local one is not relied on to reach the
  // shell.
  tovrane::SetShellCalls(calls);
  EXPECT_EQ(Evaluate("_RequestGameServer('a.php', '')"), "");
}

TEST_F(WebCommandsTest, TheEncodersAnswerWithinTheirBuffers) {
  EXPECT_EQ(Evaluate("_EncodeBase64('abc', false)"), "YWJj");
  EXPECT_EQ(Evaluate("_EncodeBase64('ab', false)"), "YWI=");
  // The doubled backslashes leave Lua the decimal escapes for bytes 251 and 255. Their Base64 is
  // "+/8=", and the flag then escapes the plus and the slash but not the equals sign.
  EXPECT_EQ(Evaluate("_EncodeBase64('\\251\\255', true)"), "%2b%2f8=");
  EXPECT_EQ(Evaluate("_EncodeBase64(nil, nil)"), "");
  // The output is cut at 4095 characters, in the middle of a group, since 4095 is not a multiple
  // of four.
  EXPECT_EQ(Evaluate("#_EncodeBase64(string.rep('z', 1000000), false)"), "4095");
  EXPECT_EQ(Evaluate("_UrlEncode('a b&c')"), "a%20b%26c");
  // Each space takes three characters: 1364 escapes make 4092, and one more would pass the limit
  // of 4094 that plain letters reach below.
  EXPECT_EQ(Evaluate("#_UrlEncode(string.rep(' ', 1000000))"), "4092");  // whole escapes only
  EXPECT_EQ(Evaluate("#_UrlEncode(string.rep('y', 1000000))"), "4094");
}

TEST_F(WebCommandsTest, ArgumentsOfTheWrongKindAreErrors) {
  std::string error;
  EXPECT_FALSE(Run("_EncodeBase64('ab')", &error));
  EXPECT_NE(error.find("_EncodeBase64"), std::string::npos) << error;
  // A number is no boolean here, although the nil of the earlier test was accepted in the same
  // place.
  EXPECT_FALSE(Run("_EncodeBase64('ab', 1)", &error));
  EXPECT_FALSE(Run("_UrlEncode({})", &error));
  EXPECT_FALSE(Run("_RequestGameServer('a')", &error));
  EXPECT_FALSE(Run("_UrlEncode('a', 'b')", &error));
}

TEST_F(WebCommandsTest, TheLoginsStateAndItsLinesAnswerTheScripts) {
  EXPECT_EQ(Evaluate("tostring(IsLogin())"), "false");
  tovrane::shell::SetLoggedIn(true);
  EXPECT_EQ(Evaluate("tostring(IsLogin())"), "true");
  // Being logged in is not enough: with the network setting off, IsLogin answers false.
  tovrane::Settings().ConnectNetwork = 0;
  EXPECT_EQ(Evaluate("tostring(IsLogin())"), "false");

  tovrane::shell::SetLoginParams({{"nick", "abc"}, {"rank", ""}, {"Nick", "def"}});
  // The order of these queries matters. 'NICK' matches without regard to case and gives the first
  // line; nil then goes on to the next line of that name, skipping "rank", and after "def" there
  // is none left.
  EXPECT_EQ(Evaluate("_GetLoginParam('NICK')"), "abc");
  EXPECT_EQ(Evaluate("_GetLoginParam(nil)"), "def");
  EXPECT_EQ(Evaluate("_GetLoginParam(nil)"), "");
  EXPECT_EQ(Evaluate("_GetLoginParam('rank')"), "");
  EXPECT_EQ(Evaluate("_GetLoginParam('none')"), "");
  // A name of a million characters must simply find nothing.
  EXPECT_EQ(Evaluate("_GetLoginParam(string.rep('k', 1000000))"), "");
}

}  // namespace
