// The user's default language from the environment's locale name, the stored thread locale
// and English language names, through ICU's locale data.
#include "platform/kernel/locale.h"

#include <unicode/uchar.h>
#include <unicode/uloc.h>
#include <unicode/utf16.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>

namespace {

// Derives the user's language id from a locale name, taken from the test override or else the
// environment, and builds the default locale calls on it. The name is read afresh on each call, so
// a changed override takes effect at once. The thread locale is a per-thread value that falls back
// to this default. Language names and case mapping go through ICU, and code pages come from a
// fixed table.
constexpr LANGID kEnglishUnitedStates = 0x0409;

std::mutex override_lock;
std::optional<std::string> locale_override;

std::string EnvironmentLocaleName() {
  {
    const std::lock_guard<std::mutex> guard(override_lock);
    if (locale_override) return *locale_override;
  }
  // The first variable that is set and not empty wins, so LC_ALL overrides LANG.
  for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && *value != 0) return value;
  }
  return {};
}

// "ja_JP.UTF-8@mod" → language id; the C locale and unknown names count as US English.
LANGID LanguageOfLocaleName(std::string name) {
  name = name.substr(0, name.find_first_of(".@"));
  if (name.empty() || name == "C" || name == "POSIX") return kEnglishUnitedStates;
  LCID lcid = uloc_getLCID(name.c_str());
  // ICU answers 0 for a name it has no id for; the part before the first underscore or hyphen is
  // then tried alone.
  if (lcid == 0) {
    const std::string language = name.substr(0, name.find_first_of("_-"));
    lcid = uloc_getLCID(language.c_str());
  }
  // The language id is the low 16 bits of the locale id; the sort order bits above are cut off.
  return lcid != 0 ? static_cast<LANGID>(lcid & 0xFFFF) : kEnglishUnitedStates;
}

LCID& ThreadLocaleSlot() {
  // Zero means not set, so SetThreadLocale(0) returns the thread to the user's default.
  thread_local LCID locale = 0;
  return locale;
}

}  // namespace

LANGID GetUserDefaultUILanguage() { return LanguageOfLocaleName(EnvironmentLocaleName()); }
LANGID GetUserDefaultLangID() { return GetUserDefaultUILanguage(); }
LCID GetUserDefaultLCID() { return GetUserDefaultLangID(); }

LCID GetThreadLocale() {
  const LCID stored = ThreadLocaleSlot();
  return stored != 0 ? stored : GetUserDefaultLCID();
}

BOOL SetThreadLocale(LCID locale) {
  ThreadLocaleSlot() = locale;
  return TRUE;
}

DWORD VerLanguageNameW(DWORD language, LPWSTR name, DWORD capacity) {
  if (name == nullptr || capacity == 0) return 0;
  char locale[64] = {};
  UErrorCode error = U_ZERO_ERROR;
  // One byte less than the zeroed array is offered, so the name stays terminated even when ICU
  // fills the space.
  uloc_getLocaleForLCID(language, locale, sizeof locale - 1, &error);
  UChar display[128] = {};
  int32_t length = 0;
  if (U_SUCCESS(error) && language != 0) {
    error = U_ZERO_ERROR;
    length = uloc_getDisplayName(locale, "en", display, 127, &error);
    if (U_FAILURE(error)) length = 0;
  }
  std::u16string text = length > 0 ? std::u16string(reinterpret_cast<const char16_t*>(display), length)
                                   : std::u16string(u"Language Neutral");
  // Cuts to fit and leaves room for the terminator: "Japanese" with a capacity of 5 gives "Japa"
  // and returns 4.
  const DWORD count = std::min<DWORD>(static_cast<DWORD>(text.size()), capacity - 1);
  text.copy(name, count);
  name[count] = 0;
  return count;
}

namespace {
// Maps in place over exactly `length` units; a zero unit does not end the text.
template <typename Map>
DWORD MapCase(LPWSTR text, DWORD length, Map map) {
  if (text == nullptr) return 0;
  for (DWORD i = 0; i < length;) {
    UChar32 c = text[i];
    const DWORD start = i++;
    // A surrogate pair is joined and mapped as one character; an unpaired surrogate goes through
    // alone as a single unit.
    if (U16_IS_LEAD(c) && i < length && U16_IS_TRAIL(text[i])) c = U16_GET_SUPPLEMENTARY(c, text[i++]);
    const UChar32 mapped = map(c);
    // Keep the length: a mapping that changes the unit count leaves the character alone.
    if (U16_LENGTH(mapped) != static_cast<int>(i - start)) continue;
    if (U16_LENGTH(mapped) == 1) {
      text[start] = static_cast<WCHAR>(mapped);
    } else {
      text[start] = static_cast<WCHAR>(U16_LEAD(mapped));
      text[start + 1] = static_cast<WCHAR>(U16_TRAIL(mapped));
    }
  }
  return length;
}
}  // namespace

DWORD CharUpperBuffW(LPWSTR text, DWORD length) { return MapCase(text, length, [](UChar32 c) { return u_toupper(c); }); }
DWORD CharLowerBuffW(LPWSTR text, DWORD length) { return MapCase(text, length, [](UChar32 c) { return u_tolower(c); }); }

UINT platform::AnsiCodePageOfLanguage(LANGID language) {
  // The low 10 bits select the case and the bits above are the sublanguage: 0x0804 splits into
  // 0x04 and 2 and gives 936, 0x0404 into 0x04 and 1 and gives 950. 0x0409 has no case and gets
  // 1252.
  switch (PRIMARYLANGID(language)) {
    case 0x11: return 932;
    case 0x04: return (SUBLANGID(language) == 2 || SUBLANGID(language) == 4) ? 936 : 950;
    case 0x12: return 949;
    case 0x1E: return 874;
    case 0x2A: return 1258;
    case 0x01: return 1256;
    case 0x0D: return 1255;
    case 0x1F: return 1254;
    case 0x08: return 1253;
    case 0x25: case 0x26: case 0x27: return 1257;
    case 0x19: case 0x22: case 0x02: case 0x23: case 0x2F: return 1251;
    case 0x05: case 0x0E: case 0x15: case 0x18: case 0x1B: case 0x24: return 1250;
    default: return 1252;
  }
}

// Null removes the override and brings the environment back; a name is copied, so the caller's
// text need not outlive the call.
void platform::test::SetUserLocaleName(const char* name) {
  const std::lock_guard<std::mutex> guard(override_lock);
  if (name == nullptr) locale_override.reset();
  else locale_override = name;
}
