// The .x hierarchy loader: frames with their transformation matrices and mesh containers,
// built through the caller's allocator, and the data it does not read itself handed to the
// caller's user-data callbacks. Frames nest through an explicit stack. Whatever was built is
// destroyed through the allocator when the load fails.
#include <mutex>

#include "platform/d3dx/anim_load.h"
#include "platform/d3dx/com_object.h"
#include "platform/d3dx/d3dx9_mesh.h"
#include "platform/d3dx/mesh_from_xfile.h"
#include "platform/d3dx/xfile_bytes.h"

namespace platform::d3dx {
namespace {

// Turns an .x file in memory into a frame tree and, on request, an animation controller. The entry
// point passes over one enumeration twice: HierarchyLoader builds frames and mesh containers, then
// ReadAnimationSets gathers the animation, and MakeController runs last, once the root is settled.
// New objects are hung into the tree through a pointer to the empty link they belong in, so a
// failed load can be undone from the first frame. The options of each call are also recorded under
// the mutex, for the test functions at the end.
std::mutex g_options_mutex;
std::vector<DWORD> g_load_options;

GUID HierarchyTypeOf(ID3DXFileData* data) {
  GUID type{};
  data->GetType(&type);
  return type;
}

// The object's name, or null for an unnamed one.
const char* NameOf(ID3DXFileData* data, std::string& storage) {
  SIZE_T length = 0;
  // The length includes the terminating zero, so 1 means an empty name, which counts as unnamed.
  // "Arm" gives 4: four bytes are filled, then the string is cut to 3.
  if (FAILED(data->GetName(nullptr, &length)) || length <= 1) return nullptr;
  storage.resize(length);
  if (FAILED(data->GetName(storage.data(), &length))) return nullptr;
  storage.resize(length - 1);
  // Points into storage, which must outlive the use of the name.
  return storage.c_str();
}

class HierarchyLoader {
 public:
  HierarchyLoader(const DWORD options, IDirect3DDevice9* device, ID3DXAllocateHierarchy* allocator,
                  ID3DXLoadUserData* user_data)
      : options_(options), device_(device), allocator_(allocator), user_data_(user_data) {}

  // Reads every top-level object; the frames built so far hang from `first` even on failure.
  HRESULT LoadTopLevel(ID3DXFileEnumObject* enumeration, D3DXFRAME*& first) {
    SIZE_T count = 0;
    enumeration->GetChildren(&count);
    // The empty link for the next top-level frame: first `first` itself, later the sibling link at
    // the end of the chain.
    D3DXFRAME** slot = &first;
    for (SIZE_T i = 0; i < count; ++i) {
      ID3DXFileData* data = nullptr;
      HRESULT hr = enumeration->GetChild(i, &data);
      if (FAILED(hr)) return hr;
      const Releaser release(data);
      const GUID type = HierarchyTypeOf(data);
      if (type == TID_D3DRMFrame) {
        hr = LoadFrameTree(data, slot);
      } else if (type == TID_D3DRMMesh) {
        // A mesh outside any frame gets an unnamed frame to hold it.
        hr = NewFrame(nullptr, slot);
        if (SUCCEEDED(hr)) hr = LoadMeshContainer(data, &(*slot)->pMeshContainer);
      } else if (type == TID_D3DRMAnimationSet || type == DXFILEOBJ_AnimTicksPerSecond) {
        continue;  // read by ReadAnimationSets
      } else if (user_data_) {
        hr = user_data_->LoadTopLevelData(data);
      }
      if (FAILED(hr)) return hr;
      while (*slot) slot = &(*slot)->pFrameSibling;
    }
    // A file that yields no frame fails even if user data was read; the entry point relies on this
    // when it dereferences first after success.
    return first ? D3D_OK : E_FAIL;
  }

 private:
  HRESULT NewFrame(const char* name, D3DXFRAME** slot) {
    D3DXFRAME* frame = nullptr;
    const HRESULT hr = allocator_->CreateFrame(name, &frame);
    if (FAILED(hr)) return hr;
    if (!frame) return E_FAIL;
    // The identity stands if the file gives no matrix. The links are cleared before the frame is
    // hung in, because a failed load walks them to destroy the tree.
    D3DXMatrixIdentity(&frame->TransformationMatrix);
    frame->pMeshContainer = nullptr;
    frame->pFrameSibling = nullptr;
    frame->pFrameFirstChild = nullptr;
    *slot = frame;
    return D3D_OK;
  }

