// The test controls' current values, read by the device and the Direct3D object, and the
// list of formats the adapter supports for each kind of resource.
#pragma once

#include <cstdint>

#include "platform/d3d9/d3d9_enums.h"

struct IDirect3DBaseTexture9;

namespace platform::d3d9 {

HRESULT ForcedCooperativeLevel();
void SetForcedCooperativeLevel(HRESULT level);
HRESULT ForcedResetFailure();
bool VideoMemoryExhausted();
// True (and one failure used up) when a DEFAULT-pool creation is to fail.
bool TakeDefaultPoolFailure();
HRESULT ForcedDialogBoxModeResult();
bool FormatMarkedUnsupported(D3DFORMAT format);

// The kinds of state whose Get a test can make fail, and whether it fails for (index, type).
enum class StateGet : std::uint8_t { None, Render, Sampler, TextureStage, Light, LightEnable, Transform, Viewport };
bool StateGetFails(StateGet kind, DWORD index, DWORD type);
// Whether SetLight of this index is made to fail.
bool LightSetFails(DWORD index);
// Whether StretchRect, or SetRenderTarget of a surface, is made to fail.
bool StretchRectFails();
bool SetRenderTargetFails();

// Whether the adapter can create a resource of this type, usage and format (test marks
// included). Usage bits that are queries (D3DUSAGE_QUERY_*) are ignored.
bool FormatSupported(D3DFORMAT format, DWORD usage, D3DRESOURCETYPE type);
// The display and back-buffer formats the adapter accepts.
bool DisplayFormatSupported(D3DFORMAT format);
bool BackBufferFormatSupported(D3DFORMAT format);

// Whether a full-screen display mode suits the parameters: the back buffer's size and
// format, a display format, and a size the adapter lists.
bool FullscreenModeMatches(const D3DPRESENT_PARAMETERS& parameters, const D3DDISPLAYMODEEX& mode);

// Keeps one draw call when the draw record is on.
void RecordDrawCall(const char* call, D3DPRIMITIVETYPE type, UINT primitive_count, UINT vertex_count, DWORD fvf,
                    UINT stride, IDirect3DBaseTexture9* texture);

// The fixed description of the one software adapter.
void FillCaps(D3DCAPS9& caps);

constexpr UINT kDesktopWidth = 1920;
constexpr UINT kDesktopHeight = 1080;
constexpr UINT kRefreshRate = 60;
constexpr UINT64 kVideoMemoryBytes = 1024ull * 1024 * 1024;

}  // namespace platform::d3d9
