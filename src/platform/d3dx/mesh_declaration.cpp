// Vertex declarations of the D3DX meshes: sizes, the translation between flexible vertex
// formats and declarations, and the copy of vertices from one layout into another.
#include <cstring>

#include "platform/d3dx/d3dx9_mesh.h"
#include "platform/d3dx/mesh_vertices.h"

namespace platform::d3dx {
namespace {

// Stream is fixed at 0, because a flexible vertex format describes a single stream.
constexpr D3DVERTEXELEMENT9 Element(const WORD offset, const BYTE type, const BYTE usage, const BYTE index = 0) {
  return {0, offset, type, D3DDECLMETHOD_DEFAULT, usage, index};
}

// D3DDECL_END carries stream 0xFF, so testing the stream number is enough to find the end of a
// declaration.
bool IsEnd(const D3DVERTEXELEMENT9& element) { return element.Stream == 0xFF; }

BYTE FloatType(const UINT count) {
  switch (count) {
    case 1: return D3DDECLTYPE_FLOAT1;
    case 2: return D3DDECLTYPE_FLOAT2;
    case 3: return D3DDECLTYPE_FLOAT3;
    default: return D3DDECLTYPE_FLOAT4;
  }
}

// Each set has two bits, starting at bit 16 for set 0. The codes do not follow the component
// count: zero bits mean two floats, which is why the default returns 2. With fvf = 0x00040000 and
// set 1 the shift is 18, the code is 1 (D3DFVF_TEXTUREFORMAT3) and the result is 3.
UINT TexCoordCount(const DWORD fvf, const UINT set) {
  switch ((fvf >> (16 + set * 2)) & 3) {
    case D3DFVF_TEXTUREFORMAT1: return 1;
    case D3DFVF_TEXTUREFORMAT3: return 3;
    case D3DFVF_TEXTUREFORMAT4: return 4;
    default: return 2;
  }
}

// Reads one element as up to four floats; missing components stay (0, 0, 0, 1).
void ReadElement(const BYTE type, const BYTE* source, float value[4]) {
  // The defaults are written first because the cases below fill just the components their type
  // has. A FLOAT3 position read for a FLOAT4 target therefore gets w = 1.
  value[0] = value[1] = value[2] = 0.0f;
  value[3] = 1.0f;
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    // FLOAT1 to FLOAT4 are consecutive values, so the difference gives the component count: FLOAT3
    // copies 4 * (2 - 0 + 1) = 12 bytes.
    case D3DDECLTYPE_FLOAT4: std::memcpy(value, source, 4 * (type - D3DDECLTYPE_FLOAT1 + 1)); break;
    case D3DDECLTYPE_D3DCOLOR:  // stored B, G, R, A; read as r, g, b, a
      value[0] = source[2] / 255.0f;
      value[1] = source[1] / 255.0f;
      value[2] = source[0] / 255.0f;
      value[3] = source[3] / 255.0f;
      break;
    case D3DDECLTYPE_UBYTE4:
      for (int i = 0; i < 4; ++i) value[i] = source[i];
      break;
    case D3DDECLTYPE_UBYTE4N:
      for (int i = 0; i < 4; ++i) value[i] = source[i] / 255.0f;
      break;
    // A type without a case is not reported as an error; the caller receives (0, 0, 0, 1).
    default: break;
  }
}

// Adding 0.5 turns the truncating cast into rounding: 0.5 at scale 255 gives 128. The clamp comes
// before the cast because converting a float outside the range of BYTE is undefined; 1.0 at scale
// 255 reaches 255.5 and is held at 255.
BYTE ToByte(const float value, const float scale) {
  const float scaled = value * scale + 0.5f;
  return static_cast<BYTE>(scaled <= 0.0f ? 0.0f : scaled >= 255.0f ? 255.0f : scaled);
}

// The inverse of ReadElement, covering the same types. For other types nothing is written, so the
// target keeps the zeros ConvertVertices put there.
void WriteElement(const BYTE type, const float value[4], BYTE* target) {
  switch (type) {
    case D3DDECLTYPE_FLOAT1:
    case D3DDECLTYPE_FLOAT2:
    case D3DDECLTYPE_FLOAT3:
    case D3DDECLTYPE_FLOAT4: std::memcpy(target, value, 4 * (type - D3DDECLTYPE_FLOAT1 + 1)); break;
    case D3DDECLTYPE_D3DCOLOR:
      // Red goes to the third byte and blue to the first, undoing the swap made when reading.
      target[0] = ToByte(value[2], 255.0f);
      target[1] = ToByte(value[1], 255.0f);
      target[2] = ToByte(value[0], 255.0f);
      target[3] = ToByte(value[3], 255.0f);
      break;
    case D3DDECLTYPE_UBYTE4:
      for (int i = 0; i < 4; ++i) target[i] = ToByte(value[i], 1.0f);
      break;
    case D3DDECLTYPE_UBYTE4N:
      for (int i = 0; i < 4; ++i) target[i] = ToByte(value[i], 255.0f);
      break;
    default: break;
  }
}

}  // namespace

