// The texture and video memory report written after the device is created.
#include "device/d3d/d3d_application.h"
#include "device/d3d/device_lock.h"
#include "platform/kernel/library.h"
#include "tlib/sys/environment_report.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"
#include "tlib/sys/system_helpers.h"

namespace tovrane {

void D3D_DispInfo() {
  {
    const DeviceLockScope lock;
    if (IDirect3DDevice9Ex* const device = GetD3DDevice()) {
      const UINT available = device->GetAvailableTextureMem();
      LogPrintfA("\r\n%-24s: %s", "AvailableTextureMem", format_byte_size_unsigned(available));
    }
  }
  // The video-memory rows come from the DirectDraw library, which this system does not have:
  // the report then ends with the failure line.
  const HMODULE library = load_system_library(u"ddraw.dll");
  if (!library) {
    LogPrintfA("%s: %s", "D3D_DispInfo", GetHResultText(HRESULT_FROM_WIN32(GetLastError())));
    return;
  }
  // A DirectDraw library would be a foreign one: its objects are not ours to call.
  const HRESULT result = GetProcAddress(library, "DirectDrawCreateEx") ? CO_E_NOT_SUPPORTED
                                                                       : HRESULT_FROM_WIN32(GetLastError());
  LogPrintfA("%s: %s", "D3D_DispInfo", GetHResultText(result));
  FreeLibrary(library);
}

}  // namespace tovrane
