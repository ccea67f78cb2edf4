// Requests: opened by URL or on a connection, their headers, sending with a body given whole or
// gathered through writes, and the reply's status, length and bytes.
#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "platform/net/internet_handles.h"
#include "platform/net/url_parts.h"

namespace {

using platform::net::FindObject;
using platform::net::HandleKind;
using platform::net::EqualsIgnoringCase;
using platform::net::InternetObject;

// Each call turns its handle into a shared InternetObject, checks which stage that request has
// reached, and reports failure through SetLastError and a FALSE or null result. A request first
// collects headers and perhaps a body, with gathering set while writes are accepted; then Start
// marks it sent, checks the address and creates the transfer that talks to the server. Headers and
// body can change only before that point, and the reply can be queried only after it.
// InternetOpenUrlA does the whole first half in one call. Start and the two body-reading calls
// also deliver the notices that the transfer thread has queued.
constexpr DWORD ERROR_HTTP_INVALID_QUERY_REQUEST = 12154;
// A body gathered without a declared length stops here.
constexpr std::uint64_t kMostUndeclaredBody = 256ull << 20;

// Lets a failing call set the last error and return in one expression; the result is FALSE
// whatever the code.
BOOL FailRequest(const DWORD error) {
  SetLastError(error);
  return FALSE;
}

// Without a colon, find gives npos and substr returns the whole line as the name.
std::string_view HeaderName(std::string_view line) { return line.substr(0, line.find(':')); }

// Returns a view into the caller's line, so the value must not outlive the string it came from.
std::string_view HeaderValue(std::string_view line) {
  // The min keeps a colon at the very end in range: "A:" removes two characters and leaves an
  // empty value. Without a colon, npos + 1 wraps to 0, so nothing is removed and the whole line
  // counts as the value.
  line.remove_prefix(std::min(line.find(':') + 1, line.size()));
  while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
  return line;
}

// A header line "Name: value": a name of visible characters without blanks, a value without
// control characters other than tab.
bool WellFormedHeader(std::string_view line) {
  const std::size_t colon = line.find(':');
  if (colon == 0 || colon == std::string_view::npos) return false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative, compare below
    // 0x20 and be refused. As unsigned it passes.
    const auto byte = static_cast<unsigned char>(line[i]);
    if (i < colon ? (byte <= 0x20 || byte == 0x7F) : ((byte < 0x20 && byte != '\t') || byte == 0x7F)) return false;
  }
  return true;
}

// Gives the first line whose name matches, or end(). The iterator is valid only until the vector
// next grows or loses an element, so callers use it at once.
std::vector<std::string>::iterator FindHeader(std::vector<std::string>& headers, std::string_view name) {
  return std::find_if(headers.begin(), headers.end(),
                      [name](const std::string& line) { return EqualsIgnoringCase(HeaderName(line), name); });
}

// Adds header lines (separated by CR LF or LF) by the modifiers' rules; false with the error.
bool EditHeaders(std::vector<std::string>& headers, const char* text, const DWORD length, const DWORD modifiers,
                 DWORD* const error) {
  // Null text means there is nothing to add and counts as success, so callers can pass on optional
  // headers unchecked.
  if (!text) return true;
  // A length of 0xFFFFFFFF means the text ends at its terminator; any other value is taken as the
  // exact count of characters.
  std::string_view all = length == 0xFFFFFFFF ? std::string_view(text) : std::string_view(text, length);
  while (!all.empty()) {
    // When the last line has no LF, find gives npos and the min turns it into the remaining size,
    // so that line is handled like the others and the loop then ends.
    const std::size_t end = std::min(all.find('\n'), all.size());
    std::string_view line = all.substr(0, end);
    all.remove_prefix(std::min(end + 1, all.size()));
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // Blank lines, including the one a trailing CR LF pair may leave, are skipped and do not end
    // the list.
    if (line.empty()) continue;
    // Lines are applied as they are read, so those before a malformed one stay in the list when
    // the call fails. A CR inside a line is a control character and fails here.
    if (!WellFormedHeader(line)) {
      *error = ERROR_HTTP_INVALID_HEADER;
      return false;
    }
    const auto found = FindHeader(headers, HeaderName(line));
    // REPLACE is tested first and so decides over ADD_IF_NEW. It changes the first header of that
    // name; an empty value such as "Accept:" removes it. With no such header, the line is added
    // only if ADD is set too.
    if (modifiers & HTTP_ADDREQ_FLAG_REPLACE) {
      if (found != headers.end()) {
        if (HeaderValue(line).empty()) {
          headers.erase(found);
        } else {
          *found = line;
        }
      } else if (modifiers & HTTP_ADDREQ_FLAG_ADD) {
        headers.emplace_back(line);
      } else {
        *error = ERROR_HTTP_HEADER_NOT_FOUND;
        return false;
      }
    } else if ((modifiers & HTTP_ADDREQ_FLAG_ADD_IF_NEW) && found != headers.end()) {
      *error = ERROR_HTTP_HEADER_ALREADY_EXISTS;
      return false;
    } else {
      headers.emplace_back(line);
    }
  }
  return true;
}

