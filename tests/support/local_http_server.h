// An HTTP server for tests on 127.0.0.1 at a free port, served from threads of the test: canned
// replies by path, every request recorded (method, target, headers, body), and replies that
// come in pieces (at intervals: a trickle), pause until the test lets them go on, lack a
// Content-Length, carry an error status, or end in a dropped connection. While it runs, plain http to the loopback address is
// allowed (platform::test::AllowLoopbackHttp). It answers nobody but this machine.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace test_support {

struct HttpReply {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // False: no Content-Length header; the body ends when the server closes the connection.
  bool content_length = true;
  // Above 0: the body goes out in separate writes of this many bytes.
  std::size_t piece_bytes = 0;
  // Above 0: the server waits this long after each piece (a server that trickles).
  std::chrono::milliseconds piece_interval{0};
  // The reply stops after this many body bytes until the test next calls Resume().
  std::optional<std::size_t> pause_after;
  // The connection is dropped after this many body bytes (the headers promised them all).
  std::optional<std::size_t> drop_after;
  // The connection is closed as soon as the request has been read, without any reply.
  bool no_reply = false;
};

// A text reply of that status.
HttpReply TextReply(std::string body, int status = 200);
// A redirect of that status to the location.
HttpReply RedirectReply(std::string location, int status = 302);

struct RecordedRequest {
  std::string method, target;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // The first header of that name (case ignored), or empty.
  std::string Header(std::string_view name) const;
  // The target without its query.
  std::string Path() const;
};

class LocalHttpServer {
 public:
  LocalHttpServer();
  ~LocalHttpServer();
  LocalHttpServer(const LocalHttpServer&) = delete;
  LocalHttpServer& operator=(const LocalHttpServer&) = delete;

  int port() const { return port_; }
  // "http://127.0.0.1:<port>/".
  std::string BaseUrl() const;

  // The reply for a path (the target without its query); other paths get 404.
  void SetReply(const std::string& path, HttpReply reply);

  std::vector<RecordedRequest> Requests() const;
  // Waits until at least count requests have been recorded; false when the deadline passed.
  bool WaitForRequests(std::size_t count, std::chrono::milliseconds deadline = std::chrono::seconds(20));
  // Waits until a reply stands at its pause point.
  bool WaitUntilPaused(std::chrono::milliseconds deadline = std::chrono::seconds(20));
  // Lets the replies that stand at their pause points go on (replies pause only after it).
  void Resume();

 private:
  void Accept();
  void Serve(int connection);
  bool ReadRequest(int connection, RecordedRequest& request);
  void SendReply(int connection, const HttpReply& reply);

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::map<std::string, HttpReply> replies_;
  std::vector<RecordedRequest> requests_;
  std::set<int> connections_;
  int paused_replies_ = 0;
  unsigned resume_generation_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> servers_;
  std::thread acceptor_;
};

}  // namespace test_support
