// The settings access layer over the current user's registry key "Software\<maker>\<product>"
// with one sub-key per section ("main", "voice", "custom"). Every call opens and closes its
// key; failures are silent (0), and callers keep their defaults.
#pragma once

#include <cstdint>

#include "platform/kernel/types.h"

// 1 when the value exists, else 0. A null or empty section is the product key itself.
int RegValueExists(const WCHAR* section, const WCHAR* name);
// Reads at most min(maximum, destination_size) bytes (maximum 0: the destination's size);
// a larger stored value counts as missing. 1 on success (out size = bytes read), else 0.
int RegReadValue(const WCHAR* section, const WCHAR* name, void* destination, DWORD destination_size,
                 DWORD maximum = 0, DWORD* out_size = nullptr);
// The usual form: the destination's own size is the bound.
template <class T>
int RegReadValue(const WCHAR* section, const WCHAR* name, T& destination, DWORD* out_size = nullptr) {
  return RegReadValue(section, name, &destination, static_cast<DWORD>(sizeof(T)), 0, out_size);
}
int RegWriteValue(const WCHAR* section, const WCHAR* name, DWORD type, const void* data, DWORD size);
// As RegWriteValue; a size of 0 follows from the type (texts with their terminators,
// 4 for DWORDs, 8 for QWORDs).
int RegWriteValueSized(const WCHAR* section, const WCHAR* name, DWORD type, const void* data, DWORD size);
// -1 when the value equals the default and none is stored; else writes: 1, or 0 on failure.
int RegWriteDwordUnlessDefault(DWORD value, DWORD default_value, const WCHAR* section, const WCHAR* name);
// 1 when the value is gone (deleted, or it or its key never existed), else 0.
int RegRemoveValue(const WCHAR* section, const WCHAR* name);

// The custom key at index 0-11 ("KeyCustom" of section "custom", 12 int32 codes).
std::int32_t GetCustomKey(int index);

namespace tovrane {
// The custom-key table; loaded on the first successful read and then kept.
class CustomKeyTable {
 public:
  static constexpr int kCount = 12;
  std::int32_t Get(int index);
  bool Loaded() const { return loaded_; }

 private:
  std::int32_t keys_[kCount] = {};
  bool loaded_ = false;
};
}  // namespace tovrane
