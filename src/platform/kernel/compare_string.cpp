// CompareStringW over ICU collators.
#include "platform/kernel/compare_string.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/kernel/locale.h"

namespace {

// CompareStringW turns a locale id into an ICU locale name, opens a collator with fixed settings
// for it and maps ICU's order to 1, 2 or 3. Each thread keeps one collator and opens another when
// the id passed in changes. Zero is kept for failures: a null text, a length below -1, no collator
// or the test switch.
std::atomic<bool> compare_string_fails{false};

struct collator_closer {
  void operator()(UCollator* collator) const { ucol_close(collator); }
};

std::string icu_locale_of(LCID locale) {
  // These ids stand for a default, so the calling thread's locale is used instead.
  if (locale == 0x0400 || locale == 0x0800 || locale == 0) locale = GetThreadLocale();
  char name[ULOC_FULLNAME_CAPACITY] = {};
  UErrorCode error = U_ZERO_ERROR;
  // Passing one less than the array size keeps a zero at the end of the name.
  uloc_getLocaleForLCID(locale, name, sizeof name - 1, &error);
  return U_SUCCESS(error) ? std::string(name) : std::string();
}

std::unique_ptr<UCollator, collator_closer> open_collator(const LCID locale) {
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<UCollator, collator_closer> collator(ucol_open(icu_locale_of(locale).c_str(), &error));
  if (U_FAILURE(error) || !collator) return nullptr;
  ucol_setStrength(collator.get(), UCOL_SECONDARY);
  // Shifted punctuation drops out at this strength, so "co-op" equals "coop".
  ucol_setAttribute(collator.get(), UCOL_ALTERNATE_HANDLING, UCOL_SHIFTED, &error);
  return U_SUCCESS(error) ? std::move(collator) : nullptr;
}

}  // namespace

int CompareStringW(const LCID locale, DWORD, const LPCWSTR a, const int a_length, const LPCWSTR b,
                   const int b_length) {
  if (compare_string_fails.load() || !a || !b || a_length < -1 || b_length < -1) return 0;
  // Sorting compares many texts in one locale: the thread keeps the last collator.
  thread_local LCID cached_locale = 0;
  thread_local std::unique_ptr<UCollator, collator_closer> collator;
  // The null test also makes a failed open be tried again on the next call.
  if (!collator || cached_locale != locale) {
    collator = open_collator(locale);
    cached_locale = locale;
  }
  if (!collator) return 0;
  // ICU takes -1 as "up to the NUL" too, so lengths pass through unchanged.
  switch (ucol_strcoll(collator.get(), reinterpret_cast<const UChar*>(a), a_length,
                       reinterpret_cast<const UChar*>(b), b_length)) {
    case UCOL_LESS: return CSTR_LESS_THAN;
    case UCOL_EQUAL: return CSTR_EQUAL;
    default: return CSTR_GREATER_THAN;
  }
}

void platform::test::FailCompareString(const bool fail) { compare_string_fails.store(fail); }
