// A small synchronous HTTP client: GET a URL or POST a form (multipart when it has file
// fields, URL-encoded otherwise), then read the reply. Every operation blocks the calling
// thread and answers nonzero on success, 0 on failure with WinINet's error left in
// GetLastError. One client is used by one thread at a time; every client is listed in one
// process-wide list, through which the status callback finds the client of a root handle.
#pragma once

#include <functional>

#include "platform/kernel/types.h"
#include "platform/net/wininet.h"
#include "tlib/net/http_form.h"

class HttpClient {
 public:
  // Receives the status notices of the client's handles.
  using StatusHandler =
      std::function<void(HttpClient& client, HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information,
                         DWORD length)>;

  // Every request and connection asks the server, never a cache.
  static constexpr DWORD kRequestFlags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_EXISTING_CONNECT | INTERNET_FLAG_NO_CACHE_WRITE;
  // The work text of a post's URL and object name: 2,083 characters and the terminator.
  static constexpr std::size_t kWorkTextSize = 2084;

  // Open: the root handle (with HttpStatusCallback installed) when the machine can connect;
  // the client joins the list in any case.
  HttpClient();
  ~HttpClient();  // closes
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Closes the request, the connection and the root handle, and leaves the list.
  void Close();
  // A GET of an absolute URL, replacing the request and connection; fails without a root.
  BOOL OpenUrl(const char* url);
  // A POST of the form to an absolute URL (https posts go encrypted); the request's result.
  BOOL PostForm(const char* url, const HttpForm& form);
  // Without a destination (or with capacity 0): the bytes available now (into count). With
  // single_read: one read of up to capacity. Otherwise reads until ten passes in a row bring
  // nothing (a pause of 50 ms after data, 10 ms after an empty pass): 1, with the bytes read
  // in count, the reply cut at the capacity.
  BOOL ReadResponse(void* destination, DWORD capacity, DWORD* count, bool single_read);
  // Splits the URL into the client's URL parts, keeping its scheme and port.
  BOOL CrackUrl(const char* url);
  // Connects to the host for HTTP, replacing the request and connection; fails without a root.
  BOOL Connect(const char* host, INTERNET_PORT port, const char* user, const char* password);
  // A POST request on the connection (secure when the last split URL was https).
  BOOL OpenPostRequest(const char* object_name);

  void SetStatusHandler(StatusHandler handler) { status_handler_ = std::move(handler); }
  const StatusHandler& status_handler() const { return status_handler_; }

  HINTERNET root() const { return root_; }
  HINTERNET connection() const { return connection_; }
  HINTERNET request() const { return request_; }
  INTERNET_SCHEME scheme() const { return scheme_; }
  INTERNET_PORT port() const { return port_; }
  const char* host_name() const { return host_name_; }
  const char* url_path() const { return url_path_; }
  const char* extra_info() const { return extra_info_; }

 private:
  void CloseRequest();
  void CloseConnection();
  BOOL PostMultipart(const HttpForm& form);
  BOOL PostUrlEncoded(const HttpForm& form);
  DWORD_PTR context() { return reinterpret_cast<DWORD_PTR>(this); }

  HINTERNET root_ = nullptr;
  HINTERNET connection_ = nullptr;
  HINTERNET request_ = nullptr;
  StatusHandler status_handler_;
  INTERNET_SCHEME scheme_ = INTERNET_SCHEME_DEFAULT;
  INTERNET_PORT port_ = INTERNET_INVALID_PORT_NUMBER;
  char scheme_text_[32] = {};
  char host_name_[256] = {};
  char user_name_[128] = {};
  char password_[128] = {};
  char url_path_[2048] = {};
  char extra_info_[1024] = {};
};

// The status callback of every client's root handle: the first listed client whose root is
// the handle's root gets the notice through its handler.
void HttpStatusCallback(HINTERNET handle, DWORD_PTR context, DWORD status, LPVOID information, DWORD length);
