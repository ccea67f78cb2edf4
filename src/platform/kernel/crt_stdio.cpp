// _wfopen over the host path.
#include "platform/kernel/crt_stdio.h"

#include <string>

#include "platform/files/paths.h"
#include "platform/kernel/strings.h"

// Turns both wide strings into narrow ones for fopen; a null path or mode, or an empty path, gives
// null before any conversion.
std::FILE* _wfopen(LPCWSTR path, LPCWSTR mode) {
  if (!path || !mode || !*path) return nullptr;
  const std::string host = platform::HostPath(std::u16string_view(path));
  const std::string host_mode = platform::Utf16ToUtf8(mode);
  return std::fopen(host.c_str(), host_mode.c_str());
}
