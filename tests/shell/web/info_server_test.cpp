// The server query and the information server's requests against the tests' server: the URL
// and its parameters in order, the reply's bound, the guards that send nothing, the roots that
// count as none, and the masked account of logged URLs.
#include "shell/web/info_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "shell/web/server_roots.h"
#include "shell/web/web_query.h"
#include "tlib/net/url_encoding.h"
#include "web_fixture.h"

namespace {

using tovrane::shell::BuildServerQuery;
using tovrane::shell::InfoServerUrl;
using tovrane::shell::QueryEncoding;
using tovrane::shell::RequestInfoServer;
using test_support::TextReply;

// Runs the query builder and the server requests on the web fixture, whose server_ records what
// arrives, so a test can check both the reply and whether a request was sent at all. The tests
// change shared state such as the locale name, the account bytes and the stored roots, then build
// again and compare the text.
class InfoServerTest : public web_test::WebTest {
 protected:
  // Copies the built text into a string before the local buffer goes out of scope. A null result
  // means the builder refused; it becomes "(none)", since a std::string can't be made from a null
  // pointer.
  std::string Query(bool add_account, const QueryEncoding& encoding) {
    char query[tovrane::shell::kQueryBufferSize];
    const char* built = BuildServerQuery(query, add_account, encoding);
    return built ? built : "(none)";
  }
  // The account in the form the query carries it: the + and / of its Base64 text are escaped as
  // %2b and %2f, because a bare + in a query is commonly read as a space.
  const std::string kAccountParameter = "&account=%2b%2f8A";
};

// The page is put behind "zerin_1/" as given, with its ".." kept. A page that already has a "?" is
// joined with "&", and the caller's own parameters come last. With no page the product folder is
// dropped too, leaving root + "?", and an empty extra text adds no trailing "&".
TEST_F(InfoServerTest, ThePageUrlCarriesTheParametersInTheirOrder) {
  const std::string root = server_.BaseUrl();
  const std::string query = web_test::VersionQuery() + "&locale=ENU_USA.1252&encoding=utf-8" + kAccountParameter;
  EXPECT_EQ(InfoServerUrl(root, "../login_u.html", nullptr, QueryEncoding::Switch(true)),
            root + "zerin_1/../login_u.html?" + query);
  EXPECT_EQ(InfoServerUrl(root, "page.php?x=1", "k=v", QueryEncoding::Switch(true)),
            root + "zerin_1/page.php?x=1&" + query + "&k=v");
  EXPECT_EQ(InfoServerUrl(root, nullptr, "", QueryEncoding::Switch(true)), root + "?" + query);
}

// A parameter whose value is missing disappears with its name, so no bare "&locale=" or
// "&encoding=" is left. Switch(false), a null text and an empty text all mean no encoding.
TEST_F(InfoServerTest, ParametersWithoutAValueAreLeftOut) {
  const std::string version = web_test::VersionQuery();
  EXPECT_EQ(Query(false, QueryEncoding::Text("shift_jis")), version + "&locale=ENU_USA.1252&encoding=shift_jis");
  locale_.locale_name_w.clear();
  EXPECT_EQ(Query(true, QueryEncoding::Switch(false)), version + kAccountParameter);
  EXPECT_EQ(Query(true, QueryEncoding::Text(nullptr)), version + kAccountParameter);
  EXPECT_EQ(Query(true, QueryEncoding::Text("")), version + kAccountParameter);
  tovrane::shell::AccountBytes().clear();
  EXPECT_EQ(Query(true, QueryEncoding()), version);
  char reply[4096] = "untouched";
  // An empty account still gives a query, but the request stops before sending: it returns 0 and
  // leaves the caller's buffer as it was.
  EXPECT_EQ(RequestInfoServer("page.php", nullptr, reply, QueryEncoding()), 0);
  EXPECT_STREQ(reply, "untouched");
  EXPECT_TRUE(server_.Requests().empty());
}

// Both calls return the same address, so the second build overwrites the first one's text. A
// caller that needs the earlier query must copy it before building again.
TEST_F(InfoServerTest, ANullBufferIsTheSharedOne) {
  const char* first = BuildServerQuery(nullptr, false, QueryEncoding());
  const char* second = BuildServerQuery(nullptr, true, QueryEncoding());
  EXPECT_EQ(first, second);
  EXPECT_NE(std::string(second).find("&account="), std::string::npos);
}

TEST_F(InfoServerTest, ALongAccountTravelsWithoutLineBreaksAndAnAccountTooLongIsNotSent) {
  // The first 12 account bytes are not sent: of these 212 bytes the expected value encodes 200.
  tovrane::shell::AccountBytes().assign(12 + 200, 0xFB);
  const std::string query = Query(true, QueryEncoding());
  EXPECT_EQ(query.find('\r'), std::string::npos);
  EXPECT_EQ(query.find('\n'), std::string::npos);
  std::string expected = Base64Encode(std::string(200, '\xFB').data(), 200, true);
  // Makes sure the sample is long: 200 bytes give 67 groups of 4, so at least 268 Base64
  // characters before any escaping.
  ASSERT_GT(expected.size(), 152u);
  std::erase(expected, '\r');
  std::erase(expected, '\n');
  // "&account=" is 9 characters long. Taking the rest of the string works because the account is
  // the last parameter when the caller adds none.
  EXPECT_EQ(query.substr(query.find("&account=") + 9), expected);
  // 2000 bytes need 2668 Base64 characters. The builder then returns null rather than a shortened
  // account, and the request that depends on it isn't sent.
  tovrane::shell::AccountBytes().assign(12 + 2000, 0xFB);
  EXPECT_EQ(Query(true, QueryEncoding()), "(none)");
  char reply[4096] = "untouched";
  EXPECT_EQ(RequestInfoServer("page.php", nullptr, reply, QueryEncoding()), 0);
  EXPECT_TRUE(server_.Requests().empty());
}

// The 4096-byte buffer holds 4095 characters and the terminator. A reply of 5000 is cut to its
// first 4095 and still counts as a success, so a caller can't tell a cut reply from the result.
TEST_F(InfoServerTest, TheReplyComesBackWholeUpTo4095Bytes) {
  server_.SetReply("/zerin_1/exact.txt", TextReply(std::string(4095, 'e')));
  server_.SetReply("/zerin_1/long.txt", TextReply(std::string(5000, 'l')));
  char reply[4096];
  ASSERT_EQ(RequestInfoServer("exact.txt", "k=v", reply, QueryEncoding()), 1);
  EXPECT_EQ(std::string(reply), std::string(4095, 'e'));
  ASSERT_EQ(RequestInfoServer("long.txt", nullptr, reply, QueryEncoding()), 1);
  EXPECT_EQ(std::string(reply), std::string(4095, 'l'));
  ASSERT_EQ(server_.Requests().size(), 2u);
  EXPECT_EQ(server_.Requests()[0].target,
            "/zerin_1/exact.txt?" + web_test::VersionQuery() + "&locale=ENU_USA.1252" + kAccountParameter + "&k=v");
}

// The reply is registered under "/login_u.html" although the URL is built as
// "zerin_1/../login_u.html": the ".." has been resolved by the time the reply is looked up.
TEST_F(InfoServerTest, APageBesideTheProductFolderIsAsked) {
  server_.SetReply("/login_u.html", TextReply("login page"));
  char reply[4096];
  ASSERT_EQ(RequestInfoServer("../login_u.html", nullptr, reply, QueryEncoding::Switch(true)), 1);
  EXPECT_STREQ(reply, "login page");
  EXPECT_NE(server_.Requests()[0].target.find("&encoding=utf-8&account="), std::string::npos);
}

// The permission is checked for the page request and for the form alike. Both return 0, and the
// reply buffer keeps its old text.
TEST_F(InfoServerTest, NothingIsAskedWithoutTheNetworkPermission) {
  tovrane::Settings().ConnectNetwork = 0;
  char reply[4096] = "untouched";
  EXPECT_EQ(RequestInfoServer("page.php", nullptr, reply, QueryEncoding()), 0);
  HttpForm form;
  EXPECT_EQ(tovrane::shell::PostToInfoServer(form, reply, QueryEncoding()), 0);
  EXPECT_STREQ(reply, "untouched");
  EXPECT_TRUE(server_.Requests().empty());
}

// A root that doesn't qualify reads as empty, and an empty root stops the request. The last steps
// leave the stored root alone and change just the loopback permission, which shows that the rule
// is applied at every reading and not when the root is stored.
TEST_F(InfoServerTest, OnlyHttpsRootsCountAndTheTestsLoopbackOnlyWhileAllowed) {
  web_test::StoreRoot("http://example.org/");
  EXPECT_EQ(tovrane::shell::InfoServerRoot(), "");
  web_test::StoreRoot("https://example.org/info");  // no closing "/"
  EXPECT_EQ(tovrane::shell::InfoServerRoot(), "");
  web_test::StoreRoot("https://example.org/info/", u"UpdateServerRoot");
  EXPECT_EQ(tovrane::shell::UpdateServerRoot(), "https://example.org/info/");
  web_test::StoreRoot(server_.BaseUrl());
  platform::test::AllowLoopbackHttp(false);
  EXPECT_EQ(tovrane::shell::InfoServerRoot(), "");
  char reply[4096];
  EXPECT_EQ(RequestInfoServer("page.php", nullptr, reply, QueryEncoding()), 0);
  EXPECT_TRUE(server_.Requests().empty());
  platform::test::AllowLoopbackHttp(true);
  EXPECT_EQ(tovrane::shell::InfoServerRoot(), server_.BaseUrl());
  // The result 1 means that a reply arrived, not that the page exists.
  EXPECT_EQ(RequestInfoServer("page.php", nullptr, reply, QueryEncoding()), 1);
  EXPECT_STREQ(reply, "not found");  // the server's answer to an unknown page, as it sent it
}

// The form goes to the root's own folder, not to "zerin_1/". The version, locale and account stay
// in the URL while the fields travel in the body, where a space becomes %20 and not +.
TEST_F(InfoServerTest, AFormGoesToTheUploadPageWithTheQuery) {
  server_.SetReply("/ss_upload.php", TextReply("uploaded"));
  HttpForm form;
  form.AddText("title", "a b");
  char reply[4096];
  ASSERT_EQ(tovrane::shell::PostToInfoServer(form, reply, QueryEncoding()), 1);
  EXPECT_STREQ(reply, "uploaded");
  ASSERT_EQ(server_.Requests().size(), 1u);
  const test_support::RecordedRequest seen = server_.Requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/ss_upload.php?" + web_test::VersionQuery() + "&locale=ENU_USA.1252" + kAccountParameter);
  EXPECT_EQ(seen.body, "title=a%20b");
}

// At one byte every 50 ms the 1000 bytes would take 50 seconds, and the steady arrival would keep
// a plain idle time-out from firing. The 300 ms deadline bounds the whole request, so the three
// calls stay well below the 20-second limit.
TEST_F(InfoServerTest, AServerThatTricklesIsGivenUpAtTheDeadline) {
  platform::test::SetRequestDeadline(300);
  test_support::HttpReply trickle = TextReply(std::string(1000, 't'));
  trickle.piece_bytes = 1;
  trickle.piece_interval = std::chrono::milliseconds(50);
  server_.SetReply("/zerin_1/slow.php", trickle);
  server_.SetReply("/ss_upload.php", trickle);
  const auto start = std::chrono::steady_clock::now();
  char reply[4096];
  EXPECT_EQ(RequestInfoServer("slow.php", nullptr, reply, QueryEncoding()), 0);
  EXPECT_EQ(tovrane::shell::RequestInfoServerForScript("slow.php", nullptr, reply), 0);
  HttpForm form;
  form.AddText("title", "x");
  EXPECT_EQ(tovrane::shell::PostToInfoServer(form, reply, QueryEncoding()), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "each ends at its deadline";
  // Set back so that later tests in this process don't run with 300 ms.
  platform::test::SetRequestDeadline(0);
}

// The value is replaced up to the next "&" or the end of the URL, and the mark is a single
// ellipsis character in UTF-8. The parameter name must match whole, so "myaccount" is left alone.
TEST_F(InfoServerTest, LoggedUrlsShowTheAccountMasked) {
  EXPECT_EQ(tovrane::shell::MaskAccount("https://h/p?product=z&account=%2bAB&k=v"),
            "https://h/p?product=z&account=\xE2\x80\xA6&k=v");
  EXPECT_EQ(tovrane::shell::MaskAccount("https://h/p?account=xyz"), "https://h/p?account=\xE2\x80\xA6");
  EXPECT_EQ(tovrane::shell::MaskAccount("https://h/p?myaccount=x"), "https://h/p?myaccount=x");
}

// A length of -1 reads up to the terminator, while 2 takes the first two characters of "abc". Null
// input gives an empty string and not a null pointer, which EXPECT_STREQ would tell apart.
TEST(WideText, NullIsEmptyAndUtf8FollowsTheLength) {
  EXPECT_STREQ(tovrane::shell::WideToAnsi(nullptr), "");
  EXPECT_STREQ(tovrane::shell::WideToAnsi(u"abc"), "abc");
  EXPECT_STREQ(tovrane::shell::WideToUtf8(u"\u65E5\u672C", -1), "\xE6\x97\xA5\xE6\x9C\xAC");
  EXPECT_STREQ(tovrane::shell::WideToUtf8(u"abc", 2), "ab");
  EXPECT_STREQ(tovrane::shell::WideToUtf8(nullptr, -1), "");
}

}  // namespace
