// Library loading: stand-in modules for Windows DLL names, dlopen for host libraries.
#include "platform/kernel/library.h"

#include <dlfcn.h>
#include <unicode/uvernum.h>

#include <map>
#include <memory>
#include <mutex>

#include "platform/files/paths.h"
#include "platform/kernel/strings.h"

namespace {
struct Module {
  std::u16string key;                     // folded DLL name, for stand-ins
  std::map<std::string, FARPROC> exports;  // stand-ins
  void* host = nullptr;                    // dlopen handle
  int references = 1;
};

std::mutex module_mutex;
std::map<std::u16string, std::map<std::string, FARPROC>>& stand_ins() {
  static std::map<std::u16string, std::map<std::string, FARPROC>> table;
  return table;
}
// Keyed by the record's own address, so a handle from a caller can be checked without
// dereferencing it.
std::map<Module*, std::unique_ptr<Module>>& loaded() {
  static std::map<Module*, std::unique_ptr<Module>> table;
  return table;
}

std::u16string folded(std::u16string_view text) {
  std::u16string result(text);
  for (char16_t& c : result) c = platform::FoldCase(c);
  return result;
}

// The name needs at least one character before the extension: "a.dll" passes, ".dll" alone does
// not.
bool is_dll_name(std::u16string_view name) {
  return name.size() > 4 && platform::EqualsFolded(name.substr(name.size() - 4), u".dll");
}

HMODULE as_handle(Module* module) { return reinterpret_cast<HMODULE>(module); }

HMODULE load_stand_in(const std::u16string& file) {
  const std::u16string key = folded(file);
  std::lock_guard lock(module_mutex);
  const auto found = stand_ins().find(key);
  if (found == stand_ins().end()) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  for (auto& [pointer, module] : loaded()) {
    if (!module->host && module->key == key) {
      ++module->references;
      return as_handle(pointer);
    }
  }
  auto module = std::make_unique<Module>();
  module->key = key;
  // A copy, so a loaded module keeps its entry points when the name is registered again or
  // unregistered.
  module->exports = found->second;
  Module* const pointer = module.get();
  loaded().emplace(pointer, std::move(module));
  return as_handle(pointer);
}

HMODULE load_host(const std::u16string& name) {
  const bool has_folder = name.find_first_of(u"/\\") != std::u16string::npos;
  // A bare name goes to dlopen unchanged, which then searches the system's library folders; only a
  // name with a slash or backslash is turned into a host path.
  const std::string path = has_folder ? platform::HostPath(name) : platform::Utf16ToUtf8(name);
  // Runs before module_mutex is taken, because a library's initialisers run inside dlopen and may
  // call back into these functions.
  void* const host = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!host) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto module = std::make_unique<Module>();
  module->host = host;
  Module* const pointer = module.get();
  std::lock_guard lock(module_mutex);
  loaded().emplace(pointer, std::move(module));
  return as_handle(pointer);
}
}  // namespace

HMODULE LoadLibraryExW(LPCWSTR name, HANDLE, DWORD) {
  if (!name || !*name) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  const std::u16string text(name);
  if (is_dll_name(text)) return load_stand_in(PathFindFileNameW(name));
  return load_host(text);
}

HMODULE LoadLibraryW(LPCWSTR name) { return LoadLibraryExW(name, nullptr, 0); }

HMODULE LoadLibraryA(LPCSTR name) {
  const std::u16string wide = platform::Utf8ToUtf16(name ? name : "");
  // Null is passed on as null so that it fails with ERROR_INVALID_PARAMETER like a null wide name.
  return LoadLibraryExW(name ? wide.c_str() : nullptr, nullptr, 0);
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR name) {
  std::lock_guard lock(module_mutex);
  const auto found = loaded().find(reinterpret_cast<Module*>(handle));
  if (found == loaded().end() || !name) {
    SetLastError(found == loaded().end() ? ERROR_INVALID_HANDLE : ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  Module& module = *found->second;
  if (module.host) {
    void* const symbol = ::dlsym(module.host, name);
    if (!symbol) SetLastError(ERROR_PROC_NOT_FOUND);
    return reinterpret_cast<FARPROC>(symbol);
  }
  const auto entry = module.exports.find(name);
  if (entry == module.exports.end()) {
    SetLastError(ERROR_PROC_NOT_FOUND);
    return nullptr;
  }
  return entry->second;
}

BOOL FreeLibrary(HMODULE handle) {
  std::unique_ptr<Module> gone;
  {
    std::lock_guard lock(module_mutex);
    const auto found = loaded().find(reinterpret_cast<Module*>(handle));
    if (found == loaded().end()) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    // Earlier loads still hold the record, so it stays until the count reaches zero.
    if (--found->second->references > 0) return TRUE;
    gone = std::move(found->second);
    loaded().erase(found);
  }
  // Outside the lock for the same reason as dlopen: the library's finalisers may run here.
  if (gone->host) ::dlclose(gone->host);
  return TRUE;
}

HMODULE GetModuleHandleW(LPCWSTR name) {
  // Only its address matters: a unique non-null handle for the program. It is not in loaded(), so
  // FreeLibrary answers it with ERROR_INVALID_HANDLE.
  static int program_marker;
  if (!name) return reinterpret_cast<HMODULE>(&program_marker);
  const std::u16string key = folded(PathFindFileNameW(name));
  std::lock_guard lock(module_mutex);
  // Does not raise the reference count, so the handle is good only while some load is outstanding.
  // Host libraries are not found by name.
  for (auto& [pointer, module] : loaded())
    if (!module->host && module->key == key) return as_handle(pointer);
  SetLastError(ERROR_MOD_NOT_FOUND);
  return nullptr;
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size) {
  constexpr std::u16string_view folder = u"/usr/lib";
  // When the buffer is missing or too small the result counts the terminator, on success it does
  // not: 9 against 8 for this folder.
  if (!buffer || size <= folder.size()) return static_cast<UINT>(folder.size() + 1);
  folder.copy(buffer, folder.size());
  buffer[folder.size()] = 0;
  return static_cast<UINT>(folder.size());
}

namespace platform {
void RegisterStandInModule(const std::u16string& dll_name, ModuleExports exports) {
  std::lock_guard lock(module_mutex);
  auto& table = stand_ins()[folded(dll_name)];
  // A second registration replaces the earlier exports instead of merging with them.
  table.clear();
  for (const auto& [name, entry] : exports) table[name] = entry;
}

void UnregisterStandInModule(const std::u16string& dll_name) {
  std::lock_guard lock(module_mutex);
  stand_ins().erase(folded(dll_name));
}

// The number comes from the ICU headers at build time: major version 74 would give
// "libicuuc.so.74" and "_74".
std::u16string IcuCommonLibraryName() { return u"libicuuc.so." + Utf8ToUtf16(std::to_string(U_ICU_VERSION_MAJOR_NUM)); }
std::string IcuSymbolSuffix() { return "_" + std::to_string(U_ICU_VERSION_MAJOR_NUM); }
}  // namespace platform
