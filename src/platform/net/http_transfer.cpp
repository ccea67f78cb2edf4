// The transfer thread of one request: libcurl's multi interface drives one easy handle, so the
// thread can wait on the connection and be woken by the reader (bytes taken, request closed).
// The reply goes into a bounded buffer; a full buffer pauses the transfer until the reader
// takes bytes. The idle time-out counts only while the transfer waits on the server; the
// overall deadline counts from the request's start, whatever it waits on.
#include "platform/net/http_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/net/net_controls.h"
#include "platform/net/url_parts.h"
#include "platform/net/wininet.h"

namespace platform::net {
namespace {

// Runs one HTTP exchange on its own thread and hands the reply to a reader through fields guarded
// by mutex_ and announced on changed_. Run calls RunOnce for each hop; libcurl's callbacks fire
// inside that loop and fill the headers, the body buffer and the notices. The reader's calls block
// until the state they need appears, and taking bytes wakes a paused transfer. Finish records the
// outcome once, and buffered bytes stay readable after it unless the transfer was aborted. Fields
// used by the transfer thread alone, such as last_activity_ms_ and discarding_, need no lock.
constexpr int kMaxRedirects = 10;
// Upper bound for one poll, so the loop looks at its flags and clocks at least about once a
// second.
constexpr std::int64_t kLongestWaitMs = 1000;
// Header lines past this count are dropped without failing the reply, which bounds the memory a
// server can claim.
constexpr std::size_t kMostHeaderLines = 1000;

// A steady clock, so setting the system time neither triggers nor postpones a time-out.
std::int64_t NowMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void InitCurlOnce() {
  // A function-local static is initialised once even when several threads arrive together, and the
  // others wait for it. The constructor calls this before its thread touches libcurl.
  static const bool initialised = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)initialised;
}

DWORD ErrorOf(const CURLcode code) {
  switch (code) {
    case CURLE_OK: return ERROR_SUCCESS;
    case CURLE_UNSUPPORTED_PROTOCOL: return ERROR_INTERNET_UNRECOGNIZED_SCHEME;
    case CURLE_URL_MALFORMAT: return ERROR_INTERNET_INVALID_URL;
    case CURLE_COULDNT_RESOLVE_PROXY:
    case CURLE_COULDNT_RESOLVE_HOST: return ERROR_INTERNET_NAME_NOT_RESOLVED;
    case CURLE_COULDNT_CONNECT: return ERROR_INTERNET_CANNOT_CONNECT;
    case CURLE_OPERATION_TIMEDOUT: return ERROR_INTERNET_TIMEOUT;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE: return ERROR_INTERNET_INVALID_CA;
    case CURLE_SSL_CONNECT_ERROR: return ERROR_INTERNET_SECURITY_CHANNEL_ERROR;
    case CURLE_GOT_NOTHING:
    case CURLE_WEIRD_SERVER_REPLY: return ERROR_HTTP_INVALID_SERVER_RESPONSE;
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR: return ERROR_INTERNET_CONNECTION_RESET;
    // Both codes come from an abort: OnProgress returning 1 gives the first, OnBody accepting 0
    // bytes gives the second.
    case CURLE_ABORTED_BY_CALLBACK:
    case CURLE_WRITE_ERROR: return ERROR_INTERNET_OPERATION_CANCELLED;
    default: return ERROR_INTERNET_INTERNAL_ERROR;
  }
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  // libcurl passes header lines with their line ending, so CR and LF go too, and the line that
  // closes a header block becomes empty.
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
    text.remove_suffix(1);
  }
  return text;
}

// The status code of a status line ("HTTP/1.1 200 OK"), 0 when it has none.
int StatusOfLine(std::string_view line) {
  const std::size_t blank = line.find(' ');
  if (blank == std::string_view::npos) return 0;
  line.remove_prefix(blank + 1);
  int status = 0;
  // Needs three digits after the first blank: "HTTP/2 204" builds 2, 20, 204, while "HTTP/1.1 20"
  // gives 0. The reason phrase is not looked at.
  for (std::size_t i = 0; i < 3; ++i) {
    if (i >= line.size() || line[i] < '0' || line[i] > '9') return 0;
    status = status * 10 + (line[i] - '0');
  }
  return status;
}

