// Locale identities: the user's default language (from the environment's locale), the
// thread locale (stored only) and language names.
#pragma once

#include "platform/kernel/types.h"

LANGID GetUserDefaultUILanguage();
LANGID GetUserDefaultLangID();
LCID GetUserDefaultLCID();
LCID GetThreadLocale();
BOOL SetThreadLocale(LCID locale);
// The English name of a language ("English (United States)"); returns the characters
// written without the terminator, the text cut to fit.
DWORD VerLanguageNameW(DWORD language, LPWSTR name, DWORD capacity);

// Upper-cases the text in place by the Unicode simple case mapping; returns its length.
DWORD CharUpperBuffW(LPWSTR text, DWORD length);
// Lower-cases likewise.
DWORD CharLowerBuffW(LPWSTR text, DWORD length);

namespace platform {
// The ANSI code page that usually goes with a language id (1252 when none is known).
UINT AnsiCodePageOfLanguage(LANGID language);
}  // namespace platform

namespace platform::test {
// Replaces the environment's locale name (LC_ALL, LC_MESSAGES, LANG) for the user-default
// queries; null returns to the environment.
void SetUserLocaleName(const char* name);
}  // namespace platform::test