// True only when the whole text is an unsigned decimal number that fits 64 bits. "12" passes; "",
// "-1", "12 " and a number that overflows do not, because from_chars fails or stops before the
// end.
bool ParseCount(std::string_view text, std::uint64_t& value) {
  const auto [end, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
  return failure == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Takes the Content-Length header out of the request's headers (libcurl states the length of
// the body it sends); false with ERROR_HTTP_INVALID_HEADER when its value is not a count.
bool TakeDeclaredLength(InternetObject& request, std::optional<std::uint64_t>& declared) {
  // The total given to HttpSendRequestExA is the starting value, and a Content-Length header
  // overrides it. With neither, declared stays empty and the callers skip their length check.
  declared = request.total_given;
  const auto found = FindHeader(request.request.headers, "Content-Length");
  if (found == request.request.headers.end()) return true;
  std::uint64_t value = 0;
  if (!ParseCount(HeaderValue(*found), value)) return false;
  declared = value;
  request.request.headers.erase(found);
  return true;
}

// Sends the request and waits for the reply's headers, delivering the notices on this thread.
bool Start(InternetObject& request, DWORD* const error) {
  // Set before anything can fail, so a request whose start failed cannot be sent again or have its
  // headers edited.
  request.sent = true;
  platform::net::UrlParts parts;
  // On a bad or refused address the function returns before a transfer exists, and SentRequest
  // then turns away later queries and reads.
  if (!platform::net::SplitUrl(request.request.url, parts, error)) return false;
  if (!platform::net::AddressAllowed(parts)) {
    *error = ERROR_INTERNET_INVALID_URL;
    return false;
  }
  // The transfer gets its own copy of the request, so its thread shares no strings with this
  // object.
  request.transfer = std::make_unique<platform::net::HttpTransfer>(request.request);
  // Blocks the caller until the final header block is in or the transfer ends. The notices are
  // delivered after that even on failure, since a connection may have been made before things went
  // wrong.
  const bool headers = request.transfer->WaitForHeaders(error);
  platform::net::DeliverNotices(request);
  return headers;
}

// Gate for the calls that need a reply: a request of the right kind without a transfer has not
// been started, which is reported as a wrong state.
std::shared_ptr<InternetObject> SentRequest(const HINTERNET handle) {
  auto request = FindObject(handle, HandleKind::request);
  if (request && !request->transfer) {
    SetLastError(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
    return nullptr;
  }
  return request;
}

// Fills in what both ways of opening share. The caller still has to set the method and URL and
// register the object, as it has no handle yet.
std::shared_ptr<InternetObject> NewRequest(const InternetObject& parent, const DWORD flags, const DWORD_PTR context) {
  auto request = std::make_shared<InternetObject>();
  request->kind = HandleKind::request;
  request->parent = parent.handle;
  request->context = context;
  request->flags = flags;
  request->request.proxy_from_environment = parent.proxy_from_environment;
  // Redirects are followed unless the caller opts out with the flag.
  request->request.follow_redirects = (flags & INTERNET_FLAG_NO_AUTO_REDIRECT) == 0;
  if (!parent.agent.empty()) request->request.headers.push_back("User-Agent: " + parent.agent);
  return request;
}

}  // namespace

HINTERNET InternetOpenUrlA(const HINTERNET root, const LPCSTR url, const LPCSTR headers, const DWORD headers_length,
                           const DWORD flags, const DWORD_PTR context) {
  const auto parent = FindObject(root, HandleKind::root);
  if (!parent) return nullptr;
  if (!url) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto request = NewRequest(*parent, flags, context);
  request->request.method = "GET";
  request->request.url = url;
  DWORD error = ERROR_SUCCESS;
  if (!EditHeaders(request->request.headers, headers, headers_length, HTTP_ADDREQ_FLAG_ADD, &error)) {
    SetLastError(error);
    return nullptr;
  }
  TakeDeclaredLength(*request, request->total_given);  // a GET sends no body
  // The object is registered before Start, which delivers notices, so the handle exists by then.
  // If the start fails the handle is dropped again and the caller sees only null.
  const HINTERNET handle = platform::net::AddObject(request);
  if (!Start(*request, &error)) {
    platform::net::DropObject(handle);
    SetLastError(error);
    return nullptr;
  }
  return handle;
}

HINTERNET HttpOpenRequestA(const HINTERNET connection, const LPCSTR verb, const LPCSTR object_name, LPCSTR,
                           const LPCSTR referrer, LPCSTR* const accept_types, const DWORD flags,
                           const DWORD_PTR context) {
  const auto parent = FindObject(connection, HandleKind::connection);
  if (!parent) return nullptr;
  // A null or empty verb means GET. The comparison below is exact, so "post" in lower case is
  // refused.
  const std::string_view method = verb && *verb ? verb : "GET";
  if (method != "GET" && method != "POST") {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const auto request = NewRequest(*parent, flags, context);
  request->request.method = method;
  // The request is secure if either its own flags or those of the connection ask for it.
  const bool secure = ((flags | parent->flags) & INTERNET_FLAG_SECURE) != 0;
  request->request.url = platform::net::RequestUrl(secure, parent->host, parent->port, object_name ? object_name : "");
  request->request.user = parent->user;
  request->request.password = parent->password;
  DWORD error = ERROR_SUCCESS;
  if (referrer && *referrer &&
      !EditHeaders(request->request.headers, (std::string("Referer: ") + referrer).c_str(), 0xFFFFFFFF,
                   HTTP_ADDREQ_FLAG_ADD, &error)) {
    SetLastError(error);
    return nullptr;
  }
  if (accept_types && *accept_types) {
    std::string accept = "Accept: ";
    // The array ends at a null pointer. "text/html" and "image/png" give "Accept: text/html,
    // image/png", the first entry going without a comma.
    for (const LPCSTR* type = accept_types; *type; ++type) accept += (type == accept_types ? "" : ", ") + std::string(*type);
    if (!EditHeaders(request->request.headers, accept.c_str(), 0xFFFFFFFF, HTTP_ADDREQ_FLAG_ADD, &error)) {
      SetLastError(error);
      return nullptr;
    }
  }
  return platform::net::AddObject(request);
}

BOOL HttpAddRequestHeadersA(const HINTERNET handle, const LPCSTR headers, const DWORD length, const DWORD modifiers) {
  const auto request = FindObject(handle, HandleKind::request);
  if (!request) return FALSE;
  // Once writes have begun or the request is sent, the header list is fixed.
  if (request->sent || request->gathering) return FailRequest(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  DWORD error = ERROR_SUCCESS;
  return EditHeaders(request->request.headers, headers, length, modifiers, &error) ? TRUE : FailRequest(error);
}

BOOL HttpSendRequestA(const HINTERNET handle, const LPCSTR headers, const DWORD headers_length, const LPVOID optional,
                      const DWORD optional_length) {
  const auto request = FindObject(handle, HandleKind::request);
  if (!request) return FALSE;
  if (request->sent || request->gathering) return FailRequest(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  DWORD error = ERROR_SUCCESS;
  // These headers go in before the length is taken, so a Content-Length passed with this call is
  // honoured as well.
  if (!EditHeaders(request->request.headers, headers, headers_length, HTTP_ADDREQ_FLAG_ADD, &error))
    return FailRequest(error);
  std::optional<std::uint64_t> declared;
  if (!TakeDeclaredLength(*request, declared)) return FailRequest(ERROR_HTTP_INVALID_HEADER);
  if (optional && optional_length) request->request.body.assign(static_cast<const char*>(optional), optional_length);
  // A wrong length is caught before anything is sent: a declared 10 with a body of 8 bytes fails
  // with ERROR_INVALID_DATA.
  if (declared && *declared != request->request.body.size()) return FailRequest(ERROR_INVALID_DATA);
  return Start(*request, &error) ? TRUE : FailRequest(error);
}

BOOL HttpSendRequestExA(const HINTERNET handle, INTERNET_BUFFERSA* const buffers_in, INTERNET_BUFFERSA*, DWORD,
                        DWORD_PTR) {
  const auto request = FindObject(handle, HandleKind::request);
  if (!request) return FALSE;
  if (request->sent || request->gathering) return FailRequest(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  if (buffers_in) {
    DWORD error = ERROR_SUCCESS;
    if (!EditHeaders(request->request.headers, buffers_in->lpcszHeader, buffers_in->dwHeadersLength,
                     HTTP_ADDREQ_FLAG_ADD, &error)) {
      return FailRequest(error);
    }
    // A total of 0 counts as undeclared, so a caller may write without knowing the size
    // beforehand.
    if (buffers_in->dwBufferTotal != 0) request->total_given = buffers_in->dwBufferTotal;
  }
  // Must be set before the first piece is passed on, because InternetWriteFile refuses a request
  // that is not gathering. Nothing goes to the server until HttpEndRequestA.
  request->gathering = true;
  if (buffers_in && buffers_in->lpvBuffer && buffers_in->dwBufferLength) {
    DWORD written = 0;
    return InternetWriteFile(handle, buffers_in->lpvBuffer, buffers_in->dwBufferLength, &written);
  }
  return TRUE;
}

BOOL InternetWriteFile(const HINTERNET handle, const LPCVOID buffer, const DWORD size, const LPDWORD written) {
  const auto request = FindObject(handle, HandleKind::request);
  if (!request) return FALSE;
  if (!written || (size && !buffer)) return FailRequest(ERROR_INVALID_PARAMETER);
  *written = 0;
  if (!request->gathering) return FailRequest(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  // Follows the same precedence as TakeDeclaredLength but leaves the header in place, since more
  // writes may follow. A header that is no count is ignored here and refused at the end.
  std::optional<std::uint64_t> declared = request->total_given;
  const auto found = FindHeader(request->request.headers, "Content-Length");
  std::uint64_t value = 0;
  if (found != request->request.headers.end() && ParseCount(HeaderValue(*found), value)) declared = value;
  // Bytes past the declared length are counted (they fail the end) but not kept.
  const std::uint64_t keep_limit = declared ? *declared : kMostUndeclaredBody;
  // The sum is made in 64 bits, so a large size cannot wrap round and slip under the limit.
  if (!declared && request->body_written + size > kMostUndeclaredBody) return FailRequest(ERROR_NOT_ENOUGH_MEMORY);
  // With 10 bytes declared and 8 written, a write of 5 has room for 2: those are kept, while
  // body_written goes to 13 and HttpEndRequestA then fails on 10 against 13.
  const std::uint64_t room = keep_limit > request->body_written ? keep_limit - request->body_written : 0;
  request->request.body.append(static_cast<const char*>(buffer), static_cast<std::size_t>(std::min<std::uint64_t>(room, size)));
  request->body_written += size;
  *written = size;
  return TRUE;
}

BOOL HttpEndRequestA(const HINTERNET handle, INTERNET_BUFFERSA*, DWORD, DWORD_PTR) {
  const auto request = FindObject(handle, HandleKind::request);
  if (!request) return FALSE;
  if (!request->gathering) return FailRequest(ERROR_INTERNET_INCORRECT_HANDLE_STATE);
  // The state moves on before the checks, so a failed end is final: no further write, end or send
  // is accepted on this handle.
  request->gathering = false;
  request->sent = true;
  std::optional<std::uint64_t> declared;
  if (!TakeDeclaredLength(*request, declared)) return FailRequest(ERROR_HTTP_INVALID_HEADER);
  // Compares the bytes offered, not the body's size, because the body was cut at the declared
  // length and would hide an excess.
  if (declared && *declared != request->body_written) return FailRequest(ERROR_INVALID_DATA);
  DWORD error = ERROR_SUCCESS;
  return Start(*request, &error) ? TRUE : FailRequest(error);
}

BOOL HttpQueryInfoA(const HINTERNET handle, const DWORD level, const LPVOID buffer, const LPDWORD length,
                    const LPDWORD index) {
  const auto request = SentRequest(handle);
  if (!request) return FALSE;
  if (!length) return FailRequest(ERROR_INVALID_PARAMETER);
  // Each attribute has one value, at index 0. A successful query raises the index to 1, so a
  // caller looping over values gets ERROR_HTTP_HEADER_NOT_FOUND the second time and stops.
  if (index && *index != 0) return FailRequest(ERROR_HTTP_HEADER_NOT_FOUND);
  std::string text;
  // The low 16 bits select the attribute; the bits above carry modifiers such as the number flags.
  switch (level & 0xFFFF) {
    case HTTP_QUERY_STATUS_CODE:
      if (request->transfer->status() == 0) return FailRequest(ERROR_HTTP_HEADER_NOT_FOUND);
      text = std::to_string(request->transfer->status());
      break;
    case HTTP_QUERY_CONTENT_LENGTH: {
      const std::optional<std::string> header = request->transfer->Header("Content-Length");
      if (!header) return FailRequest(ERROR_HTTP_HEADER_NOT_FOUND);
      text = *header;
      break;
    }
    default: return FailRequest(ERROR_HTTP_INVALID_QUERY_REQUEST);
  }
  if (level & (HTTP_QUERY_FLAG_NUMBER | HTTP_QUERY_FLAG_NUMBER64)) {
    const bool wide = (level & HTTP_QUERY_FLAG_NUMBER64) != 0;
    const DWORD size = wide ? 8 : 4;
    std::uint64_t value = 0;
    // A value too large for 32 bits is an error rather than being cut short; the caller can ask
    // again with the 64-bit flag, which wins if both are set.
    if (!ParseCount(text, value) || (!wide && value > std::numeric_limits<DWORD>::max())) {
      return FailRequest(ERROR_HTTP_INVALID_HEADER);
    }
    if (!buffer || *length < size) {
      *length = size;
      return FailRequest(ERROR_INSUFFICIENT_BUFFER);
    }
    if (wide) {
      *static_cast<std::uint64_t*>(buffer) = value;
    } else {
      *static_cast<DWORD*>(buffer) = static_cast<DWORD>(value);
    }
    *length = size;
  } else {
    // Room for the terminator is required, hence the <=. For "200" a length of 3 fails and is set
    // to 4; with 4 the text is copied and the length becomes 3, without the terminator.
    if (!buffer || *length <= text.size()) {
      *length = static_cast<DWORD>(text.size() + 1);
      return FailRequest(ERROR_INSUFFICIENT_BUFFER);
    }
    std::copy(text.begin(), text.end(), static_cast<char*>(buffer));
    static_cast<char*>(buffer)[text.size()] = 0;
    *length = static_cast<DWORD>(text.size());
  }
  if (index) ++*index;
  return TRUE;
}

BOOL InternetQueryDataAvailable(const HINTERNET handle, const LPDWORD available, DWORD, DWORD_PTR) {
  const auto request = SentRequest(handle);
  if (!request) return FALSE;
  if (!available) return FailRequest(ERROR_INVALID_PARAMETER);
  std::size_t bytes = 0;
  DWORD error = ERROR_SUCCESS;
  // Blocks until bytes are buffered or the transfer is over. Success with 0 bytes marks the end of
  // the reply.
  const bool ok = request->transfer->WaitForData(&bytes, &error);
  platform::net::DeliverNotices(*request);
  if (!ok) return FailRequest(error);
  *available = static_cast<DWORD>(std::min<std::size_t>(bytes, std::numeric_limits<DWORD>::max()));
  return TRUE;
}

BOOL InternetReadFile(const HINTERNET handle, const LPVOID buffer, const DWORD size, const LPDWORD read) {
  const auto request = SentRequest(handle);
  if (!request) return FALSE;
  if (!read || (size && !buffer)) return FailRequest(ERROR_INVALID_PARAMETER);
  *read = 0;
  // An empty read succeeds at once, without waiting for data.
  if (size == 0) return TRUE;
  std::size_t taken = 0;
  DWORD error = ERROR_SUCCESS;
  // May give fewer bytes than asked for, whatever is buffered at that moment; TRUE with a count of
  // 0 means the reply has ended.
  const bool ok = request->transfer->Read(buffer, size, &taken, &error);
  platform::net::DeliverNotices(*request);
  if (!ok) return FailRequest(error);
  *read = static_cast<DWORD>(taken);
  return TRUE;
}