  struct OpenFrame {
    ID3DXFileData* data;  // one reference, dropped when the frame is done
    D3DXFRAME* frame;
    SIZE_T next_child;
    SIZE_T child_count;
    // The empty link where the next child frame goes; container_slot does the same for meshes.
    D3DXFRAME** child_slot;
    D3DXMESHCONTAINER** container_slot;
  };

  HRESULT LoadFrameTree(ID3DXFileData* data, D3DXFRAME** slot) {
    std::vector<OpenFrame> open;
    HRESULT hr = OpenFrameAt(data, slot, open);
    while (SUCCEEDED(hr) && !open.empty()) {
      OpenFrame& top = open.back();
      if (top.next_child >= top.child_count) {
        top.data->Release();
        open.pop_back();
        continue;
      }
      ID3DXFileData* child = nullptr;
      // The index advances before the child is loaded, since opening a child frame can move top.
      hr = top.data->GetChild(top.next_child++, &child);
      if (SUCCEEDED(hr)) {
        const Releaser release(child);
        hr = LoadFrameChild(child, top, open);
      }
    }
    // Only a failure leaves entries here, each still holding its reference.
    for (OpenFrame& left : open) left.data->Release();
    return hr;
  }

  HRESULT OpenFrameAt(ID3DXFileData* data, D3DXFRAME** slot, std::vector<OpenFrame>& open) {
    std::string name;
    const HRESULT hr = NewFrame(NameOf(data, name), slot);
    if (FAILED(hr)) return hr;
    SIZE_T children = 0;
    data->GetChildren(&children);
    // The entry's own reference keeps the data usable until its last child is read, after the
    // caller has let go of its own.
    data->AddRef();
    D3DXFRAME* const frame = *slot;
    open.push_back({data, frame, 0, children, &frame->pFrameFirstChild, &frame->pMeshContainer});
    return D3D_OK;
  }

  // `top` may move when a child frame opens: it is used before that only.
  HRESULT LoadFrameChild(ID3DXFileData* child, OpenFrame& top, std::vector<OpenFrame>& open) {
    const GUID type = HierarchyTypeOf(child);
    if (type == TID_D3DRMFrame) {
      if (child->IsReference()) return D3D_OK;  // a frame is built once, where it is declared
      // Copied out of top because the push can move the entries; the link itself lies in a frame,
      // not in the stack.
      D3DXFRAME** const slot = top.child_slot;
      const HRESULT hr = OpenFrameAt(child, slot, open);
      // The new entry is last, so its parent is now at size - 2. With children A and B, A fills
      // the parent's first-child link and B then fills A's sibling link.
      if (SUCCEEDED(hr)) open[open.size() - 2].child_slot = &(*slot)->pFrameSibling;
      return hr;
    }
    if (type == TID_D3DRMFrameTransformMatrix) return ReadMatrix(child, top.frame->TransformationMatrix);
    if (type == TID_D3DRMMesh) {
      const HRESULT hr = LoadMeshContainer(child, top.container_slot);
      while (SUCCEEDED(hr) && *top.container_slot) top.container_slot = &(*top.container_slot)->pNextMeshContainer;
      return hr;
    }
    return user_data_ ? user_data_->LoadFrameChildData(top.frame, child) : D3D_OK;
  }

  static HRESULT ReadMatrix(ID3DXFileData* data, D3DXMATRIX& matrix) {
    SIZE_T size = 0;
    LPCVOID bytes = nullptr;
    HRESULT hr = data->Lock(&size, &bytes);
    if (FAILED(hr)) return hr;
    xfile::MemberBytes in(bytes, size);
    // The result is kept in hr so that Unlock also runs when the sixteen floats cannot be read.
    hr = in.Floats(&matrix._11, 16) ? D3D_OK : D3DXERR_INVALIDDATA;
    data->Unlock();
    return hr;
  }

