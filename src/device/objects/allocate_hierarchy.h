// The program's callbacks of the .x hierarchy loader. AllocateHierarchy makes the frames and
// the mesh containers (D3DMesh) of one D3DObject and carries the material names collected from
// the file beforehand (LoadMaterialNames); D3DObjLoadUserData reads the program's own data
// objects: the transform and event records at the top level and the material names of a mesh.
#pragma once

#include <string>
#include <vector>

#include "platform/d3dx/d3dx9_mesh.h"

namespace tovrane {

class D3DObject;

// The "MeshMaterialName" template: per mesh, one name per material in material order.
inline constexpr GUID MeshMaterialNameTemplateId = {
    0xDC475F64, 0xB932, 0x4F21, {0x95, 0xD2, 0x92, 0x54, 0xB8, 0xD0, 0x15, 0x7D}};
// The object's transform record: scale, rotation in degrees, translation (nine floats).
inline constexpr GUID ObjectTransformTemplateId = {
    0xDC2BED6E, 0x02A4, 0x41C5, {0x98, 0xE9, 0xA3, 0x82, 0x69, 0xDE, 0x04, 0x59}};
// An animation set's events: set name, playback type, count, then time, kind, value per event.
inline constexpr GUID AnimationEventsTemplateId = {
    0x46787183, 0xA277, 0x4CCB, {0xB4, 0xFB, 0xFA, 0x4E, 0xCA, 0x56, 0x76, 0xF6}};
// The template text registered for the material-name pass, exactly as stored.
extern const char MeshMaterialNameTemplate[];
inline constexpr unsigned MeshMaterialNameTemplateLength = 138;

struct MaterialNameGroup {
  std::string name;  // the mesh's name; "" for materials outside any mesh
  std::vector<std::string> names;
};

class AllocateHierarchy final : public ID3DXAllocateHierarchy {
 public:
  explicit AllocateHierarchy(D3DObject* object) : object_(object) {}

  // Collects the Material names of the file, one group per Mesh. Failures are logged.
  HRESULT LoadMaterialNames(const void* bytes, SIZE_T size);
  const std::vector<MaterialNameGroup>& groups() const { return groups_; }

  HRESULT CreateFrame(LPCSTR name, D3DXFRAME** frame) override;
  HRESULT CreateMeshContainer(LPCSTR name, const D3DXMESHDATA* mesh_data, const D3DXMATERIAL* materials,
                              const D3DXEFFECTINSTANCE* effect_instances, DWORD material_count,
                              const DWORD* adjacency, ID3DXSkinInfo* skin_info,
                              D3DXMESHCONTAINER** container) override;
  HRESULT DestroyFrame(D3DXFRAME* frame) override;
  HRESULT DestroyMeshContainer(D3DXMESHCONTAINER* container) override;

 private:
  HRESULT FillContainer(class D3DMesh& mesh, LPCSTR name, const D3DXMESHDATA* mesh_data,
                        const D3DXMATERIAL* materials, DWORD material_count, const DWORD* adjacency,
                        ID3DXSkinInfo* skin_info);
  void ApplyGroupNames(class D3DMesh& mesh) const;

  D3DObject* object_;
  std::vector<MaterialNameGroup> groups_;
};

class D3DObjLoadUserData final : public ID3DXLoadUserData {
 public:
  explicit D3DObjLoadUserData(D3DObject* object) : object_(object) {}

  HRESULT LoadTopLevelData(ID3DXFileData* data) override;
  HRESULT LoadFrameChildData(D3DXFRAME*, ID3DXFileData*) override { return S_OK; }
  HRESULT LoadMeshChildData(D3DXMESHCONTAINER* container, ID3DXFileData* data) override;

 private:
  D3DObject* object_;
};

}  // namespace tovrane
