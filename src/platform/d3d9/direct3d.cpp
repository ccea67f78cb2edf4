// The Direct3D 9Ex object: one software adapter per display (primary first) with its desktop
// mode and display modes, or one with a fixed mode list when there is neither a display nor a
// test's mode list; identity, format checks, capabilities and device creation.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

#include "platform/d3d9/controls.h"
#include "platform/d3d9/d3d9.h"
#include "platform/d3d9/device.h"
#include "platform/d3d9/format.h"
#include "platform/d3d9/gl/device_choice.h"
#include "platform/d3d9/objects.h"
#include "platform/windows/window_internal.h"

namespace platform::d3d9 {
namespace {

// Answers an application's questions about adapters, modes and formats, and creates devices.
// Direct3DCreate9Ex makes the object with one reference owned by the caller. Adapter queries build
// a new list through Adapters(), so an index is valid only for the displays present at that call.
// The plain methods and their Ex forms share code: the Ex mode queries wrap the plain ones, while
// CreateDevice goes through CreateDeviceEx, which checks the arguments before gl::MakeDevice
// builds the device.
struct ModeSize {
  UINT width, height;
};
constexpr ModeSize kModes[] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 720},  {1280, 1024},
                               {1366, 768},  {1600, 900},  {1920, 1080}};

// The vectors modes and rates run in parallel: entry i of one belongs to entry i of the other.
// They must grow together, because EnumAdapterModes checks the index against modes alone and then
// reads both.
struct Adapter {
  HMONITOR monitor;
  D3DDISPLAYMODE desktop;
  std::vector<ModeSize> modes;
  std::vector<UINT> rates;
};

// The adapters as the displays stand now.
std::vector<Adapter> Adapters() {
  std::vector<Adapter> adapters;
  for (const auto& display : platform::win::display_adapters()) {
    Adapter adapter{display.monitor,
                    {display.desktop.width, display.desktop.height, display.desktop.refresh, D3DFMT_X8R8G8B8}, {}, {}};
    for (const auto& mode : display.modes) {
      adapter.modes.push_back({mode.width, mode.height});
      adapter.rates.push_back(mode.refresh);
    }
    // Position in the list is the adapter number the application uses, so the order given by
    // display_adapters is kept.
    adapters.push_back(std::move(adapter));
  }
  // This fallback means the list is never empty, so adapter 0 exists even without a display.
  if (adapters.empty()) {
    // The monitor handle is just the value 1, which is non-null but does not come from the system.
    // Every fixed mode gets the same refresh rate as the desktop.
    Adapter fixed{reinterpret_cast<HMONITOR>(static_cast<UINT_PTR>(1)),
                  {kDesktopWidth, kDesktopHeight, kRefreshRate, D3DFMT_X8R8G8B8}, {}, {}};
    for (const ModeSize& mode : kModes) {
      fixed.modes.push_back(mode);
      fixed.rates.push_back(kRefreshRate);
    }
    adapters.push_back(std::move(fixed));
  }
  return adapters;
}

// Counts afresh on each call, so the answer can change between calls as displays come and go.
UINT AdapterCount() { return static_cast<UINT>(Adapters().size()); }
bool AdapterExists(UINT adapter) { return adapter < AdapterCount(); }

