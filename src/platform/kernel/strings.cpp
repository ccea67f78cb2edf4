// UTF-16 string calls, strsafe copies and UTF-8/UTF-16 conversion.
#include "platform/kernel/strings.h"

#include <unicode/uchar.h>
#include <unicode/ustring.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace platform {

std::size_t Length(const char16_t* text) {
  if (!text) return 0;
  std::size_t n = 0;
  while (text[n]) ++n;
  return n;
}

// Folds a single unit to a single unit, which FoldKeyName needs to keep lengths. Surrogates are
// halves of a character and pass unchanged; a result above U+FFFF would need two units, so the
// input is kept.
char16_t FoldCase(char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  const UChar32 folded = u_foldCase(unit, U_FOLD_CASE_DEFAULT);
  return folded <= 0xFFFF ? static_cast<char16_t>(folded) : unit;
}

char16_t ToLower(char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  const UChar32 lower = u_tolower(unit);
  return lower <= 0xFFFF ? static_cast<char16_t>(lower) : unit;
}

char16_t ToUpper(char16_t unit) {
  if (unit >= 0xD800 && unit <= 0xDFFF) return unit;
  const UChar32 upper = u_toupper(unit);
  return upper <= 0xFFFF ? static_cast<char16_t>(upper) : unit;
}

// Compares by full case folding, where one character may match several: U+00DF equals "ss", which
// the unit-wise FoldCase does not do. Code point order puts characters above U+FFFF last, though
// their surrogates are below U+E000. If ICU reports an error, the plain unit order decides, and
// then only the sign of the result has a meaning.
int CompareFolded(std::u16string_view a, std::u16string_view b) {
  UErrorCode status = U_ZERO_ERROR;
  const int result = u_strCaseCompare(reinterpret_cast<const UChar*>(a.data()), static_cast<int32_t>(a.size()),
                                      reinterpret_cast<const UChar*>(b.data()), static_cast<int32_t>(b.size()),
                                      U_FOLD_CASE_DEFAULT | U_COMPARE_CODE_POINT_ORDER, &status);
  if (U_FAILURE(status)) return a.compare(b);
  return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool EqualsFolded(std::u16string_view a, std::u16string_view b) { return CompareFolded(a, b) == 0; }

std::u16string FoldedText(std::u16string_view text) {
  // A full folding is at most three units per unit.
  if (text.size() > INT32_MAX / 3) return std::u16string(text);
  std::u16string folded(text.size() * 3, u'\0');
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = u_strFoldCase(reinterpret_cast<UChar*>(folded.data()), static_cast<int32_t>(folded.size()),
                                       reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                                       U_FOLD_CASE_DEFAULT, &status);
  if (U_FAILURE(status)) return std::u16string(text);
  folded.resize(static_cast<std::size_t>(length));
  return folded;
}

namespace {
// Length of a well-formed UTF-8 sequence starting with lead byte b, 0 if b cannot start one.
int sequence_length(unsigned char b) {
  if (b < 0x80) return 1;
  // C0 and C1 could only start overlong forms, and leads above F4 only values beyond U+10FFFF.
  if (b >= 0xC2 && b <= 0xDF) return 2;
  if (b >= 0xE0 && b <= 0xEF) return 3;
  if (b >= 0xF0 && b <= 0xF4) return 4;
  return 0;
}

void append_code_point(std::u16string& out, char32_t c) {
  if (c < 0x10000) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    // For U+1F600 the rest is 0xF600; its upper ten bits, 0x3D, give D83D and its lower ten,
    // 0x200, give DE00.
    c -= 0x10000;
    out.push_back(static_cast<char16_t>(0xD800 + (c >> 10)));
    out.push_back(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
  }
}
}  // namespace

std::u16string Utf8ToUtf16(std::string_view utf8) {
  std::u16string out;
  out.reserve(utf8.size());
  std::size_t i = 0;
  while (i < utf8.size()) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const int length = sequence_length(lead);
    if (length == 1) {
      out.push_back(lead);
      ++i;
      continue;
    }
    bool valid = length > 0 && i + length <= utf8.size();
    // The shift drops the length marker of the lead: two bytes keep five bits (0x1F), three keep
    // four, four keep three.
    char32_t c = length > 0 ? (lead & (0x7F >> length)) : 0;
    for (int k = 1; valid && k < length; ++k) {
      const auto next = static_cast<unsigned char>(utf8[i + k]);
      if ((next & 0xC0) != 0x80) valid = false;
      c = (c << 6) | (next & 0x3F);
    }
    if (valid) {
      // Smallest value that needs each length, indexed by length. Below it the sequence is
      // overlong, as E0 80 80 would be for zero; surrogates encoded as UTF-8 are refused as well.
      const char32_t minimum[] = {0, 0, 0x80, 0x800, 0x10000};
      valid = c >= minimum[length] && c <= 0x10FFFF && !(c >= 0xD800 && c <= 0xDFFF);
    }
    if (valid) {
      append_code_point(out, c);
      i += length;
    } else {
      out.push_back(u'\xFFFD');
      // Moves on by one byte only, so a valid character right after the broken part is still read;
      // a cut-off E2 82 gives two U+FFFD.
      ++i;
    }
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view utf16) {
  std::string out;
  out.reserve(utf16.size());
  for (std::size_t i = 0; i < utf16.size(); ++i) {
    char32_t c = utf16[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 && utf16[i + 1] <= 0xDFFF) {
      // The reverse of append_code_point: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The
      // extra step of i passes the second half.
      c = 0x10000 + ((c - 0xD800) << 10) + (utf16[i + 1] - 0xDC00);
      ++i;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (c >> 6)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (c >> 12)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (c >> 18)));
      out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
  }
  return out;
}

}  // namespace platform

