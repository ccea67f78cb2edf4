// The frame pictures "frame0" to "frame5" that the standard appearances draw with: 0 the
// frame's fill, 1 its vertical edges, 2 its horizontal edges, 3 its corners, 4 the vertical
// scroll bar and its buttons, 5 the horizontal ones. A picture is loaded while someone holds it
// and loaded again on the next request after the last holder let it go.
#pragma once

#include <memory>

#include "device/d3d/texture.h"

namespace menu2 {

using texture_ptr = std::shared_ptr<tovrane::D3DTexture>;

inline constexpr int kFramePictureCount = 6;
// The resource file kind of the game data's pictures ("bmp\\name.png"), for every picture the
// toolkit and the engine widgets load by name.
inline constexpr int kPictureFileKind = 17;

// The live picture of that index, else a fresh load; empty for a failed load (the next request
// tries again) or an index outside 0 to 5.
texture_ptr GetFramePicture(int index);

// Loads one picture: a relative name is a picture of the game data (kPictureFileKind), loaded
// under the texture lock with the texture size divisor held at 1. Empty on failure. The
// framed menus load their pictures through this too.
texture_ptr LoadFramePicture(const char16_t* name);

}  // namespace menu2
