// Inside the platform layer: the registry file's contents and its text form.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/kernel/types.h"

namespace platform {

struct RegistryValue {
  std::u16string name;  // as first written
  DWORD type = 0;
  std::vector<BYTE> data;
};

struct RegistryKey {
  std::u16string path;  // as first written, without HKEY_CURRENT_USER
  std::map<std::u16string, RegistryValue> values;  // by folded name
};

// Keys by folded path. The root ("") always exists and is not written.
using RegistryKeys = std::map<std::u16string, RegistryKey>;

std::u16string FoldKeyName(std::u16string_view name);
// Parses the text form; lines that cannot be read are skipped.
RegistryKeys ParseRegistryText(std::string_view text);
std::string RegistryText(const RegistryKeys& keys);

}  // namespace platform
