// Windows-shaped integer types, handles and result codes for engine code.
// Widths follow Windows (LONG is 32-bit, WCHAR is UTF-16 on char16_t), not the host's.
#pragma once

#include <cstddef>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint32_t;
using INT = std::int32_t;
using LONG = std::int32_t;
using ULONG = std::uint32_t;
using SHORT = std::int16_t;
using USHORT = std::uint16_t;
using LONGLONG = std::int64_t;
using ULONGLONG = std::uint64_t;
using DWORD64 = std::uint64_t;
using BOOL = std::int32_t;
using BOOLEAN = std::uint8_t;
using FLOAT = float;
using HRESULT = std::int32_t;
using CHAR = char;
using WCHAR = char16_t;
using UINT8 = std::uint8_t;
using UINT16 = std::uint16_t;
using UINT32 = std::uint32_t;
using UINT64 = std::uint64_t;
using INT32 = std::int32_t;
using INT64 = std::int64_t;
using INT_PTR = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using LONG_PTR = std::intptr_t;
using ULONG_PTR = std::uintptr_t;
using DWORD_PTR = std::uintptr_t;
using SIZE_T = std::size_t;
using WPARAM = UINT_PTR;
using LPARAM = LONG_PTR;
using LRESULT = LONG_PTR;
using ATOM = WORD;
using LANGID = WORD;
using LCID = DWORD;
using COLORREF = DWORD;

using LPVOID = void*;
using LPCVOID = const void*;
using LPSTR = char*;
using LPCSTR = const char*;
using LPWSTR = WCHAR*;
using LPCWSTR = const WCHAR*;
using LPBYTE = BYTE*;
using LPDWORD = DWORD*;

#ifndef TRUE
// The guard tests TRUE alone, so a header that defined TRUE earlier must have supplied FALSE as
// well.
#define TRUE 1
#define FALSE 0
#endif

// Opaque handles: each kind is a distinct pointer type, as in the Windows headers.
#define ZERIN_DECLARE_HANDLE(name) struct name##__; using name = name##__*
using HANDLE = void*;
// Each struct tag is declared but never defined, so handles of two kinds do not convert to each
// other, while each converts implicitly to HANDLE, which is void*.
ZERIN_DECLARE_HANDLE(HWND);
ZERIN_DECLARE_HANDLE(HINSTANCE);
ZERIN_DECLARE_HANDLE(HKEY);
ZERIN_DECLARE_HANDLE(HMENU);
ZERIN_DECLARE_HANDLE(HACCEL);
ZERIN_DECLARE_HANDLE(HICON);
ZERIN_DECLARE_HANDLE(HCURSOR);
ZERIN_DECLARE_HANDLE(HDC);
ZERIN_DECLARE_HANDLE(HFONT);
// A kind of its own here, so passing an HFONT or HBITMAP where an HGDIOBJ is wanted needs a cast.
ZERIN_DECLARE_HANDLE(HGDIOBJ);
ZERIN_DECLARE_HANDLE(HBITMAP);
ZERIN_DECLARE_HANDLE(HMONITOR);
ZERIN_DECLARE_HANDLE(HBRUSH);
ZERIN_DECLARE_HANDLE(HRGN);
using HMODULE = HINSTANCE;
using FARPROC = void (*)();

// All bits set, so a null test does not catch it. It is inline const and not constexpr because
// reinterpret_cast is not allowed in a constant expression.
inline HANDLE const INVALID_HANDLE_VALUE = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-1));

// On a little-endian host LowPart overlays the low 32 bits of QuadPart: 0x100000002 reads as
// LowPart 2, HighPart 1. HighPart is signed because it carries the sign, so -1 gives LowPart
// 0xFFFFFFFF and HighPart -1.
union LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
};
// The same overlay without a sign: HighPart is a DWORD, so the top bit is part of the magnitude.
union ULARGE_INTEGER {
  struct {
    DWORD LowPart;
    DWORD HighPart;
  } u;
  ULONGLONG QuadPart;
};

struct GUID {
  DWORD Data1;
  WORD Data2;
  WORD Data3;
  BYTE Data4[8];
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;
using REFGUID = const GUID&;
using REFCLSID = const CLSID&;
// Compares member by member and stops at the first difference. IID and CLSID are aliases of GUID,
// so this serves them too.
inline bool operator==(const GUID& a, const GUID& b) {
  if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3) return false;
  for (int i = 0; i < 8; ++i)
    if (a.Data4[i] != b.Data4[i]) return false;
  return true;
}

struct POINT {
  LONG x;
  LONG y;
};
struct SIZE {
  LONG cx;
  LONG cy;
};
struct RECT {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
// One 64-bit value in two halves, (high << 32) | low. The struct is aligned only to 4 bytes, so
// join the halves through ULARGE_INTEGER instead of casting its address to a 64-bit pointer.
struct FILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
};
struct SYSTEMTIME {
  // The day of the week stands between month and day, so a positional initialiser must fill it
  // there or every later field shifts.
  WORD wYear, wMonth, wDayOfWeek, wDay, wHour, wMinute, wSecond, wMilliseconds;
};

