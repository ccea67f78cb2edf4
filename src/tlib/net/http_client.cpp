// The client's handles, the client list and its status callback, GET and the reading of
// replies. Posting is in http_post.cpp.
#include "tlib/net/http_client.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "platform/kernel/clock.h"

namespace {

// Clients are made and closed on several threads (the connection test has its own), so the
// list is guarded; no handler runs under the lock.
struct ClientList {
  // Wraps WinINet handles, which form a chain of root, connection and request; opening one first
  // closes those below it. A GET goes through OpenUrl alone. A POST needs CrackUrl, Connect and
  // OpenPostRequest in that order, and either way ReadResponse then reads the reply. Status
  // callbacks can arrive with any handle of the chain, so HttpStatusCallback climbs to the root
  // and looks up the client in the shared list.
  std::mutex mutex;
  std::vector<HttpClient*> clients;
};

ClientList& Clients() {
  static ClientList list;
  return list;
}

// A request's root: the handle itself or the last of its parents.
HINTERNET RootOf(HINTERNET handle) {
  // Two steps are enough: request to connection, connection to root. A handle without a parent
  // ends the loop early.
  for (int depth = 0; depth < 2; ++depth) {
    HINTERNET parent = nullptr;
    DWORD size = sizeof(parent);
    if (!InternetQueryOptionA(handle, INTERNET_OPTION_PARENT_HANDLE, &parent, &size) || parent == nullptr) break;
    handle = parent;
  }
  return handle;
}

constexpr DWORD kPauseAfterData = 50;
constexpr DWORD kPauseAfterNothing = 10;
// The pass that got data counts as the first, so after data nine empty reads end the reply, with
// pauses of 50 + 9 * 10 = 140 ms. With no data at all it takes ten, or 100 ms.
constexpr int kIdlePassesToEnd = 10;

}  // namespace

void HttpStatusCallback(const HINTERNET handle, const DWORD_PTR context, const DWORD status, const LPVOID information,
                        const DWORD length) {
  const HINTERNET root = RootOf(handle);
  HttpClient* client = nullptr;
  {
    ClientList& list = Clients();
    std::lock_guard lock(list.mutex);
    const auto found = std::find_if(list.clients.begin(), list.clients.end(),
                                    [root](const HttpClient* c) { return c->root() == root; });
    if (found != list.clients.end()) client = *found;
  }
  // Runs after the lock is released, so a handler can open or close clients without deadlock. A
  // handle whose root matches no client is ignored.
  if (client && client->status_handler()) client->status_handler()(*client, handle, context, status, information, length);
}

HttpClient::HttpClient() {
  if (InternetAttemptConnect(0) == ERROR_SUCCESS) {
    root_ = InternetOpenA(nullptr, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    // Handles opened from the root inherit the callback, so it's set before any exist.
    if (root_) InternetSetStatusCallback(root_, HttpStatusCallback);
  }
  ClientList& list = Clients();
  std::lock_guard lock(list.mutex);
  list.clients.push_back(this);
}

HttpClient::~HttpClient() { Close(); }

void HttpClient::CloseRequest() {
  if (request_) InternetCloseHandle(request_);
  request_ = nullptr;
}

void HttpClient::CloseConnection() {
  if (connection_) InternetCloseHandle(connection_);
  connection_ = nullptr;
}

// Closes children before their parent and can be repeated, as the destructor may do: the handles
// are null by then and erasing an absent client does nothing. The list entry goes last, so the
// client can be found while its handles close.
void HttpClient::Close() {
  CloseRequest();
  CloseConnection();
  if (root_) InternetCloseHandle(root_);
  root_ = nullptr;
  ClientList& list = Clients();
  std::lock_guard lock(list.mutex);
  std::erase(list.clients, this);
}

BOOL HttpClient::OpenUrl(const char* const url) {
  if (!root_) return FALSE;
  CloseRequest();
  CloseConnection();
  request_ = InternetOpenUrlA(root_, url, nullptr, 0, kRequestFlags, context());
  return request_ != nullptr;
}

BOOL HttpClient::CrackUrl(const char* const url) {
  URL_COMPONENTSA parts{};
  parts.dwStructSize = sizeof(parts);
  parts.lpszScheme = scheme_text_;
  // Each length goes in as the buffer's size and comes back as the text's length, so all are set
  // anew on each call.
  parts.dwSchemeLength = sizeof(scheme_text_);
  parts.lpszHostName = host_name_;
  parts.dwHostNameLength = sizeof(host_name_);
  parts.lpszUserName = user_name_;
  parts.dwUserNameLength = sizeof(user_name_);
  parts.lpszPassword = password_;
  parts.dwPasswordLength = sizeof(password_);
  parts.lpszUrlPath = url_path_;
  parts.dwUrlPathLength = sizeof(url_path_);
  parts.lpszExtraInfo = extra_info_;
  parts.dwExtraInfoLength = sizeof(extra_info_);
  if (!url || !InternetCrackUrlA(url, 0, 0, &parts)) return FALSE;
  scheme_ = parts.nScheme;
  port_ = parts.nPort;
  return TRUE;
}

BOOL HttpClient::Connect(const char* const host, const INTERNET_PORT port, const char* const user,
                         const char* const password) {
  if (!root_) return FALSE;
  CloseRequest();
  CloseConnection();
  connection_ = InternetConnectA(root_, host, port, user, password, INTERNET_SERVICE_HTTP, kRequestFlags, context());
  return connection_ != nullptr;
}

BOOL HttpClient::OpenPostRequest(const char* const object_name) {
  if (!connection_) return FALSE;
  CloseRequest();
  // The scheme comes from the last successful CrackUrl, not from Connect, so an HTTPS address must
  // be cracked before this call.
  const DWORD flags = kRequestFlags | (scheme_ == INTERNET_SCHEME_HTTPS ? INTERNET_FLAG_SECURE : 0);
  request_ = HttpOpenRequestA(connection_, "POST", object_name, nullptr, nullptr, nullptr, flags, context());
  return request_ != nullptr;
}

// Has three modes: without a buffer it reports the bytes available, with single_read it makes one
// read, otherwise it reads until the reply goes quiet. In the last mode the count grows as data
// arrives, so a failure part-way leaves the amount read so far.
BOOL HttpClient::ReadResponse(void* const destination, const DWORD capacity, DWORD* const count,
                              const bool single_read) {
  if (!request_) return FALSE;
  DWORD scratch = 0;
  DWORD& total = count ? *count : scratch;
  if (!destination || capacity == 0) return InternetQueryDataAvailable(request_, &total, 0, 0);
  if (single_read) return InternetReadFile(request_, destination, capacity, &total);
  total = 0;
  for (int idle = 0;;) {
    DWORD read = 0;
    // Once the buffer is full this asks for 0 bytes, so the idle passes run out and the result is
    // TRUE with any rest unread.
    if (!InternetReadFile(request_, static_cast<BYTE*>(destination) + total, capacity - total, &read)) return FALSE;
    if (read > 0) {
      if (read > capacity - total) return FALSE;
      total += read;
      idle = 0;
      Sleep(kPauseAfterData);
    } else {
      Sleep(kPauseAfterNothing);
    }
    if (++idle == kIdlePassesToEnd) return TRUE;
  }
}
