// The D3DX meshes, skin information and frame hierarchies over our software device: meshes in
// the device's vertex and index buffers (a flexible vertex format or a declaration, 16- or
// 32-bit indices, an attribute per face, an attribute table once sorted), bones with their
// influences, and the loader that builds a frame hierarchy with mesh containers from a .x file
// through the caller's allocation and user-data callbacks.
#pragma once

#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9.h"
#include "platform/d3dx/d3dx9_effect.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/d3dx/d3dx9_xfile.h"

constexpr UINT MAX_FVF_DECL_SIZE = MAXD3DDECLLENGTH + 1;

// Mesh options (D3DXMESH).
constexpr DWORD D3DXMESH_32BIT = 0x001;
constexpr DWORD D3DXMESH_DONOTCLIP = 0x002;
constexpr DWORD D3DXMESH_POINTS = 0x004;
constexpr DWORD D3DXMESH_RTPATCHES = 0x008;
constexpr DWORD D3DXMESH_NPATCHES = 0x4000;
constexpr DWORD D3DXMESH_VB_SYSTEMMEM = 0x010;
constexpr DWORD D3DXMESH_VB_MANAGED = 0x020;
constexpr DWORD D3DXMESH_VB_WRITEONLY = 0x040;
constexpr DWORD D3DXMESH_VB_DYNAMIC = 0x080;
constexpr DWORD D3DXMESH_VB_SOFTWAREPROCESSING = 0x8000;
constexpr DWORD D3DXMESH_IB_SYSTEMMEM = 0x100;
constexpr DWORD D3DXMESH_IB_MANAGED = 0x200;
constexpr DWORD D3DXMESH_IB_WRITEONLY = 0x400;
constexpr DWORD D3DXMESH_IB_DYNAMIC = 0x800;
constexpr DWORD D3DXMESH_IB_SOFTWAREPROCESSING = 0x10000;
constexpr DWORD D3DXMESH_VB_SHARE = 0x1000;
constexpr DWORD D3DXMESH_USEHWONLY = 0x2000;
constexpr DWORD D3DXMESH_SYSTEMMEM = 0x110;
constexpr DWORD D3DXMESH_MANAGED = 0x220;
constexpr DWORD D3DXMESH_WRITEONLY = 0x440;
constexpr DWORD D3DXMESH_DYNAMIC = 0x880;
constexpr DWORD D3DXMESH_SOFTWAREPROCESSING = 0x18000;

// Mesh optimisation flags (D3DXMESHOPT); only the attribute sort changes anything here.
constexpr DWORD D3DXMESHOPT_COMPACT = 0x01000000;
constexpr DWORD D3DXMESHOPT_ATTRSORT = 0x02000000;
constexpr DWORD D3DXMESHOPT_VERTEXCACHE = 0x04000000;
constexpr DWORD D3DXMESHOPT_STRIPREORDER = 0x08000000;
constexpr DWORD D3DXMESHOPT_IGNOREVERTS = 0x10000000;
constexpr DWORD D3DXMESHOPT_DONOTSPLIT = 0x20000000;
constexpr DWORD D3DXMESHOPT_DEVICEINDEPENDENT = 0x00400000;

struct D3DXATTRIBUTERANGE {
  DWORD AttribId;
  DWORD FaceStart;
  DWORD FaceCount;
  DWORD VertexStart;
  DWORD VertexCount;
};

struct D3DXMATERIAL {
  D3DMATERIAL9 MatD3D;
  LPSTR pTextureFilename;
};

enum D3DXEFFECTDEFAULTTYPE { D3DXEDT_STRING = 1, D3DXEDT_FLOATS = 2, D3DXEDT_DWORD = 3 };

struct D3DXEFFECTDEFAULT {
  LPSTR pParamName;
  D3DXEFFECTDEFAULTTYPE Type;
  DWORD NumBytes;
  LPVOID pValue;
};

struct D3DXEFFECTINSTANCE {
  LPSTR pEffectFilename;
  DWORD NumDefaults;
  D3DXEFFECTDEFAULT* pDefaults;
};

struct ID3DXBaseMesh;
struct ID3DXMesh;
struct ID3DXPMesh;
struct ID3DXPatchMesh;
struct ID3DXSkinInfo;
struct ID3DXAnimationController;

