// Device creation with its start-up report, and the mode report written after every
// creation and reset.
#include <algorithm>

#include "device/d3d/d3d_application.h"
#include "device/d3d/d3d_internal.h"
#include "device/d3d/shell_globals.h"
#include "platform/kernel/codepage.h"
#include "tlib/sys/log.h"
#include "tlib/sys/result_codes.h"

namespace tovrane {

namespace {

constexpr DWORD kHardwareBehaviour = 0x46;  // hardware vp, multithreaded, FPU preserve
constexpr DWORD kSoftwareBehaviour = 0x26;  // software vp, multithreaded, FPU preserve

bool HardwareVertexProcessing(const D3DCAPS9& caps) {
  return (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT) != 0 && caps.VertexShaderVersion >= 0xFFFE0102u;
}

const char* DeviceTypeName(const D3DDEVTYPE type) {
  switch (type) {
    case D3DDEVTYPE_HAL: return "HAL";
    case D3DDEVTYPE_REF: return "REF";
    case D3DDEVTYPE_NULLREF: return "NULLREF";
    default: return "Unknown";
  }
}

void ReportAdapter(const D3DApplication& app, const char* const behaviour) {
  const D3DADAPTER_IDENTIFIER9& id = app.adapter_identifier;
  LogPrintfA("Display Driver Name: %s", id.Description);
  LogPrintfA("Driver File Name: %s", id.Driver);
  const auto version = static_cast<std::uint64_t>(id.DriverVersion.QuadPart);
  LogPrintfA("Driver Version: %d.%02d.%02d.%04d", static_cast<int>((version >> 48) & 0xFFFF),
             static_cast<int>((version >> 32) & 0xFFFF), static_cast<int>((version >> 16) & 0xFFFF),
             static_cast<int>(version & 0xFFFF));
  if (id.WHQLLevel != 0 && GetLogSwitch()) WriteLogA(CP_THREAD_ACP, "WHQL Certified.", true);
  LogPrintfA("Device Type: %s", DeviceTypeName(app.device_type));
  LogPrintfA("Behavior: %s", behaviour);
  LogPrintfA("Pixel Shader: %d.%d", static_cast<int>((app.caps.PixelShaderVersion >> 8) & 0xFF),
             static_cast<int>(app.caps.PixelShaderVersion & 0xFF));
  LogPrintfA("Vertex Shader: %d.%d", static_cast<int>((app.caps.VertexShaderVersion >> 8) & 0xFF),
             static_cast<int>(app.caps.VertexShaderVersion & 0xFF));
  // No Direct3D 12 device ever stands behind this device.
  LogPrintfA("Backend: Direct3D %d", 9);
}

HRESULT ReportDesktop(const D3DApplication& app) {
  D3DDISPLAYMODE mode{};
  const HRESULT result = app.Direct3D->GetAdapterDisplayMode(app.adapter, &mode);
  if (FAILED(result)) return result;
  int bits = 0;
  D3D_GetFormatName(mode.Format, &bits);
  if (mode.RefreshRate != 0) {
    LogPrintfA("Desktop: %dx%dx%d(%dHz)", static_cast<int>(mode.Width), static_cast<int>(mode.Height), bits,
               static_cast<int>(mode.RefreshRate));
  } else {
    LogPrintfA("Desktop: %dx%dx%d", static_cast<int>(mode.Width), static_cast<int>(mode.Height), bits);
  }
  return S_OK;
}

HRESULT CreateDevice(D3DApplication& app, const D3DDEVTYPE type) {
  HRESULT result = D3DApplication::CheckDevice(ShellGlobals().AdapterOrdinal, type);
  if (FAILED(result)) return result;
  const bool hardware = HardwareVertexProcessing(app.caps);
  D3DDISPLAYMODEEX mode{};
  result = app.Direct3D->CreateDeviceEx(app.adapter, type, ShellGlobals().MainWindow,
                                        hardware ? kHardwareBehaviour : kSoftwareBehaviour, &app.present_parameters,
                                        FullscreenMode(app.present_parameters, mode), &app.device);
  if (FAILED(result)) {
    app.device = nullptr;
    return result;
  }
  result = app.Direct3D->GetAdapterIdentifier(app.adapter, 0, &app.adapter_identifier);
  if (FAILED(result)) return result;
  ReportAdapter(app, hardware ? "Hardware vp" : "Software vp");
  return ReportDesktop(app);
}

}  // namespace

D3DDISPLAYMODEEX* FullscreenMode(const D3DPRESENT_PARAMETERS& parameters, D3DDISPLAYMODEEX& mode) {
  if (parameters.Windowed) return nullptr;
  mode = {};
  mode.Size = sizeof(D3DDISPLAYMODEEX);
  mode.Width = parameters.BackBufferWidth;
  mode.Height = parameters.BackBufferHeight;
  mode.RefreshRate = parameters.FullScreen_RefreshRateInHz;
  mode.Format = parameters.BackBufferFormat;
  mode.ScanLineOrdering = static_cast<D3DSCANLINEORDERING>(0);
  return &mode;
}

void SetStageBaseline(IDirect3DDevice9Ex* const device) {
  if (!device) return;
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_CURRENT);
}

