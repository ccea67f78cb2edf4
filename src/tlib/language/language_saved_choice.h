// The language the user chose in the launcher: the DWORD "Language" of the settings
// section "main", when it could be read.
#pragma once

#include <optional>

#include "platform/kernel/types.h"

namespace INTERNATIONAL {
std::optional<DWORD> ReadSavedLanguage();
}
