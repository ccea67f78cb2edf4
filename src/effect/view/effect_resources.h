// How effects load their textures and models by short name, and the pixel format an effect
// picture gets on the current back buffer. Loads share the device layer's caches; the size
// divisor follows the "FieldReduce" setting during a load and is 1 afterwards. Main thread only.
#pragma once

#include "device/d3d/texture.h"
#include "device/objects/d3d_object.h"
#include "platform/d3d9/d3d9.h"

namespace tovrane {

// A short name (no leading backslash, no colon as its second character) becomes
// "bmp\effect\<name>.png"; other names are used as given. A cached texture is taken with one
// more reference. The reference (null on failure) is stored either way.
bool LoadEffectTexture(D3DTexture** out, const WCHAR* name);
// With a cache name under which an object is loaded, that object with one more reference.
// Otherwise "mesh\obj\<file>.x", or "mesh\enemy\<file>.x" when no file of the first exists,
// loaded and, with a cache name, named by it. The reference (null on failure) is stored.
bool LoadEffectModel(D3DObject** out, const WCHAR* file_name, const WCHAR* cache_name);
// Drops one reference of the model (destroyed at 0) and nulls the handle; null does nothing.
void ReleaseEffectModel(D3DObject** model);

// The image format of a picture file adjusted to the back buffer of the device layer's
// present parameters; 0 when the file cannot be read.
D3DFORMAT GetEffectTextureFormat(const WCHAR* file_name);
// The adjustment itself: what an image of `image` becomes on a back buffer of `back_buffer`.
D3DFORMAT EffectTextureFormatFor(D3DFORMAT back_buffer, D3DFORMAT image);

}  // namespace tovrane
