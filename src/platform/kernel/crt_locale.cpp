// C run-time locale objects over the host's locales, with the mapping of Windows locale
// names (three-letter language and country codes) to POSIX names.
#include "platform/kernel/crt_locale.h"

#include <atomic>
#include <clocale>
#include <cstring>
#include <locale.h>
#include <strings.h>

// Locale names go through HostLocaleName, which accepts classic, Windows and host-style names and
// answers an empty string for others; _create_locale and SetCrtLocale take that as a refusal.
// _create_locale wraps a host locale in this record, which the caller returns through
// _free_locale. SetCrtLocale instead changes the C library's current locale.
struct CrtLocale {
  locale_t host;
};

namespace {

struct NameMapping {
  const char* windows;
  const char* host;
};

constexpr NameMapping kNames[] = {
    {"ENU_USA", "en_US"}, {"ENG_GBR", "en_GB"}, {"ENA_AUS", "en_AU"}, {"ENC_CAN", "en_CA"},
    {"JPN_JPN", "ja_JP"}, {"KOR_KOR", "ko_KR"}, {"CHS_CHN", "zh_CN"}, {"CHT_TWN", "zh_TW"},
    {"CHT_HKG", "zh_HK"}, {"DEU_DEU", "de_DE"}, {"FRA_FRA", "fr_FR"}, {"ITA_ITA", "it_IT"},
    {"ESP_ESP", "es_ES"}, {"ESN_ESP", "es_ES"}, {"PTB_BRA", "pt_BR"}, {"PTG_PRT", "pt_PT"},
    {"RUS_RUS", "ru_RU"}, {"PLK_POL", "pl_PL"}, {"NLD_NLD", "nl_NL"}, {"SVE_SWE", "sv_SE"},
    {"THA_THA", "th_TH"}, {"VIT_VNM", "vi_VN"}, {"TRK_TUR", "tr_TR"}, {"CSY_CZE", "cs_CZ"},
};

std::atomic<int> thread_locale_mode{_ENABLE_PER_THREAD_LOCALE};
std::atomic<int> multibyte_code_page{0};

// The host's newlocale takes category masks, not category numbers. A value not listed, LC_ALL
// included, selects all categories.
int CategoryMask(int category) {
  switch (category) {
    case LC_COLLATE: return LC_COLLATE_MASK;
    case LC_CTYPE: return LC_CTYPE_MASK;
    case LC_MONETARY: return LC_MONETARY_MASK;
    case LC_NUMERIC: return LC_NUMERIC_MASK;
    case LC_TIME: return LC_TIME_MASK;
    default: return LC_ALL_MASK;
  }
}

}  // namespace

std::string platform::HostLocaleName(const char* name) {
  if (name == nullptr) return {};
  std::string base(name);
  // Cuts off the code set and modifier, so "DEU_DEU.1252" is looked up as "DEU_DEU".
  base = base.substr(0, base.find_first_of(".@"));
  if (base.empty() || base == "C" || base == "POSIX") {
    // "C.UTF-8" keeps its code set: it is the classic locale with UTF-8 text.
    const std::string codeset = std::string(name).substr(base.size());
    // "C.utf8" becomes "C.UTF-8", while "C" with another code set becomes plain "C".
    return strcasecmp(codeset.c_str(), ".UTF-8") == 0 || strcasecmp(codeset.c_str(), ".utf8") == 0 ? base + ".UTF-8" : base;
  }
  // Case is ignored, so "jpn_jpn" gives "ja_JP.UTF-8". The result is UTF-8 whatever code set was
  // asked for.
  for (const NameMapping& mapping : kNames)
    if (strcasecmp(mapping.windows, base.c_str()) == 0) return std::string(mapping.host) + ".UTF-8";
  // A host-style name ("en_US"): two or three lower-case letters, '_', the country.
  const std::size_t bar = base.find('_');
  // "en_US" passes with the bar at 2 and 5 characters in all; "en_" fails because nothing follows
  // the bar.
  if (bar >= 2 && bar <= 3 && base.size() > bar + 1 && base[0] >= 'a' && base[0] <= 'z') return base + ".UTF-8";
  return {};
}

_locale_t _create_locale(int category, const char* name) {
  const std::string host = platform::HostLocaleName(name);
  if (host.empty()) return nullptr;
  // With no base locale, categories outside the mask come from the POSIX locale. The call fails
  // when the host lacks the named locale.
  const locale_t created = newlocale(CategoryMask(category), host.c_str(), static_cast<locale_t>(0));
  if (created == static_cast<locale_t>(0)) return nullptr;
  return new CrtLocale{created};
}

void _free_locale(_locale_t locale) {
  if (locale == nullptr) return;
  // The record holds the host handle, so the handle is released before the record is deleted.
  freelocale(locale->host);
  delete locale;
}

int _configthreadlocale(int mode) {
  // Zero only asks for the mode; another value replaces it and returns the previous one.
  if (mode == 0) return thread_locale_mode.load();
  return thread_locale_mode.exchange(mode);
}

int _setmbcp(int code_page) { return multibyte_code_page.exchange(code_page); }
int _getmbcp() { return multibyte_code_page.load(); }

const char* platform::SetCrtLocale(int category, const char* name) {
  const std::string host = HostLocaleName(name);
  if (host.empty()) return nullptr;
  // The returned text belongs to the C library, and a later setlocale call may overwrite it. It is
  // null when the host lacks the locale.
  return std::setlocale(category, host.c_str());
}
