// Start-up locale steps of the current language: the number locale, the thread locale, the
// ANSI code page and the standard library's global locale.
#include "tlib/language/language_locale.h"

#include <clocale>
#include <locale>
#include <mutex>
#include <stdexcept>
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

void ReportRejectedLocale(const std::string& name) {
  const std::string host = platform::HostLocaleName(name.c_str());
  OutputDebugStringA(platform::Format("Warning: Locale %s (%s) is not available; the classic locale is kept.\n",
                                      name.c_str(), host.empty() ? "unknown" : host.c_str())
                         .c_str());
}

}  // namespace

_locale_t number_locale() { return NumberLocaleSlot(); }

void create_language_locale() {
  const std::string& name = get_localize_info().locale_name_utf8;
  NumberLocaleSlot() = _create_locale(LC_ALL, name.c_str());
  if (NumberLocaleSlot() == nullptr) ReportRejectedLocale(name);
}

void ApplyLanguageLocale() {
  const INTERNATIONAL::LocalizeInfoEx& info = get_localize_info();
  _configthreadlocale(_DISABLE_PER_THREAD_LOCALE);
  platform::SetAnsiCodePage(info.codepage);
  SetThreadLocale(info.lcid);
  TRANS_CODE::ClearThreadCodePage();
  const std::string host = platform::HostLocaleName(info.locale_name.c_str());
  try {
    if (host.empty()) throw std::runtime_error("unknown locale name");
    std::locale::global(std::locale(host));
  } catch (const std::exception&) {
    ReportRejectedLocale(info.locale_name);
    return;
  }
  platform::SetCrtLocale(LC_ALL, info.locale_name.c_str());
  _setmbcp(_MB_CP_LOCALE);
}

void InitializeLanguageLocale() {
  static std::once_flag once;
  std::call_once(once, [] {
    create_language_locale();
    ApplyLanguageLocale();
  });
}
