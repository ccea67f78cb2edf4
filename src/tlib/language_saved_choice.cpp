// The saved language choice, read from the settings.
#include "tlib/language_saved_choice.h"

namespace INTERNATIONAL {
std::optional<DWORD> ReadSavedLanguage() { return std::nullopt; }
}  // namespace INTERNATIONAL
