// Splitting an absolute http or https URL into its parts, the rule of the addresses a request
// may reach, and the URL of a request on a connection. Internal to the network calls.
#pragma once

#include <string>
#include <string_view>

#include "platform/net/wininet.h"

namespace platform::net {

// Views into the split URL. The host of a bracketed address ("[::1]") is given without brackets.
struct UrlParts {
  std::string_view scheme, user, password, host, path, extra;
  INTERNET_SCHEME scheme_number = INTERNET_SCHEME_UNKNOWN;
  INTERNET_PORT port = INTERNET_INVALID_PORT_NUMBER;
};

// False with ERROR_INTERNET_UNRECOGNIZED_SCHEME for a scheme other than http and https, or
// ERROR_INTERNET_INVALID_URL for a URL without a host, with a bad port, or with a blank or a
// control character anywhere (nothing can be smuggled into a request line or a header).
bool SplitUrl(std::string_view url, UrlParts& parts, DWORD* error);

// Whether two texts are equal with ASCII letters compared without case (scheme, host and
// header names).
bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// 127.0.0.1, ::1 or localhost (case ignored).
bool IsLoopbackHost(std::string_view host);

// Whether the split address may be asked (https, or http to the loopback address while the
// test control allows it).
bool AddressAllowed(const UrlParts& parts);

// scheme://host:port followed by the object name ("/" added in front when it has none). An
// object name that is itself an absolute URL gives its path and query on this host.
std::string RequestUrl(bool secure, std::string_view host, INTERNET_PORT port, std::string_view object_name);

}  // namespace platform::net
