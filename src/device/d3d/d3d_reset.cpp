// The device reset: the listeners hear phase 0, every live object lets go of its DEFAULT-pool
// resources, the device is reset, the objects are restored, and the listeners hear phase 1.
#include "device/d3d/d3d_application.h"
#include "device/d3d/d3d_internal.h"
#include "device/d3d/device_lock.h"
#include "device/d3d/live_set.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {

namespace {

constexpr const char* kLabel = "D3DApplication::Reset";

void CallListeners(const int phase, const int succeeded) {
  // A copy: a listener may add or remove listeners while it runs.
  for (const ResetCallback& entry : GetResetCallbacks()) entry.function(phase, succeeded, entry.user);
}

void ReleasePhase() {
  CallListeners(0, 0);
  for (const D3DLiveKind kind : {D3DLiveKind::Effect, D3DLiveKind::Surface, D3DLiveKind::Plane, D3DLiveKind::Texture}) {
    for (D3DLiveObject* const object : LiveSetSnapshot(kind)) {
      // A step may destroy other objects of the set; those are skipped.
      if (LiveSetContains(kind, object)) object->OnLostDevice();
    }
  }
}

void LogObjectFailure(const HRESULT result, const WCHAR* const name) {
  LogPrintfW(u"%S: %S \"%s\"", "", GetHResultText(result), name ? name : u"no name");
}

// Effects, textures, planes, surfaces; the first failure ends the restore.
HRESULT RestorePhase() {
  for (const D3DLiveKind kind : {D3DLiveKind::Effect, D3DLiveKind::Texture, D3DLiveKind::Plane, D3DLiveKind::Surface}) {
    for (D3DLiveObject* const object : LiveSetSnapshot(kind)) {
      if (!LiveSetContains(kind, object)) continue;
      const HRESULT result = object->OnResetDevice();
      if (SUCCEEDED(result)) continue;
      // Textures write their own line.
      if (kind == D3DLiveKind::Plane || kind == D3DLiveKind::Surface) LogObjectFailure(result, object->LiveName());
      LogPrintfA("%s: %s", kLabel, GetHResultText(result));
      return result;
    }
  }
  return D3D_OK;
}

}  // namespace

HRESULT D3DApplication::Reset(const D3DPRESENT_PARAMETERS* const parameters) {
  const DeviceLockScope lock;
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->device) return E_FAIL;
  const HRESULT level = app->device->TestCooperativeLevel();
  if (level == D3DERR_DEVICELOST) {
    LogPrintfA("%s: %s", kLabel, GetHResultText(level));
    return D3DERR_DEVICELOST;
  }
  ReleasePhase();
  if (parameters) app->present_parameters = *parameters;
  D3DDISPLAYMODEEX mode{};
  HRESULT result = app->device->ResetEx(&app->present_parameters, FullscreenMode(app->present_parameters, mode));
  int succeeded = 0;
  if (FAILED(result)) {
    LogPrintfA("%s: %s", kLabel, GetHResultText(result));
  } else {
    // A reset puts every state back to the device defaults; the listeners draw on the baseline.
    SetStageBaseline(app->device);
    UpdateScreenScale(*app);
    result = RestorePhase();
    if (SUCCEEDED(result)) {
      ReportMode();
      succeeded = 1;
    }
  }
  CallListeners(1, succeeded);
  return result;
}

}  // namespace tovrane
