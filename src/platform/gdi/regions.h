// Inside the platform layer: the rectangles behind region handles, for the window layer's
// SetWindowRgn/GetWindowRgn and for DeleteObject. Not for engine code.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/kernel/types.h"

namespace platform::gdi {

// The region's rectangle (normalised); false for an unknown handle.
bool RegionRect(HRGN region, RECT& rect);
bool SetRegionRect(HRGN region, const RECT& rect);
// A window takes the region (DeleteObject then refuses it) or lets it go; false for an unknown
// handle or, when taking, one another window holds.
bool SetRegionTaken(HRGN region, bool taken);
// DeleteObject's part: 1 the region was deleted, -1 it is a window's, 0 not a region.
int DeleteRegionObject(HGDIOBJ object);

}  // namespace platform::gdi