// Takes a pointer-sized value, so a WPARAM or LPARAM fits unconverted: LOWORD(0x12345678) is
// 0x5678 and HIWORD is 0x1234. Bits from 32 up are dropped by both.
constexpr WORD LOWORD(DWORD_PTR v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD_PTR v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(DWORD_PTR v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(DWORD_PTR v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// hi is widened to DWORD before the shift; as a plain WORD it would promote to signed int and its
// top bit would land in the sign.
constexpr DWORD MAKELONG(WORD lo, WORD hi) { return static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16); }
constexpr WORD MAKEWORD(BYTE lo, BYTE hi) { return static_cast<WORD>(lo | (hi << 8)); }
// The primary language takes the low 10 bits and the sublanguage the 6 above: primary 0x09 with
// sub 0x01 gives 0x0409, which PRIMARYLANGID and SUBLANGID split again. A primary above 0x3FF
// would run into the sublanguage.
constexpr WORD MAKELANGID(WORD primary, WORD sub) { return static_cast<WORD>((sub << 10) | primary); }
constexpr WORD PRIMARYLANGID(WORD lang) { return static_cast<WORD>(lang & 0x3FF); }
constexpr WORD SUBLANGID(WORD lang) { return static_cast<WORD>(lang >> 10); }

// ---- Result codes ----------------------------------------------------------------------------
constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
// Only the sign bit decides, so S_FALSE (1) counts as success; comparing with S_OK instead would
// treat it as a failure.
constexpr bool FAILED(HRESULT hr) { return hr < 0; }
// Nothing is masked: severity must be 0 or 1 and code must fit in 16 bits, or it spills into the
// facility. Severity 1, facility 7, code 0x57 gives 0x80070057.
constexpr HRESULT MAKE_HRESULT(DWORD severity, DWORD facility, DWORD code) {
  return static_cast<HRESULT>((severity << 31) | (facility << 16) | code);
}
constexpr DWORD FACILITY_WIN32 = 7;
// Zero stays S_OK, and a value with the top bit set is taken as an HRESULT already and passes
// unchanged, so converting twice does no harm. Otherwise the low 16 bits are wrapped: error 5
// becomes 0x80070005, which is E_ACCESSDENIED.
constexpr HRESULT HRESULT_FROM_WIN32(DWORD error) {
  return static_cast<HRESULT>(error) <= 0 ? static_cast<HRESULT>(error)
                                          : static_cast<HRESULT>((error & 0xFFFF) | (FACILITY_WIN32 << 16) | 0x80000000u);
}
// The mask drops the severity bit: 0x80070005 shifted is 0x8007, masked it is 7, FACILITY_WIN32.
constexpr DWORD HRESULT_FACILITY(HRESULT hr) { return (static_cast<DWORD>(hr) >> 16) & 0x1FFF; }
constexpr DWORD HRESULT_CODE(HRESULT hr) { return static_cast<DWORD>(hr) & 0xFFFF; }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = static_cast<HRESULT>(0x80004001u);
constexpr HRESULT E_NOINTERFACE = static_cast<HRESULT>(0x80004002u);
constexpr HRESULT E_POINTER = static_cast<HRESULT>(0x80004003u);
constexpr HRESULT E_ABORT = static_cast<HRESULT>(0x80004004u);
constexpr HRESULT E_FAIL = static_cast<HRESULT>(0x80004005u);
constexpr HRESULT E_UNEXPECTED = static_cast<HRESULT>(0x8000FFFFu);
constexpr HRESULT E_BOUNDS = static_cast<HRESULT>(0x8000000Bu);
// The 0x8007 values from here on are wrapped Win32 errors, equal to what HRESULT_FROM_WIN32 gives
// for the number in their low half.
constexpr HRESULT E_ACCESSDENIED = static_cast<HRESULT>(0x80070005u);
constexpr HRESULT E_HANDLE = static_cast<HRESULT>(0x80070006u);
constexpr HRESULT E_OUTOFMEMORY = static_cast<HRESULT>(0x8007000Eu);
constexpr HRESULT E_INVALIDARG = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT STRSAFE_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);
// The same value as E_INVALIDARG, so the two cannot be told apart or both be cases of one switch.
constexpr HRESULT STRSAFE_E_INVALID_PARAMETER = static_cast<HRESULT>(0x80070057u);
constexpr HRESULT STRSAFE_E_END_OF_FILE = static_cast<HRESULT>(0x80070026u);

// ---- Win32 error numbers (GetLastError) -------------------------------------------------------
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_INVALID_DATA = 13;
// This one wraps to E_OUTOFMEMORY (0x8007000E); ERROR_NOT_ENOUGH_MEMORY wraps to 0x80070008, which
// a test for E_OUTOFMEMORY misses.
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_CALL_NOT_IMPLEMENTED = 120;
constexpr DWORD ERROR_BAD_ARGUMENTS = 160;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BAD_PATHNAME = 161;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_NO_DATA = 232;
constexpr DWORD ERROR_MORE_DATA = 234;
// Also the result the wait functions return when time runs out, not just a last-error value.
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD ERROR_NO_MORE_ITEMS = 259;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_INVALID_FLAGS = 1004;
constexpr DWORD ERROR_NO_UNICODE_TRANSLATION = 1113;
constexpr DWORD ERROR_NOT_FOUND = 1168;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
constexpr DWORD ERROR_INVALID_DIALOG_TEMPLATE = 1812;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;

// The calling thread's last error, as kept by every platform call that sets it.
DWORD GetLastError();
void SetLastError(DWORD error);
