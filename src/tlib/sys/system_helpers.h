// Small services at the system boundary: display scale, the program's own path, folder, name
// and version block, a CRC-32 of 128-byte blocks, library loading from trusted places, and
// the dispatch of window-less timers.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"
#include "platform/kernel/version_info.h"

struct dpi_t {
  std::int32_t x, y;
};
struct dpi_scale_t {
  float x, y;
};
// Without a display context (headless) both answer the unscaled 96 dpi.
dpi_t GetDpi(HMONITOR monitor, HWND window);
namespace tovrane::sys {
// The DPI of the window's own monitor over 96, horizontally and vertically.
dpi_scale_t GetWindowDpiScale(HWND window);
}  // namespace tovrane::sys

// Computed once: the program file's full path, its folder ending in a separator, and its
// name without extension.
const WCHAR* GetModulePath();
const WCHAR* GetProgramFolder();
const WCHAR* GetProgramName();
// The program's fixed version information, or null when it has none; read once.
const VS_FIXEDFILEINFO* GetFileVersionInfoCached();
namespace tovrane::sys::test {
// The next GetFileVersionInfoCached reads the version record again (a replaced or removed one);
// pointers it handed out before are no longer valid.
void ForgetFileVersionInfo();
}  // namespace tovrane::sys::test

// Standard reflected CRC-32 (0xEDB88320) of exactly 128 bytes.
std::uint32_t crc32_block128(const void* block);

// A library from the system folder by its Windows file name (absent ones give null with the
// last error set); null or empty names fail with ERROR_BAD_ARGUMENTS.
HMODULE load_system_library(const WCHAR* name);
// The installed ICU common library, by its installed name.
HMODULE load_icu_library();
HMODULE GetKernel32();
// Calls the kernel's SetDllDirectoryA when it has one; 0 otherwise.
BOOL SetDllDirectoryDynamic(const char* folder);

// Window-less timers: the callbacks registered by id, called by DispatchTimerProc outside
// the registry lock (so a callback may add or remove entries).
using timer_callback_t = void (*)(UINT_PTR id, void* context);
void AddTimerCallback(UINT_PTR id, timer_callback_t callback, void* context);
void RemoveTimerCallback(UINT_PTR id);
void DispatchTimerProc(HWND window, UINT message, UINT_PTR id, DWORD time);

