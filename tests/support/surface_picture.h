// The picture a render target holds, read through a system-memory copy as a program reads it
// back (every pixel made opaque, as the screen shows it).
#pragma once

#include <cstdint>
#include <functional>

#include "platform/d3d9/d3d9.h"
#include "support/golden_picture.h"

namespace test_support {

Picture RenderTargetPicture(IDirect3DDevice9* device, IDirect3DSurface9* target);

// The screen after `draw` ran in one scene over a clear of `background`, read back from the
// device's first render target.
Picture DrawnScreen(IDirect3DDevice9* device, const std::function<void()>& draw,
                    std::uint32_t background = 0xff305070);

// The part of `picture` inside the rectangle, cut to the picture's own bounds.
Picture PictureArea(const Picture& picture, int left, int top, int width, int height);

}  // namespace test_support
