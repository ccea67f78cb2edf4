// The one printf formatter of the program, with Microsoft meanings, for narrow and wide
// patterns. In a wide pattern %s and %c take wide text and %S/%C narrow; in a narrow pattern
// the reverse. %hs/%hc are always narrow, %ls/%lc/%ws/%wc always wide. Size prefixes:
// h, hh, l (32-bit, as Windows' long), ll, I32, I64, I (pointer-sized), z, j, t, L.
// Narrow text is UTF-8 wherever it meets wide text. %n is never honoured; a conversion the
// formatter does not know is copied literally.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

#include "platform/kernel/types.h"

namespace platform {
// Appends the formatted text to out; returns the number of units appended.
std::size_t FormatAppendV(std::u16string& out, const char16_t* pattern, va_list args);
std::size_t FormatAppendV(std::string& out, const char* pattern, va_list args);
std::u16string FormatV(const char16_t* pattern, va_list args);
std::string FormatV(const char* pattern, va_list args);
// Narrow output in `code_page`: wide arguments are converted into it rather than into UTF-8.
std::string FormatV(const char* pattern, va_list args, UINT code_page);
std::u16string Format(const char16_t* pattern, ...);
std::string Format(const char* pattern, ...);

// The arguments a pattern reads, in order, one letter each: 'i' a 32-bit integer (also a
// character or a `*` width), 'L' a 64-bit integer, 'z' a pointer-sized integer, 'f' a double,
// 'W' wide text, 'A' narrow text, 'p' a pointer. A pattern taken from outside data is checked
// against what its caller passes before it is used (patterns from documents).
std::string FormatArgumentKinds(const char16_t* pattern);
std::string FormatArgumentKinds(const char* pattern);
}  // namespace platform

// Truncation marker of the _s formatters.
constexpr std::size_t _TRUNCATE = static_cast<std::size_t>(-1);

// Bounded forms. The _s forms return the count written, or -1 on overflow: with count =
// _TRUNCATE the output is cut to fit and terminated; otherwise the buffer is emptied.
int _vsnwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* pattern, va_list args);
int _snwprintf_s(WCHAR* buffer, std::size_t size, std::size_t count, const WCHAR* pattern, ...);
int vswprintf_s(WCHAR* buffer, std::size_t size, const WCHAR* pattern, va_list args);
int swprintf_s(WCHAR* buffer, std::size_t size, const WCHAR* pattern, ...);
int _vsnprintf_s(char* buffer, std::size_t size, std::size_t count, const char* pattern, va_list args);
int _snprintf_s(char* buffer, std::size_t size, std::size_t count, const char* pattern, ...);
int vsprintf_s(char* buffer, std::size_t size, const char* pattern, va_list args);
int sprintf_s(char* buffer, std::size_t size, const char* pattern, ...);
// wsprintf: output limited to 1024 units (terminator included), as the system call.
int wsprintfW(WCHAR* buffer, const WCHAR* pattern, ...);
int wsprintfA(char* buffer, const char* pattern, ...);

// strsafe: output cut to capacity - 1 and terminated; STRSAFE_E_INSUFFICIENT_BUFFER when cut.
HRESULT StringCchVPrintfW(WCHAR* buffer, std::size_t capacity, const WCHAR* pattern, va_list args);
HRESULT StringCchPrintfW(WCHAR* buffer, std::size_t capacity, const WCHAR* pattern, ...);
HRESULT StringCchVPrintfA(char* buffer, std::size_t capacity, const char* pattern, va_list args);
HRESULT StringCchPrintfA(char* buffer, std::size_t capacity, const char* pattern, ...);
