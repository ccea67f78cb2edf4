// The WinINet calls over libcurl, against the tests' server on 127.0.0.1: URL splitting, GET and
// POST, replies whole, in pieces, paused, without length or cut off, the address rule with its
// redirects, status notices, and closing a request that a read waits on.
#include "platform/net/wininet.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "support/local_http_server.h"

namespace {

using test_support::HttpReply;
using test_support::LocalHttpServer;
using test_support::TextReply;

// Gives each test its own server and its own root handle. TearDown runs before the members are
// destroyed, so the root is closed while the server still exists. It then demands that no handle
// remains open.
class InternetCalls : public ::testing::Test {
 protected:
  void SetUp() override { root_ = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0); }
  // The time-outs, deadline and buffer limit belong to no handle, so they would outlive the test
  // that set them. They go back to 0 here, so that a value such as the 100 of the stall test does
  // not reach the next test. The handle count is taken last, after the root is closed.
  void TearDown() override {
    if (root_) InternetCloseHandle(root_);
    platform::test::SetInternetTimeouts(0, 0);
    platform::test::SetRequestDeadline(0);
    platform::test::SetReplyBufferLimit(0);
    EXPECT_EQ(platform::test::OpenInternetHandleCount(), 0);
  }

  // Takes the path without its leading slash, which BaseUrl supplies: "page?x=1" reaches the
  // server as "/page?x=1", while SetReply is given "/page". The 7 is the context value that the
  // callback test expects back in its notices. A failed open returns null and leaves the reason in
  // GetLastError.
  HINTERNET Get(const std::string& path, DWORD flags = INTERNET_FLAG_RELOAD) {
    return InternetOpenUrlA(root_, (server_.BaseUrl() + path).c_str(), nullptr, 0, flags, 7);
  }

  // Reads to the end; false when a read fails (its error then in `error`).
  static bool ReadAll(HINTERNET request, std::string& text, DWORD* error = nullptr) {
    // Smaller than several of the bodies, so a reply of 3000 bytes needs at least three reads.
    char buffer[1000];
    for (;;) {
      DWORD read = 0;
      if (!InternetReadFile(request, buffer, sizeof(buffer), &read)) {
        // The last error belongs to the calling thread, so it is fetched here, on the thread that
        // read. The closing test runs this function on a second thread and could not ask for it
        // afterwards.
        if (error) *error = GetLastError();
        return false;
      }
      // A successful read of 0 bytes marks the end, as opposed to a failed call. Bytes from
      // earlier reads are already in the caller's text, so they survive a later failure and the
      // tests can compare them.
      if (read == 0) return true;
      text.append(buffer, read);
    }
  }

  // With the number flag the status arrives as a DWORD instead of digits, and size must hold the
  // room in bytes beforehand. The check is an EXPECT because a function that returns a value
  // cannot use ASSERT. The initial 0 matches no status the tests expect.
  static DWORD StatusOf(HINTERNET request) {
    DWORD status = 0, size = sizeof(status);
    EXPECT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status, &size, nullptr));
    return status;
  }

  LocalHttpServer server_;
  HINTERNET root_ = nullptr;
};

TEST(CrackUrl, SplitsEveryPartIntoItsBuffer) {
  char scheme[32], host[256], user[128], password[128], path[2048], extra[1024];
  // The initialisers follow the structure's field order: each buffer is followed by its capacity,
  // and the single zeros after the scheme and host pairs are the slots for nScheme and nPort,
  // which the call fills in.
  URL_COMPONENTSA parts{sizeof(parts), scheme, 32, 0, host, 256, 0, user, 128, password, 128, path, 2048, extra, 1024};
  ASSERT_TRUE(InternetCrackUrlA("https://ann:pw@Example.org:8443/a/b.php?x=1&y=2#top", 0, 0, &parts));
  EXPECT_EQ(parts.nScheme, INTERNET_SCHEME_HTTPS);
  EXPECT_EQ(parts.nPort, 8443);
  EXPECT_STREQ(scheme, "https");
  EXPECT_STREQ(host, "Example.org");
  EXPECT_STREQ(user, "ann");
  EXPECT_STREQ(password, "pw");
  EXPECT_STREQ(path, "/a/b.php");
  // The extra part runs from the question mark to the end, so it holds the fragment as well as the
  // query.
  EXPECT_STREQ(extra, "?x=1&y=2#top");
  // The field went in as the capacity 2048 and comes back as the text length, without the
  // terminator: "/a/b.php" has 8 characters.
  EXPECT_EQ(parts.dwUrlPathLength, 8u);
}