void UpdateScreenScale(D3DApplication& app) {
  const double width = app.present_parameters.BackBufferWidth;
  const double height = app.present_parameters.BackBufferHeight;
  if (width <= 0 || height <= 0) return;
  const double scale = std::min(width / LogicalScreenWidth, height / LogicalScreenHeight);
  app.Draw2DScale = scale;
  const LONG view_width = static_cast<LONG>(LogicalScreenWidth * scale);  // truncated, as the shell's rectangle
  const LONG view_height = static_cast<LONG>(LogicalScreenHeight * scale);
  app.view_rect.left = (static_cast<LONG>(width) - view_width) / 2;
  app.view_rect.top = (static_cast<LONG>(height) - view_height) / 2;
  app.view_rect.right = app.view_rect.left + view_width;
  app.view_rect.bottom = app.view_rect.top + view_height;
  app.window_aspect = width / height;
}

HRESULT D3DApp::SetDevice(const D3DPRESENT_PARAMETERS* const parameters, const D3DDEVTYPE type) {
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->Direct3D) {
    LogPrintfA("%s: %s", "D3DApp::SetDevice", GetHResultText(E_FAIL));
    return E_FAIL;
  }
  if (parameters) app->present_parameters = *parameters;
  if (app->device) app->device->Release();
  app->device = nullptr;
  const HRESULT result = CreateDevice(*app, type);
  if (FAILED(result)) {
    LogPrintfA("%s: %s", "D3DApp::SetDevice", GetHResultText(result));
    return result;
  }
  SetStageBaseline(app->device);
  // The software device resets in exclusive full screen as anywhere else: the shell may leave it.
  app->mode_flags |= D3DModeAllowExclusiveReset;
  UpdateScreenScale(*app);
  const D3DVIEWPORT9 viewport{0, 0, app->present_parameters.BackBufferWidth,
                              app->present_parameters.BackBufferHeight, 0.0f, 1.0f};
  D3D_SetViewport(&viewport);
  D3DApplication::ReportMode();
  return D3D_OK;
}

void D3DApplication::ReportMode() {
  D3DApplication* const app = GetD3DApplication();
  if (!app || !app->device) return;
  IDirect3DDevice9Ex* const device = app->device;
  const D3DPRESENT_PARAMETERS& p = app->present_parameters;
  D3DDISPLAYMODE mode{};
  device->GetDisplayMode(0, &mode);
  int bits = 0;
  D3D_GetFormatName(mode.Format, &bits);
  LogPrintfA(p.Windowed ? "\r\nChanged windowed mode: %dx%dx%d:%dHz" : "\r\nChanged fullscreen mode: %dx%dx%d:%dHz",
             static_cast<int>(p.BackBufferWidth), static_cast<int>(p.BackBufferHeight), bits,
             static_cast<int>(mode.RefreshRate));
  ReportSurface(device, false, "Back Buffer:  %dx%d(%s)");
  if (p.EnableAutoDepthStencil) ReportSurface(device, true, "Depth Buffer: %dx%d(%s)");
}

void ReportSurface(IDirect3DDevice9Ex* const device, const bool depth, const char* const pattern) {
  IDirect3DSurface9* surface = nullptr;
  const HRESULT result = depth ? device->GetDepthStencilSurface(&surface) : device->GetRenderTarget(0, &surface);
  if (FAILED(result) || !surface) return;
  D3DSURFACE_DESC desc{};
  if (SUCCEEDED(surface->GetDesc(&desc))) {
    LogPrintfA(pattern, static_cast<int>(desc.Width), static_cast<int>(desc.Height),
               D3D_GetFormatName(desc.Format, nullptr));
  }
  surface->Release();
}

}  // namespace tovrane
