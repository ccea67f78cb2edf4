// The addresses of the two web services: "InfoServerRoot" and "UpdateServerRoot", texts of
// section "main", empty unless configured, so that no server is asked until one is. A root is
// an absolute https address ending in "/" (plain http only to the loopback address while the
// tests' control allows it); any other value counts as none.
#pragma once

#include <string>

namespace tovrane::shell {

// The root, or empty when none is usable.
std::string InfoServerRoot();
std::string UpdateServerRoot();
// Whether a text may serve as a root.
bool UsableServerRoot(const std::string& root);

}  // namespace tovrane::shell
