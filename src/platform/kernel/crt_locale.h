// The C run-time's locale calls. Locale names may be given the Windows way ("ENU_USA.1252",
// "JPN_JPN.UTF8"); they are mapped to the host's UTF-8 locale of that language and country.
#pragma once

#include <string>

#include "platform/kernel/types.h"

struct CrtLocale;
using _locale_t = CrtLocale*;

constexpr int _ENABLE_PER_THREAD_LOCALE = 1;
constexpr int _DISABLE_PER_THREAD_LOCALE = 2;
constexpr int _MB_CP_LOCALE = -4;

// category is one of the C library's LC_* values. Null when the host has no such locale.
_locale_t _create_locale(int category, const char* name);
void _free_locale(_locale_t locale);
// Both only record the value (one process-wide locale is all the host offers); they return
// the previous setting.
int _configthreadlocale(int mode);
int _setmbcp(int code_page);
int _getmbcp();

namespace platform {
// "ENU_USA.1252" → "en_US.UTF-8"; a name already in the host's form keeps its language and
// country. Empty when the name is not understood.
std::string HostLocaleName(const char* name);
// setlocale with the name mapped as above; null when the host refuses it.
const char* SetCrtLocale(int category, const char* name);
}  // namespace platform