  HRESULT LoadMeshContainer(ID3DXFileData* data, D3DXMESHCONTAINER** slot) {
    LoadedMesh loaded;
    HRESULT hr = LoadMeshData(data, options_, device_, loaded);
    if (FAILED(hr)) return hr;
    D3DXMESHDATA mesh_data{};
    mesh_data.Type = D3DXMESHTYPE_MESH;
    mesh_data.pMesh = loaded.mesh;
    D3DXMESHCONTAINER* container = nullptr;
    hr = allocator_->CreateMeshContainer(loaded.named ? loaded.name.c_str() : nullptr, &mesh_data,
                                         loaded.materials.empty() ? nullptr : loaded.materials.data(), nullptr,
                                         static_cast<DWORD>(loaded.materials.size()), loaded.adjacency.data(),
                                         loaded.skin, &container);
    // Success without a container leaves the mesh out: the slot stays empty for the next one, and
    // the mesh's other children are not handed on.
    if (FAILED(hr) || !container) return hr;
    // The container is linked before the user-data calls, so if one of them fails it is destroyed
    // along with its frame.
    container->pNextMeshContainer = nullptr;
    *slot = container;
    for (ID3DXFileData* const child : loaded.other_children) {
      if (!user_data_) break;
      hr = user_data_->LoadMeshChildData(container, child);
      if (FAILED(hr)) return hr;
    }
    return D3D_OK;
  }

  DWORD options_;
  IDirect3DDevice9* device_;
  ID3DXAllocateHierarchy* allocator_;
  ID3DXLoadUserData* user_data_;
};

}  // namespace
}  // namespace platform::d3dx

HRESULT D3DXLoadMeshHierarchyFromXInMemory(LPCVOID data, const DWORD size, const DWORD options,
                                           IDirect3DDevice9* device, ID3DXAllocateHierarchy* allocator,
                                           ID3DXLoadUserData* user_data, D3DXFRAME** root,
                                           ID3DXAnimationController** controller) {
  {
    const std::lock_guard lock(platform::d3dx::g_options_mutex);
    platform::d3dx::g_load_options.push_back(options);
  }
  if (controller) *controller = nullptr;
  if (!root) return D3DERR_INVALIDCALL;
  *root = nullptr;
  if (!data || size == 0 || !device || !allocator) return D3DERR_INVALIDCALL;
  ID3DXFile* file = nullptr;
  HRESULT hr = D3DXFileCreate(&file);
  if (FAILED(hr)) return hr;
  ID3DXFileEnumObject* enumeration = nullptr;
  // The templates come first because the enumeration needs them to parse the file's objects.
  hr = file->RegisterTemplates(D3DRM_XTEMPLATES, D3DRM_XTEMPLATE_BYTES);
  const D3DXF_FILELOADMEMORY memory{data, size};
  if (SUCCEEDED(hr)) hr = file->CreateEnumObject(&memory, D3DXF_FILELOAD_FROMMEMORY, &enumeration);
  file->Release();
  if (FAILED(hr)) return hr;
  D3DXFRAME* first = nullptr;
  platform::d3dx::HierarchyLoader loader(options, device, allocator, user_data);
  hr = loader.LoadTopLevel(enumeration, first);
  platform::d3dx::AnimationSets animation;
  if (SUCCEEDED(hr) && controller) hr = platform::d3dx::ReadAnimationSets(enumeration, animation);
  enumeration->Release();
  // A single frame becomes the root itself. Frames A and B get a new root whose first child is A,
  // with B still A's sibling.
  if (SUCCEEDED(hr) && first->pFrameSibling) {
    // Several top-level frames become the children of one unnamed root.
    D3DXFRAME* top = nullptr;
    hr = allocator->CreateFrame(nullptr, &top);
    if (SUCCEEDED(hr) && top) {
      D3DXMatrixIdentity(&top->TransformationMatrix);
      top->pMeshContainer = nullptr;
      top->pFrameSibling = nullptr;
      top->pFrameFirstChild = first;
      first = top;
    } else if (SUCCEEDED(hr)) {
      hr = E_FAIL;
    }
  }
  // Without animation sets the load succeeds and the controller stays null.
  if (SUCCEEDED(hr) && controller && !animation.sets.empty())
    hr = platform::d3dx::MakeController(first, animation, controller);
  if (FAILED(hr)) {
    // The destroy walk follows siblings too, so it also clears several top-level frames that never
    // got a common root.
    if (first) D3DXFrameDestroy(first, allocator);
    return hr;
  }
  *root = first;
  return D3D_OK;
}

namespace platform::test {
// Returns a copy made under the lock, so later loads do not change what the caller holds.
std::vector<DWORD> MeshHierarchyLoadOptions() {
  const std::lock_guard lock(d3dx::g_options_mutex);
  return d3dx::g_load_options;
}
void ResetMeshControls() {
  const std::lock_guard lock(d3dx::g_options_mutex);
  d3dx::g_load_options.clear();
  SetMeshCreationFailure(S_OK);
}
}  // namespace platform::test
