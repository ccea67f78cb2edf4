// Inside the window layer: the program's bitmap resources, drawn in code.
#pragma once

#include "platform/kernel/types.h"

namespace platform::win {

// A new bitmap object of the resource at its own size (width or height 0) or stretched to the
// size asked for; null with ERROR_RESOURCE_NAME_NOT_FOUND for an unknown resource.
HBITMAP LoadBitmapResource(LPCWSTR name, int width, int height);

}  // namespace platform::win
