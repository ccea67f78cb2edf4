// Vertex layouts the engine core draws with: a lit vertex (position and colour) and the same
// with one pair of texture coordinates.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9.h"

namespace tovrane::graphic {

struct l_vertex_t {
  float x, y, z;
  D3DCOLOR diffuse;
};

template <class Base>
struct textured_vertex_t : Base {
  float u, v;
};

// FVF 0x142: position, diffuse colour, one texture coordinate pair.
inline constexpr DWORD kTexturedLitFvf = D3DFVF_XYZ | D3DFVF_DIFFUSE | D3DFVF_TEX1;
static_assert(sizeof(textured_vertex_t<l_vertex_t>) == 24, "the shadow vertex keeps its 24 bytes");

}  // namespace tovrane::graphic
