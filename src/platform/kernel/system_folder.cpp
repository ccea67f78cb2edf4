// The system folder's libraries this layer answers for by name, though no file of that name
// exists on the host: the DirectX shader compiler library a start-up check looks for.
#include <map>
#include <mutex>
#include <string>

#include "platform/files/files.h"
#include "platform/kernel/library.h"
#include "platform/kernel/strings.h"

namespace {
constexpr std::u16string_view kShaderCompiler = u"d3dcompiler_43.dll";

std::mutex stand_in_mutex;
// Folded names and their attributes; INVALID_FILE_ATTRIBUTES: taken away by a test.
std::map<std::u16string, DWORD>& folder_stand_ins() {
  static std::map<std::u16string, DWORD> table{{std::u16string(kShaderCompiler), FILE_ATTRIBUTE_ARCHIVE}};
  return table;
}

std::u16string folded_name(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) c = platform::FoldCase(c);
  return result;
}

bool is_separator(const char16_t c) { return c == u'/' || c == u'\\'; }

// The folder part of a path without its trailing separators, and its last name.
void split(std::u16string_view path, std::u16string_view& folder, std::u16string_view& name) {
  std::size_t end = path.size();
  std::size_t cut = end;
  while (cut > 0 && !is_separator(path[cut - 1])) --cut;
  name = path.substr(cut, end - cut);
  while (cut > 0 && is_separator(path[cut - 1])) --cut;
  folder = path.substr(0, cut);
}
}  // namespace

UINT GetSystemWow64DirectoryW(LPWSTR, UINT) {
  SetLastError(ERROR_CALL_NOT_IMPLEMENTED);
  return 0;
}

namespace platform {
std::optional<DWORD> SystemLibraryStandIn(LPCWSTR path) {
  if (!path) return std::nullopt;
  std::u16string_view folder, name;
  split(path, folder, name);
  WCHAR system[MAX_PATH] = {};
  const UINT length = GetSystemDirectoryW(system, MAX_PATH);
  if (length == 0 || length >= MAX_PATH || folder != std::u16string_view(system, length)) return std::nullopt;
  std::lock_guard lock(stand_in_mutex);
  const auto found = folder_stand_ins().find(folded_name(name));
  if (found == folder_stand_ins().end()) return std::nullopt;
  return found->second;
}
}  // namespace platform

namespace platform::test {
void SetSystemLibraryStandIn(const std::u16string& name, const DWORD attributes) {
  std::lock_guard lock(stand_in_mutex);
  folder_stand_ins()[folded_name(name)] = attributes;
}

void ResetSystemLibraryStandIns() {
  std::lock_guard lock(stand_in_mutex);
  folder_stand_ins() = {{std::u16string(kShaderCompiler), FILE_ATTRIBUTE_ARCHIVE}};
}
}  // namespace platform::test
