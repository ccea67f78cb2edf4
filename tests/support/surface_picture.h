// The picture a render target holds, read through a system-memory copy as a program reads it
// back (every pixel made opaque, as the screen shows it).
#pragma once

#include "platform/d3d9/d3d9.h"
#include "support/golden_picture.h"

namespace test_support {

Picture RenderTargetPicture(IDirect3DDevice9* device, IDirect3DSurface9* target);

}  // namespace test_support
