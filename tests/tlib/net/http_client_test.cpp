// The HTTP client against the tests' server: forms URL-encoded and multipart, the reading of
// replies with its pauses (recorded, never waited), the status handler, and what a client
// without a root or a connection refuses.
#include "tlib/net/http_client.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kernel/clock.h"
#include "support/local_http_server.h"
#include "support/program_folder.h"
#include "tlib/sys/random.h"

namespace {

using test_support::LocalHttpServer;
using test_support::RecordedRequest;
using test_support::TextReply;

// Each test gets its own server and a fresh program folder, the place where relative file names
// such as "shots\\picture.bin" are looked up.
class HttpClientTest : public test_support::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // Has to be on before a client reads, or the pauses of the read loop would really be waited
    // for.
    platform::test::RecordSleeps(true);
    server_.SetReply("/upload", TextReply("stored"));
  }
  void TearDown() override {
    platform::test::RecordSleeps(false);
    // Clients are locals of the test bodies and are destroyed before TearDown, so a count above 0
    // here means a handle was leaked.
    EXPECT_EQ(platform::test::OpenInternetHandleCount(), 0);
    ProgramFolderTest::TearDown();
  }

  // The base address already ends in a slash, so pass paths without a leading one: "upload"
  // arrives at the server as "/upload".
  std::string Url(const std::string& path) const { return server_.BaseUrl() + path; }

  // Does a single read, so a reply above 4096 bytes would come back cut. The string is built from
  // the count, because the buffer is not taken to be terminated.
  std::string ReadAll(HttpClient& client) {
    char reply[4096];
    DWORD count = 0;
    EXPECT_TRUE(client.ReadResponse(reply, sizeof(reply), &count, false));
    return std::string(reply, count);
  }

  LocalHttpServer server_;
};