using platform::Length;

int lstrlenW(LPCWSTR text) { return static_cast<int>(Length(text)); }
int lstrlenA(LPCSTR text) { return text ? static_cast<int>(std::strlen(text)) : 0; }

namespace {
// max counts the terminator, so copying "Hello" with max 4 leaves "Hel". The result is terminated
// whenever max is positive, and a null src gives an empty text; with a null dst or max at 0 or
// less nothing is written.
template <class C>
C* copy_bounded(C* dst, const C* src, int max) {
  if (!dst || max <= 0) return dst;
  int i = 0;
  if (src)
    for (; i < max - 1 && src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

template <class C>
int compare_ordinal(const C* a, const C* b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  using U = std::make_unsigned_t<C>;
  while (*a && *a == *b) ++a, ++b;
  // Compared as unsigned, so that where char is signed the bytes from 0x80 up still sort after
  // ASCII.
  const U ua = static_cast<U>(*a), ub = static_cast<U>(*b);
  return ua < ub ? -1 : (ua > ub ? 1 : 0);
}

int compare_folded_nullable(LPCWSTR a, LPCWSTR b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return platform::CompareFolded(a, b);
}
}  // namespace

LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max) { return copy_bounded(dst, src, max); }
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max) { return copy_bounded(dst, src, max); }

// No capacity is known here: dst must have room for the whole text and its terminator. A null src
// counts as empty, so only the terminator is written.
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src) {
  if (!dst) return dst;
  const std::size_t n = Length(src);
  std::copy_n(src ? src : u"", n, dst);
  dst[n] = 0;
  return dst;
}

LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src) {
  if (!dst) return dst;
  lstrcpyW(dst + Length(dst), src);
  return dst;
}

int lstrcmpW(LPCWSTR a, LPCWSTR b) { return compare_ordinal(a, b); }
int lstrcmpA(LPCSTR a, LPCSTR b) { return compare_ordinal(a, b); }
int lstrcmpiW(LPCWSTR a, LPCWSTR b) { return compare_folded_nullable(a, b); }
int _wcsicmp(LPCWSTR a, LPCWSTR b) { return compare_folded_nullable(a, b); }

int lstrcmpiA(LPCSTR a, LPCSTR b) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  return platform::CompareFolded(platform::Utf8ToUtf16(a), platform::Utf8ToUtf16(b));
}
int _stricmp(LPCSTR a, LPCSTR b) { return lstrcmpiA(a, b); }

int _wcsnicmp(LPCWSTR a, LPCWSTR b, std::size_t count) {
  if (!a || !b) return a == b ? 0 : (a ? 1 : -1);
  // count is applied before folding and limits units, not characters. Length runs to the
  // terminator whatever count is, so both texts must be terminated.
  const std::u16string_view va(a, std::min(count, Length(a)));
  const std::u16string_view vb(b, std::min(count, Length(b)));
  return platform::CompareFolded(va, vb);
}

LPWSTR _wcslwr(LPWSTR text) {
  for (LPWSTR p = text; p && *p; ++p) *p = platform::ToLower(*p);
  return text;
}

LPWSTR _wcsupr(LPWSTR text) {
  for (LPWSTR p = text; p && *p; ++p) *p = platform::ToUpper(*p);
  return text;
}

