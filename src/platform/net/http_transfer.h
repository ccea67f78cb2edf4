// One HTTP request carried out by libcurl on a thread of its own, with the reply handed over
// through a bounded buffer: when it is full the transfer waits until the reader takes bytes.
// Redirects are followed only to addresses the address rule allows. Internal to the network
// calls.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/kernel/types.h"

namespace platform::net {

struct TransferRequest {
  std::string url;
  std::string method;                // "GET" or "POST"
  std::vector<std::string> headers;  // "Name: value", without Content-Length
  std::string body;                  // sent when the method is POST
  std::string user, password;
  bool proxy_from_environment = true;
  bool follow_redirects = true;
};

// A status notice, delivered on the caller's thread.
struct TransferNotice {
  DWORD status;
  std::string text;  // CONNECTED_TO_SERVER: the server's address
  DWORD count = 0;   // REQUEST_SENT, RESPONSE_RECEIVED: bytes
};

class HttpTransfer {
 public:
  // Starts the transfer thread.
  explicit HttpTransfer(TransferRequest request);
  // Aborts and joins.
  ~HttpTransfer();
  HttpTransfer(const HttpTransfer&) = delete;
  HttpTransfer& operator=(const HttpTransfer&) = delete;

  // Waits until the final reply's headers have arrived; false with the error when the transfer
  // failed first.
  bool WaitForHeaders(DWORD* error);
  // The final reply's status code and its first header of that name (case ignored).
  int status() const;
  std::optional<std::string> Header(std::string_view name) const;
  // Waits for at least one unread byte or the end: the bytes unread now (0 at the end). False
  // with the error when the transfer failed and nothing is left to read.
  bool WaitForData(std::size_t* available, DWORD* error);
  // As WaitForData, then takes up to size bytes.
  bool Read(void* buffer, std::size_t size, std::size_t* read, DWORD* error);
  std::vector<TransferNotice> TakeNotices();
  // Stops the transfer; waiting calls return with ERROR_INTERNET_OPERATION_CANCELLED.
  void Abort();

 private:
  struct Curl;
  void Run();
  bool RunOnce(Curl& curl, DWORD* error);
  void Finish(DWORD error);
  void WakeTransfer();

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* self);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* self);
  static int OnProgress(void* self, std::int64_t down_total, std::int64_t down_now, std::int64_t up_total,
                        std::int64_t up_now);
  static int OnConnected(void* self, char* address, char* local, int port, int local_port);

  TransferRequest request_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  // Guarded by mutex_.
  bool aborted_ = false;
  bool headers_done_ = false;
  bool complete_ = false;
  DWORD error_ = ERROR_SUCCESS;
  int status_ = 0;
  std::vector<std::pair<std::string, std::string>> headers_;
  std::deque<char> reply_;
  bool paused_ = false;
  std::size_t refused_bytes_ = 0;  // the piece the transfer paused on
  std::vector<TransferNotice> notices_;
  void* multi_ = nullptr;  // for waking the transfer from other threads
  // The transfer thread's own.
  int block_status_ = 0;
  bool request_sent_ = false;
  bool discarding_ = false;  // a redirect's body
  std::size_t header_bytes_ = 0;
  std::int64_t deadline_ms_ = 0;  // the whole request, redirects included, ends by then
  std::int64_t last_activity_ms_ = 0;
  std::int64_t last_down_ = 0, last_up_ = 0;
  std::thread thread_;
};

}  // namespace platform::net
