// Small layout fixes of dialog pages and controls.
#pragma once

#include "platform/kernel/types.h"

namespace tovrane::shell {

// Moves a page from the tab control onto the tab control's parent at the same place on the
// screen, and gives it the tab background when "uxtheme.dll" offers it.
void MovePageOntoTab(HWND page);
// Widens a combo box's list to its longest entry plus a scroll bar, never narrower than
// before; answers the list's width.
int FitComboDropWidth(HWND combo);
// Makes a control (a check box) as wide as its text plus its own height.
bool FitControlToText(HWND control);

}  // namespace tovrane::shell
