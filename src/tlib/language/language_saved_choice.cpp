// The saved language choice, read from the settings section "main".
#include "tlib/language/language_saved_choice.h"

#include "tlib/sys/registry_settings.h"

namespace INTERNATIONAL {

std::optional<DWORD> ReadSavedLanguage() {
  DWORD value = 0;
  if (RegReadValue(u"main", u"Language", value) == 0) return std::nullopt;
  return value;
}

}  // namespace INTERNATIONAL
