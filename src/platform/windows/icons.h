// Icons and bitmaps: the program's own icon (resource 100), the disguise mark (102) and the
// message icons (IDI_ERROR, IDI_WARNING, IDI_INFORMATION, IDI_QUESTION) as pictures in memory,
// loaded at the system sizes or at any size asked for; the program's bitmap resources, drawn in
// code like the icons. Shared icons (LoadIconW, LR_SHARED) live for the process; others are
// destroyed with DestroyIcon, and bitmaps with DeleteObject.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/kernel/types.h"

constexpr UINT IMAGE_BITMAP = 0;
constexpr UINT IMAGE_ICON = 1;
constexpr UINT IMAGE_CURSOR = 2;
constexpr UINT LR_DEFAULTCOLOR = 0x0000;
constexpr UINT LR_LOADFROMFILE = 0x0010;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
constexpr UINT LR_SHARED = 0x8000;

constexpr WPARAM ICON_SMALL = 0;
constexpr WPARAM ICON_BIG = 1;

constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXSMICON = 49;
constexpr int SM_CYSMICON = 50;

// The program's icon resource, and the plain mark a disguised window shows instead.
constexpr WORD kProgramIconId = 100;
constexpr WORD kDisguiseIconId = 102;
// The program's bitmap resource: the message window's density ramp, 213 x 7 pixels of one dark
// grey going from transparent on the left to opaque on the right.
constexpr WORD kDensityRampBitmapId = 108;
// The system's icons, by number: the program's own, and the message icons drawn in code.
constexpr WORD kIconApplication = 32512;
constexpr WORD kIconError = 32513;
constexpr WORD kIconQuestion = 32514;
constexpr WORD kIconWarning = 32515;
constexpr WORD kIconInformation = 32516;
inline LPCWSTR const IDI_APPLICATION = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(kIconApplication));
inline LPCWSTR const IDI_HAND = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(kIconError));
inline LPCWSTR const IDI_ERROR = IDI_HAND;
inline LPCWSTR const IDI_QUESTION = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(kIconQuestion));
inline LPCWSTR const IDI_EXCLAMATION = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(kIconWarning));
inline LPCWSTR const IDI_WARNING = IDI_EXCLAMATION;
inline LPCWSTR const IDI_ASTERISK = reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(kIconInformation));
inline LPCWSTR const IDI_INFORMATION = IDI_ASTERISK;

// The program's icon (kProgramIconId or IDI_APPLICATION), the disguise mark or a message icon at
// the standard size (32 x 32), shared; other ids answer null with ERROR_RESOURCE_NAME_NOT_FOUND.
HICON LoadIconW(HINSTANCE instance, LPCWSTR name);
// IMAGE_ICON: size 0 with LR_DEFAULTSIZE is the standard size, 0 without it 32.
// IMAGE_BITMAP: a bitmap resource at its own size (0), or stretched to the size asked for.
HANDLE LoadImageW(HINSTANCE instance, LPCWSTR name, UINT type, int width, int height, UINT flags);
// Shared icons stay (TRUE); unknown handles fail.
BOOL DestroyIcon(HICON icon);

namespace platform {
// The icon's picture (A8R8G8B8 rows, straight alpha); false for an unknown handle.
bool IconPixels(HICON icon, int& width, int& height, std::vector<std::uint32_t>& pixels);
}  // namespace platform

namespace platform::test {
// Icons made and not destroyed (shared ones included).
int LiveIconCount();
}  // namespace platform::test