// The table follows the order of the D3DDECLTYPE values, from FLOAT1 at 0 to FLOAT16_4 at 16.
// D3DDECLTYPE_UNUSED and anything above it count as zero bytes.
UINT DeclTypeSize(const BYTE type) {
  static constexpr UINT kSizes[] = {4, 8, 12, 16, 4, 4, 4, 8, 4, 4, 8, 4, 8, 4, 4, 4, 8};
  return type < std::size(kSizes) ? kSizes[type] : 0;
}

std::vector<D3DVERTEXELEMENT9> ElementsOf(const D3DVERTEXELEMENT9* declaration) {
  std::vector<D3DVERTEXELEMENT9> elements;
  // A null declaration gives an empty list. The length limit is tested before the element is read,
  // so a declaration without an end marker stops at MAXD3DDECLLENGTH.
  for (UINT i = 0; declaration && i < MAXD3DDECLLENGTH && !IsEnd(declaration[i]); ++i)
    elements.push_back(declaration[i]);
  return elements;
}

// Checks type and usage alone; offsets, overlaps and repeated usages are not examined here.
bool ElementsValid(const std::vector<D3DVERTEXELEMENT9>& elements) {
  for (const D3DVERTEXELEMENT9& element : elements)
    if (element.Type >= D3DDECLTYPE_UNUSED || element.Usage > D3DDECLUSAGE_SAMPLE) return false;
  return true;
}

// The order of the add calls is the memory order a flexible vertex format prescribes, since each
// call places its element at the running offset. XYZ, NORMAL and one two-float texture set land at
// 0, 12 and 24, for a stride of 32. FvfFromElements relies on this exact order when it compares.
std::vector<D3DVERTEXELEMENT9> ElementsFromFvf(const DWORD fvf) {
  std::vector<D3DVERTEXELEMENT9> elements;
  WORD offset = 0;
  auto add = [&](const BYTE type, const BYTE usage, const BYTE index = 0) {
    elements.push_back(Element(offset, type, usage, index));
    offset = static_cast<WORD>(offset + DeclTypeSize(type));
  };
  const DWORD position = fvf & D3DFVF_POSITION_MASK;
  if (position == D3DFVF_XYZRHW) {
    add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITIONT);
  } else if (position == D3DFVF_XYZW) {
    add(D3DDECLTYPE_FLOAT4, D3DDECLUSAGE_POSITION);
  } else if (position != 0) {
    add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_POSITION);
    if (position >= D3DFVF_XYZB1 && position <= D3DFVF_XYZB5) {
      // The XYZBn codes rise in steps of two, so XYZB4 gives (0x00C - 0x006) / 2 + 1 = 4 betas.
      // With a LASTBETA flag the last one holds packed indices: three floats at offset 12, then
      // four index bytes at 24.
      UINT betas = (position - D3DFVF_XYZB1) / 2 + 1;
      const bool last_indices = (fvf & (D3DFVF_LASTBETA_UBYTE4 | D3DFVF_LASTBETA_D3DCOLOR)) != 0;
      if (last_indices) --betas;
      // XYZB1 with a LASTBETA flag leaves no weights, and the element is then omitted.
      if (betas > 0) add(FloatType(betas), D3DDECLUSAGE_BLENDWEIGHT);
      if (last_indices)
        add((fvf & D3DFVF_LASTBETA_UBYTE4) ? D3DDECLTYPE_UBYTE4 : D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_BLENDINDICES);
    }
  }
  if (fvf & D3DFVF_NORMAL) add(D3DDECLTYPE_FLOAT3, D3DDECLUSAGE_NORMAL);
  if (fvf & D3DFVF_PSIZE) add(D3DDECLTYPE_FLOAT1, D3DDECLUSAGE_PSIZE);
  if (fvf & D3DFVF_DIFFUSE) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 0);
  if (fvf & D3DFVF_SPECULAR) add(D3DDECLTYPE_D3DCOLOR, D3DDECLUSAGE_COLOR, 1);
  const UINT sets = (fvf & D3DFVF_TEXCOUNT_MASK) >> D3DFVF_TEXCOUNT_SHIFT;
  // The count field can hold up to 15, but the format bits describe eight sets, hence the second
  // bound.
  for (UINT set = 0; set < sets && set < 8; ++set)
    add(FloatType(TexCoordCount(fvf, set)), D3DDECLUSAGE_TEXCOORD, static_cast<BYTE>(set));
  return elements;
}

