// Loading a list of a puppet's textures by name from a folder of the model files.
#pragma once

#include <span>

#include "device/d3d/graphic_texture.h"
#include "tlib/text/basic_string.h"

namespace tovrane::puppet {

// Loads each name, in order, into the handle at the same position: an empty name gives an empty
// handle; otherwise "<folder>\<name>" (".png" added when the name has no extension) of the mesh
// file kind, with the loader's mip levels 3 while "MipMap" is on, else 1. A failed load, or a
// path that does not fit `path`, gives an empty handle. What stood in a handle is released.
// Returns the position after the last handle written.
texture_ptr_t* load_texture_list(std::span<const wstring_t> names, std::span<WCHAR> path, const wstring_t& folder,
                                 std::span<texture_ptr_t> textures);

// The texture of `path` through the device layer's texture cache under the mip-level rule
// above; empty when it does not load.
texture_ptr_t load_puppet_texture(const WCHAR* path);

}  // namespace tovrane::puppet
