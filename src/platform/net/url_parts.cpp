// Splitting absolute URLs, the address rule and the URLs of requests on connections.
#include "platform/net/url_parts.h"

#include <algorithm>
#include <charconv>

#include "platform/net/net_controls.h"

namespace platform::net {
namespace {

bool BlankOrControl(const char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte <= 0x20 || byte == 0x7F;
}

bool HostCharacter(const char c, const bool bracketed) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-') return true;
  return bracketed ? c == ':' : c == '_';
}

bool SplitHostAndPort(std::string_view authority, UrlParts& parts) {
  std::string_view port_text;
  bool bracketed = false;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string_view::npos) return false;
    parts.host = authority.substr(1, close - 1);
    const std::string_view rest = authority.substr(close + 1);
    if (!rest.empty()) {
      if (rest.front() != ':') return false;
      port_text = rest.substr(1);
      if (port_text.empty()) return false;
    }
    bracketed = true;
  } else {
    const std::size_t colon = authority.find(':');
    parts.host = authority.substr(0, colon);
    if (colon != std::string_view::npos) {
      port_text = authority.substr(colon + 1);
      if (port_text.empty()) return false;
    }
  }
  if (parts.host.empty()) return false;
  for (const char c : parts.host)
    if (!HostCharacter(c, bracketed)) return false;
  if (!port_text.empty()) {
    unsigned value = 0;
    const auto [end, failure] = std::from_chars(port_text.data(), port_text.data() + port_text.size(), value);
    if (failure != std::errc() || end != port_text.data() + port_text.size() || value == 0 || value > 65535) {
      return false;
    }
    parts.port = static_cast<INTERNET_PORT>(value);
  }
  return true;
}

}  // namespace

bool SplitUrl(const std::string_view url, UrlParts& parts, DWORD* const error) {
  parts = UrlParts{};
  const auto fail = [error](DWORD code) {
    if (error) *error = code;
    return false;
  };
  const std::size_t colon = url.find("://");
  if (colon == std::string_view::npos || colon == 0) return fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  parts.scheme = url.substr(0, colon);
  if (EqualsIgnoringCase(parts.scheme, "http")) {
    parts.scheme_number = INTERNET_SCHEME_HTTP;
    parts.port = INTERNET_DEFAULT_HTTP_PORT;
  } else if (EqualsIgnoringCase(parts.scheme, "https")) {
    parts.scheme_number = INTERNET_SCHEME_HTTPS;
    parts.port = INTERNET_DEFAULT_HTTPS_PORT;
  } else {
    return fail(ERROR_INTERNET_UNRECOGNIZED_SCHEME);
  }
  if (std::any_of(url.begin(), url.end(), BlankOrControl)) return fail(ERROR_INTERNET_INVALID_URL);

  const std::string_view rest = url.substr(colon + 3);
  const std::size_t authority_end = std::min(rest.find_first_of("/?#"), rest.size());
  std::string_view authority = rest.substr(0, authority_end);
  const std::size_t at = authority.rfind('@');
  if (at != std::string_view::npos) {
    const std::string_view user_info = authority.substr(0, at);
    const std::size_t separator = user_info.find(':');
    parts.user = user_info.substr(0, separator);
    if (separator != std::string_view::npos) parts.password = user_info.substr(separator + 1);
    authority.remove_prefix(at + 1);
  }
  if (!SplitHostAndPort(authority, parts)) return fail(ERROR_INTERNET_INVALID_URL);

  const std::string_view location = rest.substr(authority_end);
  const std::size_t extra = std::min(location.find_first_of("?#"), location.size());
  parts.path = location.substr(0, extra);
  parts.extra = location.substr(extra);
  return true;
}

bool EqualsIgnoringCase(const std::string_view a, const std::string_view b) {
  const auto lower = [](const char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

bool IsLoopbackHost(const std::string_view host) {
  return host == "127.0.0.1" || host == "::1" || EqualsIgnoringCase(host, "localhost");
}

bool AddressAllowed(const UrlParts& parts) {
  if (parts.scheme_number == INTERNET_SCHEME_HTTPS) return true;
  return parts.scheme_number == INTERNET_SCHEME_HTTP && IsLoopbackHost(parts.host) && LoopbackHttpAllowed();
}

std::string RequestUrl(const bool secure, const std::string_view host, const INTERNET_PORT port,
                       std::string_view object_name) {
  UrlParts absolute;
  if (SplitUrl(object_name, absolute, nullptr)) object_name = object_name.substr(absolute.path.data() - object_name.data());
  std::string url = secure ? "https://" : "http://";
  const bool bracket = host.find(':') != std::string_view::npos;
  if (bracket) url += '[';
  url += host;
  if (bracket) url += ']';
  url += ':';
  url += std::to_string(port);
  if (object_name.empty() || object_name.front() != '/') url += '/';
  url += object_name;
  return url;
}

}  // namespace platform::net

namespace platform {
bool WebAddressAllowed(const char* const url) {
  net::UrlParts parts;
  return url != nullptr && net::SplitUrl(url, parts, nullptr) && net::AddressAllowed(parts);
}
}  // namespace platform
