// UTF-16 string calls on char16_t (lstrlenW, lstrcpynW, lstrcmpiW...), the bounded string
// copies of strsafe, and the UTF-8/UTF-16 conversions the platform layer uses at its edges.
// Case-insensitive comparisons use Unicode case folding, not a locale.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/kernel/types.h"

int lstrlenW(LPCWSTR text);
int lstrlenA(LPCSTR text);
// Copies at most max - 1 units and always terminates (when max > 0); returns dst.
LPWSTR lstrcpynW(LPWSTR dst, LPCWSTR src, int max);
LPSTR lstrcpynA(LPSTR dst, LPCSTR src, int max);
LPWSTR lstrcpyW(LPWSTR dst, LPCWSTR src);
LPWSTR lstrcatW(LPWSTR dst, LPCWSTR src);
// Ordinal comparison by code point; null sorts before any text.
int lstrcmpW(LPCWSTR a, LPCWSTR b);
int lstrcmpA(LPCSTR a, LPCSTR b);
// Comparison under Unicode case folding; narrow text is read as UTF-8.
int lstrcmpiW(LPCWSTR a, LPCWSTR b);
int lstrcmpiA(LPCSTR a, LPCSTR b);
int _wcsicmp(LPCWSTR a, LPCWSTR b);
int _wcsnicmp(LPCWSTR a, LPCWSTR b, std::size_t count);
int _stricmp(LPCSTR a, LPCSTR b);
// Lower-cases in place (simple case mapping, one unit per unit); returns text.
LPWSTR _wcslwr(LPWSTR text);
LPWSTR _wcsupr(LPWSTR text);

// Number parsing with Windows widths: LONG is 32-bit, so results clamp at its range
// (errno = ERANGE), as the Microsoft C runtime's wcstol does.
LONG wcstol(const WCHAR* text, WCHAR** end, int base);
ULONG wcstoul(const WCHAR* text, WCHAR** end, int base);
int _wtoi(const WCHAR* text);

// strsafe: lengths and copies bounded by a capacity in characters.
constexpr std::size_t STRSAFE_MAX_CCH = 2147483647;
HRESULT StringCchLengthW(LPCWSTR text, std::size_t max, std::size_t* length);
HRESULT StringCchLengthA(LPCSTR text, std::size_t max, std::size_t* length);
HRESULT StringCchCopyW(LPWSTR dst, std::size_t capacity, LPCWSTR src);
HRESULT StringCchCopyA(LPSTR dst, std::size_t capacity, LPCSTR src);
HRESULT StringCchCopyNW(LPWSTR dst, std::size_t capacity, LPCWSTR src, std::size_t count);
HRESULT StringCchCatW(LPWSTR dst, std::size_t capacity, LPCWSTR src);
HRESULT StringCchCatA(LPSTR dst, std::size_t capacity, LPCSTR src);

namespace platform {
// Length of a terminated UTF-16 text (0 for null).
std::size_t Length(const char16_t* text);
// Case folding of one UTF-16 unit (surrogates are returned unchanged).
char16_t FoldCase(char16_t unit);
char16_t ToLower(char16_t unit);
char16_t ToUpper(char16_t unit);
// Compares two texts under case folding: <0, 0 or >0 in code point order of the folded texts.
int CompareFolded(std::u16string_view a, std::u16string_view b);
bool EqualsFolded(std::u16string_view a, std::u16string_view b);
// The full case folding of a text: two texts compare equal under CompareFolded exactly when
// their foldings are equal, so the folding can key a look-up.
std::u16string FoldedText(std::u16string_view text);

// UTF-8 <-> UTF-16. Ill-formed input becomes U+FFFD; nothing throws.
std::u16string Utf8ToUtf16(std::string_view utf8);
std::string Utf16ToUtf8(std::u16string_view utf16);
// Copies of terminated texts (null gives an empty string).
inline std::u16string ToU16(const char16_t* text) { return text ? std::u16string(text) : std::u16string(); }
}  // namespace platform
