// The login parameters: key and value pairs of narrow text from the web service's login reply,
// and whether the last login succeeded. The connection-test thread writes them while the main
// thread reads them, so every access to the pairs holds one lock (a value handed out stays
// valid until the list is replaced or cleared) and the logged-in flag is atomic.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tovrane::shell {

// The value of the next entry whose key equals key (case ignored); a key restarts the search
// at the first entry and is remembered, null continues after the previous match with the
// remembered key. Null when no further entry matches.
const char* GetLoginParam(const char* key);
// The same search, the value copied under the lock (empty when no entry matches).
std::string GetLoginParamCopy(const char* key);
void ClearLoginParams();
// Replaces the list (the login reply).
void SetLoginParams(std::vector<std::pair<std::string, std::string>> params);

// Set by a login that succeeded; cleared when the account changes. Never stored.
bool LoggedIn();
void SetLoggedIn(bool logged_in);

}  // namespace tovrane::shell
