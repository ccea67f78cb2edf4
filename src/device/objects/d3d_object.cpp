// D3DObject's life: construction (listed), naming (the key index), finding by name, the last
// release and the release of everything left when the application is destroyed.
#include "device/objects/d3d_object.h"

#include <iterator>
#include <new>

#include "device/d3d/d3d_application.h"
#include "device/d3d/device_lock.h"
#include "device/d3d/texture.h"
#include "device/fonts/font_lifecycle.h"
#include "device/objects/allocate_hierarchy.h"
#include "device/objects/d3d_mesh.h"
#include "device/objects/object_registry.h"
#include "device/objects/skinning_pool.h"
#include "device/sound/direct_sound.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {
namespace {

// The objects go after the fonts when the application is destroyed.
void RegisterShutdown() {
  // The static initializer runs once, when the first D3DObject is constructed; later constructions
  // find the steps already registered.
  static const bool registered = [] {
    device_fonts::RegisterFontDestroyStep();
    D3DApplication::AddDestroyStep(D3DDestroyStage::BeforeLiveSets, D3DObject::ShutdownAll);
    return true;
  }();
  (void)registered;
}

}  // namespace

D3DObject::D3DObject() {
  RegisterShutdown();
  D3DXMatrixIdentity(&base_matrix);
  D3DXMatrixIdentity(&world_matrix);
  const ObjectLockScope lock;
  ObjectList().push_back(this);
  listed_ = std::prev(ObjectList().end());
}

// The device-layer lock comes first: the containers release textures, which take it.
D3DObject::~D3DObject() {
  const DeviceLockScope device_lock;
  const ObjectLockScope lock;
  // Called while the object is still whole, with its frames, controller and key in place, but
  // under both locks.
  if (destroy_callback) destroy_callback(this, destroy_user);
  // The frame tree is counted apart from the object, so it is destroyed only when its last holder
  // lets go. The allocator supplies the DestroyFrame and DestroyMeshContainer that match how the
  // tree was built.
  if (root && --root->reference_count == 0) {
    AllocateHierarchy allocator(this);
    D3DXFrameDestroy(root, &allocator);
  }
  root = nullptr;
  if (controller) controller->Release();
  set_name_cache.clear();
  for (auto& [set_name, record] : event_records)
    for (D3DObjectEvent& event : record.events)
      if (event.datum.kind == 0 && event.datum.sound) event.datum.sound->Release();
  delete handler;
  ObjectList().erase(listed_);
  if (!key.empty()) UnindexObject(key, this);
}

std::uint32_t D3DObject::Release() {
  const std::uint32_t left = --reference_count;
  if (left == 0) delete this;
  return left;
}

// On failure the caller gets null, and the half-loaded object is given up through Release. Events
// are assigned only when the load produced an animation controller.
HRESULT D3DObject::Create(D3DObject** out, const WCHAR* path, const DWORD mesh_options) {
  *out = nullptr;
  D3DObject* const object = new (std::nothrow) D3DObject();
  if (!object) return E_OUTOFMEMORY;
  HRESULT hr = object->Load(path, mesh_options);
  if (SUCCEEDED(hr) && object->controller) hr = object->AssignEvent();
  if (FAILED(hr)) {
    LogPrintfW(u"%S: %S \"%s\"", "", GetHResultText(hr), path ? path : u"(NILL)");
    object->Release();
    return hr;
  }
  *out = object;
  return hr;
}

// The name is upper-cased as in SetName, so the search ignores case.
D3DObject* D3DObject::Find(const WCHAR* name) {
  const ObjectLockScope lock;
  return FindIndexed(to_upper_wstring(name));
}

// The name is stored as given, while the index uses its upper-case form. Going from "Door" to
// "DOOR" changes only the name, since the key stays the same. An empty name takes the object out
// of the index.
HRESULT D3DObject::SetName(const WCHAR* new_name) {
  try {
    name = new_name ? new_name : u"";
    std::u16string new_key = to_upper_wstring(name.c_str());
    if (new_key == key) return S_OK;
    const ObjectLockScope lock;
    // The object has to leave the index under its old key before that key is overwritten.
    if (!key.empty()) UnindexObject(key, this);
    key = std::move(new_key);
    if (!key.empty()) IndexObject(key, this);
    return S_OK;
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
}

// Each pass drops one reference of the first entry, whoever holds it, until the destructor takes
// the entry off the list; an object with three references takes three passes. Objects go first
// because their frame trees release containers, and the second loop ends those still held
// elsewhere.
void D3DObject::ShutdownAll() {
  ShutdownSkinningPool();
  const ObjectLockScope lock;
  ClearObjectIndex();
  while (!ObjectList().empty()) ObjectList().front()->Release();
  while (!ContainerList().empty()) ContainerList().front()->Release();
}

}  // namespace tovrane
