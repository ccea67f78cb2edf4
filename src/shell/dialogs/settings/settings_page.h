// What every page of the settings dialog does alike. A page is opened as a child of the tab
// control: it takes its texts and font from the language document by its number, moves onto the
// dialog over the tab's panel, fills its controls from the in-memory settings and gives them
// their tool tips. Every change goes to memory at once; the page writes its values to the
// registry when it is destroyed. The dialog forwards DPI changes to the page as
// kPageRescaleMessage (wParam: WM_DPICHANGED's; lParam nonzero: rescale even if unchanged).
#pragma once

#include <cstdint>
#include <initializer_list>

#include "platform/kernel/types.h"
#include "platform/windows/messages.h"

namespace tovrane::shell {

inline constexpr UINT kPageRescaleMessage = WM_USER + 25;  // 0x419

// A control and the "system" text of its tool tip.
struct ControlToolTip {
  int control;
  std::uint32_t text;
};

// Texts and font of the page's template, then onto the dialog with the tab's background.
void BeginSettingsPage(HWND page, int template_id);
// Tool tips of the page's controls; controls the page lacks are skipped.
void AttachPageToolTips(HWND page, std::initializer_list<ControlToolTip> tips);
// Rescales the page's font for kPageRescaleMessage; true when the font was made again.
bool RescaleSettingsPage(int template_id, WPARAM dpi_word, LPARAM force);
// Takes the page's font back (at WM_DESTROY, after the values are written).
void EndSettingsPage(int template_id);
// Writes values of section "main" from their globals: each one unless it equals its default
// and none is stored yet. A failed write keeps the value in memory for this run.
void StoreMainSettings(std::initializer_list<const WCHAR*> names);
// Checks a check box when `on` (clears it otherwise).
void ShowCheck(HWND page, int control, bool on);
// Asks whether the page goes back to its defaults (No is the default answer); true on Yes.
bool ConfirmPageReset(HWND page);

}  // namespace tovrane::shell
