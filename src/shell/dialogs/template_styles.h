// The window styles and the font the program's dialog templates share.
#pragma once

#include "platform/dialogs/controls.h"
#include "platform/dialogs/dialogs.h"
#include "platform/windows/window.h"

namespace tovrane::shell::template_styles {

// Each control style here builds on kChild, so controls appear as visible child windows, and the
// push button, check box and list also take the Tab key, while kPage describes a page embedded in
// another dialog.
inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kButton = kChild | WS_TABSTOP | BS_PUSHBUTTON;
inline constexpr DWORD kCheck = kChild | WS_TABSTOP | BS_AUTOCHECKBOX;
inline constexpr DWORD kGroup = kChild | BS_GROUPBOX;
inline constexpr DWORD kList = kChild | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST;
inline constexpr DWORD kPage = WS_CHILD | WS_VISIBLE | DS_CONTROL | DS_SETFONT | DS_ABSALIGN;
inline constexpr LPCWSTR kFace = u"Meiryo UI";

}  // namespace tovrane::shell::template_styles
