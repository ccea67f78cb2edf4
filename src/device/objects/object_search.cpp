// Walking and searching a 3D object's hierarchy for its owners: container visitors, frames by
// the end of their names, materials by name, and vertex-declaration helpers.
#include <cctype>
#include <cstring>
#include <vector>

#include "device/objects/d3d_mesh.h"
#include "device/objects/d3d_object.h"
#include "platform/d3dx/frame_walk.h"
#include "platform/kernel/strings.h"

namespace tovrane {
namespace {

// Compares the tail only: "Bip01_Head" with "_HEAD" starts at index 10 - 5 = 5 and matches. An
// empty text matches every name.
bool EndsWithIgnoringCase(const char* name, const char* text) {
  const std::size_t length = std::strlen(name), suffix = std::strlen(text);
  if (suffix > length) return false;
  for (std::size_t i = 0; i < suffix; ++i)
    if (std::tolower(static_cast<unsigned char>(name[length - suffix + i])) !=
        std::tolower(static_cast<unsigned char>(text[i])))
      return false;
  return true;
}

bool IsEnd(const D3DVERTEXELEMENT9& element) { return element.Stream == 0xFF && element.Type == D3DDECLTYPE_UNUSED; }

}  // namespace

// A visitor returns nonzero to go on and 0 to end the walk.
int D3DObject::ForEachMeshContainer(D3DXFRAME* frame, const ContainerVisitor visit, void* user) {
  return platform::d3dx::WalkContainers(frame, [&](D3DXFRAME* owner, D3DXMESHCONTAINER* container) {
           return visit(this, owner, static_cast<D3DMesh*>(container), user) != 0;
         })
             ? 1
             : 0;
}

// Setting found makes the visitor return false, so the first match in walk order wins. A null name
// or text counts as empty, so a null text matches the first frame visited.
D3DXFRAME* FindFrameBySuffix(D3DXFRAME* frame, const char* text) {
  D3DXFRAME* found = nullptr;
  platform::d3dx::WalkFrames(frame, [&](D3DXFRAME* candidate) {
    if (EndsWithIgnoringCase(candidate->Name ? candidate->Name : "", text ? text : "")) found = candidate;
    return found == nullptr;
  });
  return found;
}

// The stack takes the sibling before the child: for A with child B and sibling C, where C has
// child D, the order is A, C, D, B. This decides which frame wins when several names share the
// ending.
D3DXFRAME* D3DObject::FindFrame(D3DXFRAME* frame, const char* name) {
  std::vector<D3DXFRAME*> pending;  // the data chooses the depth: no recursion
  if (frame) pending.push_back(frame);
  while (!pending.empty()) {
    D3DXFRAME* const candidate = pending.back();
    pending.pop_back();
    if (EndsWithIgnoringCase(candidate->Name ? candidate->Name : "", name ? name : "")) return candidate;
    if (candidate->pFrameFirstChild) pending.push_back(candidate->pFrameFirstChild);
    if (candidate->pFrameSibling) pending.push_back(candidate->pFrameSibling);  // visited first
  }
  return nullptr;
}

// A visitor for ForEachMeshContainer, with the MaterialQuery as its user pointer. It returns 1
// even after a match, so every container is searched; index then belongs to the container added
// last.
int FindMaterialByName(D3DObject*, D3DXFRAME*, D3DMesh* container, void* user) {
  auto* const query = static_cast<MaterialQuery*>(user);
  for (std::size_t i = 0; i < container->material_names.size(); ++i) {
    const std::optional<std::string>& name = container->material_names[i];
    // A slot without a name is skipped and does not count as an empty name.
    if (name && _stricmp(name->c_str(), query->name.c_str()) == 0) {
      query->index = static_cast<int>(i);
      query->containers.push_back(container);
      // One match is enough, so a container with the name in two slots is added once, with the
      // lower slot.
      break;
    }
  }
  return 1;
}

// Failure is all bits set because 0 is a valid offset, that of an element at the start of the
// vertex.
DWORD GetVertexElementOffset(ID3DXMesh* mesh, const BYTE usage, const BYTE usage_index) {
  D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE];
  if (!mesh || FAILED(mesh->GetDeclaration(declaration))) return 0xFFFFFFFFu;
  for (UINT i = 0; i < MAX_FVF_DECL_SIZE && !IsEnd(declaration[i]); ++i)
    if (declaration[i].Usage == usage && declaration[i].UsageIndex == usage_index) return declaration[i].Offset;
  return 0xFFFFFFFFu;
}

// Leaves the declaration unchanged when the usage and index are already there or when it is full.
void AddVertexElement(D3DVERTEXELEMENT9 declaration[MAX_FVF_DECL_SIZE], const D3DVERTEXELEMENT9& element) {
  UINT count = 0;
  for (; count < MAXD3DDECLLENGTH && !IsEnd(declaration[count]); ++count)
    if (declaration[count].Usage == element.Usage && declaration[count].UsageIndex == element.UsageIndex) return;
  // The array has one place more than the longest declaration, kept for the end marker written at
  // count + 1.
  if (count >= MAXD3DDECLLENGTH) return;
  // Measured while the old end marker still stands at count. After a float3 position and a float3
  // normal the new element lands at 12 + 12 = 24, whatever offset the caller filled in.
  const WORD offset = static_cast<WORD>(D3DXGetDeclVertexSize(declaration, 0));
  declaration[count] = element;
  declaration[count].Offset = offset;
  declaration[count + 1] = D3DDECL_END();
}

}  // namespace tovrane
