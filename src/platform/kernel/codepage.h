// Code-page conversion calls (MultiByteToWideChar, WideCharToMultiByte and their queries),
// backed by ICU converters. The "ANSI code page" here is the current language's code page.
#pragma once

#include "platform/kernel/types.h"

constexpr UINT CP_ACP = 0;
constexpr UINT CP_OEMCP = 1;
constexpr UINT CP_MACCP = 2;
constexpr UINT CP_THREAD_ACP = 3;
constexpr UINT CP_SYMBOL = 42;
constexpr UINT CP_UTF7 = 65000;
constexpr UINT CP_UTF8 = 65001;

constexpr DWORD MB_PRECOMPOSED = 0x01;
constexpr DWORD MB_COMPOSITE = 0x02;
constexpr DWORD MB_USEGLYPHCHARS = 0x04;
constexpr DWORD MB_ERR_INVALID_CHARS = 0x08;

constexpr DWORD WC_DISCARDNS = 0x10;
constexpr DWORD WC_SEPCHARS = 0x20;
constexpr DWORD WC_DEFAULTCHAR = 0x40;
constexpr DWORD WC_ERR_INVALID_CHARS = 0x80;
constexpr DWORD WC_COMPOSITECHECK = 0x200;
constexpr DWORD WC_NO_BEST_FIT_CHARS = 0x400;

struct CPINFOEXW {
  UINT MaxCharSize;
  BYTE DefaultChar[2];
  BYTE LeadByte[12];
  WCHAR UnicodeDefaultChar;
  UINT CodePage;
  WCHAR CodePageName[260];
};

// Both calls follow the documented contract: a source length of -1 includes the terminator,
// a target size of 0 asks for the size, and failures return 0 with the thread's last error
// set (ERROR_INVALID_PARAMETER, ERROR_INVALID_FLAGS, ERROR_INSUFFICIENT_BUFFER,
// ERROR_NO_UNICODE_TRANSLATION).
int MultiByteToWideChar(UINT code_page, DWORD flags, LPCSTR source, int source_bytes, LPWSTR target,
                        int target_units);
int WideCharToMultiByte(UINT code_page, DWORD flags, LPCWSTR source, int source_units, LPSTR target,
                        int target_bytes, LPCSTR default_char, BOOL* used_default_char);

BOOL IsValidCodePage(UINT code_page);
UINT GetACP();
UINT GetOEMCP();
BOOL GetCPInfoExW(UINT code_page, DWORD flags, CPINFOEXW* info);

namespace platform {
// Sets the process's ANSI code page (CP_ACP, CP_THREAD_ACP); the language set-up calls it
// with the chosen language's code page. An invalid code page is refused (FALSE).
BOOL SetAnsiCodePage(UINT code_page);
}  // namespace platform

// The next character of multibyte text in a code page (CP_ACP and CP_THREAD_ACP follow the
// ANSI code page): two bytes for a lead byte (GetCPInfoExW's ranges) followed by a byte, else
// one; it never steps over a NUL (a NUL, or a lone lead byte before one, gives the NUL's place).
LPSTR CharNextExA(WORD code_page, LPCSTR current, DWORD flags);
