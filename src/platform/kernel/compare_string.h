// Locale-aware comparison of wide texts: an ICU collator of the locale's language at secondary
// strength (case and width ignored, accents counted) with punctuation and spaces shifted out of
// the comparison. Any thread.
#pragma once

#include "platform/kernel/types.h"

constexpr int CSTR_LESS_THAN = 1;
constexpr int CSTR_EQUAL = 2;
constexpr int CSTR_GREATER_THAN = 3;

// 1, 2 or 3 as `a` sorts before, with or after `b`; 0 on failure (no collator for the locale,
// a null text). A length of -1 is the text's own length up to the NUL. `flags` are accepted as
// the comparison's options; the collator's settings stand for them.
int CompareStringW(LCID locale, DWORD flags, LPCWSTR a, int a_length, LPCWSTR b, int b_length);

namespace platform::test {
// While set, every comparison fails (answers 0).
void FailCompareString(bool fail);
}  // namespace platform::test