TEST_F(HttpClientTest, AFormOfTextsIsSentUrlEncodedWithTheFourHeaders) {
  HttpClient client;
  HttpForm form;
  form.AddText("a", "1 2");
  form.AddText("b", "x&y");
  // The query stays in the request's target and the form goes into the body; neither is merged
  // into the other.
  ASSERT_TRUE(client.PostForm(Url("upload?k=v").c_str(), form));
  EXPECT_EQ(ReadAll(client), "stored");
  client.Close();
  ASSERT_EQ(server_.Requests().size(), 1u);
  const RecordedRequest seen = server_.Requests()[0];
  EXPECT_EQ(seen.method, "POST");
  EXPECT_EQ(seen.target, "/upload?k=v");
  // A blank is sent as %20, not as a plus sign, and the & inside a value is escaped so that it
  // cannot be read as the separator between fields.
  EXPECT_EQ(seen.body, "a=1%202&b=x%26y");
  EXPECT_EQ(seen.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(seen.Header("Accept"), "*/*");
  EXPECT_EQ(seen.Header("Accept-Language"), "ja-JP");
  EXPECT_EQ(seen.Header("Connection"), "Keep-Alive");
  EXPECT_EQ(seen.Header("Cache-Control"), "no-cache");
}

TEST_F(HttpClientTest, AMultipartPostDeclaresExactlyTheBytesItSends) {
  // The explicit length 4 keeps the zero byte in the string. It also checks the upload itself:
  // code that stopped at a terminator would send two bytes of the file.
  WriteLoose("shots/picture.bin", std::string("\x01\x02\x00\x03", 4) + "file body");
  const std::string long_text(2000, 'T');
  const char memory[] = "in memory";
  HttpForm form;
  form.AddFile("upfile", "shots\\picture.bin");
  // 9 is the length of "in memory" without its terminator, which must not be sent.
  form.AddBytes("thumb", memory, 9);
  form.AddText("comment", long_text);
  form.AddText("title", "one");
  // Seeded after the form is filled and just before the post, since any other draw in between
  // would change the boundary expected below.
  crt_srand(1);  // the boundary's draws: 41, 18467, 6334, written last first
  HttpClient client;
  ASSERT_TRUE(client.PostForm(Url("upload").c_str(), form)) << GetLastError();
  EXPECT_EQ(ReadAll(client), "stored");
  client.Close();
  ASSERT_EQ(server_.Requests().size(), 1u);
  const RecordedRequest seen = server_.Requests()[0];
  // The three draws in hexadecimal, four digits each and last first: 6334 is 18be, 18467 is 4823
  // and 41 is 0029.
  const std::string boundary = "---------------------------18be48230029";
  EXPECT_EQ(seen.Header("Content-Type"), "multipart/form-data; boundary=" + boundary);
  // The length is declared in the header, so it has to be known before the body goes out. A wrong
  // sum over the parts would show here.
  EXPECT_EQ(seen.Header("Content-Length"), std::to_string(seen.body.size()));
  const std::string file_part = "--" + boundary +
                                "\r\nContent-Disposition: form-data; name=\"upfile\"; filename=\"picture.bin\"\r\n"
                                "Content-Type: application/octet-stream\r\n\r\n" +
                                std::string("\x01\x02\x00\x03", 4) + "file body\r\n";
  EXPECT_EQ(seen.body.substr(0, file_part.size()), file_part);
  // The part's filename is the last component of the path; the folder is not disclosed to the
  // server.
  EXPECT_EQ(seen.body.find("shots"), std::string::npos);
  // Bytes from memory have no file name, yet the part carries a filename field. Its value is left
  // open here.
  EXPECT_NE(seen.body.find("name=\"thumb\"; filename=\""), std::string::npos);
  EXPECT_NE(seen.body.find("\r\n\r\nin memory\r\n"), std::string::npos);
  EXPECT_NE(seen.body.find("name=\"comment\"\r\n\r\n" + long_text + "\r\n"), std::string::npos);
  const std::string closing = "--" + boundary + "--\r\n";
  EXPECT_EQ(seen.body.substr(seen.body.size() - closing.size()), closing);
}

// The server's empty list shows that the failure comes before any request, not halfway through a
// body whose length was already declared.
TEST_F(HttpClientTest, AFileThatCannotBeFoundSendsNothing) {
  HttpForm form;
  form.AddFile("upfile", "shots\\missing.bin");
  HttpClient client;
  EXPECT_FALSE(client.PostForm(Url("upload").c_str(), form));
  client.Close();
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HttpClientTest, AnHttpsPostGoesEncryptedOrNotAtAll) {
  // The tests' server speaks plain http: an encrypted post cannot be understood by it.
  HttpForm form;
  form.AddText("a", "1");
  HttpClient client;
  const std::string url = "https://127.0.0.1:" + std::to_string(server_.port()) + "/upload";
  EXPECT_FALSE(client.PostForm(url.c_str(), form));
  // The scheme shows that the URL was understood and a secure post was tried. The empty request
  // list below then rules out a fallback to plain http.
  EXPECT_EQ(client.scheme(), INTERNET_SCHEME_HTTPS);
  client.Close();
  EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(HttpClientTest, AUrlOrObjectNameLongerThanTheWorkTextIsNotSent) {
  HttpForm form;
  form.AddText("a", "1");
  HttpClient client;
  EXPECT_FALSE(client.PostForm(Url("upload?" + std::string(2100, 'q')).c_str(), form));
  // Neither piece is long by itself, 1010 characters of query and 1000 of fragment, so this case
  // fails on their combined length.
  EXPECT_FALSE(client.PostForm(Url("upload?" + std::string(1010, 'q') + "#" + std::string(1000, 'f')).c_str(), form));
  client.Close();
  EXPECT_TRUE(server_.Requests().empty());
}

// The server sends 5000 bytes and 905 of them are dropped while the call still returns true. A
// caller can suspect a cut from a count equal to the capacity, and no room is kept for a
// terminator.
TEST_F(HttpClientTest, AReplyLongerThanTheCapacityIsCutAndTheReadStillSucceeds) {
  server_.SetReply("/long", TextReply(std::string(5000, 'L')));
  HttpClient client;
  ASSERT_TRUE(client.OpenUrl(Url("long").c_str()));
  char reply[4095];
  DWORD count = 0;
  ASSERT_TRUE(client.ReadResponse(reply, sizeof(reply), &count, false));
  EXPECT_EQ(count, 4095u);
  EXPECT_EQ(std::string(reply, count), std::string(4095, 'L'));
  // Pauses: 50 ms after every pass that brought data, then nine passes of 10 ms.
  const std::vector<DWORD> sleeps = platform::test::RecordedSleeps();
  // Guards the two index calculations below, which reach ten entries back from the end. The total
  // is left open, because the number of passes that bring data depends on how the reply arrives.
  ASSERT_GE(sleeps.size(), 10u);
  EXPECT_EQ(std::vector<DWORD>(sleeps.end() - 9, sleeps.end()), std::vector<DWORD>(9, 10));
  EXPECT_EQ(sleeps[sleeps.size() - 10], 50u);
}

// Asking for the available count consumes nothing: the following read still starts at "a". The
// count is checked as at least 1 because not all three bytes need to have arrived yet.
TEST_F(HttpClientTest, WithoutADestinationTheReadAnswersWhatIsAvailable) {
  server_.SetReply("/short", TextReply("abc"));
  HttpClient client;
  ASSERT_TRUE(client.OpenUrl(Url("short").c_str()));
  DWORD available = 0;
  ASSERT_TRUE(client.ReadResponse(nullptr, 0, &available, false));
  EXPECT_GE(available, 1u);
  char reply[8];
  DWORD count = 0;
  ASSERT_TRUE(client.ReadResponse(reply, 2, &count, true));
  EXPECT_EQ(std::string(reply, count), "ab");
}

TEST_F(HttpClientTest, TheStatusHandlerHearsTheFourNoticesOfOneGet) {
  server_.SetReply("/page", TextReply("x"));
  HttpClient other;  // listed too; it hears nothing of the first client's request
  int others = 0;
  other.SetStatusHandler([&](HttpClient&, HINTERNET, DWORD_PTR, DWORD, LPVOID, DWORD) { ++others; });
  HttpClient client;
  std::vector<DWORD> statuses;
  HINTERNET request = nullptr;
  client.SetStatusHandler([&](HttpClient& c, HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID, DWORD) {
    EXPECT_EQ(&c, &client);
    // The root handle carries no context value, while the handles of a request carry the client's
    // address. Without this exit the root's closing would fail the next check.
    if (context == 0) return;  // the root's own closing
    EXPECT_EQ(context, reinterpret_cast<DWORD_PTR>(&client));
    // Any notice but the closing one updates the remembered handle. The closing notice must
    // therefore name the handle that the earlier notices used.
    if (status != INTERNET_STATUS_HANDLE_CLOSING) request = handle;
    EXPECT_EQ(handle, request);
    statuses.push_back(status);
  });
  ASSERT_TRUE(client.OpenUrl(Url("page").c_str()));
  EXPECT_EQ(request, client.request());
  ReadAll(client);
  // Brings the fourth notice, so it has to come before the list is compared. It also runs while
  // request and statuses exist; they are declared after client and would be destroyed before it.
  client.Close();
  EXPECT_NE(request, nullptr);
  EXPECT_EQ(statuses, (std::vector<DWORD>{INTERNET_STATUS_CONNECTED_TO_SERVER, INTERNET_STATUS_REQUEST_SENT,
                                          INTERNET_STATUS_RESPONSE_RECEIVED, INTERNET_STATUS_HANDLE_CLOSING}));
  // Closed by hand while the counter, declared after this client, is still alive for the handler
  // to increase.
  other.Close();
  EXPECT_EQ(others, 1);  // its own root closing
}

TEST_F(HttpClientTest, AClientWithoutRootOrConnectionRefusesEveryRequest) {
  // The switch covers the constructor alone, which is where the root is opened. The network being
  // back afterwards does not help this client: it keeps its null root and refuses each call.
  platform::test::SetNetworkAbsent(true);
  HttpClient offline;
  platform::test::SetNetworkAbsent(false);
  EXPECT_EQ(offline.root(), nullptr);
  EXPECT_FALSE(offline.OpenUrl(Url("upload").c_str()));
  EXPECT_FALSE(offline.Connect("127.0.0.1", 80, nullptr, nullptr));
  HttpForm form;
  form.AddText("a", "1");
  EXPECT_FALSE(offline.PostForm(Url("upload").c_str(), form));
  EXPECT_FALSE(offline.ReadResponse(nullptr, 0, nullptr, false));
  HttpClient client;
  // This client has a root but has not connected, so the request is refused at the next stage.
  EXPECT_FALSE(client.OpenPostRequest("/upload"));
  // Splitting a URL needs no connection. User and password do not end up in the host name, and the
  // extra part keeps its question mark.
  ASSERT_TRUE(client.CrackUrl("http://user:pw@example.org:8080/a/b?c=d"));
  EXPECT_EQ(client.scheme(), INTERNET_SCHEME_HTTP);
  EXPECT_EQ(client.port(), 8080);
  EXPECT_STREQ(client.host_name(), "example.org");
  EXPECT_STREQ(client.url_path(), "/a/b");
  EXPECT_STREQ(client.extra_info(), "?c=d");
  EXPECT_TRUE(server_.Requests().empty());
}

}  // namespace
