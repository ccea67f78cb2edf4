// The information server's GET and POST.
#include "shell/web/info_server.h"

#include <cstring>

#include "app/settings/settings_values.h"
#include "app/shell_calls.h"
#include "shell/settings/account_store.h"
#include "shell/web/server_roots.h"
#include "tlib/net/http_client.h"

namespace tovrane::shell {
namespace {

// Sends requests to the information server and puts the text reply into the caller's buffer. The
// entry points without a root parameter look it up in the settings and pass it to their "At"
// forms, which check permission and root, build the URL, open an HttpClient and finish in
// ReadReply. A failure at any step gives a plain 0, without a reason. RequestCancel is shared by
// the requesting and the cancelling thread, and its lock guards both handle and flag.
constexpr char kUploadPath[] = "../ss_upload.php";

// The player allows the network and an account is stored.
bool MayAsk() { return Settings().ConnectNetwork != 0 && !AccountBytes().empty(); }

// Reads the reply of the client's request into the reply buffer and terminates it.
int ReadReply(HttpClient& client, char* const reply, const std::size_t reply_size = kInfoReplyBufferSize) {
  DWORD count = 0;
  // One byte is held back for the terminator, so reply[count] stays inside the buffer even when
  // the reply fills it; reply_size must be at least 1.
  if (!client.ReadResponse(reply, static_cast<DWORD>(reply_size - 1), &count, false)) return 0;
  reply[count] = 0;
  return 1;
}

}  // namespace

std::optional<std::string> InfoServerUrl(const std::string& root, const char* const path, const char* const extra_query,
                                         const QueryEncoding& encoding) {
  std::string url = root;
  if (path) {
    url += kQueryProduct;
    url += '/';
    url += path;
  }
  char query[kQueryBufferSize];
  if (!BuildServerQuery(query, true, encoding)) return std::nullopt;
  // A path may bring its own query: after "page?id=3" the server query has to follow with "&".
  url += url.find('?') == std::string::npos ? '?' : '&';
  url += query;
  if (extra_query && *extra_query) {
    url += '&';
    url += extra_query;
  }
  // A length equal to the buffer size is refused too, because the terminating zero needs the last
  // place.
  if (url.size() >= kQueryBufferSize) return std::nullopt;
  return url;
}

void RequestCancel::cancel() {
  std::lock_guard hold(lock_);
  cancelled_ = true;
  if (root_) InternetCloseHandle(root_);  // wakes a read that waits for the server
  // Forgotten at once, so a second cancel cannot close the same handle again.
  root_ = nullptr;
}

bool RequestCancel::cancelled() const {
  std::lock_guard hold(lock_);
  return cancelled_;
}

// After a cancel the new handle is closed here and not kept. The flag is never reset, so an object
// that was cancelled once fails every later request and a new one is needed.
void RequestCancel::attach(HINTERNET root) {
  std::lock_guard hold(lock_);
  if (cancelled_ && root) InternetCloseHandle(root);
  else root_ = root;
}

int RequestInfoServerAt(const std::string& root, const char* const path, const char* const extra_query,
                        char* const reply, const QueryEncoding& encoding, RequestCancel* const cancel,
                        const std::size_t reply_size) {
  if (!MayAsk() || !UsableServerRoot(root)) return 0;
  const std::optional<std::string> url = InfoServerUrl(root, path, extra_query, encoding);
  if (!url) return 0;
  HttpClient client;
  if (!client.root()) return 0;
  if (cancel) cancel->attach(client.root());
  const int result = client.OpenUrl(url->c_str()) ? ReadReply(client, reply, reply_size) : 0;
  if (!cancel) return result;
  // Detached while the client still exists, so that a late cancel cannot close the handle of a
  // request that has ended. A cancel that came after the reply was read still turns the result
  // into 0.
  cancel->attach(nullptr);
  return cancel->cancelled() ? 0 : result;
}

// Takes no buffer size: reply must hold kInfoReplyBufferSize bytes.
int PostToInfoServerAt(const std::string& root, const HttpForm& form, char* const reply,
                       const QueryEncoding& encoding) {
  if (!MayAsk() || !UsableServerRoot(root)) return 0;
  const std::optional<std::string> url = InfoServerUrl(root, kUploadPath, nullptr, encoding);
  if (!url) return 0;
  HttpClient client;
  return client.root() && client.PostForm(url->c_str(), form) ? ReadReply(client, reply) : 0;
}

int RequestInfoServer(const char* const path, const char* const extra_query, char* const reply,
                      const QueryEncoding& encoding, RequestCancel* const cancel, const std::size_t reply_size) {
  // Tested before the root is looked up, so without permission the setting is not even read.
  if (!MayAsk()) return 0;
  return RequestInfoServerAt(InfoServerRoot(), path, extra_query, reply, encoding, cancel, reply_size);
}

int PostToInfoServer(const HttpForm& form, char* const reply, const QueryEncoding& encoding) {
  if (!MayAsk()) return 0;
  return PostToInfoServerAt(InfoServerRoot(), form, reply, encoding);
}

int RequestInfoServerForScript(const char* const path, const char* const extra_query, char* const reply) {
  return RequestInfoServer(path, extra_query, reply, QueryEncoding(), nullptr, kScriptReplyBufferSize);
}

}  // namespace tovrane::shell
