// The one Direct3D 9Ex context of the program: the Direct3D object, the device, the present
// parameters and capabilities, the transforms and viewport last set, the camera the 3D scene
// keeps here, and the device life cycle (create, check, set device, lose, reset, restore,
// destroy) with its reset listeners. Also the small helpers every 2D draw uses.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/d3d9.h"
#include "platform/d3dx/d3dx9_math.h"
#include "platform/kernel/types.h"

namespace tovrane {

class D3DTexture;

// A reset listener: phase 0 before the device reset, 1 after it; succeeded is 1 when the
// reset and every restore step succeeded (always 0 in phase 0).
using D3DResetFunction = void (*)(int phase, int succeeded, void* user);

struct ResetCallback {
  D3DResetFunction function;
  void* user;
};

// Steps of the shutdown that belong to other parts of the device layer, run by
// D3DApplication::Destroy under the device-layer lock in registration order within a stage.
enum class D3DDestroyStage {
  BeforeLiveSets = 0,  // fonts and their cache, then the 3D objects
  AfterLiveSets = 1,   // texture name map, image-bytes cache, imaging factory
};
using D3DDestroyStep = void (*)();

// Format flag bits.
inline constexpr std::uint32_t D3DFormatFullscreenX8R8G8B8 = 0x1;
inline constexpr std::uint32_t D3DFormatWindowedDesktop = 0x2;
// Mode flag bits.
inline constexpr std::uint32_t D3DModeAllowExclusiveReset = 0x2;

// The logical screen that 2D drawing is laid out for.
inline constexpr int LogicalScreenWidth = 1280;
inline constexpr int LogicalScreenHeight = 720;

struct D3DApplication {
  IDirect3D9Ex* Direct3D;
  IDirect3DDevice9Ex* device;
  UINT adapter;
  D3DPRESENT_PARAMETERS present_parameters;
  D3DDEVTYPE device_type;
  std::uint32_t format_flags;
  D3DCAPS9 caps;
  D3DADAPTER_IDENTIFIER9 adapter_identifier;
  float perspective[4];  // field of view (radians), aspect, near, far
  D3DXMATRIX world;      // also the world-matrix copy the 3D scene reads
  D3DXMATRIX view;
  D3DXMATRIX projection;
  D3DVIEWPORT9 viewport;

  // Kept here for the application shell and the 3D scene.
  UINT presentation_interval;
  std::uint32_t mode_flags;
  D3DXVECTOR3 eye;
  D3DXVECTOR3 look_at;
  D3DXVECTOR3 up;
  double Draw2DScale;  // min(back-buffer width / 1280, height / 720)
  RECT view_rect;      // the logical screen, scaled and centred in the back buffer
  double window_aspect;
  double projection_aspect;

  // Derived by UpdateDerivedCamera.
  D3DXVECTOR3 view_direction;  // normalised look_at - eye
  D3DXMATRIX screen_mapping;   // the viewport's clip-to-screen matrix
  D3DXMATRIX view_projection;
  D3DXMATRIX view_projection_screen;
  float pixel_scale;  // screen pixels per world unit at w = 1: projection._22 x viewport height / 2
  // The matrix that turns screen points back into world points on the ground; null until the
  // field scene sets one (it keeps the matrix alive while set).
  const D3DXMATRIX* ground_matrix;

  static bool CreateDirect3D(bool prefer9On12);
  static HRESULT CheckDevice(UINT adapter, D3DDEVTYPE type);
  static HRESULT Reset(const D3DPRESENT_PARAMETERS* parameters);
  static void ReportMode();
  static void Destroy();
  static void AddResetCallback(D3DResetFunction function, void* user);
  static int RemoveResetCallback(D3DResetFunction function, void* user);
  static void AddDestroyStep(D3DDestroyStage stage, D3DDestroyStep step);
};

// The one record; null when absent.
D3DApplication* GetD3DApplication();
// The device of the record, or null.
IDirect3DDevice9Ex* GetD3DDevice();
// The registered listeners, in order (for tests and the shell's diagnostics).
std::vector<ResetCallback> GetResetCallbacks();

namespace D3DApp {
// Creates the device on the shell's adapter and main window; parameters null keeps the
// record's. Writes the start-up report.
HRESULT SetDevice(const D3DPRESENT_PARAMETERS* parameters, D3DDEVTYPE type);
}  // namespace D3DApp

// Recomputes the view direction, the screen mapping and the combined matrices.
void UpdateDerivedCamera();

// The z of every screen-space vertex the device layer builds.
float GetDraw2DDepth();
void SetDraw2DDepth(float depth);

// Null selects the back buffer; otherwise level 0 of the texture.
HRESULT D3D_SetRenderTarget(D3DTexture* texture);
HRESULT D3D_SetTransform(D3DTRANSFORMSTATETYPE type, const D3DMATRIX* matrix);
HRESULT D3D_SetViewport(const D3DVIEWPORT9* viewport);
HRESULT D3D_SetPerspective(float fov, float aspect, float near_plane, float far_plane);
// Keeps eye, look-at point and up vector, and sets the left-handed look-at view from them.
HRESULT D3D_SetCamera(const D3DXVECTOR3* eye, const D3DXVECTOR3* look_at, const D3DXVECTOR3* up);

struct D3DFloatRect {
  float left, top, right, bottom;
};
HRESULT D3D_ColorFill(const D3DFloatRect* rect, D3DCOLOR color);
HRESULT D3D_ColorFillRect(const RECT* rect, D3DCOLOR color);
void D3D_DispInfo();
// The format's name without its prefix, and its bits per pixel.
const char* D3D_GetFormatName(D3DFORMAT format, int* bits_per_pixel);

}  // namespace tovrane