bool IsRedirect(const int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The loopback address never goes through a proxy, whatever the environment names.
std::string NoProxyList() {
  // CURLOPT_NOPROXY replaces what libcurl would read from the environment, so the user's list has
  // to be appended here. The first variable that is set and not empty is used, the lower-case name
  // before the other.
  std::string list = "127.0.0.1,localhost,::1";
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    if (const char* value = std::getenv(name); value && *value) {
      list += ',';
      list += value;
      break;
    }
  }
  return list;
}

}  // namespace

// Owns the libcurl objects of one transfer and lives on the transfer thread's stack. The easy
// handle has already left the multi handle when this is destroyed, as RunOnce removes it before
// returning.
struct HttpTransfer::Curl {
  CURL* easy = curl_easy_init();
  CURLM* multi = curl_multi_init();
  curl_slist* headers = nullptr;
  std::string no_proxy = NoProxyList();
  ~Curl() {
    curl_slist_free_all(headers);
    if (easy) curl_easy_cleanup(easy);
    if (multi) curl_multi_cleanup(multi);
  }
};

HttpTransfer::HttpTransfer(TransferRequest request) : request_(std::move(request)) {
  InitCurlOnce();
  // Started in the body, when the members have been constructed, because Run uses them at once.
  thread_ = std::thread([this] { Run(); });
}

HttpTransfer::~HttpTransfer() {
  // Without the abort, join would wait for the transfer to finish by itself, or for ever if it is
  // paused with no reader left.
  Abort();
  thread_.join();
}

void HttpTransfer::Abort() {
  {
    // The flag is set under the lock so that a waiter cannot test it, miss the change and then
    // sleep. The block ends before WakeTransfer, which takes the same mutex.
    std::lock_guard lock(mutex_);
    aborted_ = true;
  }
  changed_.notify_all();
  WakeTransfer();
}

void HttpTransfer::WakeTransfer() {
  std::lock_guard lock(mutex_);
  // The lock is held during the call because Run clears multi_ under it before the handle is
  // destroyed. curl_multi_wakeup may be called from another thread, and a wake that comes before
  // the poll makes that poll return at once.
  if (multi_) curl_multi_wakeup(static_cast<CURLM*>(multi_));
}

void HttpTransfer::Run() {
  // Set once for the whole transfer, so redirects share the deadline and do not renew it.
  deadline_ms_ = NowMs() + RequestDeadlineMs();
  Curl curl;
  DWORD error = ERROR_SUCCESS;
  if (!curl.easy || !curl.multi) {
    Finish(ERROR_INTERNET_INTERNAL_ERROR);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    multi_ = curl.multi;
  }
  // Ten redirects are followed: the first one is seen with redirects at 0, and the eleventh
  // arrives with it at 10 and fails. RunOnce leaves the error at success when it returns true, so
  // it must be set here.
  for (int redirects = 0; RunOnce(curl, &error); ++redirects) {
    if (redirects == kMaxRedirects) {
      error = ERROR_HTTP_REDIRECT_FAILED;
      break;
    }
  }
  {
    // Has to happen before curl goes out of scope, or a reader could wake a destroyed handle.
    std::lock_guard lock(mutex_);
    multi_ = nullptr;
  }
  Finish(error);
}

