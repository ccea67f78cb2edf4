// Vertex layouts shared by the D3DX meshes and skin information: declarations as element
// lists (without the end marker), their stride and flexible-format equivalent, and the copy of
// vertices between two layouts.
#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <vector>

#include "platform/d3d9/d3d9.h"

struct ID3DXMesh;

namespace platform::d3dx {

struct VertexLayout {
  std::vector<D3DVERTEXELEMENT9> elements;
  UINT stride = 0;
};

// Bytes of one element of that type (0 for an unknown type).
UINT DeclTypeSize(BYTE type);
// The elements before the end marker (at most MAXD3DDECLLENGTH).
std::vector<D3DVERTEXELEMENT9> ElementsOf(const D3DVERTEXELEMENT9* declaration);
// Every element has a known type and usage.
bool ElementsValid(const std::vector<D3DVERTEXELEMENT9>& elements);
std::vector<D3DVERTEXELEMENT9> ElementsFromFvf(DWORD fvf);
// The stream-0 stride.
UINT StrideOf(const std::vector<D3DVERTEXELEMENT9>& elements);
// 0 when the elements are not laid out as a flexible format would lay them out.
DWORD FvfFromElements(const std::vector<D3DVERTEXELEMENT9>& elements);
// The stream-0 element of that usage and usage index, or null.
const D3DVERTEXELEMENT9* FindElement(const std::vector<D3DVERTEXELEMENT9>& elements, BYTE usage, BYTE index);
// Copies `count` vertices, converting the elements both layouts have; others become zero.
void ConvertVertices(const VertexLayout& from, const BYTE* source, const VertexLayout& to, BYTE* target,
                     std::size_t count);

// D3DXCreateMesh with the layout as elements; the stride is computed here.
HRESULT CreateMeshWithLayout(DWORD faces, DWORD vertices, DWORD options, VertexLayout layout,
                             IDirect3DDevice9* device, ID3DXMesh** mesh);

}  // namespace platform::d3dx
