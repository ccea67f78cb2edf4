// The launcher's tab pages. The information page (145) hosts the web control that shows the
// maker's notices (online, or the local "index.html"). The settings page (146) edits the screen mode, the rendering
// switches, the pad and the network, and offers the language change and the page's reset; every
// change is written to section "main" at once and the page then reads the display settings again.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

inline constexpr int kInformationPageId = 145, kInfoBrowserControl = 1297;
inline constexpr int kLauncherSettingsPageId = 146;
inline constexpr int kLanguageButton = 1439, kPageResetButton = 1295;

// Registers the pages' templates.
void RegisterLauncherPages();
// The page of a tab as a child of the tab control: 0 the information page, 1 the settings page;
// null for any other tab or when the page cannot be made.
HWND CreateLauncherPage(HWND tab_control, int tab, LPARAM creation);

INT_PTR InfoPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR DisplayNetworkPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam);

namespace test {
// The information page reads its background picture's size again at its next zoom.
void ForgetInfoBackground();
}  // namespace test

}  // namespace tovrane::shell
