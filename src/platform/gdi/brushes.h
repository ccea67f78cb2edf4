// Inside the platform layer: the colours behind solid brushes, for the dialog layer's painting
// and for DeleteObject. Not for engine code.
#pragma once

#include "platform/gdi/gdi.h"
#include "platform/kernel/types.h"

namespace platform::gdi {

// The brush's colour (0x00BBGGRR); false for a handle that is no brush.
bool BrushColour(HBRUSH brush, COLORREF& colour);
// DeleteObject's part: true when the object was a brush and is gone.
bool DeleteBrushObject(HGDIOBJ object);

}  // namespace platform::gdi