// One request and its reply; true when a redirect is to be followed (request_ then asks its
// target), false when the transfer is over (error set, ERROR_SUCCESS for a whole reply).
bool HttpTransfer::RunOnce(Curl& curl, DWORD* const error) {
  CURL* const easy = curl.easy;
  // Clears the previous hop's options, among them the pointer to the header list, before that list
  // is freed.
  curl_easy_reset(easy);
  curl_slist_free_all(curl.headers);
  curl.headers = nullptr;
  for (const std::string& header : request_.headers) curl.headers = curl_slist_append(curl.headers, header.c_str());
  curl.headers = curl_slist_append(curl.headers, "Expect:");  // the body goes at once, never after a wait

  curl_easy_setopt(easy, CURLOPT_URL, request_.url.c_str());
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  // libcurl must not follow redirects itself; each target is checked with AddressAllowed below
  // before it is requested.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectTimeoutMs()));
  curl_easy_setopt(easy, CURLOPT_NOPROXY, curl.no_proxy.c_str());
  // An empty string turns proxies off, even when the environment names one.
  if (!request_.proxy_from_environment) curl_easy_setopt(easy, CURLOPT_PROXY, "");
  if (!request_.user.empty()) {
    curl_easy_setopt(easy, CURLOPT_USERNAME, request_.user.c_str());
    curl_easy_setopt(easy, CURLOPT_PASSWORD, request_.password.c_str());
  }
  curl_easy_setopt(easy, CURLOPT_HTTPHEADER, curl.headers);
  if (request_.method == "POST") {
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // libcurl keeps this pointer and does not copy the bytes, so the body must stay unchanged
    // until the handle is removed. The explicit size lets it contain zero bytes.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, request_.body.data());
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request_.body.size()));
  } else {
    curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
  }
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &HttpTransfer::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &HttpTransfer::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &HttpTransfer::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &HttpTransfer::OnConnected);
  curl_easy_setopt(easy, CURLOPT_PREREQDATA, this);

  // State of a single hop. request_sent_ and the deadline are not reset, since they belong to the
  // whole transfer.
  block_status_ = 0;
  discarding_ = false;
  header_bytes_ = 0;
  // libcurl counts from zero again for each transfer, so the values it is compared with must as
  // well.
  last_down_ = last_up_ = 0;
  last_activity_ms_ = NowMs();
  const std::size_t limit = ReplyBufferLimit();
  const std::int64_t idle_ms = IdleTimeoutMs();

  curl_multi_add_handle(curl.multi, easy);
  CURLcode result = CURLE_OK;
  bool timed_out = false;
  for (;;) {
    int running = 0;
    curl_multi_perform(curl.multi, &running);
    int queued = 0;
    bool done = false;
    // The queue is emptied completely; with one easy handle, its DONE message ends the loop.
    while (CURLMsg* message = curl_multi_info_read(curl.multi, &queued)) {
      if (message->msg == CURLMSG_DONE) {
        result = message->data.result;
        done = true;
      }
    }
    if (done) break;
    bool resume = false, paused = false;
    {
      std::lock_guard lock(mutex_);
      if (aborted_) {
        result = CURLE_ABORTED_BY_CALLBACK;
        break;
      }
      // The refused piece comes again on resuming: it must fit, or the transfer would pause at once.
      if (paused_ && (reply_.empty() || reply_.size() + refused_bytes_ <= limit)) {
        // With a limit of 100 and a refused piece of 30, a reader has to bring 90 buffered bytes
        // down to 70 before this is reached. An empty buffer resumes whatever the piece's size.
        // The flag is cleared before resuming because OnBody may run inside curl_easy_pause and
        // set it again.
        paused_ = false;
        resume = true;
      }
      paused = paused_;
    }
    if (resume) {
      // Time spent waiting for the reader is not charged to the server, so the idle clock
      // restarts. The call below is made outside the lock because OnBody takes it.
      last_activity_ms_ = NowMs();
      curl_easy_pause(easy, CURLPAUSE_CONT);
      continue;
    }
    // The overall deadline holds whatever moves: a server that trickles a byte at a time stays
    // within the idle time-out for ever.
    const std::int64_t deadline_left = deadline_ms_ - NowMs();
    if (deadline_left <= 0) {
      timed_out = true;
      break;
    }
    // The poll must not sleep past the nearest limit: with 400 ms to the deadline and 250 ms of
    // idle time left, it waits 250.
    std::int64_t wait_ms = std::min(kLongestWaitMs, deadline_left);
    if (!paused) {
      const std::int64_t idle_left = last_activity_ms_ + idle_ms - NowMs();
      if (idle_left <= 0) {
        timed_out = true;
        break;
      }
      wait_ms = std::min(wait_ms, idle_left);
    }
    curl_multi_poll(curl.multi, nullptr, 0, static_cast<int>(wait_ms), nullptr);
  }
  curl_multi_remove_handle(curl.multi, easy);

  if (timed_out) {
    *error = ERROR_INTERNET_TIMEOUT;
    return false;
  }
  *error = ErrorOf(result);
  if (result != CURLE_OK || !discarding_) {
    // A transfer libcurl calls successful but which produced no final header block is no usable
    // reply. headers_done_ is read without the lock because only this thread writes it.
    if (*error == ERROR_SUCCESS && !headers_done_) *error = ERROR_HTTP_INVALID_SERVER_RESPONSE;
    return false;
  }
  // A redirect: followed only to an address the rule allows.
  char* target = nullptr;
  // The target string belongs to the easy handle, so it is copied into request_.url before the
  // next hop resets that handle.
  curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &target);
  UrlParts parts;
  if (target == nullptr || !SplitUrl(target, parts, nullptr) || !AddressAllowed(parts)) {
    *error = ERROR_HTTP_REDIRECT_FAILED;
    return false;
  }
  request_.url = target;
  // A 303 turns any method into GET, and a 301 or 302 does so for POST. 307 and 308 repeat the
  // method with its body.
  if (block_status_ == 303 || (block_status_ != 307 && block_status_ != 308 && request_.method == "POST")) {
    request_.method = "GET";
    request_.body.clear();
  }
  return true;
}

