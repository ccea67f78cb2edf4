// Start-up locale steps of the current language: the number locale, the thread locale, the
// ANSI code page and the standard library's global locale.
#include "tlib/language/language_locale.h"

#include <clocale>
#include <locale>
#include <mutex>
#include <string>

#include "platform/kernel/codepage.h"
#include "platform/kernel/debug_output.h"
#include "platform/kernel/format.h"
#include "platform/kernel/locale.h"
#include "tlib/language/localize.h"
#include "tlib/text/trans_code.h"

namespace {

_locale_t& NumberLocaleSlot() {
  static _locale_t locale = nullptr;
  return locale;
}

// Debian installs C.UTF-8 always, but not the named locales; falling back to it keeps
// text formatting in UTF-8 when the language's own locale is missing.
constexpr const char* kFallbackLocale = "C.UTF-8";

void ReportRejectedLocale(const std::string& name, bool fallback_taken) {
  const std::string host = platform::HostLocaleName(name.c_str());
  OutputDebugStringA(platform::Format("Warning: Locale %s (%s) is not available; %s.\n", name.c_str(),
                                      host.empty() ? "unknown" : host.c_str(),
                                      fallback_taken ? "C.UTF-8 is used instead" : "the classic locale is kept")
                         .c_str());
}

// The standard library's global locale of a Windows or host locale name; false when the host
// does not have it.
bool SetGlobalLocale(const char* name) {
  const std::string host = platform::HostLocaleName(name);
  if (host.empty()) return false;
  try {
    std::locale::global(std::locale(host));
  } catch (const std::exception&) {
    return false;
  }
  return platform::SetCrtLocale(LC_ALL, name) != nullptr;
}

}  // namespace

_locale_t number_locale() { return NumberLocaleSlot(); }

void create_language_locale() {
  const std::string& name = get_localize_info().locale_name_utf8;
  NumberLocaleSlot() = _create_locale(LC_ALL, name.c_str());
  if (NumberLocaleSlot() != nullptr) return;
  NumberLocaleSlot() = _create_locale(LC_ALL, kFallbackLocale);
  ReportRejectedLocale(name, NumberLocaleSlot() != nullptr);
}

void ApplyLanguageLocale() {
  const INTERNATIONAL::LocalizeInfoEx& info = get_localize_info();
  _configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
  platform::SetAnsiCodePage(info.codepage);
  SetThreadLocale(info.lcid);
  TRANS_CODE::ClearThreadCodePage();
  if (!SetGlobalLocale(info.locale_name.c_str())) {
    const bool fallback_taken = SetGlobalLocale(kFallbackLocale);
    ReportRejectedLocale(info.locale_name, fallback_taken);
    if (!fallback_taken) return;
  }
  _setmbcp(_MB_CP_LOCALE);
}

void InitializeLanguageLocale() {
  static std::once_flag once;
  std::call_once(once, [] {
    create_language_locale();
    ApplyLanguageLocale();
  });
}
