// Run-time loading of libraries. Windows system DLL names ("*.dll") answer absent (null with
// ERROR_MOD_NOT_FOUND) unless a stand-in module of that name was registered; other names are
// real shared objects opened by their Linux name or path.
#pragma once

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

#include "platform/kernel/types.h"

constexpr DWORD LOAD_LIBRARY_SEARCH_APPLICATION_DIR = 0x200;
constexpr DWORD LOAD_LIBRARY_SEARCH_SYSTEM32 = 0x800;
constexpr DWORD LOAD_LIBRARY_SEARCH_DEFAULT_DIRS = 0x1000;
constexpr DWORD LOAD_WITH_ALTERED_SEARCH_PATH = 0x8;

HMODULE LoadLibraryW(LPCWSTR name);
HMODULE LoadLibraryA(LPCSTR name);
HMODULE LoadLibraryExW(LPCWSTR name, HANDLE reserved, DWORD flags);
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
BOOL FreeLibrary(HMODULE module);
// The program's own module for null; a loaded module by name, else null.
HMODULE GetModuleHandleW(LPCWSTR name);
// The folder that stands for the Windows system folder (host system libraries).
UINT GetSystemDirectoryW(LPWSTR buffer, UINT size);
// There is no separate folder of 32-bit libraries: 0 with ERROR_CALL_NOT_IMPLEMENTED, as on a
// 32-bit Windows.
UINT GetSystemWow64DirectoryW(LPWSTR buffer, UINT size);

namespace platform {
// A module that answers for a Windows DLL name, with its exported entry points.
using ModuleExports = std::initializer_list<std::pair<const char*, FARPROC>>;
void RegisterStandInModule(const std::u16string& dll_name, ModuleExports exports);
void UnregisterStandInModule(const std::u16string& dll_name);
// The installed ICU common library's name ("libicuuc.so.N") and its symbol suffix ("_N").
std::u16string IcuCommonLibraryName();
std::string IcuSymbolSuffix();
// The attributes of a Windows library the system folder holds here by name only (the DirectX
// shader compiler "D3DCompiler_43.dll", a file); nothing for any other path. The file
// functions answer these names before they look at the disk.
std::optional<DWORD> SystemLibraryStandIn(LPCWSTR path);
}  // namespace platform

namespace platform::test {
// What the system folder holds under that name: INVALID_FILE_ATTRIBUTES takes it away,
// FILE_ATTRIBUTE_DIRECTORY makes it a folder. The reset puts the shader compiler back.
void SetSystemLibraryStandIn(const std::u16string& name, DWORD attributes);
void ResetSystemLibraryStandIns();
}  // namespace platform::test