enum D3DXMESHDATATYPE { D3DXMESHTYPE_MESH = 1, D3DXMESHTYPE_PMESH = 2, D3DXMESHTYPE_PATCHMESH = 3 };

struct D3DXMESHDATA {
  D3DXMESHDATATYPE Type;
  union {
    ID3DXMesh* pMesh;
    ID3DXPMesh* pPMesh;
    ID3DXPatchMesh* pPatchMesh;
  };
};

struct D3DXMESHCONTAINER {
  LPSTR Name;
  D3DXMESHDATA MeshData;
  D3DXMATERIAL* pMaterials;
  D3DXEFFECTINSTANCE* pEffects;
  DWORD NumMaterials;
  DWORD* pAdjacency;
  ID3DXSkinInfo* pSkinInfo;
  D3DXMESHCONTAINER* pNextMeshContainer;
};

struct D3DXFRAME {
  LPSTR Name;
  D3DXMATRIX TransformationMatrix;
  D3DXMESHCONTAINER* pMeshContainer;
  D3DXFRAME* pFrameSibling;
  D3DXFRAME* pFrameFirstChild;
};

using LPD3DXFRAME = D3DXFRAME*;
using LPD3DXMESHCONTAINER = D3DXMESHCONTAINER*;
using LPD3DXMESH = ID3DXMesh*;
using LPD3DXSKININFO = ID3DXSkinInfo*;
using LPD3DXFILEDATA = ID3DXFileData*;

struct ID3DXBaseMesh : IUnknown {
  // Draws the faces of one attribute: by the attribute table when the mesh has one, else by
  // the runs of faces carrying the attribute.
  virtual HRESULT DrawSubset(DWORD attribute) = 0;
  virtual DWORD GetNumFaces() = 0;
  virtual DWORD GetNumVertices() = 0;
  // 0 when the declaration has no flexible-format equivalent.
  virtual DWORD GetFVF() = 0;
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
  virtual DWORD GetNumBytesPerVertex() = 0;
  virtual DWORD GetOptions() = 0;
  virtual HRESULT GetDevice(IDirect3DDevice9** device) = 0;
  // Copies with another vertex layout: elements present in both (by usage and usage index)
  // are converted, new ones start at zero; faces, attributes and the attribute table carry over.
  virtual HRESULT CloneMeshFVF(DWORD options, DWORD fvf, IDirect3DDevice9* device, ID3DXMesh** clone) = 0;
  virtual HRESULT CloneMesh(DWORD options, const D3DVERTEXELEMENT9* declaration, IDirect3DDevice9* device,
                            ID3DXMesh** clone) = 0;
  virtual HRESULT GetVertexBuffer(IDirect3DVertexBuffer9** buffer) = 0;
  virtual HRESULT GetIndexBuffer(IDirect3DIndexBuffer9** buffer) = 0;
  virtual HRESULT LockVertexBuffer(DWORD flags, LPVOID* data) = 0;
  virtual HRESULT UnlockVertexBuffer() = 0;
  virtual HRESULT LockIndexBuffer(DWORD flags, LPVOID* data) = 0;
  virtual HRESULT UnlockIndexBuffer() = 0;
  // With a null table only the size is returned.
  virtual HRESULT GetAttributeTable(D3DXATTRIBUTERANGE* table, DWORD* size) = 0;
  // Three entries per face: the face across edge k, 0xFFFFFFFF at an open edge. Vertices whose
  // positions lie within epsilon on every axis count as one (epsilon 0: equal positions).
  virtual HRESULT GenerateAdjacency(FLOAT epsilon, DWORD* adjacency) = 0;
};

struct ID3DXMesh : ID3DXBaseMesh {
  virtual HRESULT LockAttributeBuffer(DWORD flags, DWORD** data) = 0;
  virtual HRESULT UnlockAttributeBuffer() = 0;
  // D3DXMESHOPT_ATTRSORT sorts the faces by attribute (stable) and builds the attribute table;
  // the other flags change nothing. Adjacency and the face remap follow the faces.
  virtual HRESULT OptimizeInplace(DWORD flags, const DWORD* adjacency_in, DWORD* adjacency_out, DWORD* face_remap,
                                  ID3DXBuffer** vertex_remap) = 0;
  virtual HRESULT SetAttributeTable(const D3DXATTRIBUTERANGE* table, DWORD size) = 0;
};

