// D3DX skin information: per bone a name, an offset matrix and the vertices it moves with
// their weights, over one vertex layout; and the software skinning that writes deformed
// positions and normals. One skin is used by one thread at a time; different skins may be
// skinned in parallel.
#include <atomic>
#include <cstring>
#include <new>
#include <string>

#include "platform/d3dx/com_object.h"
#include "platform/d3dx/d3dx9_mesh.h"
#include "platform/d3dx/mesh_vertices.h"

namespace platform::d3dx {
namespace {

inline constexpr IID IID_ID3DXSkinInfo = {0x11EAA540, 0xF9A6, 0x4D49, {0xAE, 0x6A, 0xE1, 0x92, 0x21, 0xF7, 0x0C, 0xC4}};

struct Bone {
  std::string name;
  bool named = false;
  D3DXMATRIX offset;
  std::vector<DWORD> vertices;
  std::vector<FLOAT> weights;
};

class SkinInfo final : public ComObject<ID3DXSkinInfo> {
 public:
  SkinInfo(const DWORD vertex_count, VertexLayout layout, const DWORD bone_count)
      : vertex_count_(vertex_count), layout_(std::move(layout)), bones_(bone_count), influences_(vertex_count, 0) {
    for (Bone& bone : bones_) D3DXMatrixIdentity(&bone.offset);
  }

  HRESULT QueryInterface(REFIID riid, void** object) override { return Answer(riid, object, {&IID_ID3DXSkinInfo}); }

  HRESULT SetBoneInfluence(const DWORD bone, const DWORD count, const DWORD* vertices, const FLOAT* weights) override {
    if (bone >= bones_.size() || (count != 0 && (!vertices || !weights))) return D3DERR_INVALIDCALL;
    for (DWORD i = 0; i < count; ++i)
      if (vertices[i] >= vertex_count_) return D3DERR_INVALIDCALL;
    Bone& target = bones_[bone];
    for (const DWORD vertex : target.vertices) --influences_[vertex];
    target.vertices.assign(vertices, vertices + count);
    target.weights.assign(weights, weights + count);
    for (const DWORD vertex : target.vertices) ++influences_[vertex];
    return D3D_OK;
  }
  DWORD GetNumBoneInfluences(const DWORD bone) override {
    return bone < bones_.size() ? static_cast<DWORD>(bones_[bone].vertices.size()) : 0;
  }
  HRESULT GetBoneInfluence(const DWORD bone, DWORD* vertices, FLOAT* weights) override {
    if (bone >= bones_.size() || !vertices || !weights) return D3DERR_INVALIDCALL;
    std::copy(bones_[bone].vertices.begin(), bones_[bone].vertices.end(), vertices);
    std::copy(bones_[bone].weights.begin(), bones_[bone].weights.end(), weights);
    return D3D_OK;
  }
  HRESULT GetMaxVertexInfluences(DWORD* most) override {
    if (!most) return D3DERR_INVALIDCALL;
    *most = influences_.empty() ? 0 : *std::max_element(influences_.begin(), influences_.end());
    return D3D_OK;
  }
  DWORD GetNumBones() override { return static_cast<DWORD>(bones_.size()); }
  HRESULT SetBoneName(const DWORD bone, LPCSTR name) override {
    if (bone >= bones_.size() || !name) return D3DERR_INVALIDCALL;
    bones_[bone].name = name;
    bones_[bone].named = true;
    return D3D_OK;
  }
  LPCSTR GetBoneName(const DWORD bone) override {
    return bone < bones_.size() && bones_[bone].named ? bones_[bone].name.c_str() : nullptr;
  }
  HRESULT SetBoneOffsetMatrix(const DWORD bone, const D3DXMATRIX* offset) override {
    if (bone >= bones_.size() || !offset) return D3DERR_INVALIDCALL;
    bones_[bone].offset = *offset;
    return D3D_OK;
  }
  D3DXMATRIX* GetBoneOffsetMatrix(const DWORD bone) override {
    return bone < bones_.size() ? &bones_[bone].offset : nullptr;
  }
  HRESULT Clone(ID3DXSkinInfo** clone) override {
    if (!clone) return D3DERR_INVALIDCALL;
    SkinInfo* const copy = new (std::nothrow) SkinInfo(*this);
    *clone = copy;
    return copy ? D3D_OK : E_OUTOFMEMORY;
  }
  HRESULT SetFVF(const DWORD fvf) override { return SetLayout(ElementsFromFvf(fvf)); }
  HRESULT SetDeclaration(const D3DVERTEXELEMENT9* declaration) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    return SetLayout(ElementsOf(declaration));
  }
  DWORD GetFVF() override { return FvfFromElements(layout_.elements); }
  HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) override {
    if (!declaration) return D3DERR_INVALIDCALL;
    std::copy(layout_.elements.begin(), layout_.elements.end(), declaration);
    declaration[layout_.elements.size()] = D3DDECL_END();
    return D3D_OK;
  }
  HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bone_transforms, const D3DXMATRIX* inverse_transposes, LPCVOID source,
                            void* destination) override;

 private:
  SkinInfo(const SkinInfo& other)
      : ComObject<ID3DXSkinInfo>(), vertex_count_(other.vertex_count_), layout_(other.layout_), bones_(other.bones_),
        influences_(other.influences_) {}

  HRESULT SetLayout(std::vector<D3DVERTEXELEMENT9> elements) {
    if (elements.empty() || !ElementsValid(elements)) return D3DERR_INVALIDCALL;
    layout_.stride = StrideOf(elements);
    layout_.elements = std::move(elements);
    return D3D_OK;
  }

  DWORD vertex_count_;
  VertexLayout layout_;
  std::vector<Bone> bones_;
  std::vector<WORD> influences_;  // bones per vertex
};

