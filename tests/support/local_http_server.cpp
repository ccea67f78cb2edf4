// The tests' HTTP server: one accepting thread, one thread per connection; every connection
// carries one request and one reply, then closes.
#include "support/local_http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <charconv>

#include "platform/net/wininet.h"

namespace test_support {
namespace {

// Upper limits on what one request may make the server hold: 1 MiB while looking for the end of
// the headers, 64 MiB of declared body.
constexpr std::size_t kMostHeaderBytes = 1 << 20;
constexpr std::size_t kMostBodyBytes = 64 << 20;

// The characters are taken as unsigned because std::tolower is undefined for negative values.
bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
           return std::tolower(x) == std::tolower(y);
         });
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

const char* Reason(const int status) {
  switch (status) {
    case 200: return "OK";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 307: return "Temporary Redirect";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    default: return "Status";
  }
}

// send may take only part of the bytes, so it repeats until none are left. MSG_NOSIGNAL turns a
// connection closed by the client into an error result instead of a SIGPIPE that would end the
// test process.
bool SendAll(const int connection, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = ::send(connection, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

}  // namespace

HttpReply TextReply(std::string body, const int status) {
  HttpReply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.headers.emplace_back("Content-Type", "text/plain");
  return reply;
}

HttpReply RedirectReply(std::string location, const int status) {
  HttpReply reply;
  reply.status = status;
  reply.headers.emplace_back("Location", std::move(location));
  reply.body = "moved";
  return reply;
}

// Names match without regard to case and the first match wins. A missing header and an empty one
// both give an empty string.
std::string RecordedRequest::Header(const std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualsIgnoringCase(key, name)) return value;
  return {};
}

// "/a?b=1" gives "/a"; without a '?' the whole target is returned.
std::string RecordedRequest::Path() const { return target.substr(0, target.find('?')); }

LocalHttpServer::LocalHttpServer() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free one, which getsockname reads back, so servers in parallel
  // test runs do not collide.
  address.sin_port = 0;
  socklen_t size = sizeof(address);
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0 ||
      ::listen(listener_, 64) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0) {
    // No accepting thread is started after a failure, which is why the destructor tests
    // joinable().
    return;
  }
  port_ = ntohs(address.sin_port);
  platform::test::AllowLoopbackHttp(true);
  // The socket is already listening, so a client that connects before this thread runs waits in
  // the backlog.
  acceptor_ = std::thread([this] { Accept(); });
}

// Everything that can block a thread is woken first: shutdown ends recv and send, the notification
// ends pauses, and the pipe ends the acceptor's poll. The acceptor is joined before `servers_` is
// walked because it appends to that list, and the descriptors are closed once no thread uses them.
LocalHttpServer::~LocalHttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Only shut down here; the serving thread closes its own descriptor.
    for (const int connection : connections_) ::shutdown(connection, SHUT_RDWR);
  }
  changed_.notify_all();
  if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
  if (acceptor_.joinable()) acceptor_.join();
  // The lock must not be held here, as each serving thread takes it once more before it ends.
  for (std::thread& server : servers_) server.join();
  for (const int descriptor : {listener_, wake_[0], wake_[1]})
    if (descriptor >= 0) ::close(descriptor);
  platform::test::AllowLoopbackHttp(false);
}

std::string LocalHttpServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

// The key is compared with RecordedRequest::Path(), so it begins with a slash and has no query, as
// in "/a". Setting a path again replaces its reply for later requests.
void LocalHttpServer::SetReply(const std::string& path, HttpReply reply) {
  std::lock_guard lock(mutex_);
  replies_[path] = std::move(reply);
}

std::vector<RecordedRequest> LocalHttpServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

// Counts every request since the server started, not since this call, so it returns at once if
// enough have already come.
bool LocalHttpServer::WaitForRequests(const std::size_t count, const std::chrono::milliseconds deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, deadline, [&] { return requests_.size() >= count; });
}

bool LocalHttpServer::WaitUntilPaused(const std::chrono::milliseconds deadline) {
  std::unique_lock lock(mutex_);
  return changed_.wait_for(lock, deadline, [&] { return paused_replies_ > 0; });
}

// A generation number rather than a flag: one call releases every reply paused now, while a later
// pause waits for another call. A call made before the pause has no effect on it, so tests should
// use WaitUntilPaused first.
void LocalHttpServer::Resume() {
  {
    std::lock_guard lock(mutex_);
    ++resume_generation_;
  }
  changed_.notify_all();
}

void LocalHttpServer::Accept() {
  for (;;) {
    pollfd waits[2] = {{listener_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0 || (waits[1].revents & POLLIN)) return;
    const int connection = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) continue;
    std::lock_guard lock(mutex_);
    // The destructor may have shut down the known connections just before this one was accepted.
    // It would be missed there, so it is closed here and gets no thread.
    if (stopping_) {
      ::close(connection);
      return;
    }
    // Entered before its thread starts, so that the thread's erase always comes after this insert.
    connections_.insert(connection);
    servers_.emplace_back([this, connection] { Serve(connection); });
  }
}

