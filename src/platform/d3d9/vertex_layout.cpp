// Vertex layouts from flexible vertex formats and from declarations (stream 0): position,
// normal, point size, the two colours and up to two sets of texture coordinates of one to four
// floats.
#include <vector>

#include "platform/d3d9/draw_setup.h"

namespace platform::d3d9 {
namespace {

// Turns two kinds of vertex description into the byte offsets of a raster::VertexLayout. A
// flexible vertex format implies its offsets, so they are summed in a fixed component order and
// the stride is the total. A declaration states its offsets, so they are copied when usage and
// type are supported, and the stride comes from the caller. Both start from a default layout and
// return false when they find no usable position.
UINT TexCoordBytes(DWORD fvf, UINT set) {
  // Each set has a two-bit size code from bit 16 up, so set 1 uses bits 18 and 19. The remaining
  // code, two floats, falls to the default.
  switch ((fvf >> (set * 2 + 16)) & 3) {
    case D3DFVF_TEXTUREFORMAT1: return 4;
    case D3DFVF_TEXTUREFORMAT3: return 12;
    case D3DFVF_TEXTUREFORMAT4: return 16;
    default: return 8;
  }
}

}  // namespace

bool LayoutFromFvf(DWORD fvf, raster::VertexLayout& layout) {
  layout = raster::VertexLayout{};
  UINT offset = 0;
  // The offset becomes the size of the position block, which comes first in the vertex. Blend
  // weights add 4 bytes each to the 12 of x, y and z.
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: offset = 12; break;
    case D3DFVF_XYZRHW:
      offset = 16;
      layout.pretransformed = true;
      break;
    case D3DFVF_XYZW: offset = 16; break;
    case D3DFVF_XYZB1: offset = 16; break;
    case D3DFVF_XYZB2: offset = 20; break;
    case D3DFVF_XYZB3: offset = 24; break;
    case D3DFVF_XYZB4: offset = 28; break;
    case D3DFVF_XYZB5: offset = 32; break;
    default: return false;
  }
  // The order of these tests is the order in memory; swapping two would shift the offsets.
  // Position, normal, diffuse and one two-float set give 12 + 12 + 4 + 8 = 36 bytes.
  if (fvf & D3DFVF_NORMAL) {
    layout.normal = static_cast<int>(offset);
    offset += 12;
  }
  if (fvf & D3DFVF_PSIZE) {
    layout.pointSize = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_DIFFUSE) {
    layout.diffuse = static_cast<int>(offset);
    offset += 4;
  }
  if (fvf & D3DFVF_SPECULAR) {
    layout.specular = static_cast<int>(offset);
    offset += 4;
  }
  const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  for (UINT i = 0; i < sets && i < 8; ++i) {
    const UINT bytes = TexCoordBytes(fvf, i);
    if (i < static_cast<UINT>(raster::kMaxTexCoords)) {
      layout.texCoord[i] = static_cast<int>(offset);
      layout.texCoordSize[i] = static_cast<int>(bytes / 4);
    }
    // Sets beyond those the layout can hold still take up space, so they must count toward the
    // stride.
    offset += bytes;
  }
  layout.stride = offset;
  return true;
}

bool LayoutFromDeclaration(const std::vector<D3DVERTEXELEMENT9>& elements, UINT stride, raster::VertexLayout& layout) {
  layout = raster::VertexLayout{};
  layout.stride = stride;
  bool position = false;
  for (const D3DVERTEXELEMENT9& e : elements) {
    // Elements of other streams are passed over, since a layout describes a single stream.
    if (e.Stream != 0) continue;
    const int offset = e.Offset;
    const bool float3up = e.Type == D3DDECLTYPE_FLOAT3 || e.Type == D3DDECLTYPE_FLOAT4;
    switch (e.Usage) {
      case D3DDECLUSAGE_POSITION:
        if (e.UsageIndex == 0 && float3up) layout.position = offset, position = true;
        break;
      case D3DDECLUSAGE_POSITIONT:
        // Already transformed positions need all four floats, whereas the plain position also
        // accepts three.
        if (e.UsageIndex == 0 && e.Type == D3DDECLTYPE_FLOAT4)
          layout.position = offset, layout.pretransformed = true, position = true;
        break;
      case D3DDECLUSAGE_NORMAL:
        if (e.UsageIndex == 0 && float3up) layout.normal = offset;
        break;
      case D3DDECLUSAGE_PSIZE:
        if (e.Type == D3DDECLTYPE_FLOAT1) layout.pointSize = offset;
        break;
      case D3DDECLUSAGE_COLOR:
        if (e.Type != D3DDECLTYPE_D3DCOLOR) break;
        if (e.UsageIndex == 0) layout.diffuse = offset;
        if (e.UsageIndex == 1) layout.specular = offset;
        break;
      case D3DDECLUSAGE_TEXCOORD:
        if (e.UsageIndex < raster::kMaxTexCoords && e.Type <= D3DDECLTYPE_FLOAT4) {
          layout.texCoord[e.UsageIndex] = offset;
          // The float types are numbered in sequence, so FLOAT3 gives 2 - 0 + 1 = 3 components.
          layout.texCoordSize[e.UsageIndex] = e.Type - D3DDECLTYPE_FLOAT1 + 1;
        }
        break;
      default: break;
    }
  }
  // Unsupported elements are skipped without failing; only a missing position makes the result
  // false.
  return position;
}

}  // namespace platform::d3d9