// Destination = source, then every influenced vertex gets the weighted sum of its bones'
// transforms of its source position (and normal).
HRESULT SkinInfo::UpdateSkinnedMesh(const D3DXMATRIX* bone_transforms, const D3DXMATRIX* inverse_transposes,
                                    LPCVOID source, void* destination) {
  if (!bone_transforms || !source || !destination) return D3DERR_INVALIDCALL;
  const D3DVERTEXELEMENT9* const position = FindElement(layout_.elements, D3DDECLUSAGE_POSITION, 0);
  if (!position || (position->Type != D3DDECLTYPE_FLOAT3 && position->Type != D3DDECLTYPE_FLOAT4))
    return D3DERR_INVALIDCALL;
  const D3DVERTEXELEMENT9* normal = FindElement(layout_.elements, D3DDECLUSAGE_NORMAL, 0);
  if (normal && normal->Type != D3DDECLTYPE_FLOAT3 && normal->Type != D3DDECLTYPE_FLOAT4) normal = nullptr;
  const UINT stride = layout_.stride;
  const BYTE* const in = static_cast<const BYTE*>(source);
  BYTE* const out = static_cast<BYTE*>(destination);
  if (in != out) std::memcpy(out, in, static_cast<std::size_t>(vertex_count_) * stride);
  for (DWORD v = 0; v < vertex_count_; ++v) {
    if (influences_[v] == 0) continue;
    std::memset(out + v * stride + position->Offset, 0, 12);
    if (normal) std::memset(out + v * stride + normal->Offset, 0, 12);
  }
  for (std::size_t b = 0; b < bones_.size(); ++b) {
    const Bone& bone = bones_[b];
    const D3DXMATRIX& m = bone_transforms[b];
    const D3DXMATRIX& n = inverse_transposes ? inverse_transposes[b] : m;
    for (std::size_t i = 0; i < bone.vertices.size(); ++i) {
      const std::size_t at = static_cast<std::size_t>(bone.vertices[i]) * stride;
      const float w = bone.weights[i];
      float p[3], sum[3];
      std::memcpy(p, in + at + position->Offset, 12);
      std::memcpy(sum, out + at + position->Offset, 12);
      for (int c = 0; c < 3; ++c) sum[c] += w * (p[0] * m.m[0][c] + p[1] * m.m[1][c] + p[2] * m.m[2][c] + m.m[3][c]);
      std::memcpy(out + at + position->Offset, sum, 12);
      if (!normal) continue;
      std::memcpy(p, in + at + normal->Offset, 12);
      std::memcpy(sum, out + at + normal->Offset, 12);
      for (int c = 0; c < 3; ++c) sum[c] += w * (p[0] * n.m[0][c] + p[1] * n.m[1][c] + p[2] * n.m[2][c]);
      std::memcpy(out + at + normal->Offset, sum, 12);
    }
  }
  return D3D_OK;
}

HRESULT CreateSkin(const DWORD vertex_count, std::vector<D3DVERTEXELEMENT9> elements, const DWORD bone_count,
                   ID3DXSkinInfo** skin_info) {
  if (!skin_info) return D3DERR_INVALIDCALL;
  *skin_info = nullptr;
  if (elements.empty() || !ElementsValid(elements)) return D3DERR_INVALIDCALL;
  VertexLayout layout{std::move(elements), 0};
  layout.stride = StrideOf(layout.elements);
  SkinInfo* const made = new (std::nothrow) SkinInfo(vertex_count, std::move(layout), bone_count);
  if (!made) return E_OUTOFMEMORY;
  *skin_info = made;
  return D3D_OK;
}

}  // namespace
}  // namespace platform::d3dx

HRESULT D3DXCreateSkinInfo(const DWORD vertex_count, const D3DVERTEXELEMENT9* declaration, const DWORD bone_count,
                           ID3DXSkinInfo** skin_info) {
  if (!declaration) {
    if (skin_info) *skin_info = nullptr;
    return D3DERR_INVALIDCALL;
  }
  return platform::d3dx::CreateSkin(vertex_count, platform::d3dx::ElementsOf(declaration), bone_count, skin_info);
}

HRESULT D3DXCreateSkinInfoFVF(const DWORD vertex_count, const DWORD fvf, const DWORD bone_count,
                              ID3DXSkinInfo** skin_info) {
  return platform::d3dx::CreateSkin(vertex_count, platform::d3dx::ElementsFromFvf(fvf), bone_count, skin_info);
}
