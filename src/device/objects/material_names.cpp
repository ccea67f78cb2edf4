// The material-name pass over a model file before it is loaded: the names of the Material
// objects, in one group per Mesh (the first group, "", holds materials outside any mesh). An
// unnamed material takes the first group's name at the same place. The walk goes through
// frames, meshes and material lists with an explicit stack.
#include <string>
#include <vector>

#include "device/objects/allocate_hierarchy.h"
#include "platform/d3dx/d3dx9_xfile.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {

const char MeshMaterialNameTemplate[] =
    "xof 0303txt 0032\ntemplate MeshMaterialName {\n <DC475F64-B932-4f21-95D2-9254B8D0157D>\n DWORD nMaterials;\n"
    " array STRING names[nMaterials];\n}";
static_assert(sizeof(MeshMaterialNameTemplate) - 1 == MeshMaterialNameTemplateLength);

namespace {

std::string NameOf(ID3DXFileData* data) {
  SIZE_T size = 0;
  if (FAILED(data->GetName(nullptr, &size)) || size <= 1) return {};
  std::string name(size, '\0');
  if (FAILED(data->GetName(name.data(), &size))) return {};
  name.resize(size - 1);
  return name;
}

void AddMaterial(std::vector<MaterialNameGroup>& groups, std::string name) {
  std::vector<std::string>& names = groups.back().names;
  names.push_back(std::move(name));
  const std::vector<std::string>& first = groups.front().names;
  if (names.back().empty() && first.size() >= names.size()) names.back() = first[names.size() - 1];
}

struct Open {
  ID3DXFileData* data;  // one reference
  SIZE_T next;
};

// Visits one object; objects whose children are walked are pushed.
void Visit(ID3DXFileData* data, std::vector<MaterialNameGroup>& groups, std::vector<Open>& open) {
  GUID type{};
  data->GetType(&type);
  if (type == TID_D3DRMMaterial) {
    AddMaterial(groups, NameOf(data));
    return;
  }
  if (type == TID_D3DRMMesh) {
    groups.push_back({NameOf(data), {}});
  } else if (!(type == TID_D3DRMFrame) && !(type == TID_D3DRMMeshMaterialList)) {
    return;
  }
  data->AddRef();
  open.push_back({data, 0});
}

HRESULT WalkTopLevel(ID3DXFileEnumObject* enumeration, std::vector<MaterialNameGroup>& groups) {
  std::vector<Open> open;
  HRESULT hr = S_OK;
  for (SIZE_T top = 0; SUCCEEDED(hr); ++top) {
    ID3DXFileData* data = nullptr;
    hr = enumeration->GetChild(top, &data);
    if (hr == DXFILEERR_NOMOREOBJECTS) return S_OK;
    if (FAILED(hr)) break;
    Visit(data, groups, open);
    data->Release();
    while (SUCCEEDED(hr) && !open.empty()) {
      ID3DXFileData* child = nullptr;
      hr = open.back().data->GetChild(open.back().next++, &child);
      if (hr == DXFILEERR_NOMOREOBJECTS) {
        open.back().data->Release();
        open.pop_back();
        hr = S_OK;
        continue;
      }
      if (FAILED(hr)) break;
      Visit(child, groups, open);
      child->Release();
    }
  }
  for (Open& left : open) left.data->Release();
  return hr;
}

}  // namespace

HRESULT AllocateHierarchy::LoadMaterialNames(const void* bytes, const SIZE_T size) {
  groups_.assign(1, MaterialNameGroup{});
  ID3DXFile* file = nullptr;
  ID3DXFileEnumObject* enumeration = nullptr;
  HRESULT hr = D3DXFileCreate(&file);
  if (SUCCEEDED(hr)) hr = file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
  if (SUCCEEDED(hr)) hr = file->RegisterTemplates(MeshMaterialNameTemplate, MeshMaterialNameTemplateLength);
  const D3DXF_FILELOADMEMORY memory{bytes, size};
  if (SUCCEEDED(hr)) hr = file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, &enumeration);
  if (SUCCEEDED(hr)) hr = WalkTopLevel(enumeration, groups_);
  if (enumeration) enumeration->Release();
  if (file) file->Release();
  if (FAILED(hr)) LogPrintfA("%s: %s", "AllocateHierarchy::LoadMaterialNames", GetHResultText(hr));
  return hr;
}

}  // namespace tovrane