TEST(CrackUrl, DefaultPortsFollowTheScheme) {
  // The second address has an upper-case scheme and no path, yet must still get port 443. In the
  // third, the colons inside the brackets belong to the host, and the port begins after the
  // closing bracket.
  const struct {
    const char* url;
    INTERNET_SCHEME scheme;
    INTERNET_PORT port;
  } cases[] = {{"http://h/", INTERNET_SCHEME_HTTP, 80},
               {"HTTPS://h", INTERNET_SCHEME_HTTPS, 443},
               {"http://[::1]:8080/p", INTERNET_SCHEME_HTTP, 8080}};
  // The structure is rebuilt for each address because the call overwrites the length fields. Parts
  // whose pointer stays null are not asked for.
  for (const auto& c : cases) {
    char host[256];
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof(host);
    ASSERT_TRUE(InternetCrackUrlA(c.url, 0, 0, &parts)) << c.url;
    EXPECT_EQ(parts.nScheme, c.scheme) << c.url;
    EXPECT_EQ(parts.nPort, c.port) << c.url;
  }
}

TEST(CrackUrl, RefusesWhatCannotBeAskedSafely) {
  const struct {
    const char* url;
    DWORD error;
  } cases[] = {{"ftp://h/", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
               {"no scheme", ERROR_INTERNET_UNRECOGNIZED_SCHEME},
               {"http:///path", ERROR_INTERNET_INVALID_URL},
               {"http://h:99999/", ERROR_INTERNET_INVALID_URL},
               {"http://h:/", ERROR_INTERNET_INVALID_URL},
               {"http://h/a b", ERROR_INTERNET_INVALID_URL},
               {"http://h/a\r\nX-Injected: 1", ERROR_INTERNET_INVALID_URL},
               {"http://h%20x/", ERROR_INTERNET_INVALID_URL}};
  for (const auto& c : cases) {
    URL_COMPONENTSA parts{};
    parts.dwStructSize = sizeof(parts);
    // Cleared before each call, since neighbouring cases expect the same error and a value left by
    // the previous one would satisfy the check.
    SetLastError(0);
    EXPECT_FALSE(InternetCrackUrlA(c.url, 0, 0, &parts)) << c.url;
    EXPECT_EQ(GetLastError(), c.error) << c.url;
  }
}

TEST(CrackUrl, APartLongerThanItsBufferFails) {
  // The path is the slash and 3000 letters, 3001 characters in all. The failed call reports 3002,
  // the room needed with the terminator, whereas a successful call reports the length without it.
  const std::string url = "https://h/" + std::string(3000, 'p');
  char path[2048];
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof(parts);
  parts.lpszUrlPath = path;
  parts.dwUrlPathLength = sizeof(path);
  EXPECT_FALSE(InternetCrackUrlA(url.c_str(), 0, 0, &parts));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER));
  EXPECT_EQ(parts.dwUrlPathLength, 3002u);
}