// Takes the furthest end of an element, not the sum of sizes, so gaps and elements listed out of
// order are handled.
UINT StrideOf(const std::vector<D3DVERTEXELEMENT9>& elements) {
  UINT stride = 0;
  for (const D3DVERTEXELEMENT9& element : elements)
    if (element.Stream == 0) stride = std::max<UINT>(stride, element.Offset + DeclTypeSize(element.Type));
  return stride;
}

// Gathers format bits from the usages without checking offsets, streams or most types, then
// rebuilds the declaration from the result and compares. That comparison rejects what the switch
// lets through, such as a FLOAT4 normal or a third colour. A return of 0 means no format, and is
// also the result for an empty list.
DWORD FvfFromElements(const std::vector<D3DVERTEXELEMENT9>& elements) {
  DWORD fvf = 0;
  for (const D3DVERTEXELEMENT9& element : elements) {
    switch (element.Usage) {
      case D3DDECLUSAGE_POSITION: fvf |= element.Type == D3DDECLTYPE_FLOAT4 ? D3DFVF_XYZW : D3DFVF_XYZ; break;
      case D3DDECLUSAGE_POSITIONT: fvf |= D3DFVF_XYZRHW; break;
      case D3DDECLUSAGE_BLENDWEIGHT:
        // Weights replace the plain position code: FLOAT2 gives 0x006 + 2 * 1 = 0x008, which is
        // XYZB2.
        fvf = (fvf & ~D3DFVF_POSITION_MASK) | (D3DFVF_XYZB1 + 2 * (element.Type - D3DDECLTYPE_FLOAT1));
        break;
      case D3DDECLUSAGE_BLENDINDICES: {
        const DWORD position = fvf & D3DFVF_POSITION_MASK;
        // Packed indices take one more beta. A bare XYZ becomes XYZB1, and XYZB3 (0x00A) becomes
        // XYZB4 (0x00C).
        fvf = (fvf & ~D3DFVF_POSITION_MASK) | (position == D3DFVF_XYZ ? D3DFVF_XYZB1 : position + 2);
        fvf |= element.Type == D3DDECLTYPE_UBYTE4 ? D3DFVF_LASTBETA_UBYTE4 : D3DFVF_LASTBETA_D3DCOLOR;
        break;
      }
      case D3DDECLUSAGE_NORMAL: fvf |= D3DFVF_NORMAL; break;
      case D3DDECLUSAGE_PSIZE: fvf |= D3DFVF_PSIZE; break;
      case D3DDECLUSAGE_COLOR: fvf |= element.UsageIndex == 0 ? D3DFVF_DIFFUSE : D3DFVF_SPECULAR; break;
      case D3DDECLUSAGE_TEXCOORD: {
        const DWORD set = element.UsageIndex;
        if (set >= 8) return 0;
        // The count comes from the latest set seen, so a skipped or unordered set yields a format
        // whose rebuilt declaration differs.
        fvf = (fvf & ~D3DFVF_TEXCOUNT_MASK) | ((set + 1) << D3DFVF_TEXCOUNT_SHIFT);
        static constexpr DWORD kFormats[] = {D3DFVF_TEXTUREFORMAT1, D3DFVF_TEXTUREFORMAT2, D3DFVF_TEXTUREFORMAT3,
                                             D3DFVF_TEXTUREFORMAT4};
        if (element.Type <= D3DDECLTYPE_FLOAT4) fvf |= kFormats[element.Type] << (16 + set * 2);
        break;
      }
      default: return 0;
    }
  }
  // Only a declaration laid out exactly as its format would lay it out has that format.
  const std::vector<D3DVERTEXELEMENT9> again = ElementsFromFvf(fvf);
  if (again.size() != elements.size()) return 0;
  for (std::size_t i = 0; i < again.size(); ++i) {
    const D3DVERTEXELEMENT9& a = again[i];
    const D3DVERTEXELEMENT9& b = elements[i];
    if (a.Stream != b.Stream || a.Offset != b.Offset || a.Type != b.Type || a.Usage != b.Usage ||
        a.UsageIndex != b.UsageIndex)
      return 0;
  }
  return fvf;
}

