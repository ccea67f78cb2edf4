// The information server's two requests: a GET of a page or script whose short text reply goes
// back to the caller, and the POST of a form (the screenshot upload). Both carry the server
// query with the account, and neither is sent without the player's network permission, a
// stored account and a configured root.
#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <string>

#include "platform/net/wininet.h"
#include "shell/web/web_query.h"
#include "tlib/net/http_form.h"

namespace tovrane::shell {

// A reply buffer holds 4,096 bytes: at most 4,095 of reply and a terminating zero.
inline constexpr std::size_t kInfoReplyBufferSize = 4096;

// Lets another thread end a running request at once: cancel() closes the request's root handle.
// A request that starts after the cancel is closed as soon as it opens.
class RequestCancel {
 public:
  void cancel();
  bool cancelled() const;
  // The request's side: its root handle while it runs (null when it ends).
  void attach(HINTERNET root);

 private:
  mutable std::mutex lock_;
  HINTERNET root_ = nullptr;
  bool cancelled_ = false;
};

// root + "zerin_1/" + path (the root itself for a null path), the query with the account after
// "?" (or "&" when the URL already holds one), then "&" and the extra query when it is not
// empty. Nothing when it does not fit the 2,084-byte URL buffer.
std::optional<std::string> InfoServerUrl(const std::string& root, const char* path, const char* extra_query,
                                         const QueryEncoding& encoding);

// 1 with the reply in `reply` (zero-terminated, cut to reply_size - 1 bytes); 0 otherwise, the
// reply buffer then holding no terminated reply (untouched when nothing was asked). Any thread.
// A cancel, when given, can end the request from another thread (it then fails).
int RequestInfoServer(const char* path, const char* extra_query, char* reply, const QueryEncoding& encoding,
                      RequestCancel* cancel = nullptr, std::size_t reply_size = kInfoReplyBufferSize);
// The form posted to root + "zerin_1/../ss_upload.php" with the query; 1 with the reply read.
int PostToInfoServer(const HttpForm& form, char* reply, const QueryEncoding& encoding);

// The same against a root given by the caller (the tools' way; the game reads its setting).
int RequestInfoServerAt(const std::string& root, const char* path, const char* extra_query, char* reply,
                        const QueryEncoding& encoding, RequestCancel* cancel = nullptr,
                        std::size_t reply_size = kInfoReplyBufferSize);
int PostToInfoServerAt(const std::string& root, const HttpForm& form, char* reply, const QueryEncoding& encoding);

// The scripts' request (`_RequestGameServer`): no encoding asked; `reply` holds
// kScriptReplyBufferSize bytes (app/shell_calls.h).
int RequestInfoServerForScript(const char* path, const char* extra_query, char* reply);

}  // namespace tovrane::shell
