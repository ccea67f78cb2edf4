// Registry settings: key paths, bounded reads, typed writes, removal and the custom keys.
//
// Sound behaviour: reads never copy more than the destination holds; a stored value larger
// than the destination counts as missing.
#include "tlib/sys/registry_settings.h"

#include <cstring>
#include <string>

#include "platform/kernel/registry.h"
#include "platform/kernel/strings.h"
#include "tlib/sys/product.h"

namespace {
// Reads, writes and removes values under one product key of the current user, with an optional
// section appended to the path. Reads, existence checks and removal go through open_key and fail
// when the key is missing, while a write creates it. Each call closes the key it opened before
// returning, so no handle is shared between calls. The custom keys sit on top as a table that is
// read through RegReadValue and then kept in memory.
std::u16string key_path(const WCHAR* section) {
  std::u16string path = u"Software\\";
  path += MakerFolder;
  path += u"\\";
  path += ProductIdentifier;
  if (section && *section) {
    path += u"\\";
    path += section;
  }
  return path;
}

// The caller must close a returned key. The status lets RegRemoveValue tell a missing key from one
// that could not be opened.
HKEY open_key(const WCHAR* section, REGSAM access, LSTATUS* status = nullptr) {
  HKEY key = nullptr;
  const LSTATUS result = RegOpenKeyExW(HKEY_CURRENT_USER, key_path(section).c_str(), 0, access, &key);
  if (status) *status = result;
  return result == ERROR_SUCCESS ? key : nullptr;
}

// Bytes of a REG_MULTI_SZ: up to and including the terminator of the final empty string.
DWORD multi_text_bytes(const WCHAR* text) {
  // Stops at the first two zeros in a row, so the text must end with both. For "ab" and its two
  // zeros, units stops at 2 and the answer is 8 bytes.
  DWORD units = 0;
  while (text[units] || text[units + 1]) ++units;
  return (units + 2) * 2;
}
}  // namespace

int RegValueExists(const WCHAR* section, const WCHAR* name) {
  const HKEY key = open_key(section, KEY_READ);
  if (!key) return 0;
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, nullptr, nullptr);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 1 : 0;
}

int RegReadValue(const WCHAR* section, const WCHAR* name, void* destination, DWORD destination_size, DWORD maximum,
                 DWORD* out_size) {
  // Cleared first so that every failing return reports 0 bytes.
  if (out_size) *out_size = 0;
  const HKEY key = open_key(section, KEY_READ);
  if (!key) return 0;
  DWORD size = 0;
  if (RegQueryValueExW(key, name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
    RegCloseKey(key);
    return 0;
  }
  const DWORD bound = (maximum == 0 || maximum > destination_size) ? destination_size : maximum;
  // The bound is passed as the buffer size, so the second query refuses a larger value instead of
  // cutting it. With 8 bytes stored and a bound of 4, it fails and the call returns 0.
  if (size > bound) size = bound;
  const LSTATUS status = RegQueryValueExW(key, name, nullptr, nullptr, static_cast<BYTE*>(destination), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return 0;
  if (out_size) *out_size = size;
  return 1;
}

int RegWriteValue(const WCHAR* section, const WCHAR* name, DWORD type, const void* data, DWORD size) {
  HKEY key = nullptr;
  if (RegCreateKeyExW(HKEY_CURRENT_USER, key_path(section).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE,
                      nullptr, &key, nullptr) != ERROR_SUCCESS)
    return 0;
  const LSTATUS status = RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS ? 1 : 0;
}

int RegWriteValueSized(const WCHAR* section, const WCHAR* name, DWORD type, const void* data, DWORD size) {
  // A size is worked out only when there is data: u"ab" as REG_SZ gives (2 + 1) * 2 = 6 bytes.
  // Types without a rule, such as REG_BINARY, keep 0 and store an empty value.
  if (size == 0 && data) {
    const auto* text = static_cast<const WCHAR*>(data);
    switch (type) {
      case REG_SZ: case REG_EXPAND_SZ: size = (static_cast<DWORD>(lstrlenW(text)) + 1) * 2; break;
      case REG_MULTI_SZ: size = multi_text_bytes(text); break;
      case REG_DWORD: case REG_DWORD_BIG_ENDIAN: size = 4; break;
      case REG_QWORD: size = 8; break;
      default: size = 0; break;
    }
  }
  return RegWriteValue(section, name, type, data, size);
}

int RegWriteDwordUnlessDefault(DWORD value, DWORD default_value, const WCHAR* section, const WCHAR* name) {
  // A stored value is overwritten even by the default, since skipping the write would leave the
  // old setting in force.
  if (value == default_value && !RegValueExists(section, name)) return -1;
  return RegWriteValue(section, name, REG_DWORD, &value, 4);
}

int RegRemoveValue(const WCHAR* section, const WCHAR* name) {
  LSTATUS status;
  const HKEY key = open_key(section, KEY_ALL_ACCESS, &status);
  // Without the key the value cannot exist either, which counts as removed; any other open error
  // is a failure.
  if (!key) return status == ERROR_FILE_NOT_FOUND ? 1 : 0;
  status = RegDeleteValueW(key, name);
  RegCloseKey(key);
  return (status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND) ? 1 : 0;
}

namespace tovrane {
std::int32_t CustomKeyTable::Get(int index) {
  if (index < 0 || index >= kCount) return 0;
  if (!loaded_) {
    // Reading into a zeroed local keeps keys_ untouched on failure, and the next call tries again.
    // A shorter stored value still counts as loaded: 8 bytes fill indices 0 and 1 and leave the
    // rest 0.
    std::int32_t read[kCount] = {};
    if (!RegReadValue(u"custom", u"KeyCustom", read, sizeof read, sizeof read)) return 0;
    std::memcpy(keys_, read, sizeof keys_);
    loaded_ = true;
  }
  return keys_[index];
}
}  // namespace tovrane

std::int32_t GetCustomKey(int index) {
  // One table serves the whole process, so changes to the stored value after the first successful
  // read are not seen.
  static tovrane::CustomKeyTable table;
  return table.Get(index);
}