// The result points into the given vector and is valid just as long as that vector is unchanged.
// The first match wins.
const D3DVERTEXELEMENT9* FindElement(const std::vector<D3DVERTEXELEMENT9>& elements, const BYTE usage,
                                     const BYTE index) {
  for (const D3DVERTEXELEMENT9& element : elements)
    if (element.Stream == 0 && element.Usage == usage && element.UsageIndex == index) return &element;
  return nullptr;
}

// Elements are matched by usage and index, once before the vertex loop. The buffers must not
// overlap, because each target vertex is cleared before its source is read.
void ConvertVertices(const VertexLayout& from, const BYTE* source, const VertexLayout& to, BYTE* target,
                     const std::size_t count) {
  struct Pair {
    const D3DVERTEXELEMENT9* from;
    const D3DVERTEXELEMENT9* to;
  };
  std::vector<Pair> pairs;
  for (const D3DVERTEXELEMENT9& element : to.elements)
    if (element.Stream == 0) pairs.push_back({FindElement(from.elements, element.Usage, element.UsageIndex), &element});
  for (std::size_t v = 0; v < count; ++v) {
    const BYTE* const in = source + v * from.stride;
    BYTE* const out = target + v * to.stride;
    // Gaps and elements the source lacks end up as zero bytes.
    std::memset(out, 0, to.stride);
    for (const Pair& pair : pairs) {
      if (!pair.from) continue;
      // Equal types are copied as raw bytes, which keeps exact values and also carries types
      // ReadElement has no case for, such as SHORT4.
      if (pair.from->Type == pair.to->Type) {
        std::memcpy(out + pair.to->Offset, in + pair.from->Offset, DeclTypeSize(pair.to->Type));
        continue;
      }
      float value[4];
      ReadElement(pair.from->Type, in + pair.from->Offset, value);
      WriteElement(pair.to->Type, value, out + pair.to->Offset);
    }
  }
}

}  // namespace platform::d3dx

using namespace platform::d3dx;

UINT D3DXGetDeclLength(const D3DVERTEXELEMENT9* declaration) {
  return static_cast<UINT>(ElementsOf(declaration).size());
}

// The same measure as StrideOf, but for a stream the caller picks.
UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, const DWORD stream) {
  UINT size = 0;
  for (const D3DVERTEXELEMENT9& element : ElementsOf(declaration))
    if (element.Stream == stream) size = std::max<UINT>(size, element.Offset + DeclTypeSize(element.Type));
  return size;
}

UINT D3DXGetFVFVertexSize(const DWORD fvf) { return StrideOf(ElementsFromFvf(fvf)); }

HRESULT D3DXDeclaratorFromFVF(const DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) {
  if (!declaration) return D3DERR_INVALIDCALL;
  const std::vector<D3DVERTEXELEMENT9> elements = ElementsFromFvf(fvf);
  for (std::size_t i = 0; i < elements.size(); ++i) declaration[i] = elements[i];
  // At most fifteen elements precede the marker: position, weights, indices, normal, point size,
  // two colours and eight texture sets.
  declaration[elements.size()] = D3DDECL_END();
  return D3D_OK;
}

HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf) {
  if (!declaration || !fvf) return D3DERR_INVALIDCALL;
  const std::vector<D3DVERTEXELEMENT9> elements = ElementsOf(declaration);
  *fvf = FvfFromElements(elements);
  // Zero is a valid answer for an empty declaration and a failure for any other, so the element
  // list decides between the two.
  return *fvf != 0 || elements.empty() ? D3D_OK : D3DERR_INVALIDCALL;
}
