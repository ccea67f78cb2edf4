// The mouse pointer: show count, shape, position, confinement and the conversions between screen
// and client coordinates. With a display these drive SDL's pointer; without one the position is
// the last one set or reported by mouse events.
#pragma once

#include "platform/kernel/types.h"

// System cursor resource ids (the lpCursorName of LoadCursorW with a null instance).
constexpr WORD OCR_ARROW = 32512;
constexpr WORD OCR_IBEAM = 32513;
constexpr WORD OCR_WAIT = 32514;
constexpr WORD OCR_CROSS = 32515;
constexpr WORD OCR_UP = 32516;
constexpr WORD OCR_SIZENWSE = 32642;
constexpr WORD OCR_SIZENESW = 32643;
constexpr WORD OCR_SIZEWE = 32644;
constexpr WORD OCR_SIZENS = 32645;
constexpr WORD OCR_SIZEALL = 32646;
constexpr WORD OCR_NO = 32648;
constexpr WORD OCR_HAND = 32649;
constexpr WORD OCR_APPSTARTING = 32650;
inline LPCWSTR const IDC_ARROW = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(OCR_ARROW));
inline LPCWSTR const IDC_IBEAM = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(OCR_IBEAM));
inline LPCWSTR const IDC_WAIT = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(OCR_WAIT));
inline LPCWSTR const IDC_CROSS = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(OCR_CROSS));
inline LPCWSTR const IDC_HAND = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(OCR_HAND));
inline LPCWSTR const IDC_NO = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(OCR_NO));
inline LPCWSTR const IDC_SIZEALL = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(OCR_SIZEALL));
inline LPCWSTR const IDC_APPSTARTING = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(OCR_APPSTARTING));

// Only the system cursors exist (a null instance); anything else answers null.
HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The display counter: the pointer shows while it is 0 or more.
int ShowCursor(BOOL show);
BOOL GetCursorPos(POINT* point);
BOOL SetCursorPos(int x, int y);
// Confines the pointer to a screen rectangle (null frees it).
BOOL ClipCursor(const RECT* rect);
BOOL GetClipCursor(RECT* rect);

namespace platform {
// The picture of a colour pointer (A8R8G8B8 rows, pitch in bytes) with its hot spot, as the
// Direct3D device's cursor calls set it; shown instead of the system pointer while shown.
bool SetColorCursorImage(const void* pixels, int width, int height, int pitch, int hot_x, int hot_y);
void ShowColorCursor(bool show);
}  // namespace platform

namespace platform::test {
// The cursor state a test can check.
int CursorShowCount();
struct ColorCursorState {
  int width;
  int height;
  int hot_x;
  int hot_y;
  bool shown;
};
ColorCursorState ColorCursor();
}  // namespace platform::test