namespace {
// max includes the terminator: "abc" has length 3 with max 4 and is an error with max 3. *length
// is 0 after an error.
template <class C>
HRESULT length_bounded(const C* text, std::size_t max, std::size_t* length) {
  if (length) *length = 0;
  if (!text || max > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  std::size_t n = 0;
  while (n < max && text[n]) ++n;
  if (n == max) return STRSAFE_E_INVALID_PARAMETER;
  if (length) *length = n;
  return S_OK;
}

// Copies src (at most count units) behind dst[start]; truncates and terminates on overflow.
template <class C>
HRESULT copy_into(C* dst, std::size_t capacity, std::size_t start, const C* src, std::size_t count) {
  if (!dst || capacity == 0 || capacity > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  // Reached when appending to a text with no terminator within capacity, as length_within then
  // returns capacity itself.
  if (start >= capacity) return STRSAFE_E_INVALID_PARAMETER;
  std::size_t i = 0;
  const C empty[1] = {0};
  if (!src) src = empty;
  // Room is kept for the terminator. With capacity 4 and start 2, "xyz" adds only "x" and the call
  // reports STRSAFE_E_INSUFFICIENT_BUFFER; stopping because count is used up is success.
  while (i < count && src[i] && start + i < capacity - 1) {
    dst[start + i] = src[i];
    ++i;
  }
  dst[start + i] = 0;
  return (i < count && src[i]) ? STRSAFE_E_INSUFFICIENT_BUFFER : S_OK;
}

template <class C>
std::size_t length_within(const C* text, std::size_t capacity) {
  std::size_t n = 0;
  while (n < capacity && text[n]) ++n;
  return n;
}
}  // namespace

HRESULT StringCchLengthW(LPCWSTR text, std::size_t max, std::size_t* length) { return length_bounded(text, max, length); }
HRESULT StringCchLengthA(LPCSTR text, std::size_t max, std::size_t* length) { return length_bounded(text, max, length); }
HRESULT StringCchCopyW(LPWSTR dst, std::size_t capacity, LPCWSTR src) {
  // STRSAFE_MAX_CCH as count sets no limit of its own, since capacity is at most that and stops
  // the copy first.
  return copy_into(dst, capacity, 0, src, STRSAFE_MAX_CCH);
}
HRESULT StringCchCopyA(LPSTR dst, std::size_t capacity, LPCSTR src) {
  return copy_into(dst, capacity, 0, src, STRSAFE_MAX_CCH);
}
HRESULT StringCchCopyNW(LPWSTR dst, std::size_t capacity, LPCWSTR src, std::size_t count) {
  return copy_into(dst, capacity, 0, src, count);
}
HRESULT StringCchCatW(LPWSTR dst, std::size_t capacity, LPCWSTR src) {
  // Checked here as well because length_within reads dst before copy_into would refuse it.
  if (!dst || capacity == 0 || capacity > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  return copy_into(dst, capacity, length_within(dst, capacity), src, STRSAFE_MAX_CCH);
}
HRESULT StringCchCatA(LPSTR dst, std::size_t capacity, LPCSTR src) {
  if (!dst || capacity == 0 || capacity > STRSAFE_MAX_CCH) return STRSAFE_E_INVALID_PARAMETER;
  return copy_into(dst, capacity, length_within(dst, capacity), src, STRSAFE_MAX_CCH);
}

namespace {
// Parses the ASCII prefix of text with the C library's 64-bit parser; sets *end.
template <class R>
R parse_prefix(const WCHAR* text, WCHAR** end, int base, R (*parse)(const char*, char**, int)) {
  // One char is stored per unit, so the offset where the parser stopped is also the offset in
  // text: for "42px" it is 2. The first non-ASCII unit ends the number. With nothing to convert,
  // *end is text itself.
  std::string narrow;
  if (text)
    for (const WCHAR* p = text; *p && *p < 0x80; ++p) narrow.push_back(static_cast<char>(*p));
  char* stop = nullptr;
  errno = 0;
  const R value = parse(narrow.c_str(), &stop, base);
  if (end) *end = const_cast<WCHAR*>(text) + (stop - narrow.c_str());
  return value;
}
}  // namespace

LONG wcstol(const WCHAR* text, WCHAR** end, int base) {
  // Parsed in 64 bits and then narrowed, as the result must fit 32: "3000000000" gives INT32_MAX
  // and ERANGE.
  const long long value = parse_prefix<long long>(text, end, base, &std::strtoll);
  if (value > INT32_MAX || value < INT32_MIN) {
    errno = ERANGE;
    return value > 0 ? INT32_MAX : INT32_MIN;
  }
  return static_cast<LONG>(value);
}

ULONG wcstoul(const WCHAR* text, WCHAR** end, int base) {
  const unsigned long long value = parse_prefix<unsigned long long>(text, end, base, &std::strtoull);
  // Like the C runtime: a negated number wraps, anything beyond 32 bits saturates.
  const auto as_signed = static_cast<long long>(value);
  // "-1" is parsed to 2^64 - 1, which is -1 as signed, and its low 32 bits give 0xFFFFFFFF;
  // "4294967296" is positive and goes on to the range check below.
  if (as_signed < 0 && as_signed >= -static_cast<long long>(UINT32_MAX)) return static_cast<ULONG>(value);
  if (value > UINT32_MAX) {
    errno = ERANGE;
    return UINT32_MAX;
  }
  return static_cast<ULONG>(value);
}

// Text after the digits is ignored, so "12abc" gives 12; a null text gives 0, and numbers out of
// range saturate as in wcstol.
int _wtoi(const WCHAR* text) { return static_cast<int>(wcstol(text, nullptr, 10)); }