void HttpTransfer::Finish(const DWORD error) {
  {
    std::lock_guard lock(mutex_);
    complete_ = true;
    // An abort takes precedence over whatever code libcurl ended with, so the reader sees a
    // cancellation.
    error_ = aborted_ ? ERROR_INTERNET_OPERATION_CANCELLED : error;
  }
  changed_.notify_all();
}

std::size_t HttpTransfer::OnHeader(char* const data, const std::size_t size, const std::size_t count, void* const self) {
  auto& t = *static_cast<HttpTransfer*>(self);
  const std::size_t bytes = size * count;
  const std::string_view line = Trim(std::string_view(data, bytes));
  t.last_activity_ms_ = NowMs();
  t.header_bytes_ += bytes;
  std::lock_guard lock(t.mutex_);
  // The headers shown to the reader are fixed once the final block is complete.
  if (t.headers_done_) return bytes;  // trailers of a chunked reply
  if (line.substr(0, 5) == "HTTP/") {
    t.block_status_ = StatusOfLine(line);
    // Each status line opens a new block, so headers of an interim reply or an earlier redirect do
    // not mix with the final ones.
    t.headers_.clear();
    // The first status line shows that the request went out. The flag keeps this to one notice
    // even across redirects.
    if (!t.request_sent_) {
      t.request_sent_ = true;
      t.notices_.push_back({INTERNET_STATUS_REQUEST_SENT, {}, static_cast<DWORD>(t.request_.body.size())});
    }
    return bytes;
  }
  if (line.empty()) {
    if (t.block_status_ >= 100 && t.block_status_ < 200) return bytes;  // an interim reply
    const bool located = std::any_of(t.headers_.begin(), t.headers_.end(),
                                     [](const auto& header) { return EqualsIgnoringCase(header.first, "Location"); });
    // headers_done_ stays false, so WaitForHeaders goes on waiting for the next hop. A redirect
    // status without Location falls through and is given to the reader as an ordinary reply.
    if (t.request_.follow_redirects && IsRedirect(t.block_status_) && located) {
      t.discarding_ = true;
      return bytes;
    }
    t.status_ = t.block_status_;
    t.headers_done_ = true;
    t.notices_.push_back({INTERNET_STATUS_RESPONSE_RECEIVED, {}, static_cast<DWORD>(t.header_bytes_)});
    t.changed_.notify_all();
    return bytes;
  }
  const std::size_t colon = line.find(':');
  if (colon == std::string_view::npos || t.headers_.size() >= kMostHeaderLines) return bytes;
  // Splits at the first colon, so the colons of an address in a value are kept.
  t.headers_.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
  return bytes;
}

std::size_t HttpTransfer::OnBody(char* const data, const std::size_t size, const std::size_t count, void* const self) {
  auto& t = *static_cast<HttpTransfer*>(self);
  const std::size_t bytes = size * count;
  t.last_activity_ms_ = NowMs();
  if (t.discarding_) return bytes;
  {
    std::lock_guard lock(t.mutex_);
    if (t.aborted_) return 0;
    // A piece larger than the limit is still accepted into an empty buffer; otherwise it could
    // never be delivered. The buffer can therefore exceed the limit by that one piece.
    if (!t.reply_.empty() && t.reply_.size() + bytes > ReplyBufferLimit()) {
      t.paused_ = true;
      // Remembered so RunOnce can tell when the piece will fit. libcurl keeps a refused piece and
      // offers it again after resuming.
      t.refused_bytes_ = bytes;
      return CURL_WRITEFUNC_PAUSE;
    }
    t.reply_.insert(t.reply_.end(), data, data + bytes);
  }
  t.changed_.notify_all();
  return bytes;
}

