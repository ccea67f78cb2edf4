// The record's creation, the adapter check, the reset listeners and the shutdown.
#include "device/d3d/d3d_application.h"

#include <algorithm>
#include <new>

#include "device/d3d/device_lock.h"
#include "device/d3d/live_set.h"
#include "platform/kernel/library.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"
#include "tlib/sys/system_helpers.h"

namespace tovrane {

namespace {

// Owns the single application record and the Direct3D object and device it refers to.
// CreateDirect3D makes the record, CheckDevice fills in what the adapter can do, and Destroy tears
// everything down under the device lock. Reset listeners and destroy steps are kept outside the
// record, so they survive its destruction and apply to the next one as well.
D3DApplication* g_application = nullptr;

std::vector<ResetCallback>& Callbacks() {
  static std::vector<ResetCallback> callbacks;
  return callbacks;
}

// The stage's numeric value is the index, so it must be 0 or 1.
std::vector<D3DDestroyStep>& DestroySteps(const D3DDestroyStage stage) {
  static std::vector<D3DDestroyStep> steps[2];
  return steps[static_cast<int>(stage)];
}

// The published override entry of the Direct3D 9 on 12 creation function.
struct D3D9On12Arguments {
  // The system library reads this structure by its memory layout, so the order and types of the
  // fields must not change.
  BOOL Enable9On12;
  IUnknown* D3D12Device;
  IUnknown* D3D12Queues[2];
  UINT NumQueues;
  UINT NodeMask;
};
using Create9On12Function = HRESULT (*)(UINT sdk_version, D3D9On12Arguments* overrides, UINT count,
                                        IDirect3D9Ex** direct3d);

// Looked up once per process; the library stays loaded for the life of the process.
Create9On12Function Create9On12Entry() {
  // A failed lookup is remembered as well: null here means the entry is absent for the rest of the
  // process.
  static const Create9On12Function entry = []() -> Create9On12Function {
    const HMODULE library = load_system_library(u"d3d9.dll");
    if (!library) return nullptr;
    return reinterpret_cast<Create9On12Function>(GetProcAddress(library, "Direct3DCreate9On12Ex"));
  }();
  return entry;
}

HRESULT Create9On12(const Create9On12Function entry, IDirect3D9Ex** const direct3d) {
  // Zeroing leaves the device and queue pointers null, so the runtime creates its own.
  D3D9On12Arguments overrides{};
  overrides.Enable9On12 = TRUE;
  return entry(D3D_SDK_VERSION, &overrides, 1, direct3d);
}

bool Created(const HRESULT result, const IDirect3D9Ex* const direct3d) {
  return SUCCEEDED(result) && direct3d != nullptr;
}

// Also resets the pointer, so the next creation attempt starts from null.
void ReleaseDirect3DObject(IDirect3D9Ex*& direct3d) {
  if (direct3d) direct3d->Release();
  direct3d = nullptr;
}

// Every object of one kind, destroyed whatever its count, until the set is empty.
void DestroyLiveKind(const D3DLiveKind kind) {
  // Destroying one object may take others with it, so each is looked up again before it is
  // touched, and a new snapshot is taken after every pass. DestroyForShutdown must remove its
  // object from the set, or this loop would not end.
  for (auto left = LiveSetSnapshot(kind); !left.empty(); left = LiveSetSnapshot(kind)) {
    for (D3DLiveObject* const object : left) {
      if (LiveSetContains(kind, object)) object->DestroyForShutdown();
    }
  }
}

}  // namespace

D3DApplication* GetD3DApplication() { return g_application; }

IDirect3DDevice9Ex* GetD3DDevice() { return g_application ? g_application->device : nullptr; }

bool D3DApplication::CreateDirect3D(const bool prefer9On12) {
  if (g_application) Destroy();
  D3DApplication* const application = new (std::nothrow) D3DApplication();
  if (!application) return false;
  // Stored before any creation attempt, so that Destroy can free the record on the failure path
  // below.
  g_application = application;

  IDirect3D9Ex* direct3d = nullptr;
  HRESULT result = E_FAIL;
  const Create9On12Function entry = Create9On12Entry();
  // Without the 9On12 entry the preference has no effect. With it, the preferred way is tried
  // first and the other serves as the fallback.
  if (!entry) {
    result = Direct3DCreate9Ex(D3D_SDK_VERSION, &direct3d);
  } else if (!prefer9On12) {
    result = Direct3DCreate9Ex(D3D_SDK_VERSION, &direct3d);
    if (!Created(result, direct3d)) {
      ReleaseDirect3DObject(direct3d);
      result = Create9On12(entry, &direct3d);
    }
  } else {
    result = Create9On12(entry, &direct3d);
    if (!Created(result, direct3d)) {
      ReleaseDirect3DObject(direct3d);
      result = Direct3DCreate9Ex(D3D_SDK_VERSION, &direct3d);
    }
  }
  if (!Created(result, direct3d)) {
    ReleaseDirect3DObject(direct3d);
    Destroy();
    return false;
  }
  // The record takes over the reference, which Destroy releases.
  application->Direct3D = direct3d;
  return true;
}

HRESULT D3DApplication::CheckDevice(const UINT adapter, const D3DDEVTYPE type) {
  D3DApplication* const app = g_application;
  if (!app || !app->Direct3D) return E_FAIL;
  IDirect3D9Ex* const d3d = app->Direct3D;
  HRESULT result = d3d->GetDeviceCaps(adapter, type, &app->caps);
  D3DDISPLAYMODE desktop{};
  if (SUCCEEDED(result)) result = d3d->GetAdapterDisplayMode(adapter, &desktop);
  if (SUCCEEDED(result)) {
    // This check only decides a flag; its failure does not reach the result. The windowed check on
    // the desktop format below does decide what is returned.
    if (SUCCEEDED(d3d->CheckDeviceType(adapter, type, D3DFMT_X8R8G8B8, D3DFMT_X8R8G8B8, FALSE))) {
      app->format_flags |= D3DFormatFullscreenX8R8G8B8;
    }
    app->adapter = adapter;
    app->device_type = type;
    result = d3d->CheckDeviceType(adapter, type, desktop.Format, desktop.Format, TRUE);
    if (SUCCEEDED(result)) app->format_flags |= D3DFormatWindowedDesktop;
  }
  if (FAILED(result)) LogPrintfA("%s: %s", "", GetHResultText(result));
  return result;
}

void D3DApplication::AddResetCallback(const D3DResetFunction function, void* const user) {
  // Duplicates are kept: a pair added twice is listed twice and needs two removals.
  Callbacks().push_back({function, user});
}

int D3DApplication::RemoveResetCallback(const D3DResetFunction function, void* const user) {
  auto& callbacks = Callbacks();
  const auto found = std::find_if(callbacks.begin(), callbacks.end(), [&](const ResetCallback& entry) {
    return entry.function == function && entry.user == user;
  });
  if (found == callbacks.end()) return 0;
  callbacks.erase(found);
  return 1;
}

// Returns a copy, so listeners may be added or removed while the caller walks it.
std::vector<ResetCallback> GetResetCallbacks() { return Callbacks(); }

void D3DApplication::AddDestroyStep(const D3DDestroyStage stage, const D3DDestroyStep step) {
  auto& steps = DestroySteps(stage);
  // A step already listed is not added again, so each runs once per Destroy, in order of first
  // registration.
  if (std::find(steps.begin(), steps.end(), step) == steps.end()) steps.push_back(step);
}

void D3DApplication::Destroy() {
  const DeviceLockScope lock;
  // The vector is walked in place, so a step must not register a new one for the same stage. Steps
  // stay listed and must bear being run again by a later Destroy.
  for (const D3DDestroyStep step : DestroySteps(D3DDestroyStage::BeforeLiveSets)) step();
  DestroyLiveKind(D3DLiveKind::Effect);
  DestroyLiveKind(D3DLiveKind::Surface);
  DestroyLiveKind(D3DLiveKind::Plane);
  DestroyLiveKind(D3DLiveKind::Texture);
  for (const D3DDestroyStep step : DestroySteps(D3DDestroyStage::AfterLiveSets)) step();
  D3DApplication* const app = g_application;
  // The steps and live sets above are handled even when there is no record.
  if (!app) return;
  // The device goes first, as it was created from the Direct3D object.
  if (app->device) app->device->Release();
  if (app->Direct3D) app->Direct3D->Release();
  g_application = nullptr;
  delete app;
}

}  // namespace tovrane