// The reply is copied under the lock but sent without it, so a slow or paused reply does not hold
// up other connections. The request is recorded before the reply goes out, so a client that has
// its answer can rely on finding the request in Requests().
void LocalHttpServer::Serve(const int connection) {
  RecordedRequest request;
  if (ReadRequest(connection, request)) {
    HttpReply reply;
    {
      std::lock_guard lock(mutex_);
      const auto it = replies_.find(request.Path());
      reply = it != replies_.end() ? it->second : TextReply("not found", 404);
      requests_.push_back(request);
    }
    changed_.notify_all();
    if (!reply.no_reply) SendReply(connection, reply);
  }
  // Erased and closed under one lock: the destructor then cannot shut down a descriptor number
  // that has since been closed and reused.
  std::lock_guard lock(mutex_);
  connections_.erase(connection);
  ::close(connection);
}

bool LocalHttpServer::ReadRequest(const int connection, RecordedRequest& request) {
  std::string received;
  std::size_t header_end = std::string::npos;
  char chunk[16384];
  while ((header_end = received.find("\r\n\r\n")) == std::string::npos) {
    if (received.size() > kMostHeaderBytes) return false;
    const ssize_t got = ::recv(connection, chunk, sizeof(chunk), 0);
    if (got <= 0) return false;
    received.append(chunk, static_cast<std::size_t>(got));
    if (received.front() < 'A' || received.front() > 'Z') return false;  // not HTTP (a TLS greeting)
  }
  std::string_view head(received.data(), header_end);
  // std::min turns a failed find, which gives npos, into the end of the text; the header loop
  // below does the same.
  const std::size_t line_end = std::min(head.find("\r\n"), head.size());
  const std::string_view request_line = head.substr(0, line_end);
  // Splits at the first and last space. In "GET /a?b=1 HTTP/1.1" these are at 3 and 10, so the
  // target is the six characters from 4. With a single space both positions are equal and the
  // request is refused.
  const std::size_t first = request_line.find(' '), second = request_line.rfind(' ');
  if (first == std::string_view::npos || second <= first) return false;
  request.method = request_line.substr(0, first);
  request.target = request_line.substr(first + 1, second - first - 1);
  head.remove_prefix(std::min(line_end + 2, head.size()));
  while (!head.empty()) {
    const std::size_t end = std::min(head.find("\r\n"), head.size());
    const std::string_view line = head.substr(0, end);
    head.remove_prefix(std::min(end + 2, head.size()));
    const std::size_t colon = line.find(':');
    if (colon != std::string_view::npos) {
      request.headers.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
    }
  }
  std::size_t length = 0;
  const std::string declared = request.Header("Content-Length");
  if (!declared.empty()) {
    const auto [end, failure] = std::from_chars(declared.data(), declared.data() + declared.size(), length);
    if (failure != std::errc() || length > kMostBodyBytes) return false;
  }
  // A client that sent this header may hold its body back until it gets the interim answer, so it
  // must go out before the body is read.
  if (EqualsIgnoringCase(request.Header("Expect"), "100-continue") &&
      !SendAll(connection, "HTTP/1.1 100 Continue\r\n\r\n")) {
    return false;
  }
  // The last recv may have brought the start of the body along with the headers. Without a
  // Content-Length nothing more is read.
  request.body = received.substr(header_end + 4);
  while (request.body.size() < length) {
    const ssize_t got = ::recv(connection, chunk, sizeof(chunk), 0);
    if (got <= 0) return false;
    request.body.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}

void LocalHttpServer::SendReply(const int connection, const HttpReply& reply) {
  std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " + Reason(reply.status) + "\r\n";
  for (const auto& [name, value] : reply.headers) head += name + ": " + value + "\r\n";
  // States the full body size even when `drop_after` will cut the body short, so the client can
  // tell that it was truncated.
  if (reply.content_length) head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
  head += "Connection: close\r\n\r\n";
  if (!SendAll(connection, head)) return;
  const std::size_t end = std::min(reply.body.size(), reply.drop_after.value_or(reply.body.size()));
  // A piece size of 0 means the whole body in one step. With 10 bytes, pieces of 4 and a pause
  // after 6, the sends end at 4, 6 and 10, with the pause at 6.
  const std::size_t piece = reply.piece_bytes > 0 ? reply.piece_bytes : reply.body.size() + 1;
  for (std::size_t sent = 0; sent < end;) {
    std::size_t next = std::min({end, sent + piece});
    if (reply.pause_after && sent < *reply.pause_after) next = std::min(next, *reply.pause_after);
    if (!SendAll(connection, std::string_view(reply.body).substr(sent, next - sent))) return;
    sent = next;
    if (reply.piece_interval.count() > 0 && sent < end) {
      std::unique_lock lock(mutex_);
      // Waits on the condition variable instead of sleeping, so that the destructor can end the
      // interval early.
      if (changed_.wait_for(lock, reply.piece_interval, [&] { return stopping_; })) return;
    }
    // Tested only after a send, so a pause at 0, or beyond the last byte sent, does not take
    // place.
    if (reply.pause_after && sent == *reply.pause_after) {
      std::unique_lock lock(mutex_);
      // Read under the same lock that announces the pause, so a Resume that follows
      // WaitUntilPaused is sure to change it.
      const unsigned generation = resume_generation_;
      ++paused_replies_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return resume_generation_ != generation || stopping_; });
      --paused_replies_;
    }
  }
  if (reply.drop_after) ::shutdown(connection, SHUT_RDWR);
}

}  // namespace test_support
