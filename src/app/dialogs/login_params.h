// The login parameters: key and value pairs of narrow text from the web service's login reply.
// The connection-test thread writes them while the main thread reads them, so every access
// holds one lock; a value handed out stays valid until the list is replaced or cleared.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace tovrane::shell {

// The value of the next entry whose key equals key (case ignored); a key restarts the search
// at the first entry and is remembered, null continues after the previous match with the
// remembered key. Null when no further entry matches.
const char* GetLoginParam(const char* key);
void ClearLoginParams();
// Replaces the list (the login reply).
void SetLoginParams(std::vector<std::pair<std::string, std::string>> params);

}  // namespace tovrane::shell