int HttpTransfer::OnProgress(void* const self, std::int64_t, const std::int64_t down_now, std::int64_t,
                             const std::int64_t up_now) {
  auto& t = *static_cast<HttpTransfer*>(self);
  // libcurl also calls this when nothing moves, so only a changed counter counts as activity. For
  // an upload this is what keeps the idle time-out away.
  if (down_now != t.last_down_ || up_now != t.last_up_) {
    t.last_down_ = down_now;
    t.last_up_ = up_now;
    t.last_activity_ms_ = NowMs();
  }
  std::lock_guard lock(t.mutex_);
  return t.aborted_ ? 1 : 0;
}

int HttpTransfer::OnConnected(void* const self, char* const address, char*, int, int) {
  auto& t = *static_cast<HttpTransfer*>(self);
  t.last_activity_ms_ = NowMs();
  std::lock_guard lock(t.mutex_);
  // Runs after the connection is made and before the request goes out, so this notice precedes the
  // request-sent one. It is queued for each hop.
  t.notices_.push_back({INTERNET_STATUS_CONNECTED_TO_SERVER, address ? address : "", 0});
  return CURL_PREREQFUNC_OK;
}

bool HttpTransfer::WaitForHeaders(DWORD* const error) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return headers_done_ || complete_ || aborted_; });
  if (aborted_) {
    *error = ERROR_INTERNET_OPERATION_CANCELLED;
    return false;
  }
  // Complete headers count as success even if the body has failed since; the read calls report
  // that error later.
  if (headers_done_) return true;
  *error = error_ != ERROR_SUCCESS ? error_ : ERROR_HTTP_INVALID_SERVER_RESPONSE;
  return false;
}

int HttpTransfer::status() const {
  std::lock_guard lock(mutex_);
  return status_;
}

std::optional<std::string> HttpTransfer::Header(const std::string_view name) const {
  std::lock_guard lock(mutex_);
  // Until the final block is complete, headers_ may hold those of an interim or redirect reply, so
  // nothing is given out.
  if (!headers_done_) return std::nullopt;
  for (const auto& [key, value] : headers_)
    if (EqualsIgnoringCase(key, name)) return value;
  return std::nullopt;
}

bool HttpTransfer::WaitForData(std::size_t* const available, DWORD* const error) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return !reply_.empty() || complete_ || aborted_; });
  if (aborted_) {
    *error = ERROR_INTERNET_OPERATION_CANCELLED;
    return false;
  }
  *available = reply_.size();
  // Bytes that arrived before a failure are still handed out, and the error appears once the
  // buffer is empty. An empty buffer without an error is the normal end.
  if (!reply_.empty() || error_ == ERROR_SUCCESS) return true;
  *error = error_;
  return false;
}

bool HttpTransfer::Read(void* const buffer, const std::size_t size, std::size_t* const read, DWORD* const error) {
  *read = 0;
  std::size_t available = 0;
  if (!WaitForData(&available, error)) return false;
  bool wake = false;
  {
    std::lock_guard lock(mutex_);
    // The size is taken afresh because WaitForData released the lock and the transfer may have
    // added bytes meanwhile.
    const std::size_t taken = std::min(size, reply_.size());
    std::copy_n(reply_.begin(), taken, static_cast<char*>(buffer));
    reply_.erase(reply_.begin(), reply_.begin() + static_cast<std::ptrdiff_t>(taken));
    *read = taken;
    wake = paused_;
  }
  // Called after the block has released the mutex, which WakeTransfer takes itself. RunOnce then
  // decides whether enough room was made to resume.
  if (wake) WakeTransfer();
  return true;
}

std::vector<TransferNotice> HttpTransfer::TakeNotices() {
  std::lock_guard lock(mutex_);
  // The list is swapped for an empty one, so each notice is handed over once and the caller can
  // work through them without holding the lock.
  return std::exchange(notices_, {});
}

}  // namespace platform::net
