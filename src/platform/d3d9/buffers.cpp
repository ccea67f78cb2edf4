// Vertex and index buffers (plain bytes, lockable by range any number of times at once) and
// vertex declarations, with the flexible-vertex-format stride.
#include "platform/d3d9/device.h"
#include "platform/d3d9/objects.h"

namespace platform::d3d9 {

// Keeps vertex and index buffers as byte vectors behind one shared template, stores vertex
// declarations, and works out vertex sizes from format flags. Lock hands out a pointer straight
// into the vector, so writes take effect at once with no copy back, and its flags are ignored.
// Each successful lock adds one to the count.
template <class Interface>
HRESULT Buffer<Interface>::Lock(UINT offset, UINT size, void** data, DWORD) {
  if (!data) return D3DERR_INVALIDCALL;
  *data = nullptr;
  const std::size_t length = bytes_.size();
  // Size 0 asks for no particular length and passes with an offset up to the buffer's end. In a
  // 100-byte buffer, offset 60 with size 40 passes and with size 41 fails. The output is already
  // null by then, so a failed lock leaves no usable pointer.
  if (offset > length || (size != 0 && static_cast<std::size_t>(offset) + size > length)) return D3DERR_INVALIDCALL;
  *data = bytes_.data() + offset;
  ++locks_;
  return D3D_OK;
}

// The template's body is visible only in this source, so other sources link against these two
// instantiations.
template class Buffer<IDirect3DVertexBuffer9>;
template class Buffer<IDirect3DIndexBuffer9>;

HRESULT VertexBuffer::QueryInterface(REFIID riid, void** object) {
  return AnswerQuery(this, riid, object, {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DVertexBuffer9});
}

HRESULT VertexBuffer::GetDesc(D3DVERTEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {D3DFMT_VERTEXDATA, D3DRTYPE_VERTEXBUFFER, usage_, pool_, static_cast<UINT>(bytes_.size()), fvf_};
  return D3D_OK;
}

HRESULT IndexBuffer::QueryInterface(REFIID riid, void** object) {
  return AnswerQuery(this, riid, object, {&IID_IUnknown, &IID_IDirect3DResource9, &IID_IDirect3DIndexBuffer9});
}

HRESULT IndexBuffer::GetDesc(D3DINDEXBUFFER_DESC* desc) {
  if (!desc) return D3DERR_INVALIDCALL;
  *desc = {format_, D3DRTYPE_INDEXBUFFER, usage_, pool_, static_cast<UINT>(bytes_.size())};
  return D3D_OK;
}

HRESULT VertexDeclaration::QueryInterface(REFIID riid, void** object) {
  return AnswerQuery(this, riid, object, {&IID_IUnknown, &IID_IDirect3DVertexDeclaration9});
}

HRESULT VertexDeclaration::GetDeclaration(D3DVERTEXELEMENT9* elements, UINT* count) {
  if (!count) return D3DERR_INVALIDCALL;
  const UINT total = static_cast<UINT>(elements_.size()) + 1;  // with the end marker
  // Callers can pass null elements to learn the count first. The array they then pass must have
  // room for the end marker too: 3 elements need 4 slots.
  if (elements) {
    for (UINT i = 0; i < elements_.size(); ++i) elements[i] = elements_[i];
    elements[elements_.size()] = D3DDECL_END();
  }
  *count = total;
  return D3D_OK;
}

UINT FvfStride(DWORD fvf) {
  UINT stride = 0;
  // The blended formats are 12 bytes of position plus 4 per blend value, so XYZB5 is 12 + 20 = 32.
  switch (fvf & D3DFVF_POSITION_MASK) {
    case D3DFVF_XYZ: stride = 12; break;
    case D3DFVF_XYZRHW: stride = 16; break;
    case D3DFVF_XYZW: stride = 16; break;
    case D3DFVF_XYZB1: stride = 16; break;
    case D3DFVF_XYZB2: stride = 20; break;
    case D3DFVF_XYZB3: stride = 24; break;
    case D3DFVF_XYZB4: stride = 28; break;
    case D3DFVF_XYZB5: stride = 32; break;
    default: return 0;
  }
  if (fvf & D3DFVF_NORMAL) stride += 12;
  if (fvf & D3DFVF_PSIZE) stride += 4;
  if (fvf & D3DFVF_DIFFUSE) stride += 4;
  if (fvf & D3DFVF_SPECULAR) stride += 4;
  const UINT coords = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // Each coordinate set has a two-bit size code starting at bit 16. The limit of 8 keeps the shift
  // at 30 or less even when the count field holds more. FVF 0x144 gives 16 + 4 + 8 = 28, the size
  // of textured_vertex_t.
  for (UINT i = 0; i < coords && i < 8; ++i) {
    switch ((fvf >> (16 + i * 2)) & 3) {
      case D3DFVF_TEXTUREFORMAT1: stride += 4; break;
      case D3DFVF_TEXTUREFORMAT2: stride += 8; break;
      case D3DFVF_TEXTUREFORMAT3: stride += 12; break;
      default: stride += 16; break;
    }
  }
  return stride;
}

}  // namespace platform::d3d9