struct ID3DXSkinInfo : IUnknown {
  virtual HRESULT SetBoneInfluence(DWORD bone, DWORD count, const DWORD* vertices, const FLOAT* weights) = 0;
  virtual DWORD GetNumBoneInfluences(DWORD bone) = 0;
  virtual HRESULT GetBoneInfluence(DWORD bone, DWORD* vertices, FLOAT* weights) = 0;
  // The largest number of bones that influence one vertex.
  virtual HRESULT GetMaxVertexInfluences(DWORD* most) = 0;
  virtual DWORD GetNumBones() = 0;
  virtual HRESULT SetBoneName(DWORD bone, LPCSTR name) = 0;
  virtual LPCSTR GetBoneName(DWORD bone) = 0;
  virtual HRESULT SetBoneOffsetMatrix(DWORD bone, const D3DXMATRIX* offset) = 0;
  virtual D3DXMATRIX* GetBoneOffsetMatrix(DWORD bone) = 0;
  virtual HRESULT Clone(ID3DXSkinInfo** clone) = 0;
  virtual HRESULT SetFVF(DWORD fvf) = 0;
  virtual HRESULT SetDeclaration(const D3DVERTEXELEMENT9* declaration) = 0;
  virtual DWORD GetFVF() = 0;
  virtual HRESULT GetDeclaration(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]) = 0;
  // Writes every vertex of the destination: positions by the weighted bone matrices, normals
  // by the weighted inverse-transpose matrices (the bone matrices when null); other elements
  // are copied. Both buffers use the skin's vertex layout.
  virtual HRESULT UpdateSkinnedMesh(const D3DXMATRIX* bone_transforms, const D3DXMATRIX* inverse_transposes,
                                    LPCVOID source, void* destination) = 0;
};

// The callbacks through which the hierarchy loader allocates (no IUnknown, as documented).
struct ID3DXAllocateHierarchy {
  virtual HRESULT CreateFrame(LPCSTR name, D3DXFRAME** frame) = 0;
  virtual HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* mesh_data, const D3DXMATERIAL* materials,
                                      const D3DXEFFECTINSTANCE* effect_instances, DWORD material_count,
                                      const DWORD* adjacency, ID3DXSkinInfo* skin_info,
                                      D3DXMESHCONTAINER** container) = 0;
  virtual HRESULT DestroyFrame(D3DXFRAME* frame) = 0;
  virtual HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* container) = 0;

 protected:
  ~ID3DXAllocateHierarchy() = default;
};

// The callbacks that receive the data objects the loader does not read itself.
struct ID3DXLoadUserData {
  virtual HRESULT LoadTopLevelData(ID3DXFileData* data) = 0;
  virtual HRESULT LoadFrameChildData(D3DXFRAME* frame, ID3DXFileData* data) = 0;
  virtual HRESULT LoadMeshChildData(D3DXMESHCONTAINER* container, ID3DXFileData* data) = 0;

 protected:
  ~ID3DXLoadUserData() = default;
};

HRESULT D3DXCreateMesh(DWORD face_count, DWORD vertex_count, DWORD options, const D3DVERTEXELEMENT9* declaration,
                       IDirect3DDevice9* device, ID3DXMesh** mesh);
HRESULT D3DXCreateMeshFVF(DWORD face_count, DWORD vertex_count, DWORD options, DWORD fvf, IDirect3DDevice9* device,
                          ID3DXMesh** mesh);
HRESULT D3DXCreateSkinInfo(DWORD vertex_count, const D3DVERTEXELEMENT9* declaration, DWORD bone_count,
                           ID3DXSkinInfo** skin_info);
HRESULT D3DXCreateSkinInfoFVF(DWORD vertex_count, DWORD fvf, DWORD bone_count, ID3DXSkinInfo** skin_info);

