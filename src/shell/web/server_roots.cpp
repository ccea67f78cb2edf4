// Reading the server roots from the settings.
#include "shell/web/server_roots.h"

#include "app/settings/settings_values.h"
#include "platform/kernel/codepage.h"
#include "platform/net/wininet.h"
#include "tlib/sys/registry_settings.h"
#include "tlib/text/trans_code.h"

namespace tovrane::shell {
namespace {

// Reads a server root from the settings as UTF-8 and lets it through only when UsableServerRoot
// accepts it, so callers need to test for empty alone.
std::string ReadRoot(const WCHAR* name) {
  WCHAR stored[INTERNET_MAX_URL_LENGTH] = {};
  // The last unit is kept back and stays zero, so the text is terminated.
  if (!RegReadValue(kMainSection, name, stored, sizeof(stored) - sizeof(WCHAR))) return {};
  std::string root = TRANS_CODE::WstringToCodePageString(stored, CP_UTF8, false);
  return UsableServerRoot(root) ? root : std::string();
}

}  // namespace

bool UsableServerRoot(const std::string& root) {
  // Callers append a path or query directly, hence the closing "/" and no "?" or "#".
  return !root.empty() && root.back() == '/' && root.find_first_of("?#") == std::string::npos &&
         platform::WebAddressAllowed(root.c_str());
}

std::string InfoServerRoot() { return ReadRoot(u"InfoServerRoot"); }
std::string UpdateServerRoot() { return ReadRoot(u"UpdateServerRoot"); }

}  // namespace tovrane::shell