TEST_F(InternetCalls, AGetReturnsWithTheHeadersAndReadsTheWholeReply) {
  server_.SetReply("/page", TextReply("hello, reader"));
  const HINTERNET request = Get("page?x=1");
  ASSERT_NE(request, nullptr) << GetLastError();
  EXPECT_EQ(StatusOf(request), 200u);
  char length[16];
  DWORD size = sizeof(length);
  // Without the number flag the header comes back as text. The size returned is 2, the digits of
  // "13" without their terminator.
  ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH, length, &size, nullptr));
  EXPECT_STREQ(length, "13");
  EXPECT_EQ(size, 2u);
  // Starts at a value that cannot be right, so the 0 checked below must have been written by the
  // call.
  DWORD read = 99;
  // Asking for 0 bytes succeeds and consumes nothing. This 0 does not mean the end of the reply:
  // the full 13 bytes are still read afterwards.
  EXPECT_TRUE(InternetReadFile(request, length, 0, &read));
  EXPECT_EQ(read, 0u);
  std::string text;
  ASSERT_TRUE(ReadAll(request, text));
  EXPECT_EQ(text, "hello, reader");
  EXPECT_TRUE(ReadAll(request, text));  // past the end: 0 bytes again
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].method, "GET");
  EXPECT_EQ(server_.Requests()[0].target, "/page?x=1");
  EXPECT_TRUE(InternetCloseHandle(request));
}

TEST_F(InternetCalls, AnErrorStatusIsAReplyAndAMissingLengthIsNotFound) {
  HttpReply reply = TextReply("broken", 500);
  // With no length announced, the client can learn the end of the body only from the connection
  // closing, so here a close counts as success.
  reply.content_length = false;
  server_.SetReply("/broken", reply);
  const HINTERNET request = Get("broken");
  ASSERT_NE(request, nullptr);
  // A status of 500 does not make the open fail. Callers have to query the status to tell an error
  // page from the page they wanted.
  EXPECT_EQ(StatusOf(request), 500u);
  DWORD length = 0, size = sizeof(length);
  EXPECT_FALSE(HttpQueryInfoA(request, HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER, &length, &size, nullptr));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_HEADER_NOT_FOUND);
  std::string text;
  ASSERT_TRUE(ReadAll(request, text));  // the closed connection ends the body
  EXPECT_EQ(text, "broken");
  InternetCloseHandle(request);
}

TEST_F(InternetCalls, ADroppedConnectionFailsTheReadAfterWhatArrived) {
  HttpReply reply = TextReply(std::string(5000, 'd'));
  // The connection ends after 1000 of the 5000 bytes announced. Since the length is known, this
  // close is an error, unlike the close in the test above, and the 1000 bytes are still handed
  // over first.
  reply.drop_after = 1000;
  server_.SetReply("/cut", reply);
  const HINTERNET request = Get("cut");
  ASSERT_NE(request, nullptr);
  std::string text;
  DWORD error = 0;
  EXPECT_FALSE(ReadAll(request, text, &error));
  EXPECT_EQ(error, ERROR_INTERNET_CONNECTION_RESET);
  EXPECT_EQ(text, std::string(1000, 'd'));
  InternetCloseHandle(request);
}

TEST_F(InternetCalls, DataAvailableAnswersWhatArrivedWithoutWaitingForTheRest) {
  HttpReply reply = TextReply(std::string(3000, 'p'));
  reply.pause_after = 100;
  server_.SetReply("/slow", reply);
  const HINTERNET request = Get("slow");
  ASSERT_NE(request, nullptr);
  // Waiting for the pause makes sure that the server has sent its first 100 bytes and will send no
  // more until Resume. An answer can then not depend on the remaining 2900.
  ASSERT_TRUE(server_.WaitUntilPaused());
  DWORD available = 0;
  ASSERT_TRUE(InternetQueryDataAvailable(request, &available, 0, 0));
  // A range and not exactly 100, because the bytes may reach the client in several pieces.
  EXPECT_GE(available, 1u);
  EXPECT_LE(available, 100u);
  // Has to come before ReadAll, which would otherwise wait for bytes that the paused server holds
  // back.
  server_.Resume();
  std::string text;
  ASSERT_TRUE(ReadAll(request, text));
  EXPECT_EQ(text.size(), 3000u);
  // At the end of the reply the query still succeeds and answers 0, so callers can use it to
  // detect the end.
  ASSERT_TRUE(InternetQueryDataAvailable(request, &available, 0, 0));
  EXPECT_EQ(available, 0u);
  InternetCloseHandle(request);
}

