// The system helpers.
#include "tlib/sys/system_helpers.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/files/files.h"
#include "platform/files/folders.h"
#include "platform/files/paths.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/library.h"
#include "platform/kernel/strings.h"
#include "platform/windows/window.h"
#include "platform/windows/window_ansi.h"
#include "tlib/sys/locks.h"

namespace {

// LOGPIXELSX and LOGPIXELSY of a device context, when it can be had.
std::optional<dpi_t> DeviceContextDpi(HDC dc) {
  // A missing context and a non-positive reading both come back as no value, so callers need only
  // one test before falling back.
  if (!dc) return std::nullopt;
  const dpi_t dpi{GetDeviceCaps(dc, LOGPIXELSX), GetDeviceCaps(dc, LOGPIXELSY)};
  return dpi.x > 0 && dpi.y > 0 ? std::optional<dpi_t>(dpi) : std::nullopt;
}

std::optional<dpi_t> WindowDpi(HWND window) {
  HDC dc = GetDC(window);
  // When the window gives no context the screen's is used instead. The window is cleared with it,
  // because ReleaseDC must be given the same window the context came from.
  if (!dc && window) dc = GetDC(nullptr), window = nullptr;
  const std::optional<dpi_t> dpi = DeviceContextDpi(dc);
  if (dc) ReleaseDC(window, dc);
  return dpi;
}

// The monitor's own device context; here every display shares the screen's.
std::optional<dpi_t> MonitorDeviceDpi(HMONITOR monitor) {
  MONITORINFOEXA info{};
  // The size must be set before the call, as it tells GetMonitorInfoA which structure it is
  // filling. The details are not used; the call only checks that the monitor handle is valid.
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, reinterpret_cast<MONITORINFO*>(&info))) return std::nullopt;
  return WindowDpi(nullptr);
}

}  // namespace

// Tries the monitor's effective DPI, then the device context of the window, or of the screen when
// there is neither monitor nor window. A monitor whose earlier steps failed gets one more try
// through MonitorDeviceDpi. The last resort is 96, which GetWindowDpiScale turns into a scale of
// 1.
dpi_t GetDpi(HMONITOR monitor, HWND window) {
  if (monitor) {
    UINT x = 0, y = 0;
    if (SUCCEEDED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)))
      return dpi_t{static_cast<int>(x), static_cast<int>(y)};
  }
  if (window || !monitor) {
    if (const std::optional<dpi_t> dpi = WindowDpi(window)) return *dpi;
    if (!monitor) return dpi_t{96, 96};
  }
  return MonitorDeviceDpi(monitor).value_or(dpi_t{96, 96});
}

namespace tovrane::sys {
dpi_scale_t GetWindowDpiScale(HWND window) {
  // A window on no display yields a null monitor, so GetDpi falls back to the window's own
  // context. A DPI of 144 gives a scale of 1.5.
  const dpi_t dpi = GetDpi(MonitorFromWindow(window, MONITOR_DEFAULTTONULL), window);
  return dpi_scale_t{static_cast<float>(dpi.x / 96.0), static_cast<float>(dpi.y / 96.0)};
}
}  // namespace tovrane::sys

namespace {
struct ProgramPaths {
  ProgramPaths() {
    std::vector<WCHAR> buffer(32768);
    GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
    path = buffer.data();
    PathRemoveFileSpecW(buffer.data());
    PathAddBackslashW(buffer.data());
    folder = buffer.data();
    const WCHAR* file = PathFindFileNameW(path.c_str());
    // Without an extension this points at the terminating zero, so the name is then the whole file
    // name.
    const WCHAR* extension = PathFindExtensionW(file);
    name.assign(file, extension);
  }
  std::u16string path, folder, name;
};

const ProgramPaths& program_paths() {
  // Built once and kept, so the pointers handed out by the three getters below stay valid while
  // the program runs.
  static const ProgramPaths paths;
  return paths;
}
}  // namespace

const WCHAR* GetModulePath() { return program_paths().path.c_str(); }
const WCHAR* GetProgramFolder() { return program_paths().folder.c_str(); }
const WCHAR* GetProgramName() { return program_paths().name.c_str(); }
namespace {
// The fixed part of the program's version block, when it has one.
std::optional<VS_FIXEDFILEINFO> ReadFixedFileInfo() {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeW(GetModulePath(), &handle);
  if (size == 0) return std::nullopt;
  std::vector<BYTE> block(size);
  if (!GetFileVersionInfoW(GetModulePath(), handle, size, block.data())) return std::nullopt;
  void* value = nullptr;
  UINT length = 0;
  if (!VerQueryValueW(block.data(), u"\\", &value, &length) || value == nullptr || length < 4) return std::nullopt;
  VS_FIXEDFILEINFO info{};
  // The value points into block, which is freed on return, so it is copied out. A record shorter
  // than the structure leaves the remaining fields 0.
  std::memcpy(&info, value, std::min<std::size_t>(length, sizeof info));
  return info;
}
}  // namespace