// Every Mesh of a .x file in memory as one mesh: each under the combined transforms of its
// frames, the vertices in the layout that holds all of theirs, the materials concatenated in
// file order (each mesh's faces name its own), the faces sorted by material.
// 16-bit indices unless D3DXMESH_32BIT is given: more vertices than they reach is
// D3DXERR_INVALIDDATA. The adjacency (epsilon 0) and the materials are optional outputs; the
// effect instances, when asked for, name no effect.
HRESULT D3DXLoadMeshFromXInMemory(LPCVOID data, DWORD size, DWORD options, IDirect3DDevice9* device,
                                  ID3DXBuffer** adjacency, ID3DXBuffer** materials, ID3DXBuffer** effect_instances,
                                  DWORD* material_count, ID3DXMesh** mesh);

// Bytes of one vertex of the stream: the end of its furthest element.
UINT D3DXGetDeclVertexSize(const D3DVERTEXELEMENT9* declaration, DWORD stream);
// Elements before the end marker.
UINT D3DXGetDeclLength(const D3DVERTEXELEMENT9* declaration);
UINT D3DXGetFVFVertexSize(DWORD fvf);
HRESULT D3DXDeclaratorFromFVF(DWORD fvf, D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE]);
// D3DERR_INVALIDCALL when the declaration has no flexible-format equivalent.
HRESULT D3DXFVFFromDeclarator(const D3DVERTEXELEMENT9* declaration, DWORD* fvf);

// The unit normal of every vertex: the face normals ((v1 - v0) x (v2 - v0), whose length is twice
// the face's area) summed over the faces that use the vertex. The mesh needs FLOAT3 positions and
// normals; faces naming a vertex past the mesh's count are skipped. The adjacency is not needed.
// The nearest face of one attribute the ray (origin, direction; distance >= 0) meets: its
// number, the barycentric weights of its second and third corners and the distance. The list
// of all hits is not kept (null); the count of faces met is.
HRESULT D3DXIntersectSubset(ID3DXMesh* mesh, DWORD attribute, const D3DXVECTOR3* ray_position,
                            const D3DXVECTOR3* ray_direction, BOOL* hit, DWORD* face_index, FLOAT* u, FLOAT* v,
                            FLOAT* distance, ID3DXBuffer** all_hits, DWORD* hit_count);
HRESULT D3DXComputeNormals(ID3DXBaseMesh* mesh, const DWORD* adjacency);
// Tangents and binormals from the positions and the texture coordinates of stage `stage`: each
// face's directions of growing u and v summed over the faces that use a vertex and normalised.
// D3DX_DEFAULT for an index leaves that element alone; both D3DX_DEFAULT, or an element missing
// or not FLOAT3 (FLOAT2 coordinates), is D3DERR_INVALIDCALL. Wrap and adjacency are not needed.
HRESULT D3DXComputeTangent(ID3DXMesh* mesh, DWORD stage, DWORD tangent_index, DWORD binormal_index, DWORD wrap,
                           const DWORD* adjacency);

// Loads the frames, meshes (with materials, normals, texture coordinates, vertex colours and
// skin weights) of a .x file in memory. One top-level frame or mesh is the root; several are
// the children of an unnamed root. Other data goes to the user-data callbacks. With animation
// sets in the file and a controller asked for, the controller plays them on the frames (two
// tracks, the first set on track 0); otherwise the controller is null. On failure everything
// created is destroyed through the allocator.
HRESULT D3DXLoadMeshHierarchyFromXInMemory(LPCVOID data, DWORD size, DWORD options, IDirect3DDevice9* device,
                                           ID3DXAllocateHierarchy* allocator, ID3DXLoadUserData* user_data,
                                           D3DXFRAME** root, ID3DXAnimationController** controller);
// The first frame of that name (a null name finds an unnamed frame), depth first.
D3DXFRAME* D3DXFrameFind(const D3DXFRAME* root, LPCSTR name);
// Destroys the frame, its siblings and descendants and their mesh containers.
HRESULT D3DXFrameDestroy(D3DXFRAME* root, ID3DXAllocateHierarchy* allocator);

namespace platform::test {
// While set to a failure, D3DXCreateMesh and D3DXCreateMeshFVF return it.
void SetMeshCreationFailure(HRESULT failure);
// The mesh options of every D3DXLoadMeshHierarchyFromXInMemory call since the last reset.
std::vector<DWORD> MeshHierarchyLoadOptions();
void ResetMeshControls();
}  // namespace platform::test
