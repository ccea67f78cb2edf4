// Folders from the environment and /proc.
#include "platform/files/folders.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/files/files.h"
#include "platform/kernel/strings.h"

namespace {
// Unset and empty variables both come back as "", so callers need a single empty() test to choose
// their fallback.
std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

// Without HOME, the Documents fallback becomes "/tmp/Documents".
std::string home() {
  const std::string value = environment("HOME");
  return value.empty() ? "/tmp" : value;
}

// The result has two meanings: the length without terminator after a copy, or the size needed with
// it when nothing was written. For "/tmp/", size 6 copies and returns 5; size 5 leaves the buffer
// untouched and returns 6.
template <class C>
DWORD copy_out(const std::basic_string<C>& text, DWORD size, C* buffer) {
  if (!buffer || size <= text.size()) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = 0;
  return static_cast<DWORD>(text.size());
}
}  // namespace

namespace platform {
std::u16string ExecutablePath() {
  std::error_code error;
  const auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::u16string() : Utf8ToUtf16(path.string());
}

std::u16string DocumentsFolder() {
  const std::string configured = environment("XDG_DOCUMENTS_DIR");
  return Utf8ToUtf16(configured.empty() ? home() + "/Documents" : configured);
}

std::u16string ConfigFolder() {
  const std::string configured = environment("XDG_CONFIG_HOME");
  return Utf8ToUtf16(configured.empty() ? home() + "/.config" : configured);
}

std::u16string TempFolder() {
  std::string folder = environment("TMPDIR");
  if (folder.empty()) folder = "/tmp";
  // The fallback above ensures folder is not empty, which back() requires.
  if (folder.back() != '/') folder.push_back('/');
  return Utf8ToUtf16(folder);
}
}  // namespace platform

DWORD GetModuleFileNameW(HMODULE, LPWSTR buffer, DWORD size) {
  const std::u16string path = platform::ExecutablePath();
  if (!buffer || size == 0) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  // Equality also counts as too small, since the terminator needs a unit. A 20-unit path with size
  // 20 is cut to 19 units plus terminator and returns 20; a complete copy always returns less than
  // size.
  if (path.size() >= size) {
    std::copy_n(path.begin(), size - 1, buffer);
    buffer[size - 1] = 0;
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return size;
  }
  std::copy(path.begin(), path.end(), buffer);
  buffer[path.size()] = 0;
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(path.size());
}

DWORD GetTempPathW(DWORD size, LPWSTR buffer) { return copy_out(platform::TempFolder(), size, buffer); }
// Converted before measuring, so size and result count UTF-8 bytes here.
DWORD GetTempPathA(DWORD size, LPSTR buffer) { return copy_out(platform::Utf16ToUtf8(platform::TempFolder()), size, buffer); }

DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  std::error_code error;
  const auto path = std::filesystem::current_path(error);
  return error ? 0 : copy_out(platform::Utf8ToUtf16(path.string()), size, buffer);
}

HRESULT SHGetFolderPathW(HWND, int folder, HANDLE, DWORD, LPWSTR path) {
  std::u16string result;
  // The low byte selects the folder, leaving flags aside: 0x801A & 0xFF is 0x1A, CSIDL_APPDATA.
  switch (folder & 0xFF) {
    case CSIDL_PERSONAL: result = platform::DocumentsFolder(); break;
    case CSIDL_APPDATA: case CSIDL_LOCAL_APPDATA: result = platform::ConfigFolder(); break;
    default: return E_INVALIDARG;
  }
  if (!path) return E_INVALIDARG;
  while (result.size() > 1 && result.back() == u'/') result.pop_back();
  // Checked after trailing separators are trimmed. At most 259 units pass, leaving room for the
  // terminator in the MAX_PATH buffer the caller must provide.
  if (result.size() >= MAX_PATH) return HRESULT_FROM_WIN32(ERROR_FILENAME_EXCED_RANGE);
  if (folder & CSIDL_FLAG_CREATE) {
    std::error_code error;
    // The error is not examined: S_OK means the path was determined, not that the folder exists.
    std::filesystem::create_directories(platform::Utf16ToUtf8(result), error);
  }
  std::copy(result.begin(), result.end(), path);
  path[result.size()] = 0;
  return S_OK;
}