// The object owns its lifetime through the reference count and deletes itself at zero, so it must
// be created with new.
class Direct3D final : public IDirect3D9Ex {
 public:
  HRESULT QueryInterface(REFIID riid, void** object) override {
    return AnswerQuery(this, riid, object, {&IID_IUnknown, &IID_IDirect3D9, &IID_IDirect3D9Ex});
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The result of the atomic decrement is kept in a local: only one thread can see zero, and the
    // member may not be read once the object is deleted.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }

  UINT GetAdapterCount() override { return AdapterCount(); }

  HRESULT GetAdapterIdentifier(UINT adapter, DWORD, D3DADAPTER_IDENTIFIER9* id) override {
    if (!AdapterExists(adapter) || !id) return D3DERR_INVALIDCALL;
    *id = D3DADAPTER_IDENTIFIER9{};
    std::strcpy(id->Driver, "zerin_soft3d");
    std::strcpy(id->Description, "Software Direct3D 9 device");
    // Display names count from one, so adapter 0 becomes \\.\DISPLAY1.
    std::snprintf(id->DeviceName, sizeof id->DeviceName, "\\\\.\\DISPLAY%u", adapter + 1);
    // Four 16-bit parts packed from the top down, which reads as version 9.18.1.0.
    id->DriverVersion.QuadPart = (9LL << 48) | (18LL << 32) | (1LL << 16) | 0;
    id->DeviceIdentifier = {0x5A455249, 0x4E00, 0x0009, {0x53, 0x4F, 0x46, 0x54, 0x33, 0x44, 0x00, 0x01}};
    return D3D_OK;
  }

  UINT GetAdapterModeCount(UINT adapter, D3DFORMAT format) override {
    // One snapshot serves both the bounds check and the read. Calling Adapters() twice could give
    // lists of different lengths.
    const auto adapters = Adapters();
    return adapter < adapters.size() && DisplayFormatSupported(format)
               ? static_cast<UINT>(adapters[adapter].modes.size())
               : 0;
  }

  HRESULT EnumAdapterModes(UINT adapter, D3DFORMAT format, UINT mode, D3DDISPLAYMODE* out) override {
    const auto adapters = Adapters();
    if (adapter >= adapters.size() || !out || !DisplayFormatSupported(format) ||
        mode >= adapters[adapter].modes.size())
      return D3DERR_INVALIDCALL;
    // The modes hold only sizes and rates, so the result carries the format the caller asked for
    // once it has passed as a display format.
    const Adapter& a = adapters[adapter];
    *out = {a.modes[mode].width, a.modes[mode].height, a.rates[mode], format};
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayMode(UINT adapter, D3DDISPLAYMODE* mode) override {
    const auto adapters = Adapters();
    if (adapter >= adapters.size() || !mode) return D3DERR_INVALIDCALL;
    *mode = adapters[adapter].desktop;
    return D3D_OK;
  }

  HRESULT CheckDeviceType(UINT adapter, D3DDEVTYPE type, D3DFORMAT display, D3DFORMAT back_buffer,
                          BOOL windowed) override {
    if (!AdapterExists(adapter) || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (!DisplayFormatSupported(display)) return D3DERR_NOTAVAILABLE;
    // An unknown back-buffer format means "same as the display" for a windowed device only; full
    // screen it goes on to the format check unchanged.
    if (back_buffer == D3DFMT_UNKNOWN && windowed) back_buffer = display;
    return BackBufferFormatSupported(back_buffer) ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceFormat(UINT adapter, D3DDEVTYPE type, D3DFORMAT adapter_format, DWORD usage,
                            D3DRESOURCETYPE resource_type, D3DFORMAT format) override {
    if (!AdapterExists(adapter) || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (!DisplayFormatSupported(adapter_format)) return D3DERR_NOTAVAILABLE;
    if (!FormatSupported(format, usage, resource_type)) return D3DERR_NOTAVAILABLE;
    // D3DOK_NOAUTOGEN is a success code: the format is usable, but no mipmaps are generated
    // automatically. Callers testing with FAILED see success.
    if ((usage & D3DUSAGE_AUTOGENMIPMAP) && resource_type != D3DRTYPE_SURFACE) return D3DOK_NOAUTOGEN;
    return D3D_OK;
  }

  HRESULT CheckDeviceMultiSampleType(UINT adapter, D3DDEVTYPE type, D3DFORMAT, BOOL,
                                     D3DMULTISAMPLE_TYPE samples, DWORD* quality) override {
    if (!AdapterExists(adapter) || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    // The number of quality levels is written even when the sample type is then refused: 1 for no
    // multisampling, 0 for the rest.
    if (quality) *quality = samples == D3DMULTISAMPLE_NONE ? 1 : 0;
    return samples == D3DMULTISAMPLE_NONE ? D3D_OK : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDepthStencilMatch(UINT adapter, D3DDEVTYPE type, D3DFORMAT, D3DFORMAT render_target,
                                 D3DFORMAT depth) override {
    if (!AdapterExists(adapter) || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    // The two formats are tested separately; any supported target goes with any supported depth
    // format.
    return FormatSupported(render_target, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE) &&
                   FormatSupported(depth, D3DUSAGE_DEPTHSTENCIL, D3DRTYPE_SURFACE)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
  }

  HRESULT CheckDeviceFormatConversion(UINT adapter, D3DDEVTYPE type, D3DFORMAT source, D3DFORMAT target) override {
    if (!AdapterExists(adapter) || type != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    return IsColorFormat(source) && FormatSupported(target, D3DUSAGE_RENDERTARGET, D3DRTYPE_SURFACE)
               ? D3D_OK
               : D3DERR_NOTAVAILABLE;
  }

  HRESULT GetDeviceCaps(UINT adapter, D3DDEVTYPE type, D3DCAPS9* caps) override {
    if (!AdapterExists(adapter) || type != D3DDEVTYPE_HAL || !caps) return D3DERR_INVALIDCALL;
    FillCaps(*caps);
    return D3D_OK;
  }

  HMONITOR GetAdapterMonitor(UINT adapter) override {
    const auto adapters = Adapters();
    return adapter < adapters.size() ? adapters[adapter].monitor : nullptr;
  }

  HRESULT CreateDevice(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                       D3DPRESENT_PARAMETERS* parameters, IDirect3DDevice9** device) override {
    IDirect3DDevice9Ex* ex = nullptr;
    // No full-screen mode is passed, so only windowed parameters can get through the checks in
    // CreateDeviceEx.
    const HRESULT hr = CreateDeviceEx(adapter, type, focus, behavior, parameters, nullptr, &ex);
    if (device) *device = ex;
    return hr;
  }

  UINT GetAdapterModeCountEx(UINT adapter, const D3DDISPLAYMODEFILTER* filter) override {
    // Only the filter's format is used, and a missing filter counts as no modes.
    return filter ? GetAdapterModeCount(adapter, filter->Format) : 0;
  }

  HRESULT EnumAdapterModesEx(UINT adapter, const D3DDISPLAYMODEFILTER* filter, UINT mode,
                             D3DDISPLAYMODEEX* out) override {
    if (!filter || !out) return D3DERR_INVALIDCALL;
    D3DDISPLAYMODE plain;
    const HRESULT hr = EnumAdapterModes(adapter, filter->Format, mode, &plain);
    if (FAILED(hr)) return hr;
    *out = {sizeof(D3DDISPLAYMODEEX), plain.Width, plain.Height, plain.RefreshRate, plain.Format,
            D3DSCANLINEORDERING_PROGRESSIVE};
    return D3D_OK;
  }

  HRESULT GetAdapterDisplayModeEx(UINT adapter, D3DDISPLAYMODEEX* mode, D3DDISPLAYROTATION* rotation) override {
    D3DDISPLAYMODE desktop{};
    // The desktop mode is fetched even if both outputs are null, so a bad adapter number still
    // fails.
    if (FAILED(GetAdapterDisplayMode(adapter, &desktop))) return D3DERR_INVALIDCALL;
    if (mode) {
      // The caller must fill in Size beforehand. A wrong size ends the call before the rotation is
      // written.
      if (mode->Size != sizeof(D3DDISPLAYMODEEX)) return D3DERR_INVALIDCALL;
      *mode = {sizeof(D3DDISPLAYMODEEX), desktop.Width, desktop.Height, desktop.RefreshRate, desktop.Format,
               D3DSCANLINEORDERING_PROGRESSIVE};
    }
    if (rotation) *rotation = D3DDISPLAYROTATION_IDENTITY;
    return D3D_OK;
  }

  HRESULT CreateDeviceEx(UINT adapter, D3DDEVTYPE type, HWND focus, DWORD behavior,
                         D3DPRESENT_PARAMETERS* parameters, D3DDISPLAYMODEEX* fullscreen_mode,
                         IDirect3DDevice9Ex** out) override {
    if (!out) return D3DERR_INVALIDCALL;
    *out = nullptr;
    if (!AdapterExists(adapter) || type != D3DDEVTYPE_HAL || !parameters) return D3DERR_INVALIDCALL;
    const DWORD processing = behavior & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                         D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one vertex-processing flag must be set. Subtracting one and masking clears the
    // lowest set bit, so anything left means two or more: 0x40 & 0x3F is 0 and passes, while 0x60
    // & 0x5F is 0x40 and is refused.
    if (processing == 0 || (processing & (processing - 1)) != 0) return D3DERR_INVALIDCALL;
    // A full-screen device needs the display mode, a windowed one must not get it.
    if (!parameters->Windowed && (!fullscreen_mode || !FullscreenModeMatches(*parameters, *fullscreen_mode)))
      return D3DERR_INVALIDCALL;
    if (parameters->Windowed && fullscreen_mode) return D3DERR_INVALIDCALL;
    // Either window will do, but at least one is required.
    if (!focus && !parameters->hDeviceWindow) return D3DERR_INVALIDCALL;
    // The GL device where the driver is a hardware one, else the software device.
    return gl::MakeDevice(this, adapter, type, focus, behavior, parameters, out);
  }

 private:
  // Starts at one for the pointer that Direct3DCreate9Ex hands out, so a single Release destroys
  // an otherwise unshared object.
  std::atomic<ULONG> references_{1};
};

}  // namespace
}  // namespace platform::d3d9

HRESULT Direct3DCreate9Ex(UINT sdk_version, IDirect3D9Ex** direct3d) {
  if (!direct3d) return D3DERR_INVALIDCALL;
  *direct3d = nullptr;
  // The output is already null here, so a caller with the wrong SDK version never sees a stale
  // pointer.
  if (sdk_version != D3D_SDK_VERSION) return D3DERR_NOTAVAILABLE;
  *direct3d = new (std::nothrow) platform::d3d9::Direct3D();
  // The non-throwing new returns null when memory runs out, which becomes an error code instead of
  // an exception crossing the API.
  return *direct3d ? S_OK : E_OUTOFMEMORY;
}
