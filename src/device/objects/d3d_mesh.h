// D3DMesh: the mesh container of a 3D object's frame hierarchy. It carries the D3DX container
// fields and what the device layer adds: a reference count, the source path (the second base
// for texture paths), the vertex alpha level with the saved base colours, per-material names,
// textures, second textures and flags, a string for its users, for a skinned container the
// bind-pose mesh, the attribute table of the drawn mesh and the bone matrix pointers, and the
// 3D field's slot (how many field preparations refer to the container, and its field data).
// Every live container is in the container list (object lock).
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {

class D3DObject;
class D3DTexture;

// Material flag: the material's texture file name begins with "@".
inline constexpr std::uint8_t D3DMeshMaterialAtTexture = 1;

// The vertex alpha of a container whose vertices were given levels of their own.
inline constexpr std::uint32_t D3DMeshVertexAlphaGraded = 256;
// The factor (0..1) of a vertex's base alpha at its position.
using VertexAlphaFactor = float (*)(const D3DXVECTOR3& position, const void* user);

// Whether meshes are cloned by declaration (the ShaderEnable setting, the shader switch and a
// device with vertex shaders) rather than by flexible vertex format.
bool MeshShaderPathOn();
// A copy of the mesh with its options and vertex layout (by declaration or by format), with a
// colour element added when asked and missing.
HRESULT CloneMeshLayout(ID3DXMesh* mesh, bool by_declaration, bool add_color, ID3DXMesh** clone);
// Sets the colour element (COLOR 0) of every vertex; nothing without one or when the lock fails.
void FillVertexColors(ID3DXMesh* mesh, D3DCOLOR color);

// What the 3D field keeps per container (its subsets); the field library derives from it. It is
// destroyed with the container, and a copy of the container starts without it.
struct D3DMeshFieldData {
  virtual ~D3DMeshFieldData() = default;
};

class D3DMesh final : public D3DXMESHCONTAINER {
 public:
  // A container with one reference, entered in the container list.
  D3DMesh();
  D3DMesh(const D3DMesh&) = delete;
  D3DMesh& operator=(const D3DMesh&) = delete;

  void AddRef() { ++reference_count; }
  // At zero the container releases everything it holds and leaves the list.
  std::uint32_t Release();

  // Copies the materials (ambient = diffuse, no file name), names a material after the "#"
  // in its texture file name, and loads each texture beside `base_path` (else beside the
  // source path). A texture that fails to load leaves the material without one.
  HRESULT SetMaterials(const D3DXMATERIAL* materials, DWORD count, const WCHAR* base_path);
  // Sets the world transform for drawing this container of `frame`: identity when skinned,
  // else the frame's combined matrix; the application's world matrix records it.
  static HRESULT SetWorldTransform(D3DXFRAME* frame, D3DMesh* container);
  // Draws the containers of the frame tree (skinning each first), subset by subset; stops at
  // the first failure.
  static HRESULT Draw(D3DXFRAME* frame);
  // Draws one subset with its material and stage-0 texture (a failing SetTexture is logged).
  HRESULT DrawMaterialSubset(DWORD attribute);
  // Fades the vertices to `alpha` (0..255), giving the mesh a colour element first if needed.
  HRESULT SetVertexAlpha(int alpha);
  // Each vertex's alpha becomes its base alpha times factor(position) (0..255), the colour element
  // added first if needed; vertex_alpha becomes D3DMeshVertexAlphaGraded.
  HRESULT SetVertexAlphaBy(VertexAlphaFactor factor, const void* user);
  // A container visitor (user: the alpha level); continues when the alpha was set.
  static int VertexAlphaVisitor(D3DObject* object, D3DXFRAME* frame, D3DMesh* container, void* user);
  // A copy of this container and of the chain after it; textures shared, bones unbound.
  HRESULT Clone(D3DMesh** copy) const;
  // Releases this container and the chain after it.
  void ReleaseChain();

  // The mesh that is drawn (for a skinned container, the clone that receives skinned vertices).
  ID3DXMesh* mesh() const { return MeshData.pMesh; }
  bool skinned() const { return pSkinInfo != nullptr; }

  std::uint32_t reference_count = 1;
  std::u16string source_path;
  std::uint32_t vertex_alpha = 255;  // 0..255, or D3DMeshVertexAlphaGraded
  std::vector<D3DCOLOR> base_colors;
  std::vector<std::optional<std::string>> material_names;
  std::vector<D3DTexture*> textures;
  std::vector<D3DTexture*> second_textures;
  std::vector<std::uint8_t> material_flags;
  std::string user_string;
  ID3DXMesh* bind_pose = nullptr;
  std::vector<D3DXATTRIBUTERANGE> attribute_table;
  std::vector<D3DXMATRIX*> bone_matrices;
  std::uint32_t field_preparations = 0;
  std::unique_ptr<D3DMeshFieldData> field_data;

 private:
  ~D3DMesh();
  HRESULT CloneOne(D3DMesh& copy) const;
  HRESULT AddColorElement(ID3DXMesh*& target);
  // The mesh that holds the colours (the bind pose when skinned) with a colour element, and
  // the element's offset; the skinning is waited for first.
  HRESULT ColorTarget(ID3DXMesh*& target, DWORD& offset);
  // Keeps the vertices' colours as the base colours at the first change, then gives each vertex
  // the alpha alpha_of(vertex bytes, base colour) over the base red, green and blue; vertex_alpha
  // becomes `level`.
  template <typename AlphaOf>
  HRESULT RewriteAlphas(ID3DXMesh* target, DWORD offset, std::uint32_t level, AlphaOf alpha_of);
  std::list<D3DMesh*>::iterator listed_;
};

}  // namespace tovrane
