// The saved language choice, read from the settings section "main".
#include "tlib/language_saved_choice.h"

#include "platform/registry.h"

namespace INTERNATIONAL {

std::optional<DWORD> ReadSavedLanguage() {
  HKEY key = nullptr;
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\HalvicorWorks\\zerin_1\\main", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return std::nullopt;
  DWORD value = 0;
  DWORD size = sizeof value;
  const LSTATUS status = RegQueryValueExW(key, u"Language", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  if (status != ERROR_SUCCESS) return std::nullopt;
  return value;
}

}  // namespace INTERNATIONAL
