// InternetCrackUrlA: the parts of an absolute http or https URL, copied into the caller's
// buffers or pointed at inside the URL.
#include <cstring>
#include <string_view>

#include "platform/net/url_parts.h"

namespace {

// One part by the structure's rule; false (ERROR_INSUFFICIENT_BUFFER) when a buffer is too
// small, the needed size (with the terminator) then in its length.
bool GivePart(const std::string_view part, LPSTR& text, DWORD& length) {
  if (length == 0) return true;
  if (text == nullptr) {
    text = const_cast<LPSTR>(part.data());
    length = static_cast<DWORD>(part.size());
    return true;
  }
  if (part.size() >= length) {
    length = static_cast<DWORD>(part.size() + 1);
    return false;
  }
  // An empty part may have no characters at all to copy from.
  if (!part.empty()) std::memcpy(text, part.data(), part.size());
  text[part.size()] = 0;
  length = static_cast<DWORD>(part.size());
  return true;
}

}  // namespace

BOOL InternetCrackUrlA(const LPCSTR url, const DWORD url_length, DWORD, URL_COMPONENTSA* const components) {
  if (!url || !components || components->dwStructSize != sizeof(URL_COMPONENTSA)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const std::string_view text = url_length == 0 ? std::string_view(url) : std::string_view(url, url_length);
  platform::net::UrlParts parts;
  DWORD error = ERROR_SUCCESS;
  if (!platform::net::SplitUrl(text, parts, &error)) {
    SetLastError(error);
    return FALSE;
  }
  URL_COMPONENTSA& c = *components;
  bool fits = GivePart(parts.scheme, c.lpszScheme, c.dwSchemeLength);
  fits = GivePart(parts.host, c.lpszHostName, c.dwHostNameLength) && fits;
  fits = GivePart(parts.user, c.lpszUserName, c.dwUserNameLength) && fits;
  fits = GivePart(parts.password, c.lpszPassword, c.dwPasswordLength) && fits;
  fits = GivePart(parts.path, c.lpszUrlPath, c.dwUrlPathLength) && fits;
  fits = GivePart(parts.extra, c.lpszExtraInfo, c.dwExtraInfoLength) && fits;
  c.nScheme = parts.scheme_number;
  c.nPort = parts.port;
  if (!fits) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  return TRUE;
}
