// Menus and accelerator tables. A menu is a list of items (commands, separators and sub-menus)
// with check and enable states; choosing a command reaches the owner window's procedure as
// WM_COMMAND. With a display, a window's menu bar is drawn as a strip above its client area and
// popup menus in borderless windows of their own, driven by mouse and keyboard (Alt or F10,
// arrows, Enter, Escape, mnemonics). Without one, TrackPopupMenu takes the choice that a test
// scripted, else nothing is chosen.
#pragma once

#include <functional>
#include <vector>

#include "platform/kernel/types.h"
#include "platform/windows/messages.h"

constexpr UINT MF_BYCOMMAND = 0x00000000;
constexpr UINT MF_BYPOSITION = 0x00000400;
constexpr UINT MF_STRING = 0x00000000;
constexpr UINT MF_ENABLED = 0x00000000;
constexpr UINT MF_GRAYED = 0x00000001;
constexpr UINT MF_DISABLED = 0x00000002;
constexpr UINT MF_UNCHECKED = 0x00000000;
constexpr UINT MF_CHECKED = 0x00000008;
constexpr UINT MF_POPUP = 0x00000010;
constexpr UINT MF_MENUBARBREAK = 0x00000020;
constexpr UINT MF_MENUBREAK = 0x00000040;
constexpr UINT MF_HILITE = 0x00000080;
constexpr UINT MF_OWNERDRAW = 0x00000100;
constexpr UINT MF_SEPARATOR = 0x00000800;
constexpr UINT MF_DEFAULT = 0x00001000;
constexpr UINT MF_RIGHTJUSTIFY = 0x00004000;
constexpr UINT MF_MOUSESELECT = 0x00008000;

constexpr UINT MFT_STRING = MF_STRING;
constexpr UINT MFT_SEPARATOR = MF_SEPARATOR;
constexpr UINT MFT_RADIOCHECK = 0x00000200;
constexpr UINT MFS_ENABLED = MF_ENABLED;
constexpr UINT MFS_GRAYED = 0x00000003;
constexpr UINT MFS_DISABLED = MFS_GRAYED;
constexpr UINT MFS_CHECKED = MF_CHECKED;
constexpr UINT MFS_UNCHECKED = MF_UNCHECKED;
constexpr UINT MFS_HILITE = MF_HILITE;
constexpr UINT MFS_DEFAULT = MF_DEFAULT;

constexpr UINT MIIM_STATE = 0x00000001;
constexpr UINT MIIM_ID = 0x00000002;
constexpr UINT MIIM_SUBMENU = 0x00000004;
constexpr UINT MIIM_CHECKMARKS = 0x00000008;
constexpr UINT MIIM_TYPE = 0x00000010;
constexpr UINT MIIM_DATA = 0x00000020;
constexpr UINT MIIM_STRING = 0x00000040;
constexpr UINT MIIM_BITMAP = 0x00000080;
constexpr UINT MIIM_FTYPE = 0x00000100;

struct MENUITEMINFOW {
  UINT cbSize;
  UINT fMask;
  UINT fType;
  UINT fState;
  UINT wID;
  HMENU hSubMenu;
  HBITMAP hbmpChecked;
  HBITMAP hbmpUnchecked;
  ULONG_PTR dwItemData;
  LPWSTR dwTypeData;
  UINT cch;
  HBITMAP hbmpItem;
};

