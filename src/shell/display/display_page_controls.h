// The display page's controls as the display settings set them.
#pragma once

#include "platform/kernel/types.h"
#include "shell/display/display_settings.h"

namespace tovrane {
struct D3DApplication;
}

namespace tovrane::shell {

// The check boxes of the screen mode and the rendering switches from the values just read.
void ShowDisplaySwitches(HWND page, const D3DApplication& app, bool windowed);
// The resolution list's items (`selected`: the stored mode's item or -1), text 145 when there is
// none, and the best-resolution button split when the modes span several adapters.
void ShowResolutions(HWND page, const DisplayModeLists& lists, bool windowed, int selected);
// Whether the full-screen modes span more than one adapter.
bool SeveralAdapters(const DisplayModeLists& lists);

}  // namespace tovrane::shell