namespace {
// Read on the first call from any thread; tests forget it to read a replaced record.
struct CachedVersionInfo {
  std::mutex lock;
  // Kept apart from info so that a program without a version record is remembered as such and not
  // read again on each call.
  bool read = false;
  std::optional<VS_FIXEDFILEINFO> info;
};
CachedVersionInfo& cached_version_info() {
  static CachedVersionInfo cache;
  return cache;
}
}  // namespace

const VS_FIXEDFILEINFO* GetFileVersionInfoCached() {
  CachedVersionInfo& cache = cached_version_info();
  std::lock_guard hold(cache.lock);
  if (!cache.read) {
    cache.info = ReadFixedFileInfo();
    cache.read = true;
  }
  // The pointer refers to the cache itself, so it must not be used after ForgetFileVersionInfo has
  // reset the record.
  return cache.info ? &*cache.info : nullptr;
}

namespace tovrane::sys::test {
void ForgetFileVersionInfo() {
  CachedVersionInfo& cache = cached_version_info();
  std::lock_guard hold(cache.lock);
  cache.read = false;
  cache.info.reset();
}
}  // namespace tovrane::sys::test

// Reads exactly 128 bytes whatever the block holds, so the caller must supply at least that many.
std::uint32_t crc32_block128(const void* block) {
  return static_cast<std::uint32_t>(crc32(0L, static_cast<const Bytef*>(block), 128));
}

HMODULE load_system_library(const WCHAR* name) {
  if (!name || !*name) {
    SetLastError(ERROR_BAD_ARGUMENTS);
    return nullptr;
  }
  WCHAR folder[MAX_PATH];
  GetSystemDirectoryW(folder, MAX_PATH);
  WCHAR path[MAX_PATH * 2];
  // Naming the full path keeps LoadLibraryW from searching other folders. PathCombineW drops the
  // folder if the name is itself an absolute path, so callers pass a bare file name.
  PathCombineW(path, folder, name);
  return LoadLibraryW(path);
}

HMODULE load_icu_library() { return LoadLibraryW(platform::IcuCommonLibraryName().c_str()); }

HMODULE GetKernel32() {
  struct Kernel {
    Kernel() : module(load_system_library(u"kernel32.dll")) {}
    ~Kernel() {
      if (module) FreeLibrary(module);
    }
    HMODULE module;
  };
  // The static holds one reference to the module until the program ends, so callers must not free
  // the handle.
  static const Kernel kernel;
  return kernel.module;
}

BOOL SetDllDirectoryDynamic(const char* folder) {
  const HMODULE kernel = GetKernel32();
  if (!kernel) return 0;
  const auto set = reinterpret_cast<BOOL (*)(const char*)>(GetProcAddress(kernel, "SetDllDirectoryA"));
  return set ? set(folder) : 0;
}

namespace {
struct TimerEntry {
  timer_callback_t callback;
  void* context;
};
struct TimerRegistry {
  TimerRegistry() { InitializeCriticalSection(&lock); }
  ~TimerRegistry() { DeleteCriticalSection(&lock); }
  CRITICAL_SECTION lock;
  std::map<UINT_PTR, TimerEntry> entries;
};
TimerRegistry& timers() {
  static TimerRegistry registry;
  return registry;
}
}  // namespace

void AddTimerCallback(UINT_PTR id, timer_callback_t callback, void* context) {
  scoped_lock_t hold(&timers().lock);
  // Adding an id that is already registered replaces its callback and context.
  timers().entries[id] = TimerEntry{callback, context};
}

void RemoveTimerCallback(UINT_PTR id) {
  scoped_lock_t hold(&timers().lock);
  timers().entries.erase(id);
}

void DispatchTimerProc(HWND, UINT, UINT_PTR id, DWORD) {
  TimerEntry entry{nullptr, nullptr};
  {
    // The entry is copied under the lock and called after its release, so a callback can add or
    // remove timers, even its own, and a slow one does not block other threads.
    // RemoveTimerCallback does not wait for a call already under way, so the context must outlive
    // it.
    scoped_lock_t hold(&timers().lock);
    const auto found = timers().entries.find(id);
    if (found != timers().entries.end()) entry = found->second;
  }
  // An id that is not registered, for instance a timer message arriving after removal, is ignored.
  if (entry.callback) entry.callback(id, entry.context);
}
