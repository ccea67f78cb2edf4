// The folders the program knows: its own executable, the user's Documents, the temporary
// folder and the configuration folder. Host paths, returned with '/' separators.
#pragma once

#include <string>

#include "platform/kernel/types.h"

// Null module: the running executable. A too-small buffer receives the cut, terminated path,
// the result is the buffer size and the last error ERROR_INSUFFICIENT_BUFFER.
DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size);
// The temporary folder ($TMPDIR, else /tmp) with a trailing '/'. Returns the length, or the
// size needed (terminator included) when the buffer is too small.
DWORD GetTempPathW(DWORD size, LPWSTR buffer);
DWORD GetTempPathA(DWORD size, LPSTR buffer);
DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer);

constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001A;
constexpr int CSIDL_LOCAL_APPDATA = 0x001C;
constexpr int CSIDL_FLAG_CREATE = 0x8000;
constexpr DWORD SHGFP_TYPE_CURRENT = 0;
// CSIDL_PERSONAL: the Documents folder; CSIDL_(LOCAL_)APPDATA: the configuration folder.
// The path (MAX_PATH units) has no trailing separator. E_INVALIDARG for other folders.
HRESULT SHGetFolderPathW(HWND window, int folder, HANDLE token, DWORD flags, LPWSTR path);

namespace platform {
std::u16string ExecutablePath();
// $XDG_DOCUMENTS_DIR, else $HOME/Documents.
std::u16string DocumentsFolder();
// $XDG_CONFIG_HOME, else $HOME/.config.
std::u16string ConfigFolder();
std::u16string TempFolder();
}  // namespace platform
