// The current user's registry. HKEY_CURRENT_USER is a text file under the configuration
// folder ($XDG_CONFIG_HOME, else $HOME/.config): "zerin/registry.txt", one section per key,
// each value with its type. Every change rewrites the file through a temporary file and a
// rename; a file changed by someone else is read again on the next call; lines that cannot
// be read are skipped. Names of keys and values compare without regard to case.
#pragma once

#include <string>
#include <string_view>

#include "platform/kernel/handles.h"
#include "platform/kernel/types.h"

using LSTATUS = LONG;
using REGSAM = DWORD;
using PHKEY = HKEY*;

inline HKEY const HKEY_CLASSES_ROOT = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000000u));
inline HKEY const HKEY_CURRENT_USER = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000001u));
inline HKEY const HKEY_LOCAL_MACHINE = reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(0x80000002u));

constexpr DWORD REG_NONE = 0;
constexpr DWORD REG_SZ = 1;
constexpr DWORD REG_EXPAND_SZ = 2;
constexpr DWORD REG_BINARY = 3;
constexpr DWORD REG_DWORD = 4;
constexpr DWORD REG_DWORD_BIG_ENDIAN = 5;
constexpr DWORD REG_MULTI_SZ = 7;
constexpr DWORD REG_QWORD = 11;

constexpr REGSAM KEY_QUERY_VALUE = 0x0001;
constexpr REGSAM KEY_SET_VALUE = 0x0002;
constexpr REGSAM KEY_CREATE_SUB_KEY = 0x0004;
constexpr REGSAM KEY_ENUMERATE_SUB_KEYS = 0x0008;
constexpr REGSAM KEY_READ = 0x20019;
constexpr REGSAM KEY_WRITE = 0x20006;
constexpr REGSAM KEY_ALL_ACCESS = 0xF003F;

constexpr DWORD REG_OPTION_NON_VOLATILE = 0;
constexpr DWORD REG_CREATED_NEW_KEY = 1;
constexpr DWORD REG_OPENED_EXISTING_KEY = 2;

constexpr DWORD ERROR_BADKEY = 1010;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_NOACCESS = 998;

LSTATUS RegCreateKeyExW(HKEY key, LPCWSTR sub_key, DWORD reserved, LPWSTR key_class, DWORD options, REGSAM access,
                        const SECURITY_ATTRIBUTES* security, PHKEY result, LPDWORD disposition);
LSTATUS RegOpenKeyExW(HKEY key, LPCWSTR sub_key, DWORD options, REGSAM access, PHKEY result);
// Without data: the stored size in *size. With data: ERROR_MORE_DATA (and the stored size)
// when *size is too small, nothing copied.
LSTATUS RegQueryValueExW(HKEY key, LPCWSTR name, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegSetValueExW(HKEY key, LPCWSTR name, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegDeleteValueW(HKEY key, LPCWSTR name);
// Fails with ERROR_ACCESS_DENIED while the key has sub-keys.
LSTATUS RegDeleteKeyW(HKEY key, LPCWSTR sub_key);
LSTATUS RegCloseKey(HKEY key);

namespace platform {
// The host path of the current user's registry file.
std::string RegistryFilePath();
}  // namespace platform

namespace platform::test {
// Makes the named call ("RegCreateKeyExW", "RegOpenKeyExW", "RegQueryValueExW",
// "RegSetValueExW", "RegDeleteValueW", "RegDeleteKeyW") answer `error` after letting
// `successes` calls through. Stays until ClearRegistryFailures.
void FailRegistryCall(std::string_view call, LSTATUS error, int successes = 0);
void ClearRegistryFailures();
}  // namespace platform::test