HMENU CreateMenu();
HMENU CreatePopupMenu();
BOOL DestroyMenu(HMENU menu);
BOOL IsMenu(HMENU menu);
// For MF_POPUP items, item is the sub-menu's handle.
BOOL AppendMenuW(HMENU menu, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL InsertMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL InsertMenuItemW(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOW* info);
BOOL GetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, MENUITEMINFOW* info);
BOOL SetMenuItemInfoW(HMENU menu, UINT item, BOOL by_position, const MENUITEMINFOW* info);
BOOL ModifyMenuW(HMENU menu, UINT position, UINT flags, UINT_PTR item, LPCWSTR text);
BOOL DeleteMenu(HMENU menu, UINT position, UINT flags);
BOOL RemoveMenu(HMENU menu, UINT position, UINT flags);
// Both answer the previous state (MF_CHECKED/MF_UNCHECKED; MF_ENABLED/MF_GRAYED/MF_DISABLED),
// or (DWORD)-1 when the item does not exist.
DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags);
BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags);
BOOL CheckMenuRadioItem(HMENU menu, UINT first, UINT last, UINT check, UINT flags);
// The item's flags; for a sub-menu item the high byte holds the sub-menu's item count.
UINT GetMenuState(HMENU menu, UINT item, UINT flags);
int GetMenuItemCount(HMENU menu);
UINT GetMenuItemID(HMENU menu, int position);
HMENU GetSubMenu(HMENU menu, int position);
int GetMenuStringW(HMENU menu, UINT item, LPWSTR buffer, int capacity, UINT flags);
BOOL SetMenu(HWND window, HMENU menu);
// The window menu of a top-level window (one item: SC_CLOSE), made on first use and the
// window's own; revert TRUE puts it back to that default and answers null. While its SC_CLOSE
// is disabled, DefWindowProcW ignores WM_SYSCOMMAND SC_CLOSE (the screen's close button, Alt+F4).
HMENU GetSystemMenu(HWND window, BOOL revert);
HMENU GetMenu(HWND window);
BOOL DrawMenuBar(HWND window);
// The screen rectangle of the item at `position` of the window's menu bar or of an open popup
// menu; false when the menu is neither (or nothing is drawn).
BOOL GetMenuItemRect(HWND window, HMENU menu, UINT position, RECT* rect);

constexpr UINT TPM_LEFTALIGN = 0x0000;
constexpr UINT TPM_CENTERALIGN = 0x0004;
constexpr UINT TPM_RIGHTALIGN = 0x0008;
constexpr UINT TPM_TOPALIGN = 0x0000;
constexpr UINT TPM_VCENTERALIGN = 0x0010;
constexpr UINT TPM_BOTTOMALIGN = 0x0020;
constexpr UINT TPM_LEFTBUTTON = 0x0000;
constexpr UINT TPM_RIGHTBUTTON = 0x0002;
constexpr UINT TPM_NONOTIFY = 0x0080;
constexpr UINT TPM_RETURNCMD = 0x0100;
constexpr UINT TPM_NOANIMATION = 0x4000;
struct TPMPARAMS {
  UINT cbSize;
  RECT rcExclude;
};
// Sends WM_ENTERMENULOOP, WM_INITMENUPOPUP and WM_EXITMENULOOP to the owner; the chosen command
// is returned (TPM_RETURNCMD) or posted to the owner as WM_COMMAND. A disabled or grayed choice
// counts as no choice.
BOOL TrackPopupMenu(HMENU menu, UINT flags, int x, int y, int reserved, HWND owner, const RECT* unused);
BOOL TrackPopupMenuEx(HMENU menu, UINT flags, int x, int y, HWND owner, const TPMPARAMS* params);

// ---- Accelerators ----------------------------------------------------------------------------
constexpr BYTE FVIRTKEY = 0x01;
constexpr BYTE FNOINVERT = 0x02;
constexpr BYTE FSHIFT = 0x04;
constexpr BYTE FCONTROL = 0x08;
constexpr BYTE FALT = 0x10;
struct ACCEL {
  BYTE fVirt;
  WORD key;
  WORD cmd;
};
HACCEL CreateAcceleratorTableW(const ACCEL* entries, int count);
BOOL DestroyAcceleratorTable(HACCEL table);
int CopyAcceleratorTableW(HACCEL table, ACCEL* entries, int capacity);
// A key message matching an entry (virtual key with exactly its Shift/Ctrl/Alt state, or a
// character) is sent to the window as WM_COMMAND with 1 in the high word; answers whether it was.
int TranslateAcceleratorW(HWND window, HACCEL table, const MSG* msg);

namespace platform::test {
// The next TrackPopupMenu calls choose these commands, in order (0 = the user dismissed it).
void ScriptPopupMenuChoice(UINT command);
// Number of scripted choices not used yet; cleared by ClearPopupMenuScript.
int PendingPopupMenuChoices();
void ClearPopupMenuScript();
// With a display: the next drawn menu loop (a menu bar or a popup) runs these actions while it
// waits for input, one each time it is idle; an action answering false runs again at the next
// turn. When they run out and the loop is still open, a test program dismisses it (as it does
// at once when nothing is scripted). Cleared by ClearPopupMenuScript.
void ScriptMenuActions(std::vector<std::function<bool()>> actions);
// The windows of the popup menus open now, outermost first.
std::vector<HWND> OpenMenuWindows();
}  // namespace platform::test