TEST_F(InternetCalls, ALongReplyPassesThroughASmallBufferWhole) {
  // The body of 300000 bytes is far larger than this limit, and so is each piece of 7000. The
  // transfer therefore has to stop and continue many times as the reads make room.
  platform::test::SetReplyBufferLimit(1024);
  std::string body(300000, 0);
  // The pattern repeats every 23 bytes, which divides neither 1000, 1024 nor 7000. A block of such
  // a size that was lost, doubled or moved would shift the letters and fail the comparison; 1000
  // bytes, for example, shift them by 11.
  for (std::size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>('a' + i % 23);
  HttpReply reply = TextReply(body);
  reply.piece_bytes = 7000;
  server_.SetReply("/long", reply);
  const HINTERNET request = Get("long");
  ASSERT_NE(request, nullptr);
  std::string text;
  ASSERT_TRUE(ReadAll(request, text));
  EXPECT_EQ(text, body);
  InternetCloseHandle(request);
}

// The status callback records what it is told about requests.
struct Notice {
  HINTERNET handle;
  DWORD_PTR context;
  DWORD status;
};
// Global because the callback is a plain function and can capture nothing. It keeps its contents
// between tests, so a test must clear it before use.
std::vector<Notice> g_notices;
void RecordNotice(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
  g_notices.push_back({handle, context, status});
}

TEST_F(InternetCalls, TheCallbackHearsTheFourNoticesOfOneGetWithItsContext) {
  g_notices.clear();
  // The call returns the callback that was set before, here none. It is set on the root before the
  // request is opened, and the request's notices arrive through it.
  EXPECT_EQ(InternetSetStatusCallback(root_, RecordNotice), nullptr);
  server_.SetReply("/page", TextReply("x"));
  const HINTERNET request = Get("page");
  ASSERT_NE(request, nullptr);
  std::string text;
  ASSERT_TRUE(ReadAll(request, text));
  // Closed before the notices are examined, because the last one expected is sent by the closing
  // itself.
  InternetCloseHandle(request);
  std::vector<DWORD> statuses;
  for (const Notice& notice : g_notices) {
    // Holds for the early notices too: they must carry the same handle that the open call returns
    // to its caller.
    EXPECT_EQ(notice.handle, request);
    EXPECT_EQ(notice.context, 7u);
    statuses.push_back(notice.status);
  }
  // Comparing the whole list checks the order and also rules out repeated or additional notices.
  EXPECT_EQ(statuses, (std::vector<DWORD>{INTERNET_STATUS_CONNECTED_TO_SERVER, INTERNET_STATUS_REQUEST_SENT,
                                          INTERNET_STATUS_RESPONSE_RECEIVED, INTERNET_STATUS_HANDLE_CLOSING}));
  HINTERNET parent = nullptr;
  DWORD size = sizeof(parent);
  ASSERT_TRUE(InternetQueryOptionA(root_, INTERNET_OPTION_PARENT_HANDLE, &parent, &size));
  EXPECT_EQ(parent, nullptr);
}

class InternetPosts : public InternetCalls {
 protected:
  // Stores the connection in the fixture and returns the request, and the caller closes both. A
  // second call overwrites connection_, so a loop has to close the old one first.
  HINTERNET OpenPost() {
    connection_ = InternetConnectA(root_, "127.0.0.1", static_cast<INTERNET_PORT>(server_.port()), nullptr, nullptr,
                                   INTERNET_SERVICE_HTTP, 0, 0);
    EXPECT_NE(connection_, nullptr);
    const HINTERNET request =
        HttpOpenRequestA(connection_, "POST", "/form?q=1", nullptr, nullptr, nullptr, INTERNET_FLAG_RELOAD, 0);
    EXPECT_NE(request, nullptr);
    return request;
  }
  HINTERNET connection_ = nullptr;
};

TEST_F(InternetPosts, AGatheredBodyGoesOutWithItsHeaders) {
  server_.SetReply("/form", TextReply("thanks"));
  const HINTERNET request = OpenPost();
  // Together the flags replace a header of that name, or add it when there is none. The length
  // 0xFFFFFFFF tells the call to measure the terminated string itself.
  const DWORD replace = HTTP_ADDREQ_FLAG_ADD | HTTP_ADDREQ_FLAG_REPLACE;
  ASSERT_TRUE(HttpAddRequestHeadersA(request, "Accept-Language: ja-JP\r\nX-One: 1\r\n", 0xFFFFFFFF, replace));
  ASSERT_TRUE(HttpAddRequestHeadersA(request, "X-One: 2\r\n", 0xFFFFFFFF, replace));
  // The send call is given no total for the body, so the length is declared here: 10 bytes, the
  // sum of the two writes of 5.
  ASSERT_TRUE(HttpAddRequestHeadersA(request, "Content-Length: 10\r\n", 0xFFFFFFFF, replace));
  INTERNET_BUFFERSA buffers{};
  buffers.dwStructSize = sizeof(buffers);
  ASSERT_TRUE(HttpSendRequestExA(request, &buffers, nullptr, 0, 0));
  DWORD written = 0;
  ASSERT_TRUE(InternetWriteFile(request, "01234", 5, &written));
  ASSERT_TRUE(InternetWriteFile(request, "56789", 5, &written));
  // The count covers one call, not the running total, so it is 5 and not 10 after the second
  // write.
  EXPECT_EQ(written, 5u);
  // Ends the body and brings in the reply, so reading has to wait until this has succeeded.
  ASSERT_TRUE(HttpEndRequestA(request, nullptr, 0, 0)) << GetLastError();
  std::string text;
  ASSERT_TRUE(ReadAll(request, text));
  EXPECT_EQ(text, "thanks");
  ASSERT_EQ(server_.Requests().size(), 1u);
  const test_support::RecordedRequest seen = server_.Requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/form?q=1");
  EXPECT_EQ(seen.body, "0123456789");
  EXPECT_EQ(seen.Header("Content-Length"), "10");
  EXPECT_EQ(seen.Header("X-One"), "2");
  EXPECT_EQ(seen.Header("Accept-Language"), "ja-JP");
  InternetCloseHandle(request);
  InternetCloseHandle(connection_);
}

TEST_F(InternetPosts, ABodyOfOtherThanTheDeclaredLengthFailsTheEnd) {
  // One body is below the declared 8 bytes and one above, at 5 and 12. The writes themselves
  // succeed in both cases; the mismatch is reported when the request is ended.
  for (const char* body : {"short", "far too long"}) {
    const HINTERNET request = OpenPost();
    ASSERT_TRUE(HttpAddRequestHeadersA(request, "Content-Length: 8\r\n", 0xFFFFFFFF, HTTP_ADDREQ_FLAG_ADD));
    INTERNET_BUFFERSA buffers{};
    buffers.dwStructSize = sizeof(buffers);
    ASSERT_TRUE(HttpSendRequestExA(request, &buffers, nullptr, 0, 0));
    DWORD written = 0;
    ASSERT_TRUE(InternetWriteFile(request, body, static_cast<DWORD>(std::strlen(body)), &written));
    EXPECT_FALSE(HttpEndRequestA(request, nullptr, 0, 0)) << body;
    InternetCloseHandle(request);
    InternetCloseHandle(connection_);
  }
  // The server must have recorded neither of the two bodies as a request.
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(InternetPosts, AHeaderWithAControlCharacterIsRefused) {
  const HINTERNET request = OpenPost();
  // The escape stops at the letter z, which is not a hexadecimal digit, so the value holds the
  // single control character 1 between two letters.
  EXPECT_FALSE(HttpAddRequestHeadersA(request, "X-Bad: a\x01z", 0xFFFFFFFF, HTTP_ADDREQ_FLAG_ADD));
  EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_HEADER);
  EXPECT_FALSE(HttpAddRequestHeadersA(request, "No colon", 0xFFFFFFFF, HTTP_ADDREQ_FLAG_ADD));
  InternetCloseHandle(connection_);  // closes the request with it
}

TEST_F(InternetCalls, PlainHttpToTheLoopbackAddressNeedsTheTestControl) {
  server_.SetReply("/page", TextReply("x"));
  // With the control off, the test server's own address is refused like other plain HTTP. The
  // request list checked at the end shows that no request went out before the refusal.
  platform::test::AllowLoopbackHttp(false);
  EXPECT_EQ(Get("page"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_INVALID_URL);
  EXPECT_FALSE(platform::WebAddressAllowed(server_.BaseUrl().c_str()));
  EXPECT_EQ(InternetOpenUrlA(root_, "http://example.org/", nullptr, 0, 0, 0), nullptr);
  platform::test::AllowLoopbackHttp(true);
  EXPECT_TRUE(platform::WebAddressAllowed(server_.BaseUrl().c_str()));
  EXPECT_TRUE(platform::WebAddressAllowed("https://example.org/"));
  // The control opens the loopback address alone; plain HTTP to another host stays refused while
  // it is on.
  EXPECT_FALSE(platform::WebAddressAllowed("http://example.org/"));
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(InternetCalls, RedirectsAreFollowedOnlyWhereTheRuleAllows) {
  // The first target is relative and so stays on the test server. The other names a different host
  // over plain HTTP, which the address rule refuses, and the open then fails as a whole without
  // handing out the redirect reply.
  server_.SetReply("/old", test_support::RedirectReply("/new?y=2"));
  server_.SetReply("/new", TextReply("moved here"));
  server_.SetReply("/away", test_support::RedirectReply("http://example.org/elsewhere"));
  const HINTERNET followed = Get("old");
  ASSERT_NE(followed, nullptr);
  EXPECT_EQ(StatusOf(followed), 200u);
  std::string text;
  ASSERT_TRUE(ReadAll(followed, text));
  EXPECT_EQ(text, "moved here");
  InternetCloseHandle(followed);
  EXPECT_EQ(Get("away"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_HTTP_REDIRECT_FAILED);
  const std::vector<test_support::RecordedRequest> seen = server_.Requests();
  // The three are /old, /new and /away: the followed redirect costs a second request, the refused
  // one adds none.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[1].target, "/new?y=2");
  EXPECT_EQ(seen[2].Path(), "/away");
}

TEST_F(InternetCalls, ClosingARequestWakesTheReadThatWaitsOnIt) {
  HttpReply reply = TextReply(std::string(100, 'w'));
  // The server stops after 10 of the 100 bytes, so a reader that has taken those blocks on its
  // next read.
  reply.pause_after = 10;
  server_.SetReply("/wait", reply);
  const HINTERNET request = Get("wait");
  ASSERT_NE(request, nullptr);
  ASSERT_TRUE(server_.WaitUntilPaused());
  std::string text;
  DWORD error = 0;
  // Starts as true so that the false expected below must come from the reader thread.
  bool finished = true;
  std::thread reader([&] { finished = ReadAll(request, text, &error); });
  InternetCloseHandle(request);
  // The thread writes to these locals by reference, so they may be examined only after the join.
  // The server resumes later still, which leaves the close as the reason the read ended.
  reader.join();
  // Closed while the read waited, or (when the reader came late) before it asked.
  EXPECT_FALSE(finished);
  EXPECT_TRUE(error == ERROR_INTERNET_OPERATION_CANCELLED || error == ERROR_INVALID_HANDLE) << error;
  server_.Resume();
}

TEST_F(InternetCalls, AServerThatStopsSendingTimesOut) {
  // The second value limits how long the connection may stay silent. The server falls silent after
  // 10 bytes, and those must be delivered before the time-out is reported.
  platform::test::SetInternetTimeouts(0, 100);
  HttpReply reply = TextReply(std::string(100, 't'));
  reply.pause_after = 10;
  server_.SetReply("/stall", reply);
  const HINTERNET request = Get("stall");
  ASSERT_NE(request, nullptr);
  std::string text;
  DWORD error = 0;
  EXPECT_FALSE(ReadAll(request, text, &error));
  EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
  EXPECT_EQ(text, std::string(10, 't'));
  InternetCloseHandle(request);
  server_.Resume();
}

TEST_F(InternetCalls, AServerThatTricklesIsGivenUpAtTheDeadline) {
  // A byte every 50 ms never stays silent as long as the idle time-out: only the deadline ends it.
  platform::test::SetInternetTimeouts(0, 1000);
  // At one byte every 50 ms the full 1000 bytes would take about 50 seconds. The bounds of 100
  // bytes and 10 seconds lie far below that, yet leave room for a slow machine.
  platform::test::SetRequestDeadline(400);
  HttpReply reply = TextReply(std::string(1000, 't'));
  reply.piece_bytes = 1;
  reply.piece_interval = std::chrono::milliseconds(50);
  server_.SetReply("/trickle", reply);
  const auto start = std::chrono::steady_clock::now();
  const HINTERNET request = Get("trickle");
  ASSERT_NE(request, nullptr);
  std::string text;
  DWORD error = 0;
  EXPECT_FALSE(ReadAll(request, text, &error));
  EXPECT_EQ(error, ERROR_INTERNET_TIMEOUT);
  EXPECT_LT(text.size(), 100u);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  InternetCloseHandle(request);
}

TEST_F(InternetCalls, AServerThatIsNotThereCannotBeConnected) {
  int port = 0;
  {
    // Lives just long enough to obtain a port number. Once it is destroyed, nothing of the test's
    // listens on that port.
    LocalHttpServer gone;
    port = gone.port();
  }
  // Needed so that the address passes the rule and a connection is really tried. With the control
  // off the open would fail earlier, with ERROR_INTERNET_INVALID_URL.
  platform::test::AllowLoopbackHttp(true);
  const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/";
  EXPECT_EQ(InternetOpenUrlA(root_, url.c_str(), nullptr, 0, 0, 0), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_INTERNET_CANNOT_CONNECT);
}

TEST_F(InternetCalls, AClosedReplyAnswersNothingAtAll) {
  HttpReply reply;
  // The connection is accepted but closed without a status line. That is reported differently from
  // a server that cannot be reached and from a body that is cut off.
  reply.no_reply = true;
  server_.SetReply("/nothing", reply);
  EXPECT_EQ(Get("nothing"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_HTTP_INVALID_SERVER_RESPONSE);
}

TEST(InternetControls, TheNetworkAndTheRootCanBeRefused) {
  EXPECT_EQ(InternetAttemptConnect(0), ERROR_SUCCESS);
  platform::test::SetNetworkAbsent(true);
  EXPECT_NE(InternetAttemptConnect(0), ERROR_SUCCESS);
  // These switches are global and no fixture resets them here, so each is put back as soon as its
  // check is done.
  platform::test::SetNetworkAbsent(false);
  platform::test::SetInternetOpenRefused(true);
  EXPECT_EQ(InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0), nullptr);
  platform::test::SetInternetOpenRefused(false);
  // A value that was never handed out as a handle must be rejected with an error and not followed
  // as a pointer.
  EXPECT_FALSE(InternetCloseHandle(reinterpret_cast<HINTERNET>(0x7)));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

}  // namespace
